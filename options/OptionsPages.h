#pragma once
// The pages of the Options dialog and the list the frame builds its tree from.
//
// Threads: user-interface thread only.

#include "options/OptionsDlgTemplate.h"
#include "platform/shell/ItemIdList.h"

#include <QDateTime>
#include <QRect>

#include <functional>

#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;

// One page of the tree: its parent's page number (-1 for the root); photoServerAfter marks
// the page after which the photo-sharing page stands when its server is installed.
struct OptionsPageEntry {
    std::unique_ptr<COptionsDlgTemplate> page;
    int parent = -1;
    bool photoServerAfter = false;
};

// The pages in tree order for a screen of that colour depth.
class IBrowser;
std::vector<OptionsPageEntry> MakeOptionsPages(QWidget* parent, COptions* options, CDataManagerContext* context,
                                               IBrowser* browser, int screenDepth);

// The numbers read when the page's gamma text is checked; false for a text that is no number.
bool ParseGammaEdit(const std::string& text, const std::string& separator, double* gamma);
// The gamma as the page shows it: hundredths, with the locale's separator.
std::string FormatGammaEdit(double gamma, const std::string& separator);
// Whether a custom date (or time) format renders; letters outside the format letters and
// unbalanced quotes do not.
bool IsRenderableFormat(const std::string& format, bool time);

class COptionsNewDisplayDlg : public COptionsDlgTemplate {
public:
    COptionsNewDisplayDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    BOOL ValidatePage() override;
    int AddChangeFlags(int flags) override { return flags | 0x1 | 0x80 | 0x200; }

    // The sample shown under the formats.
    std::string SampleText() const;
    LRESULT WindowProc(Message& message) override;

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;
    void OnControlNotify(int id, WORD code) override;

private:
    void EnableControls();
    void UpdateSample();
    void FilterFormat(int id);
    void StoreFormats();
    void SetGammaText(int hundredths);
    std::string Separator() const;

    Kept<int> useGamma_, showTip_, screenCapTips_, stretchWallpaper_, disableAnimation_;
    Kept<int> statusbarDate_, customFormat_, acquireWelcome_, exifRotate_;
    Kept<double> gamma_;
    Kept<std::string> dateFormat_, timeFormat_;
    std::string acceptedDate_, acceptedTime_;
    std::string gammaText_;
    bool exifKeyOpens_ = true;
    bool ignoreGammaEdit_ = false;
    QDateTime sampleTime_;
};

class COptionsDisplayDitherDlg : public COptionsDlgTemplate {
public:
    COptionsDisplayDitherDlg(QWidget* parent, COptions* options, int screenDepth);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x10; }

    // The depth the page is shown for; tests change it between loading and storing.
    void SetScreenDepth(int depth) { depth_ = depth; }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    int depth_;
    int loadedDepth_ = 0;
    Kept<int> view_, preview_, thumbs_; // list indexes
};

class CGlobalOptions;

// The program-wide switches the pages show: the application's object, put here at start (an
// empty handle leaves those switches out).
std::function<LockedSharedPtr<CGlobalOptions>()>& OptionsGlobalSource();
// Asks every loaded picture decoder to read its options again; put here at start.
std::function<void()>& OptionsDecoderReload();
// The source's object, an empty handle without a source.
LockedSharedPtr<CGlobalOptions> GlobalOptions();

class COptionsNewBrowserDlg : public COptionsDlgTemplate {
public:
    COptionsNewBrowserDlg(QWidget* parent, COptions* options);
    ~COptionsNewBrowserDlg() override;

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x40; }

    // The folder picker; tests put their own (answers false for a cancel).
    static std::function<bool(QWidget* owner, LPCITEMIDLIST start, LPITEMIDLIST* chosen)>& FolderPicker();

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    void OnTrayIcon();
    void OnPickFolder();
    void ShowFolder(bool loaded);
    void ReplaceFolder(LPITEMIDLIST list);

    Kept<int> startInLastDir_, trayIcon_, runInTray_, startWithSession_, scheme_, clearHistory_, fullPath_;
    Kept<int> exceptionFilter_;
    LPITEMIDLIST folder_ = nullptr;
    LPITEMIDLIST loadedFolder_ = nullptr;
};

// The dialogs the file-list pages open over themselves: the filters dialog (kFilters), the
// column picker (kColumns) and the information-line pickers (kThumbLines, kTileLines). Tests
// answer them here; the answer is IDOK or IDCANCEL.
enum class OptionsSubDialog { kFilters, kColumns, kThumbLines, kTileLines };
std::function<int(OptionsSubDialog which, QWidget* owner, COptions* options)>& OptionsSubDialogHook();

