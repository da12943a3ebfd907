#pragma once
// CPrintDlg: the one modal window through which pictures are printed or written as contact
// sheets. It shows the pages with a live preview, lets the user pick the layout, the format,
// the printer and the page settings, and holds the child dialogs that edit them.
//
// Kinds: 0 both layouts, 1 full page only, 2 contact sheet only, 3 contact sheet to files.
// The measures, the records and the page table live in a CPrintDlgState that the layout and
// preview threads co-own with the dialog (PrintDlgState.h): closing gives up waiting for a
// slow thread after the join time, and that thread then ends on the state, not on the dialog.
//
// Threads: user-interface thread only; the threads report by posted messages 1025, 1026, 1027.

#include "platform/ui/Dialogs.h"
#include "core/ColourManagementBlock.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlgState.h"
#include "printing/PrintProgress.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CContactSheetFormatDlg;
class CContactSheetOutput;
class CContactSheetOutputDlg;
class CFullPageFormatDlg;
class CMyHyperLink;
class CPageSettingsDlg;
class CPrinterSettingsDlg;
class CHeaderFooterDlg;
class QTabBar;

enum : UINT {
    IDD_PRINT = 13000,
    WM_PRINT_COLOUR_SETTINGS = 1425,  // to the owner: wParam the dialog, lParam the colour block
    WM_PRINT_LINK_CLICKED = 1125,     // from the link
    WM_PRINT_JOB_ENDED = 1028,        // from the job thread: wParam the job's result
};

// Control ids of the print dialog.
enum : int {
    IDC_PRINT = 13019,
    IDC_PRINT_RESET = 13020,
    IDC_PRINT_HELP = 13022,
    IDC_PRINT_SEPARATOR = 13105,
    IDC_PRINT_UNITS = 13100,
    IDC_PRINT_UNITS_LABEL = 13101,
    IDC_PRINT_MORE_LINK = 13106,
    IDC_PRINT_PREVIEW_BOX = 13102,
    IDC_PRINT_SETTINGS_TAB = 13103,
    IDC_PRINT_TEXT_TAB = 13104,
    IDC_PRINT_FIRST_PAGE = 13127,
    IDC_PRINT_PREVIOUS_PAGE = 13124,
    IDC_PRINT_NEXT_PAGE = 13126,
    IDC_PRINT_LAST_PAGE = 13128,
    IDC_PRINT_PAGE_TEXT = 13129,
    IDC_PRINT_HIDDEN_FRAME = 13130,
    IDC_PRINT_LAYOUT_LABEL = 13108,
    IDC_PRINT_FULL_PAGE = 13138,
    IDC_PRINT_CONTACT_SHEET = 13140,
};

// What the dialog keeps of its caller's request.
struct PrintDialogRequest {
    HWND owner = nullptr;
    std::string title;
    std::string settingsKey;  // below HKEY_CURRENT_USER
    std::string helpPath;
    std::string moreOptionsPage;
    double scale = 1.0;
    int inMemory = 0;
    ColourManagementBlock colour;
    int showColourButton = 0;
    int show = 1;
    RECT sourceRect{0, 0, 0, 0};
};

class CPrintDlg : public DialogBase {
public:
    CPrintDlg(const PrintDialogRequest& request, int kind, QWidget* parent = nullptr);
    ~CPrintDlg() override;

    // The pictures to print (the dialog owns them from now on), and the context and entries
    // they were made from (either may be null; the caller keeps them for the dialog's run).
    void SetPictures(std::vector<std::unique_ptr<Image>> pictures, CDataManagerContext* context,
                     const CDirRefTable* entries);

    // Pictures the caller keeps (held in memory): the dialog neither decodes nor frees them.
    void BorrowPictures(const std::vector<Image*>& pictures, CDataManagerContext* context, const CDirRefTable* entries);

    // Runs the dialog modally; a hidden one (the request's show flag 0) is never shown and
    // prints as soon as its first layout has ended.
    int Run();
    // Ends the run with the result.
    void Finish(int result);

    BOOL OnInitDialog() override;
    void OnOK() override { OnPrintCommand(); }
    void OnCancel() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    // ---- What the child dialogs use
    CPrintDlgState& State() { return *state_; }
    const PrintDialogRequest& Request() const { return request_; }
    int Kind() const { return state_->kind; }
    int Mode() const { return state_->mode; }
    bool IsShown() const { return request_.show != 0; }
    bool InMemory() const { return request_.inMemory != 0; }
    // The caption of the dialog's messages: the title, " - " and the string.
    std::string MessageCaption(UINT stringId) const;
    // 1 when the text holds a character that is neither a digit, the user's decimal separator
    // (a one-character one) nor a point.
    int IsInvalidNumberText(const std::string& text) const;
    // The start-layout operation: nothing unless every shown part is ready.
    void StartLayout();
    // A printer or its settings chosen: new metrics, the settings kept, the layout restarted.
    void ChangePageSize(const char* printer, const DEVMODE* settings);
    // Stops the preview thread, lets every picture decode again, starts the preview again.
    void ReloadPictures();
    // Sends the owner 1425 with the colour block, then takes the focus.
    void RequestColourManagement();
    int copiesPerPage = 1;

