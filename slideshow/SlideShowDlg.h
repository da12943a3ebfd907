#pragma once
// The dialog shown before a slide show starts, from the viewer, the browser and the
// screen-saver dialog: four pages in an embedded property sheet choose the contents (file
// selection), the transitions, background colour and delay with a live preview (basic), the
// transition quality, audio, stretching, the play bar, repeat and order (advanced), and the
// header and footer captions (text). It reads its values from a CSlideShowOptions object and
// writes them back only when "save as default" is checked. After OK (or at once, when the
// kind of selection starts automatically) the launcher, RunSlideShow, turns the chosen
// contents into slides and starts the show full screen.
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CColorBtn;
class CDataManagerContext;
class CSlideShow;
class CSlideShowOptions;
class PlugInManager;
class QTreeWidget;

// Dialogs and their controls.
enum : UINT {
    IDD_SLIDESHOW = 139,
    IDD_SLIDESHOW_BASIC = 115,
    IDD_SLIDESHOW_ADVANCED = 116,
    IDD_SLIDESHOW_TEXT = 103,
    IDD_SLIDESHOW_FILES = 214,
};
enum : int {
    IDC_SS_DESCRIPTION = 3356,
    IDC_SS_SAVER_DESCRIPTION = 3357,
    IDC_SS_SHEET_PLACE = 3291,
    IDC_SS_SAVE_DEFAULT = 3097,
    IDC_SS_HELP = 3607,
    // File selection.
    IDC_SS_CONTENTS = 3351,
    IDC_SS_CONTENTS_DESCRIPTION = 3352,
    IDC_SS_SELECTION_INFO = 3353,
    IDC_SS_AUTO_START = 3354,
    // Basic.
    IDC_SS_TRANSITIONS = 3081,
    IDC_SS_SELECT_ALL = 3288,
    IDC_SS_CLEAR_ALL = 3287,
    IDC_SS_PREVIEW = 3092,
    IDC_SS_PREVIEW_SHOW = 320,
    IDC_SS_BACKGROUND = 3083,
    IDC_SS_AUTO_ADVANCE = 3514,
    IDC_SS_DELAY = 3278,
    IDC_SS_DELAY_SPIN = 3292,
    IDC_SS_DELAY_LABEL = 10090,
    // Advanced.
    IDC_SS_QUALITY = 3084,
    IDC_SS_PLAY_AUDIO = 3085,
    IDC_SS_STRETCH_VIDEO = 3086,
    IDC_SS_STRETCH_IMAGES = 3087,
    IDC_SS_AUTO_HIDE = 3088,
    IDC_SS_REPEAT = 3096,
    IDC_SS_FORWARD = 3014,
    IDC_SS_REVERSE = 3289,
    IDC_SS_RANDOM = 3290,
    // Text: header, then footer.
    IDC_SS_SHOW_HEADER = 3102,
    IDC_SS_HEADER_ALIGN = 3090,
    IDC_SS_HEADER_USE_BG = 3457,
    IDC_SS_HEADER_BG = 3104,
    IDC_SS_HEADER_TEXT = 3110,
    IDC_SS_HEADER_FONT = 3106,
    IDC_SS_HEADER_TAG = 3108,
    IDC_SS_SHOW_FOOTER = 3297,
    IDC_SS_FOOTER_ALIGN = 3089,
    IDC_SS_FOOTER_USE_BG = 3481,
    IDC_SS_FOOTER_BG = 3296,
    IDC_SS_FOOTER_TEXT = 3294,
    IDC_SS_FOOTER_FONT = 3295,
    IDC_SS_FOOTER_TAG = 3293,
};

// Strings.
enum : UINT {
    IDS_SS_EMPTY_DELAY = 39,
    IDS_SS_CAPTION = 32,
    IDS_SS_CREATE_FAILED = 728,
    IDS_SS_NO_DIRECTX = 1478,
    IDS_SS_TOO_FEW = 1502,
    IDS_SS_SCREEN_SAVER_TITLE = 1430,
    IDS_SS_NOTHING_SELECTED = 1447,
    IDS_SS_MEDIA_SELECTED = 1448,
    IDS_SS_FOLDERS_SELECTED = 1449,
    IDS_SS_MEDIA_AND_FOLDERS_SELECTED = 1450,
};