class COptionsNewFilelistDlg : public COptionsDlgTemplate {
public:
    COptionsNewFilelistDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x800 | (embeddedWritten_ ? 0x40000 : 0); }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    Kept<int> highlight_;
    bool embeddedWritten_ = false;
};

class COptionsNewThumbnailDisplayDlg : public COptionsDlgTemplate {
public:
    COptionsNewThumbnailDisplayDlg(QWidget* parent, COptions* options, CDataManagerContext* context);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x1000; }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    Kept<int> spacing_;
};

class COptionsDetailsDlg : public COptionsDlgTemplate {
public:
    COptionsDetailsDlg(QWidget* parent, COptions* options, CDataManagerContext* context);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x8; }

protected:
    void DoDataExchange(bool fromControls) override { ExchangeSwitches(fromControls); }
};

class COptionsNewUIDlg : public COptionsDlgTemplate {
public:
    COptionsNewUIDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x2000; }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    Kept<int> delay_, mode_, autoPlay_;
};

// The Folders and Organise pages: check boxes, of which the easy-select bar's enables its
// tool tips.
class CEasySelectPage : public COptionsDlgTemplate {
public:
    using COptionsDlgTemplate::COptionsDlgTemplate;

    void LoadPage() override { LoadSwitches(); }
    void StorePage() override { StoreSwitches(); }
    void ResetPage() override { ResetSwitches(); }

protected:
    void DoDataExchange(bool fromControls) override;
    void OnEasySelect();
};

class COptionsFolderDlg : public CEasySelectPage {
public:
    COptionsFolderDlg(QWidget* parent, COptions* options);
    int AddChangeFlags(int flags) override { return flags | 0x20; }
};

class COptionsCategoriesDlg : public CEasySelectPage {
public:
    COptionsCategoriesDlg(QWidget* parent, COptions* options);
    int AddChangeFlags(int flags) override { return flags | 0x4; }
};

class COptionsCalendarDlg : public COptionsDlgTemplate {
public:
    COptionsCalendarDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x2; }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    Kept<std::pair<int, int>> dateKind_; // group, tag
    Kept<int> useFilters_, startOfWeek_, clock24_;
};

class IBrowser;

// Whether a folder may hold the catalogue: an absolute path that is a writable folder, or
// whose nearest existing ancestor is one (so that it can be made at the next start), and that
// is neither the current catalogue's folder nor inside it.
bool IsUsableCatalogueFolder(const std::string& path, const std::string& currentCatalogue);
// Whether the rename tools may join names with this character: no letter or digit, and none of
// the characters file names cannot hold.
bool IsValidRenameSeparator(const std::string& text);

class COptionsNewFileMgmtDlg : public COptionsDlgTemplate {
public:
    COptionsNewFileMgmtDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x400; }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;
    void OnControlNotify(int id, WORD code) override;

private:
    Kept<int> collide_, separator_;
    std::string separatorText_;
};

class COptionsNewDatabaseDlg : public COptionsDlgTemplate {
public:
    COptionsNewDatabaseDlg(QWidget* parent, COptions* options, IBrowser* browser);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | (exifSwitchedOn_ ? 0x80000 : 0x100); }

    // The folder picker; tests put their own (false for a cancel).
    static std::function<bool(QWidget* owner, const std::string& start, std::string* chosen)>& FolderPicker();
    // The excluded-folders dialog run over the page; answers whether it changed the list.
    static std::function<bool(QWidget* owner, COptions* options, IBrowser* browser)>& ExclusionDialog();

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;

private:
    void EnableControls();
    void OnPickFolder();

    IBrowser* browser_;
    Kept<std::string> dbPath_;
    Kept<int> reminder_, interval_, importExif_;
    int dateOn_ = 0;
    int dateIndex_ = 0;
    QDateTime specific_;
    bool exifSwitchedOn_ = false;
};

class COptionsNewViewerDlg : public COptionsDlgTemplate {
public:
    COptionsNewViewerDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x4000; }

protected:
    void DoDataExchange(bool fromControls) override;

private:
    Kept<int> startup_, resample_, drop_;
};

class COptionsNewViewerWndDlg : public COptionsDlgTemplate {
public:
    COptionsNewViewerWndDlg(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x8000; }