    // ---- Parts of the dialog, for the child dialogs and tests
    CPrinterSettingsDlg* PrinterSettings() const { return printerSettings_; }
    CPageSettingsDlg* PageSettings() const { return pageSettings_; }
    CFullPageFormatDlg* FullPageFormats() const { return fullPageFormats_; }
    // The header (0), footer (1) and caption (2) editors of the text tab.
    CHeaderFooterDlg* TextEditor(int kind) const { return kind >= 0 && kind < 3 ? textEditors_[kind] : nullptr; }
    CContactSheetFormatDlg* ContactSheetFormats() const { return contactSheetFormats_; }
    CContactSheetOutputDlg* OutputSettings() const { return outputSettings_; }
    CMyHyperLink* MoreLink() const { return moreLink_; }
    bool ControlsReady() const { return controlsReady_; }
    bool PreviewRunning() const { return previewThreadId_ != 0; }
    const ColourManagementBlock& ColourManagement() const { return request_.colour; }

    // Whether the machine's "CompanyID" shows the link to more printing tools.
    static bool CompanyShowsMoreLink();
    void ApplyMode(int mode);
    void UpdateNavigation();
    void Reset();

    // How long closing and restarting wait for each thread before they give up (3000 ms).
    DWORD threadJoinMs = 3000;
    // Replaces the print job for tests of the dialog alone; the dialog ends with IDOK when it
    // answers true.
    std::function<bool(CPrintDlg&)> printJob;
    // The overwrite question of a run that writes files, replaceable by tests (the question to
    // IDYES, IDNO, IDCANCEL or the yes-to-all id); asked on the user-interface thread.
    std::function<int(const std::string& question)> askOverwrite;
    // The running job's progress; null when none runs or the dialog is hidden.
    PrintProgress* JobProgress() const { return jobProgress_.get(); }
    // The beep of a wait that was given up and of the number checks.
    std::function<void()> beep;
    // The preview of the current page as it is painted now.
    QImage PreviewImage() const;
    CPageRenderer& Renderer() { return *renderer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FitFrameIntoWorkArea();
    void BuildControls();
    void CreateChildren();
    void FillUnits();
    void SetTitle();
    void ShowKind();
    void OnTimerReady();
    bool ChildrenReady() const;
    bool CreateTextEditors();
    void UpdateTextEditors();
    void UpdateContactSheetFormats();
    void ShowLargestGrid();
    void OnPrintCommand();
    void StartPrintJob();
    void StartJobProgress(UINT title);
    void StartOutputRun();
    void TakeOutputFolder();
    bool ConfirmOutputExtension();
    void OnOutputEnded(int result);
    void OnJobEnded(int result);
    void NoteStoppedPrinter(const std::string& printer);
    static unsigned JobThread(void* self);
    void OnNavigate(UINT id);
    void OnSettingsTab(int index);
    void OnTextTab(int index);
    void OnLayoutDone();
    void OnMoreLink();
    void OpenHelp();
    void LayOutControls();
    void LayOutColumns(const RECT& client);
    bool StopThreads();
    void StartPreviewThread();
    bool StopPreviewThread();
    void StopAndSaveOnClose();
    RECT DialogUnits(int x, int y, int cx, int cy) const;

    PrintDialogRequest request_;
    std::shared_ptr<CPrintDlgState> state_;
    std::shared_ptr<struct PreviewShare> preview_;
    std::shared_ptr<PreviewPictures> previewPictures_;
    std::unique_ptr<CPageRenderer> renderer_;
    std::unique_ptr<class CPrintJob> job_;
    std::unique_ptr<CContactSheetOutput> output_;  // the run that writes contact sheets to files
    std::unique_ptr<PrintProgress> jobProgress_;
    std::unique_ptr<class ProgressDialog> progressDialog_;
    class QTimer* progressTimer_ = nullptr;
    DWORD jobThreadId_ = 0;
    DWORD previewThreadId_ = 0;
    bool controlsReady_ = false;
    bool initialised_ = false;
    bool frameFitted_ = false; // brought inside the work area once the window manager framed it
    class QEventLoop* hiddenLoop_ = nullptr; // the run's loop while the dialog is hidden
    bool finished_ = false;
    bool hiddenForJob_ = false;               // hidden while its print job runs
    int leftWidth_ = 153, rightWidth_ = 167;  // dialog units

    CPrinterSettingsDlg* printerSettings_ = nullptr;
    CPageSettingsDlg* pageSettings_ = nullptr;
    CFullPageFormatDlg* fullPageFormats_ = nullptr;
    CContactSheetFormatDlg* contactSheetFormats_ = nullptr;
    CContactSheetOutputDlg* outputSettings_ = nullptr;
    CHeaderFooterDlg* textEditors_[3] = {nullptr, nullptr, nullptr};  // header, footer, caption
    CMyHyperLink* moreLink_ = nullptr;
    QTabBar* settingsTab_ = nullptr;
    QTabBar* textTab_ = nullptr;
};
