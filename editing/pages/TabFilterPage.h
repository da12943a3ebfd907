#pragma once
// CTabFilterPage: one page of a filter sheet. A page is a child dialog on the sheet's tab
// control that runs one imaging operation with its own settings and keeps those settings as a
// command document named after the page. Pages never render on their own: after every control
// change they ask the manager (IFilterCB::RequestPreview).
//
// The base gives the behaviour a page without a wish of its own has: its presets live under its
// display name, its settings are the document WriteSettingsDocument writes, it is always
// "modified", shows the preset strip and works on no picture format. It also carries what every
// page shares: the preset strip (made by OnInitDialog for pages with presets), the editing
// manager (stored by the page's GetPageInfo), the picture about to be rendered, the key of the
// last render, the manager's accelerator table, and the page's keys: Z shows the unedited
// picture while held, E the clipping warning, and the accelerators reach the host's window
// unless an edit box has the focus. Enter and Esc go to OnOK and OnCancel, which do nothing
// here (a page is never ended like a dialog).
//
// A page is an IObserver of the current edit-view tool; the base ignores every notice.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditViewTool.h"
#include "editing/manager/FilterInterfaces.h"
#include "editing/pages/PresetControlsDialog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"

#include <string>

class QKeyEvent;

class CTabFilterPage : public DialogBase, public IObserver {
public:
    // The longest display name, with its zero.
    enum : int { kFilterNameSize = 260 };

    explicit CTabFilterPage(UINT templateId = 0, QWidget* parent = nullptr);
    ~CTabFilterPage() override;

    // The page's dialog, made from its template as a child of the sheet's tab control.
    virtual BOOL CreatePage(QWidget* parent) = 0;
    // Keeps host (SetHost); fills Flags, PreviewFlags and Name (the tab caption).
    virtual BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) = 0;
    // On success a new picture owned by the caller in *result; FALSE on failure or cancel.
    virtual BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                              ProgressFn progress, void* progressContext, const RenderOptions* options) = 0;
    // The display name (at most kFilterNameSize bytes with the zero).
    virtual int GetFilterName(char* buffer, int purpose) = 0;
    // A name put into a GetFilterName buffer, cut to fit; answers its length.
    static int CopyFilterName(char* buffer, const std::string& name);
    // The registry key of the page's presets.
    virtual int GetPresetKey(char* buffer) { return GetFilterName(buffer, 0); }
    // Sets the controls from the document in settings, then asks for a preview.
    virtual void LoadSettings(FilterSettings* settings) {}
    // The document of WriteSettingsDocument with its terminating zero.
    virtual BOOL SaveSettings(FilterSettings* settings);
    virtual void AddDefaultPresets(IDefaultConfigListSet* list) {}
    virtual void WriteSettingsDocument(std::string* out) = 0;
    // The page became the visible tab.
    virtual void OnPageActivated() {}
    virtual void ResetSettings() {}
    // A page answering FALSE is closed without rendering when applied.
    virtual BOOL IsModified() { return TRUE; }
    virtual BOOL HasPresets() { return TRUE; }
    virtual BOOL SupportsPixelFormat(int code) { return FALSE; }
    virtual void SetHistogramSource(Dib* image) {}
    virtual void RefreshFromCurrentImage() {}
    // The page's help topic.
    virtual int GetHelpId() { return 0; }

    void OnSubjectChanged(int code, const void* data) override {}

    // Made with the preset strip on top when the page has presets; pages set up their own
    // controls after calling it.
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    CPresetControlsDialog& Presets() { return presets_; }
    IFilterCB* GetHost() const { return host_; }
    void SetSourceImage(Dib* image) { sourceImage_ = image; }
    Dib* GetSourceImage() const { return sourceImage_; }

    // The key of the last successful render, and whether a render of these arguments would
    // have the same one.
    void SetRenderKey(int scaleNumerator, int scaleDenominator, const RECT* area, int pixelFormat);
    BOOL IsRenderKeyUnchanged(int scaleNumerator, int scaleDenominator, const RECT* area, int pixelFormat) const;

    // The accelerator table of that id from the program's module (SetPageAcceleratorModule),
    // loaded the first time; later calls keep it. FALSE when there is none.
    BOOL LoadAcceleratorTable(int resourceId);
    BOOL HasAcceleratorTable() const { return accelerators_.count > 0; }

    // The page's own key handling, before the window with the focus sees the key; TRUE when it
    // took the key.
    BOOL PreTranslateKey(QKeyEvent& event);

    // A page that leaves (hidden by its sheet, destroyed) lets go of the tool it observes.
    void DetachFromTool();

protected:
    void SetHost(IFilterCB* host) { host_ = host; }
    // Builds the page's template from module as a child of parent and initialises it.
    BOOL CreateFromTemplate(HINSTANCE module, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TranslatePageAccelerator(QKeyEvent& event, bool dryRun);
    bool ZOrEKey(QKeyEvent& event, bool dryRun);

    UINT templateId_;
    CPresetControlsDialog presets_;
    IFilterCB* host_ = nullptr;
    AcceleratorTable accelerators_{};
    Dib* sourceImage_ = nullptr;
    RECT renderArea_{};
    int scaleDenominator_ = 0;
    int scaleNumerator_ = 0;
    int renderPixelFormat_ = 0;
};

// The module whose accelerator tables pages load (the program's); the program sets it at start.
// Null (the default) gives pages no accelerators.
void SetPageAcceleratorModule(HINSTANCE module);

// The window whose caption names the open page (the edit panel's title window) and the
// window accelerators reach, offered by a manager beside IFilterCB. A manager without it has
// none.
class IFilterTitleWindow {
public:
    virtual ~IFilterTitleWindow() = default;
    virtual QWidget* GetTitleWindow() = 0;
};
QWidget* TitleWindowOf(IFilterCB* host);
