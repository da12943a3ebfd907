#pragma once
// The "Add Text" category: its sheet and its one page, which drives the text-bubble tool. The
// page edits the words, the face, size and style of the font, the text colour, the bubble
// style (plain text, speech or thought bubble) with its fill and border colours, border width,
// tail angle and tail length, and the opacity; every change reaches the tool as a new
// BubbleStyle 100 ms after the last one, so a burst of changes renders once. Rendering draws
// the bubble at the tool's rectangle and blends it into the picture. The settings travel as
// the "TextTool" command document; values read from a stored document are held to the
// page's ranges.
//
// Threads: the user-interface thread only.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/tools/BubbleRenderer.h"

#include <QLocale>
#include <QTimer>

#include <memory>
#include <string>

class CBubbleTextTool;
class CFontComboBox;
class QComboBox;

// The user's default language as the four hexadecimal digits the font choice goes by ("0404"
// Traditional Chinese of Taiwan, "0411" Japanese, ...); "0000" for one it does not know.
std::string LanguageCode(const QLocale& locale);

class CBubbleTextDlg : public CTabFilterPage {
public:
    enum : int { kPushDelayMs = 100, kMaxBorder = 15, kMaxStem = 8, kMaxThoughtStem = 5 };

    CBubbleTextDlg();
    ~CBubbleTextDlg() override;

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetPresetKey(char* buffer) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet*) override {}
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL IsModified() override { return TRUE; }
    BOOL HasPresets() override { return TRUE; }
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24; }
    int GetHelpId() override { return 2900; }
    void OnSubjectChanged(int code, const void* data) override;

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    // The locale the default face is chosen by; the user's own unless a test sets another
    // before the page is made.
    void SetLocale(const QLocale& locale) { locale_ = locale; }
    void ChooseDefaultFont();
    void FillSizeList();
    void ApplyStyle();

    // The state the next style is built from.
    int FontSize() const { return fontSize_; }
    int Border() const { return border_; }
    int Stem() const { return stem_; }
    int CharSet() const { return charSet_; }
    RECT Rect() const { return rect_; }
    bool IsPushPending() const { return timer_.isActive(); }
    CFontComboBox* FontList() const { return fonts_; }
    QComboBox* SizeList();
    // The record the page would hand the tool now.
    BubbleStyle CurrentStyle() const;

private:
    CBubbleTextTool* Tool() const;
    void ReadSizeSelection();
    void RestartTimer();
    void PushToTool();
    void ReadPickers();
    int StyleIndex() const;
    int Opacity() const;

    IFilterCB* host_ = nullptr;
    CFontComboBox* fonts_ = nullptr;
    QLocale locale_;
    QTimer timer_;
    int angle_ = 0;
    int border_ = 0;
    int fontSize_ = 20;
    int stem_ = 2;
    int charSet_ = 1;
    COLORREF borderColor_ = 0;
    COLORREF textColor_ = 0;
    COLORREF bubbleColor_ = 0xFFFFFF;
    RECT rect_{0, 0, 100, 100};
};

// The add-text sheet: its page only for 24-bit pictures.
class CBubbleTextDlgParent : public CTabFilterSheet {
public:
    explicit CBubbleTextDlgParent(int pixelFormat);
    CBubbleTextDlg& Page() { return page_; }

private:
    CBubbleTextDlg page_;
};