// The sample pictures of the preview, resources of the program (RT_RCDATA).
enum : UINT { IDR_SAMPLE_PICTURE_1 = 4069, IDR_SAMPLE_PICTURE_2 = 4070 };
// The JPEG bytes of a sample picture; empty for another id.
std::vector<unsigned char> SampleSlidePicture(UINT id);

// Selection kinds and contents choices.
enum : int {
    kSelectNothing = 0,
    kSelectMedia = 1,
    kSelectFolders = 2,
    kSelectMediaAndFolders = 3,
    kSelectFromViewer = 4,
};
enum : int {
    kContentsFolder = 0,
    kContentsFolderTree = 1,
    kContentsSelectedMedia = 2,
    kContentsSelectedFolders = 3,
    kContentsSelectedFolderTrees = 4,
    kContentsMediaAndFolders = 5,
    kContentsMediaAndFolderTrees = 6,
    kContentsViewer = 7,
    kContentsBasket = 8,
};

// True when the text after the last "." (any case) is avi, mpeg, mpg, mpe, asf, wm or wmv.
bool IsVideoFileName(const std::string& path);
// The slides of a picture entry: 1 for PNG, JPEG and BMP pictures, else its page count.
int SlidePageCount(const DirEntryRefCountPtr& entry);

// The module that carries the dialog's templates and strings.
HINSTANCE SlideShowDialogModule();
const char* SlideShowDialogString(UINT id);

// Picks metadata properties for a caption and gives their placeholders; false when none were
// picked. The picker itself belongs to the windows above the slide show, which hand it in.
using CaptionTagPicker = std::function<bool(CDataManagerContext* context, QWidget* parent, std::string* tags)>;

// The settings of one caption side of the text page.
struct CaptionSide {
    int show = 0;
    int alignment = 1;
    int useBackground = 1;
    COLORREF background = 0;
    COLORREF textColour = RGB(255, 255, 255);
    LOGFONT font{};
    std::string text;
};

// A page whose controls come from a dialog template (whose caption is the page's title): they
// live on a frameless form that fills the page and reports their clicks and notifications to
// OnControl. The page's initialisation runs when the sheet first shows it.
class SlideShowPage : public PropertyPage {
public:
    explicit SlideShowPage(UINT templateId);
    ~SlideShowPage() override;
    QWidget* Item(int id) const;
    // The widget that carries the controls, for the by-id helpers.
    QWidget* Controls() const;
    bool IsCreated() const { return created_; }
    // Creates the page now (as showing it does); nothing when it exists.
    void Create();

    BOOL OnSetActive() override;
    virtual void OnControl(int id, WORD code) {}
    // Controls to values (save) or values to controls.
    virtual void DoDataExchange(bool save) {}
    void UpdateData(bool save)
    {
        if (created_)
            DoDataExchange(save);
    }

protected:
    virtual void OnInitPage() {}
    void keyPressEvent(QKeyEvent* event) override;
    // The pop-up help topic of a control or of its parents (0 for none).
    virtual int HelpTopic(const QWidget* control) const { return 0; }

private:
    class PageForm;
    PageForm* form_;
    bool created_ = false;
};

class CSlideShowFileSelectionPage : public SlideShowPage {
public:
    CSlideShowFileSelectionPage();
    void SetOptions(CSlideShowOptions* options) { options_ = options; }
    // The kind of selection and its counts; loads the kind's choice and auto-start value.
    void SetKind(int kind, int media, int folders);
    void SetBasketAvailable(bool available) { basketAvailable_ = available; }
    int GetKind() const { return kind_; }
    int GetChoice() const { return choice_; }
    int GetAutoStart() const { return autoStart_; }
    // The choices offered for the kind, in order.
    std::vector<int> OfferedChoices() const;
    void SaveOptions();

    void OnControl(int id, WORD code) override;
    void DoDataExchange(bool save) override;

protected:
    void OnInitPage() override;
    int HelpTopic(const QWidget* control) const override;

private:
    void ShowDescription();

    CSlideShowOptions* options_ = nullptr;
    int kind_ = kSelectNothing;
    int choice_ = kContentsFolder;
    int autoStart_ = 0;
    int media_ = 0;
    int folders_ = 0;
    bool basketAvailable_ = false;
};