    // The picker of the tiled background's image; tests put their own (false for a cancel).
    static std::function<bool(QWidget* owner, const std::string& start, std::string* chosen)>& ImagePicker();

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;
    void OnControlNotify(int id, WORD code) override;

private:
    void EnableControls();
    void SelectBackground(int style);
    void OnBrowseImage();

    Kept<int> style_, centre_, savePosition_, fitWindow_, zoom_, shrink_, enlarge_, stickyZoom_;
    Kept<COLORREF> colour_;
    Kept<std::string> image_;
};

class COptionsThumbnailAppearance : public COptionsDlgTemplate {
public:
    COptionsThumbnailAppearance(QWidget* parent, COptions* options);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x1000; }

    // The fraction p/q nearest to v within half a hundredth, as a continued fraction finds it.
    static std::pair<int, int> ApproximateRatio(float v);
    // The label of an aspect: width:height.
    static std::string RatioText(float aspect);
    // Where the preview shape stands in an area, for an aspect.
    static QRect PreviewRect(const QRect& area, float aspect);

    float CurrentAspect() const { return current_; }
    int PresetIndex() const { return preset_; }

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSlider(int position);
    void SetAspect(float aspect, bool moveSlider);
    void UpdatePreset();
    void Refresh();

    float initial_ = 0.75f;
    float current_ = 0.75f;
    int preset_ = 2;
};

// A list of strings sorted without regard to case (a stable sort: equal names keep their order).
class CSortStringArray : public std::vector<std::string> {
public:
    void Sort();
};

// The details of one profile file as the colour page's tips and profile list show them; ""
// when the file is no readable profile.
std::string ProfileDetailsText(const std::string& path);

class COptionsColorMgtDlg : public COptionsDlgTemplate {
public:
    COptionsColorMgtDlg(QWidget* parent, COptions* options, int standAlone = 0);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags | 0x10000; }
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The page on its own, as a modal dialog over parent; IDOK when it stored its values.
    static int RunStandAlone(QWidget* parent, COptions* options);
    // Makes RunStandAlone the colour manager's own settings dialog.
    static void InstallAsColorManagerDialog();
    // The folders searched for profiles; tests put their own.
    static std::function<std::vector<std::string>()>& ProfileFolderSource();
    // The profile list dialog, run over the page with its text; tests put their own.
    static std::function<void(QWidget* owner, const std::string& text)>& ProfileListDialog();

    const CSortStringArray& ProfilePaths() const { return profiles_; }
    // The tool tip of one of the four profile lists.
    std::string ToolTipOf(int listId) const;
    // The text the details button shows.
    std::string ProfileListText() const;

protected:
    void DoDataExchange(bool fromControls) override;
    void PrepareControls() override;
    void OnControlNotify(int id, WORD code) override;

private:
    void FillLists();
    void EnableControls();
    void UpdateToolTip(int listId);
    void SelectStored(int listId, const std::string& path);

    int standAlone_;
    CSortStringArray profiles_;
    Kept<int> enabled_, editor_, viewer_, preview_, useEmbedded_, proof_, basicIntent_, proofIntent_;
    Kept<std::string> input_, monitor_, printer_, proofProfile_;
};

// The folders kept out of the catalogue, with Add, Remove and Reset to defaults. Every change
// goes to the catalogue at once through the browser; Close reports whether the list differs
// from the one first shown (the dialog's modified flag), Escape reports nothing.
class COptionsExclusionListDlg : public COptionsDlgTemplate {
public:
    COptionsExclusionListDlg(QWidget* parent, COptions* options, IBrowser* browser);

    void LoadPage() override {}
    void StorePage() override;
    void ResetPage() override {}
    int AddChangeFlags(int flags) override { return flags | 0x20000; }
    void OnOK() override;

    // Runs the dialog modally; whether it changed the list.
    static bool Run(QWidget* owner, COptions* options, IBrowser* browser);
    // The excluded folders the catalogue holds, root by root; tests put their own.
    static std::function<std::vector<std::string>(IBrowser* browser)>& ExcludedPathsSource();
    // The folder picker of Add; tests put their own (false for a cancel).
    static std::function<bool(QWidget* owner, std::string* chosen)>& FolderPicker();

    // Fills the list once per dialog object (done when it is first shown).
    void Fill();
    std::vector<std::string> Lines() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ChangeExclusion(const std::string& path, int exclude);
    void OnAdd();
    void OnRemove();
    void OnReset();
    void AppendLine(const std::string& path);
    void SelectLine(int row);

    IBrowser* browser_;
    bool filled_ = false;
    std::vector<std::string> firstList_;
};