class CSlideShowBasicPage : public SlideShowPage {
public:
    explicit CSlideShowBasicPage(PlugInManager& manager);
    ~CSlideShowBasicPage() override;
    void LoadOptions(const CSlideShowOptions& options);
    void SaveOptions(CSlideShowOptions* options);
    void SetScreenSaverMode(bool on) { screenSaver_ = on; }

    COLORREF GetBackgroundColour();
    int GetAutoAdvance();
    int GetDelay();
    std::vector<int> GetTransitions();
    // Whether the delay must be typed: the edit is enabled but empty.
    bool IsDelayMissing() const;
    void FocusDelay();
    CSlideShow* GetPreview() const { return preview_.get(); }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnControl(int id, WORD code) override;
    void DoDataExchange(bool save) override;

protected:
    void OnInitPage() override;
    int HelpTopic(const QWidget* control) const override;

private:
    class SamplePicture;

    void CreatePreview();
    void UpdatePreviewTransitions();
    void UpdateTransitionButtons();
    void OnTransitionsChanged();
    void EnableDelay();
    void ClampDelay();
    QTreeWidget* TransitionList() const;

    PlugInManager& manager_;
    COLORREF background_ = 0;
    int delay_ = 3;
    int autoAdvance_ = 1;
    std::vector<int> transitions_;
    bool initialising_ = false;
    bool screenSaver_ = false;
    CColorBtn* colourButton_ = nullptr;
    std::array<std::unique_ptr<SamplePicture>, 2> samples_;
    std::unique_ptr<CSlideShow> preview_;
    std::vector<class CSlideItem*> previewSlides_;
};

class CSlideShowAdvancedPage : public SlideShowPage {
public:
    CSlideShowAdvancedPage();
    void LoadOptions(const CSlideShowOptions& options);
    void SaveOptions(CSlideShowOptions* options);
    void SetScreenSaverMode(bool on) { screenSaver_ = on; }
    void SetQualityMaximum(int maximum) { qualityMaximum_ = maximum; }

    int GetQuality();
    int GetStretchImages();
    int GetStretchVideo();
    int GetAutoHide();
    int GetSequence();
    int GetRepeat();
    int GetPlayAudio();

    void OnControl(int id, WORD code) override;
    void DoDataExchange(bool save) override;

protected:
    void OnInitPage() override;
    int HelpTopic(const QWidget* control) const override;

private:
    int quality_ = 5;
    int qualityMaximum_ = 25;
    int playAudio_ = 0;
    int stretchImages_ = 0;
    int stretchVideo_ = 0;
    int autoHide_ = 0;
    int repeat_ = 1;
    int sequence_ = 0;
    bool screenSaver_ = false;
};

class CSlideShowTextPage : public SlideShowPage {
public:
    CSlideShowTextPage();
    void LoadOptions(const CSlideShowOptions& options);
    void SaveOptions(CSlideShowOptions* options);
    void SetScreenSaverMode(bool on) { screenSaver_ = on; }
    void SetDataManagerContext(CDataManagerContext* context) { context_ = context; }
    void SetTagPicker(CaptionTagPicker picker) { tagPicker_ = std::move(picker); }

    // The side's settings; its text is empty when the side is not shown.
    CaptionSide GetHeader();
    CaptionSide GetFooter();

    void OnControl(int id, WORD code) override;
    void DoDataExchange(bool save) override;
    // Enables each side's controls from its show check box, and its colour button only when
    // the side also uses a background colour.
    void ApplySideStates();

    // The header and footer handlers, shared with every page that lays out these controls
    // (controls: the widget that holds them).
    static void OnShowHeader(QWidget* controls);
    static void OnShowFooter(QWidget* controls);
    static void OnUseHeaderBackground(QWidget* controls);
    static void OnUseFooterBackground(QWidget* controls);
    // The font dialog, then the text colour; true when a font was chosen.
    static bool ChooseFontAndColour(QWidget* parent, LOGFONT* font, COLORREF* colour);

protected:
    void OnInitPage() override;
    int HelpTopic(const QWidget* control) const override;
    // The font dialog for a side's font and text colour; true when chosen.
    virtual bool ChooseFont(LOGFONT* font, COLORREF* colour);
    // The metadata tags the user picks for a caption; false when none were picked.
    virtual bool PickPropertyTags(std::string* tags);

private:
    void InsertTags(int editId);

    CaptionSide header_;
    CaptionSide footer_;
    bool screenSaver_ = false;
    CDataManagerContext* context_ = nullptr;
    CaptionTagPicker tagPicker_;
    CColorBtn* headerColour_ = nullptr;
    CColorBtn* footerColour_ = nullptr;
};

// What a window's slide-show command hands the opener: its selection and, from the browser,
// its current folder's and image basket's entries.
struct SlideShowRequest {
    QWidget* parent = nullptr;
    PlugInManager* manager = nullptr;
    CDataManagerContext* context = nullptr;
    std::string keyPath;  // the program's key; the options' prefix is "SlideShow"
    double gamma = 1.0;
    CDirRefTable selection;
    bool fromViewer = false;
    CDirRefTable folderEntries;
    CDirRefTable basketEntries;
    bool openedFromBrowser = false;  // the slide-show command, which may start at once
    bool alwaysAsk = false;          // the browser's set-up command always shows the dialog
    CaptionTagPicker tagPicker;      // the text page's insert-tag buttons
};

class CSlideShowDlg;

// The slide-show command of the viewer and the browser: the DirectX test, a new show in
// place of the window's previous one (*show, which the window keeps), the options dialog
// with the request's entries (shown unless the kind of selection starts at once), and the
// launch; the options are saved when the command ends.
void OpenSlideShow(const SlideShowRequest& request, std::unique_ptr<CSlideShow>* show);

class CSlideShowDlg : public DialogBase {
public:
    CSlideShowDlg(QWidget* parent, PlugInManager& manager);
    ~CSlideShowDlg() override;

    // ---- Set-up by the opener, in this order
    void SetOptions(CSlideShowOptions* options);
    void SetDataManagerContext(CDataManagerContext* context);
    void SetTagPicker(CaptionTagPicker picker) { textPage_->SetTagPicker(std::move(picker)); }
    void SetSlideShow(CSlideShow* show) { show_ = show; }
    // Computes the kind of selection and keeps the entries; fromViewer gives kind 4.
    void SetSelection(const CDirRefTable& entries, bool fromViewer);
    void SetFolderEntries(const CDirRefTable& entries);
    void SetBasketEntries(const CDirRefTable& entries);
    void HideFileSelection() { hideFileSelection_ = true; }
    void SetOpenedFromBrowser() { openedFromBrowser_ = true; }
    void SetScreenSaverMode();
    // 1 when the dialog must be shown: the kind's auto-start value is 0.
    int MustAsk() const;

    // ---- The launch
    void RunSlideShow();
    int BuildSlides();
    int AddEntryRecursive(const DirEntryRefCountPtr& entry, bool recurse, int depth = 0);
    void AddSlidesForEntry(const DirEntryRefCountPtr& entry, const std::string& path, int isPicture);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    PropertySheet* Sheet() const { return sheet_; }
    CSlideShowFileSelectionPage& FileSelectionPage() { return *filePage_; }
    CSlideShowBasicPage& BasicPage() { return *basicPage_; }
    CSlideShowAdvancedPage& AdvancedPage() { return *advancedPage_; }
    CSlideShowTextPage& TextPage() { return *textPage_; }
    int GetSaveAsDefault() const { return saveAsDefault_; }

private:
    // The basic and text pages' values that every slide of a build takes.
    void TakeSlideSettings();
    int AddFolderContents(const DirEntryRefCountPtr& folder, bool recurse, int depth = 0);
    int AddFile(const DirEntryRefCountPtr& entry);

    PlugInManager& manager_;
    CSlideShow* show_ = nullptr;
    PropertySheet* sheet_ = nullptr;
    CSlideShowBasicPage* basicPage_;
    CSlideShowAdvancedPage* advancedPage_;
    CSlideShowTextPage* textPage_;
    CSlideShowFileSelectionPage* filePage_;
    CSlideShowOptions* options_ = nullptr;
    CDataManagerContext* context_ = nullptr;
    bool openedFromBrowser_ = false;
    bool hideFileSelection_ = false;
    bool alwaysSave_ = false;
    bool screenSaver_ = false;
    CDirRefTable selection_;
    CDirRefTable folderEntries_;
    CDirRefTable basketEntries_;
    int saveAsDefault_ = 1;
    // Per build: the slides' common settings and the caption templates.
    struct SlideSettings {
        COLORREF background = 0;
        std::vector<int> transitions;
        CaptionSide header;
        CaptionSide footer;
    };
    std::unique_ptr<SlideSettings> settings_;
};
