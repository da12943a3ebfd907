// The print dialog: its kinds and modes, the child dialogs on its tabs, navigation through
// the pages, reset, help, the link to more printing tools, the placement it remembers, and the
// layout and preview threads it starts and stops.

#include "printing/PrintDlg.h"

#include "controls/Labels.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/Image.h"
#include "printing/ContactSheetFormatDlg.h"
#include "printing/ContactSheetOutput.h"
#include "printing/ContactSheetOutputDlg.h"
#include "printing/FullPageFormatDlg.h"
#include "printing/HeaderFooterDlg.h"
#include "printing/PageSettingsDlg.h"
#include "core/ProgressDialog.h"
#include "printing/PrintJob.h"
#include "printing/PrintResources.h"
#include "printing/PrinterSettingsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

enum : UINT_PTR { kReadyTimer = 1000 };
constexpr LONG kMinimumWidth = 768, kMinimumHeight = 600;
// The preview's page row in dialog units: the page number, four buttons, their four gaps of
// 3.5, and room on either side.
constexpr int kPageRowUnits = 70 + 4 * 14 + 14 + 2 * 7;
const char kMachineKey[] = "SOFTWARE\\Qor Systems\\Lumvex\\70";

const int kNavigation[] = {IDC_PRINT_FIRST_PAGE, IDC_PRINT_PREVIOUS_PAGE, IDC_PRINT_NEXT_PAGE, IDC_PRINT_LAST_PAGE};

constexpr ControlHelpTopic kHelpTopics[] = {
    {IDC_PRINT_RESET, 2003}, {IDC_PRINT_FULL_PAGE, 2001}, {IDC_PRINT_CONTACT_SHEET, 2002}, {IDC_PRINT_UNITS, 2004},
};

QRect ToWidgetRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int ColumnWidth(UINT id, int fallback)
{
    const std::string text = PrintString(id);
    const int width = text.empty() ? 0 : std::atoi(text.c_str());
    return width > 0 ? width : fallback;
}

}  // namespace

// What the preview thread shares with the dialog: the pictures it decoded and its stop flag. The
// thread holds this and the state, so a thread the dialog gave up on works on living objects.
struct PreviewShare {
    std::atomic<bool> stop{false};
    std::shared_ptr<PreviewPictures> pictures;
};

namespace {

// What the preview thread reads of the dialog's measures is copied when it starts.
struct PreviewJob {
    std::shared_ptr<CPrintDlgState> state;
    std::shared_ptr<PreviewShare> share;
    int page = 0;
    HWND window = nullptr;
    RECT preview{0, 0, 0, 0};
    LONG pageWidth = 0, pageHeight = 0;
    int mode = 1;
    bool inMemory = false;
    RECT source{0, 0, 0, 0};
    double gamma = 1.0;
};

// The size a cell's picture is decoded at for the preview: its place on the preview, turned
// with the cell, and enlarged by the part a selection leaves out.
QSize PreviewDecodeSize(const PreviewJob& job, const PrintCell& cell)
{
    const LONG pw = job.preview.right - job.preview.left, ph = job.preview.bottom - job.preview.top;
    const LONG pageWidth = std::max<LONG>(job.pageWidth, 1), pageHeight = std::max<LONG>(job.pageHeight, 1);
    const bool turned = job.mode == 1 && cell.rotated;
    int width = MulDiv(pw, turned ? cell.height : cell.width, pageWidth);
    int height = MulDiv(ph, turned ? cell.width : cell.height, pageHeight);
    if (job.mode == 1) {
        width = std::min<int>(width, turned ? ph : pw);
        height = std::min<int>(height, turned ? pw : ph);
    }
    const RECT& s = job.source;
    if (s.right > s.left && s.bottom > s.top) {
        const LONG sw = s.right - s.left, sh = s.bottom - s.top;
        const LONG fullWidth = cell.picture->GetPageWidth(cell.pictureSubPage);
        const LONG fullHeight = cell.picture->GetPageHeight(cell.pictureSubPage);
        width = MulDiv(width, turned ? fullHeight : fullWidth, turned ? sh : sw);
        height = MulDiv(height, turned ? fullWidth : fullHeight, turned ? sw : sh);
    }
    return QSize(std::max(width, 1), std::max(height, 1));
}

bool DecodeForPreview(const PreviewJob& job, const PrintCell& cell)
{
    Image* picture = cell.picture;
    picture->SetCurrentPage(cell.pictureSubPage);
    if (job.inMemory)
        return true;
    const QSize size = PreviewDecodeSize(job, cell);
    const bool ready = picture->IsPageReady(cell.pictureSubPage);
    if (ready && picture->GetDisplayWidth(cell.pictureSubPage) == size.width() &&
        picture->GetDisplayHeight(cell.pictureSubPage) == size.height())
        return true;
    if (ready)
        picture->Reset(false);
    DecodeOptions options;
    options.targetWidth = size.width();
    options.targetHeight = size.height();
    options.gamma = job.gamma;
    options.preciseScaling = 1;
    return picture->Decode(options) == 1;
}

// Decodes the current page's pictures at preview size, cell by cell, and tells the dialog as each
// becomes ready; the stop flag is read between cells.
unsigned PreviewThread(void* context)
{
    const std::unique_ptr<PreviewJob> job(static_cast<PreviewJob*>(context));
    const CPrintDlgState& state = *job->state;
    if (job->page < 1 || static_cast<std::size_t>(job->page) > state.pages.size())
        return 1;
    const PrintPage& page = state.pages[static_cast<std::size_t>(job->page) - 1];
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (job->share->stop.load())
            return 1;
        const PrintCell& cell = page[i];
        if (!cell.picture)
            break;
        if (!DecodeForPreview(*job, cell))
            continue;
        const QImage decoded = DecodedPagePicture(cell.picture, cell.pictureSubPage);
        if (decoded.isNull())
            continue;
        job->share->pictures->Put(cell, decoded);
        PostMessage(job->window, WM_PRINT_CELL_READY, static_cast<WPARAM>(i), 0);
    }
    return 1;
}

}  // namespace

CPrintDlg::CPrintDlg(const PrintDialogRequest& request, int kind, QWidget* parent)
    : DialogBase(parent), request_(request), state_(std::make_shared<CPrintDlgState>()),
      preview_(std::make_shared<PreviewShare>()), previewPictures_(std::make_shared<PreviewPictures>()),
      renderer_(std::make_unique<CPageRenderer>(*state_))
{
    state_->kind = std::clamp(kind, 0, 3);
    state_->mode = state_->kind == kPrintKindOutput ? 3 : state_->kind == kPrintKindContactSheet ? 2 : 1;
    state_->settingsKey = request.settingsKey;
    state_->scale = request.scale;
    state_->sourceRect = request.sourceRect;
    renderer_->colour = &request_.colour;
    renderer_->inMemory = request.inMemory != 0;
    renderer_->shown = request.show != 0;
    renderer_->title = request.title;
    leftWidth_ = ColumnWidth(IDS_LEFT_COLUMN_WIDTH, 153);
    rightWidth_ = ColumnWidth(IDS_RIGHT_COLUMN_WIDTH, 167);
    beep = [] { QApplication::beep(); };
    BuildControls();
}

CPrintDlg::~CPrintDlg()
{
    // The job draws with the renderer this dialog owns: it is let finish (its questions still
    // reach this thread meanwhile).
    if (jobThreadId_) {
        if (jobProgress_)
            jobProgress_->Cancel();
        while (!ThreadLib::WaitForThreadEnd(jobThreadId_, 50))
            QCoreApplication::processEvents();
    }
    killTimer(0);
    KillTimer(WindowHandle(this), kReadyTimer);
    // The threads keep the state and the preview's picture: nothing here is waited for without
    // limit, and nothing they touch goes away with the dialog.
    state_->RequestLayoutStop();
    preview_->stop.store(true);
    state_->window = nullptr;
}

void CPrintDlg::SetPictures(std::vector<std::unique_ptr<Image>> pictures, CDataManagerContext* context,
                            const CDirRefTable* entries)
{
    if (!pictures.empty() && pictures.front())
        renderer_->plugIns = &pictures.front()->GetManager();
    state_->OwnPictures(std::move(pictures));
    state_->context = context;
    state_->entries = entries;
    TakeOutputFolder();
}

void CPrintDlg::BorrowPictures(const std::vector<Image*>& pictures, CDataManagerContext* context,
                               const CDirRefTable* entries)
{
    if (!pictures.empty() && pictures.front())
        renderer_->plugIns = &pictures.front()->GetManager();
    state_->pictures = pictures;
    state_->context = context;
    state_->entries = entries;
    TakeOutputFolder();
}

std::string CPrintDlg::MessageCaption(UINT stringId) const
{
    return request_.title + " - " + PrintString(stringId);
}

int CPrintDlg::IsInvalidNumberText(const std::string& text) const
{
    const std::string& separator = state_->decimalSeparator;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' || (separator.size() == 1 && separator[0] == c))
            continue;
        return 1;
    }
    return 0;
}

bool CPrintDlg::CompanyShowsMoreLink()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_LOCAL_MACHINE, kMachineKey) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<char[]> value(key.ReadString("CompanyID"));
    // "1" in any case: the digit has no other case.
    return value && std::string(value.get()) == "1";
}

// ---- Building ----------------------------------------------------------------------------------

void CPrintDlg::BuildControls()
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_PRINT)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    // Narrower, the preview's row of page buttons would run over the columns beside it.
    const RECT row = DialogUnits(10 + leftWidth_ + 7 + kPageRowUnits + 7 + rightWidth_ + 10, 0, 0, 0);
    setMinimumSize(std::max<int>(kMinimumWidth, row.left), kMinimumHeight);
    moreLink_ = new CMyHyperLink;
    moreLink_->SubclassDlgItem(IDC_PRINT_MORE_LINK, this);
    settingsTab_ = qobject_cast<QTabBar*>(Item(IDC_PRINT_SETTINGS_TAB));
    textTab_ = qobject_cast<QTabBar*>(Item(IDC_PRINT_TEXT_TAB));
    if (settingsTab_)
        QObject::connect(settingsTab_, &QTabBar::currentChanged, this, [this](int index) { OnSettingsTab(index); });
    if (textTab_)
        QObject::connect(textTab_, &QTabBar::currentChanged, this, [this](int index) { OnTextTab(index); });
    ControlHelp(this, kHelpTopics, 2000);
}

void CPrintDlg::CreateChildren()
{
    const bool output = state_->kind == kPrintKindOutput;
    fullPageFormats_ = new CFullPageFormatDlg(this);
    contactSheetFormats_ = new CContactSheetFormatDlg(this);
    if (!output) {
        settingsTab_->addTab(QString::fromStdString(PrintString(IDS_PRINT_OPTIONS_TAB)));
        settingsTab_->addTab(QString::fromStdString(PrintString(IDS_PAGE_SETTINGS_TAB)));
        pageSettings_ = new CPageSettingsDlg(this);
        printerSettings_ = new CPrinterSettingsDlg(this);
    } else {
        settingsTab_->addTab(QString::fromStdString(PrintString(IDS_OUTPUT_SETTINGS_TAB)));
        outputSettings_ = new CContactSheetOutputDlg(this);
    }
    textTab_->addTab(QString::fromStdString(PrintString(IDS_CAPTION_TAB)));
    textTab_->addTab(QString::fromStdString(PrintString(IDS_HEADER_TAB)));
    textTab_->addTab(QString::fromStdString(PrintString(IDS_FOOTER_TAB)));
    for (int kind = 0; kind < 3; ++kind) {
        textEditors_[kind] = new CHeaderFooterDlg(this);
        textEditors_[kind]->hide();
    }
    contactSheetFormats_->hide();
    fullPageFormats_->hide();
}

void CPrintDlg::FillUnits()
{
    if (auto* units = qobject_cast<QComboBox*>(Item(IDC_PRINT_UNITS))) {
        units->addItem(QString::fromStdString(PrintString(IDS_UNIT_INCHES)));
        units->addItem(QString::fromStdString(PrintString(IDS_UNIT_MILLIMETRES)));
    }
}

BOOL CPrintDlg::OnInitDialog()
{
    ConnectButtons();
    state_->window = WindowHandle(this);
    renderer_->owner = WindowHandle(this);
    if (!IsShown())
        setGeometry(0, 0, 0, 0);
    const int kind = state_->kind;
    if (kind == kPrintKindBoth || kind == kPrintKindFullPage)
        state_->LoadFullPageFormat();
    if (kind != kPrintKindFullPage)
        state_->LoadContactSheetFormat();
    if (kind == kPrintKindOutput)
        moreLink_->hide();
    CreateChildren();
    if (!fullPageFormats_->Create() || !contactSheetFormats_->Create() || (pageSettings_ && !pageSettings_->Create()) ||
        (printerSettings_ && !printerSettings_->Create()) || (outputSettings_ && !outputSettings_->Create()) ||
        !CreateTextEditors()) {
        Finish(0);
        return FALSE;
    }
    if (IsShown()) {
        (printerSettings_ ? static_cast<QWidget*>(printerSettings_) : outputSettings_)->show();
        textEditors_[2]->show();
    }
    FillUnits();
    if (IsShown())
        ShowKind();
    controlsReady_ = true;
    // Nothing can print before the first layout has made the pages (the output settings say
    // when sheets can be written).
    if (state_->mode != 3)
        EnableDlgItem(this, IDC_PRINT, false);
    SetTimer(WindowHandle(this), kReadyTimer, 500);
    QRect work(0, 0, kMinimumWidth, kMinimumHeight);
    if (QGuiApplication::primaryScreen())
        work = QGuiApplication::primaryScreen()->availableGeometry();
    const RECT placed = state_->LoadWindowPlacement(RECT{work.left(), work.top(), work.right() + 1, work.bottom() + 1});
    if (IsShown()) {
        setGeometry(ToWidgetRect(placed));
        LayOutControls();
        show();
    }
    setFocus(Qt::OtherFocusReason);
    initialised_ = true;
    return TRUE;
}

void CPrintDlg::ShowKind()
{
    const int kind = state_->kind;
    if (kind == kPrintKindBoth) {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, state_->settingsKey.c_str());
        DWORD mode = key.ReadDword("CurPrintFormat", static_cast<DWORD>(state_->mode));
        if (mode != 1 && mode != 2)
            mode = 1;
        CheckDlgButton(this, mode == 1 ? IDC_PRINT_FULL_PAGE : IDC_PRINT_CONTACT_SHEET, BST_CHECKED);
        ApplyMode(static_cast<int>(mode));
    } else {
        for (int id : {IDC_PRINT_LAYOUT_LABEL, IDC_PRINT_FULL_PAGE, IDC_PRINT_CONTACT_SHEET})
            Item(id)->hide();
        if (kind == kPrintKindOutput) {
            Item(IDC_PRINT_UNITS)->hide();
            Item(IDC_PRINT_UNITS_LABEL)->hide();
            fullPageFormats_->hide();
            contactSheetFormats_->show();
            SetTitle();
        } else {
            ApplyMode(kind);
        }
    }
    moreLink_->SetHoverColor(RGB(0, 0, 255));
    moreLink_->SetNotifyParent(true);
    moreLink_->EnableToolTip(true);
    moreLink_->SetToolTipText(PrintString(IDS_MORE_TOOLS_TIP).c_str());
    SetTitle();
}

void CPrintDlg::SetTitle()
{
    const UINT id = state_->mode == 1 ? IDS_TITLE_PRINT : state_->mode == 2 ? IDS_TITLE_CONTACT_SHEET : IDS_TITLE_OUTPUT;
    setWindowTitle(QString::fromStdString(request_.title + " - " + PrintString(id)));
    if (state_->mode == 3)
        SetDlgItemText(this, IDC_PRINT, PrintString(IDS_OK_TEXT).c_str());
}

void CPrintDlg::ApplyMode(int mode)
{
    controlsReady_ = false;
    state_->mode = mode;
    if (mode == 1 || mode == 2) {
        state_->ApplyUnitFactor();
        fullPageFormats_->setVisible(mode == 1);
        contactSheetFormats_->setVisible(mode == 2);
        if (pageSettings_)
            pageSettings_->UpdateFromFormat();
        if (printerSettings_)
            printerSettings_->UpdateFromFormat();
        const std::int32_t unit = mode == 1 ? state_->fullPage.iMeasurementUnit : state_->contactSheet.iMeasurementUnit;
        if (auto* units = qobject_cast<QComboBox*>(Item(IDC_PRINT_UNITS)))
            units->setCurrentIndex(unit == 1 ? 1 : 0);
    } else {
        fullPageFormats_->hide();
        contactSheetFormats_->show();
    }
    UpdateContactSheetFormats();
    UpdateTextEditors();
    SetTitle();
    controlsReady_ = true;
}

// ---- Readiness and the layout ------------------------------------------------------------------

bool CPrintDlg::CreateTextEditors()
{
    for (int kind = 0; kind < 3; ++kind)
        if (!textEditors_[kind]->Create(kind, this))
            return false;
    return true;
}

void CPrintDlg::UpdateContactSheetFormats()
{
    if (state_->mode != 1 && contactSheetFormats_ && contactSheetFormats_->IsReady())
        contactSheetFormats_->Detail().UpdateFromFormat();
}

void CPrintDlg::UpdateTextEditors()
{
    for (CHeaderFooterDlg* editor : textEditors_)
        if (editor && editor->IsReady())
            editor->UpdateFromFormat();
}

bool CPrintDlg::ChildrenReady() const
{
    if (!controlsReady_)
        return false;
    for (CHeaderFooterDlg* editor : textEditors_)
        if (!editor || !editor->IsReady())
            return false;
    switch (state_->mode) {
    case 1:
        return fullPageFormats_ && fullPageFormats_->IsReady() && printerSettings_ && printerSettings_->IsInitialised() &&
               pageSettings_ && pageSettings_->IsReady();
    case 2:
        return printerSettings_ && printerSettings_->IsInitialised() && pageSettings_ && pageSettings_->IsReady() &&
               contactSheetFormats_ && contactSheetFormats_->IsReady();
    default:
        return outputSettings_ && outputSettings_->IsReady() && contactSheetFormats_ && contactSheetFormats_->IsReady();
    }
}

void CPrintDlg::OnTimerReady()
{
    if (!ChildrenReady())
        return;
    KillTimer(WindowHandle(this), kReadyTimer);
    StartLayout();
}

void CPrintDlg::StartLayout()
{
    if (!ChildrenReady() || !StopThreads())
        return;
    if (state_->mode == 1 && pageSettings_)
        pageSettings_->EnableAspectOptions(state_->fullPage.nSize != kSizeActual);
    previewPictures_->Clear();
    if (state_->StartLayout())
        EnableDlgItem(this, IDC_PRINT, false);
}

// Both threads are joined before the pages change; a wait that runs out beeps and keeps the
// pages as they are.
bool CPrintDlg::StopThreads()
{
    if (!state_->StopLayout(threadJoinMs) || !StopPreviewThread()) {
        beep();
        return false;
    }
    return true;
}

void CPrintDlg::StartPreviewThread()
{
    if (!StopPreviewThread()) {
        beep();
        return;
    }
    if (state_->IsLayoutRunning())
        return;  // the page table still grows; the preview starts once the layout has ended
    preview_ = std::make_shared<PreviewShare>();
    preview_->pictures = previewPictures_;
    auto* job = new PreviewJob{state_,          preview_,          state_->currentPage.load(), WindowHandle(this),
                               state_->previewRect, state_->pageWidth, state_->pageHeight};
    job->mode = state_->mode;
    job->inMemory = InMemory();
    job->source = state_->sourceRect;
    const bool gamma = state_->mode == 1 ? state_->fullPage.fGamma : state_->mode == 2 && state_->contactSheet.fGamma;
    job->gamma = !gamma ? 1.0 : state_->mode == 1 ? state_->fullPage.gamma : state_->contactSheet.gamma;
    const DWORD id = ThreadLib::CreateThread(&PreviewThread, job);
    if (!id) {
        delete job;
        return;
    }
    ThreadLib::SetThreadName(id, "Print preview");
    ThreadLib::SetThreadPriority(id, kThreadPriorityLowest);
    previewThreadId_ = id;
    if (!ThreadLib::StartThread(id)) {
        ThreadLib::TerminateThread(id);
        delete job;
        previewThreadId_ = 0;
    }
}

bool CPrintDlg::StopPreviewThread()
{
    if (!previewThreadId_)
        return true;
    preview_->stop.store(true);
    if (!ThreadLib::WaitForThreadEnd(previewThreadId_, threadJoinMs))
        return false;
    previewThreadId_ = 0;
    return true;
}

QImage CPrintDlg::PreviewImage() const
{
    // The pages belong to the layout thread while it runs; the preview is painted again when it
    // reports its end.
    if (state_->IsLayoutRunning())
        return QImage();
    if (!initialised_ && !state_->layoutFailed)
        return QImage();
    return renderer_->PaintPreview(*previewPictures_);
}

// The threads read the metrics and fonts: they are stopped before those change.
void CPrintDlg::ChangePageSize(const char* printer, const DEVMODE* settings)
{
    if (!StopThreads())
        return;
    state_->ChangePageSize(printer, settings);
    if (IsShown() && initialised_) {
        StartLayout();
        LayOutControls();
    }
}

void CPrintDlg::ReloadPictures()
{
    // The layout thread reads the pictures' pages too: both threads stop before they are reset.
    if (!StopThreads())
        return;
    for (Image* picture : state_->pictures)
        if (picture)
            picture->Reset(false);
    previewPictures_->Clear();
    StartPreviewThread();
}

void CPrintDlg::RequestColourManagement()
{
    if (request_.owner)
        SendMessage(request_.owner, WM_PRINT_COLOUR_SETTINGS, reinterpret_cast<WPARAM>(static_cast<QWidget*>(this)),
                    reinterpret_cast<LPARAM>(&request_.colour));
    setFocus(Qt::OtherFocusReason);
}

// ---- Messages and commands ---------------------------------------------------------------------

LRESULT CPrintDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_TIMER:
        if (message.wParam == kReadyTimer)
            OnTimerReady();
        return 0;
    case WM_PRINT_PREVIEW_PAGE_READY:
        if (IsShown())
            update(ToWidgetRect(state_->previewRect));
        return 0;
    case WM_PRINT_LAYOUT_DONE:
        state_->LayoutThreadId() ? (void)state_->StopLayout(threadJoinMs) : void();
        OnLayoutDone();
        return 0;
    case WM_PRINT_CELL_READY:
        if (IsShown())
            update(ToWidgetRect(state_->previewRect));
        return 0;
    case WM_PRINT_LINK_CLICKED:
        OnMoreLink();
        return 0;
    case WM_PRINT_JOB_ENDED:
        if (jobThreadId_)
            ThreadLib::WaitForThreadEnd(jobThreadId_, INFINITE);
        jobThreadId_ = 0;
        OnJobEnded(static_cast<int>(message.wParam));
        return 0;
    default: return DialogBase::WindowProc(message);
    }
}

void CPrintDlg::OnLayoutDone()
{
    renderer_->firstLayoutDone = true;
    ShowLargestGrid();
    if (printerSettings_)
        printerSettings_->SetPageRange(1, state_->pageCount, false);
    if (!IsShown()) {
        OnPrintCommand();
        return;
    }
    UpdateNavigation();
    update(ToWidgetRect(state_->previewRect));
}

// The grid the pass found to fit the page bounds the sliders of the contact-sheet format tab.
void CPrintDlg::ShowLargestGrid()
{
    const ContactSheetFormat& sheet = state_->contactSheet;
    if (state_->mode == 1 || !contactSheetFormats_ || !contactSheetFormats_->IsReady())
        return;
    CContactSheetFormatDetailDlg& detail = contactSheetFormats_->Detail();
    if (state_->columnsChanged)
        detail.SetColumnsSlider(1, sheet.iMaxColumns, sheet.iThumbColumns);
    if (state_->rowsChanged)
        detail.SetRowsSlider(1, sheet.iMaxRows, sheet.iThumbRows);
}

void CPrintDlg::UpdateNavigation()
{
    const int count = state_->pageCount;
    const bool none = state_->layoutFailed || count <= 0 || state_->pages.empty();
    if (none) {
        for (int id : kNavigation)
            EnableDlgItem(this, id, false);
        EnableDlgItem(this, IDC_PRINT, false);
        state_->currentPage.store(0);
    } else {
        state_->currentPage.store(std::clamp(state_->currentPage.load(), 1, count));
        const int current = state_->currentPage.load();
        EnableDlgItem(this, IDC_PRINT_FIRST_PAGE, current > 1);
        EnableDlgItem(this, IDC_PRINT_PREVIOUS_PAGE, current > 1);
        EnableDlgItem(this, IDC_PRINT_NEXT_PAGE, current < count);
        EnableDlgItem(this, IDC_PRINT_LAST_PAGE, current < count);
        EnableDlgItem(this, IDC_PRINT, true);
        StartPreviewThread();
    }
    char text[64];
    std::snprintf(text, sizeof text, PrintString(IDS_PAGE_OF_PAGES).c_str(), state_->currentPage.load(), count);
    SetDlgItemText(this, IDC_PRINT_PAGE_TEXT, text);
}

bool CPrintDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PRINT: OnPrintCommand(); return true;
    case IDC_PRINT_RESET: Reset(); return true;
    case IDC_PRINT_HELP: OpenHelp(); return true;
    case IDC_PRINT_FULL_PAGE:
    case IDC_PRINT_CONTACT_SHEET: {
        const int mode = id == IDC_PRINT_FULL_PAGE ? 1 : 2;
        if (mode == state_->mode)
            return true;
        if (!StopThreads())
            return true;
        ApplyMode(mode);
        state_->CreateTextFonts();
        StartLayout();
        return true;
    }
    case IDC_PRINT_FIRST_PAGE:
    case IDC_PRINT_PREVIOUS_PAGE:
    case IDC_PRINT_NEXT_PAGE:
    case IDC_PRINT_LAST_PAGE: OnNavigate(id); return true;
    default: return DialogBase::OnCommand(id);
    }
}

void CPrintDlg::OnNavigate(UINT id)
{
    const int current = state_->currentPage.load();
    const int page = id == IDC_PRINT_FIRST_PAGE      ? 1
                     : id == IDC_PRINT_PREVIOUS_PAGE ? current - 1
                     : id == IDC_PRINT_NEXT_PAGE     ? current + 1
                                                     : state_->pageCount;
    state_->currentPage.store(page);
    update(ToWidgetRect(state_->previewRect));
    UpdateNavigation();
}

void CPrintDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PRINT_UNITS && code == CBN_SELCHANGE) {
        auto* units = qobject_cast<QComboBox*>(Item(IDC_PRINT_UNITS));
        if (units && state_->OnUnitChanged(units->currentIndex())) {
            if (pageSettings_)
                pageSettings_->UpdateFromFormat();
            UpdateContactSheetFormats();
        }
    }
}

void CPrintDlg::OnSettingsTab(int index)
{
    QWidget* first = printerSettings_ ? static_cast<QWidget*>(printerSettings_) : outputSettings_;
    if (first)
        first->setVisible(index == 0);
    if (pageSettings_)
        pageSettings_->setVisible(index == 1);
}

void CPrintDlg::OnTextTab(int index)
{
    // Tab 0 the caption, 1 the header, 2 the footer.
    const int shown = index == 0 ? 2 : index - 1;
    for (int i = 0; i < 3; ++i)
        if (textEditors_[i])
            textEditors_[i]->setVisible(i == shown);
}

void CPrintDlg::OpenHelp()
{
    OpenProgramHelp(state_->mode == 3 ? 17000 : 2000);
}

void CPrintDlg::OnMoreLink()
{
    if (request_.moreOptionsPage.empty())
        return;
    // Only a plain page name beside the program is opened.
    const std::filesystem::path page = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                                       std::filesystem::path(request_.moreOptionsPage).filename();
    std::error_code error;
    if (std::filesystem::is_regular_file(page, error))
        shell::ShellOpen(page.string());
}

void CPrintDlg::OnPrintCommand()
{
    if (!printJob) {
        state_->mode == 3 ? StartOutputRun() : StartPrintJob();
        return;
    }
    if (printJob(*this))
        Finish(IDOK);
    else if (!IsShown())
        Finish(IDCANCEL);  // nobody could end a hidden dialog that failed to print
}

// ---- The print job -----------------------------------------------------------------------------

void CPrintDlg::StartPrintJob()
{
    if (jobThreadId_ || state_->mode == 3 || !printerSettings_)
        return;  // writing contact sheets to files is not a print job
    if (state_->pages.empty()) {
        if (!IsShown()) {
            // A hidden run whose layout made no page: none of its pictures could be read.
            MessageBox(request_.owner, PrintString(IDS_NOTHING_TO_PRINT).c_str(),
                       MessageCaption(IDS_PRINT_ERROR).c_str(), MB_ICONHAND);
            Finish(IDCANCEL);
        }
        return;
    }
    const std::string printer = printerSettings_->GetPrinterName();
    PrinterCapabilities offered;
    if (!printer.empty() && GetPrinterCapabilities(printer.c_str(), &offered) && offered.raw) {
        MessageBox(IsShown() ? WindowHandle(this) : request_.owner, PrintString(IDS_RAW_PRINTER).c_str(),
                   MessageCaption(IDS_PRINT_ERROR).c_str(), MB_ICONHAND);
        if (!IsShown())
            Finish(IDCANCEL);
        return;
    }
    if (printer.empty() || !state_->hasPrinter) {
        MessageBox(WindowHandle(this), PrintString(IDS_NO_PRINTER).c_str(), MessageCaption(IDS_PRINT_ERROR).c_str(),
                   MB_ICONHAND);
        if (!IsShown())
            Finish(IDCANCEL);
        return;
    }
    int from = 1, to = 0;
    if (!printerSettings_->GetPageRange(&from, &to)) {
        if (!IsShown())
            Finish(IDCANCEL);
        return;
    }
    (state_->mode == 1 ? state_->fullPage.LastPrinter : state_->contactSheet.LastPrinter) = printer;
    if (!StopPreviewThread()) {
        beep();
        return;
    }
    if (!InMemory())
        for (Image* picture : state_->pictures)
            if (picture)
                picture->Reset(false);
    job_ = std::make_unique<CPrintJob>(*state_, *renderer_);
    job_->printer = printer;
    job_->title = request_.title;
    job_->owner = WindowHandle(this);
    job_->from = from;
    job_->to = to;
    job_->copies = copiesPerPage;
    StartJobProgress(IDS_PRINTING);
    job_->progress = jobProgress_.get();
    const QRect frame = geometry();
    if (IsShown())
        state_->SaveWindowPlacement(RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}, isMaximized());
    hiddenForJob_ = true;
    hide();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, state_->settingsKey.c_str());
    key.WriteDword("CurPrintFormat", static_cast<DWORD>(state_->mode));
    if (!request_.owner) {
        OnJobEnded(job_->Run());
        return;
    }
    jobThreadId_ = ThreadLib::CreateThread(&CPrintDlg::JobThread, this);
    if (!jobThreadId_ || !ThreadLib::SetThreadName(jobThreadId_, "Print job") ||
        !ThreadLib::SetThreadPriority(jobThreadId_, kThreadPriorityBelowNormal) || !ThreadLib::StartThread(jobThreadId_)) {
        if (jobThreadId_)
            ThreadLib::TerminateThread(jobThreadId_);
        jobThreadId_ = 0;
        OnJobEnded(job_->Run());
    }
}

unsigned CPrintDlg::JobThread(void* self)
{
    auto* dialog = static_cast<CPrintDlg*>(self);
    const int result = dialog->output_ ? dialog->output_->Run() : dialog->job_->Run();
    PostMessage(WindowHandle(dialog), WM_PRINT_JOB_ENDED, static_cast<WPARAM>(result), 0);
    return 0;
}

// A shown dialog's job reports through a progress window that mirrors the job's progress.
void CPrintDlg::StartJobProgress(UINT title)
{
    if (!IsShown())
        return;
    jobProgress_ = std::make_unique<PrintProgress>();
    progressDialog_ = std::make_unique<ProgressDialog>();
    progressDialog_->Create(PrintingInstance(), request_.owner, 0, 0, false);
    progressDialog_->SetTitle(PrintString(title).c_str());
    progressTimer_ = new QTimer(this);
    QObject::connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (jobProgress_ && progressDialog_)
            jobProgress_->Mirror(*progressDialog_);
    });
    progressTimer_->start(100);
}

void CPrintDlg::OnJobEnded(int result)
{
    delete progressTimer_;
    progressTimer_ = nullptr;
    if (progressDialog_)
        progressDialog_->Close();
    progressDialog_.reset();
    const std::string failure = job_ ? job_->failure : std::string();
    const std::string printer = job_ ? job_->printer : std::string();
    job_.reset();
    jobProgress_.reset();
    if (output_) {
        OnOutputEnded(result);
        return;
    }
    hiddenForJob_ = false;
    if (result != kJobPrinted) {
        // A hidden run (the command line's) says so too: nobody else would know.
        char text[1024];
        std::snprintf(text, sizeof text, PrintString(IDS_JOB_NOT_DELIVERED).c_str(), failure.c_str());
        // A queue that refuses the job says why, in the server's own words.
        std::string refused = PrintString(IDS_NO_PRINTER);
        if (!failure.empty())
            refused += "\n\n" + failure;
        MessageBox(IsShown() ? WindowHandle(this) : request_.owner,
                   result == kJobNotDelivered ? text : refused.c_str(), MessageCaption(IDS_PRINT_ERROR).c_str(),
                   MB_ICONHAND);
        if (!IsShown()) {
            Finish(IDCANCEL);
            return;
        }
        show();
        StartLayout();
        if (hiddenLoop_)
            hiddenLoop_->quit(); // the run is modal again
        return;
    }
    NoteStoppedPrinter(printer);
    if (fullPageFormats_)
        fullPageFormats_->SaveCustomFormats();
    state_->pages.clear();
    state_->mode == 1 ? state_->SaveFullPageFormat() : state_->SaveContactSheetFormat();
    Finish(IDOK);
}

// A stopped queue takes the job and keeps it: the user hears that it waits there, or would look
// for pages that never come.
void CPrintDlg::NoteStoppedPrinter(const std::string& printer)
{
    for (const PrinterInfo& info : EnumPrinters()) {
        if (info.name != printer || !(info.status & PRINTER_STATUS_OFFLINE))
            continue;
        char text[1024];
        std::snprintf(text, sizeof text, PrintString(IDS_JOB_WAITS_ON_STOPPED_PRINTER).c_str(), printer.c_str());
        MessageBox(IsShown() ? WindowHandle(this) : request_.owner, text, MessageCaption(IDS_PRINT_ERROR).c_str(),
                   MB_ICONINFORMATION);
        return;
    }
}

// A shown dialog hides while its job runs, and hiding ends a modal loop: the run goes on, hidden,
// until the job has ended, and is modal again when a failed job shows the dialog again.
int CPrintDlg::Run()
{
    int answer = 0;
    if (IsShown()) {
        answer = DoModal();
    } else {
        ConnectButtons();
        OnInitDialog();
    }
    while (!finished_) {
        if (IsShown() && !hiddenForJob_) {
            if (!isVisible())
                break; // ended by its modal loop
            answer = exec();
            continue;
        }
        QEventLoop loop;
        hiddenLoop_ = &loop;
        loop.exec();
        hiddenLoop_ = nullptr;
    }
    return finished_ || !IsShown() ? result() : answer;
}

void CPrintDlg::Finish(int result)
{
    finished_ = true;
    EndDialog(result);
    if (hiddenLoop_)
        hiddenLoop_->quit();
}

// ---- Reset -------------------------------------------------------------------------------------

void CPrintDlg::Reset()
{
    controlsReady_ = false;
    if (!StopThreads()) {
        controlsReady_ = true;
        return;
    }
    if (state_->mode == 1) {
        const std::int32_t unit = state_->fullPage.iMeasurementUnit;
        state_->fullPage = FullPageFormat();
        state_->fullPage.iMeasurementUnit = unit;
        state_->copiesPerPicture = 1;
        fullPageFormats_->SelectKind(kSizeFitToPage);
        fullPageFormats_->SaveCustomFormats();
        state_->SaveFullPageFormat();
        ApplyMode(1);
    } else if (state_->mode == 2) {
        const std::int32_t unit = state_->contactSheet.iMeasurementUnit;
        state_->contactSheet = ContactSheetFormat();
        state_->contactSheet.iMeasurementUnit = unit;
        state_->copiesPerPicture = 1;
        state_->SaveContactSheetFormat();
        ApplyMode(2);
    } else {
        ContactSheetFormat format;
        format.iMeasurementUnit = state_->contactSheet.iMeasurementUnit;
        format.xThumbSpacing = format.yThumbSpacing = 10.0f;
        format.xFrameThickness = format.yFrameThickness = 10.0f;
        state_->contactSheet = format;
        state_->SaveContactSheetFormat();
        contactSheetFormats_->show();
        outputSettings_->UpdateFromFormat();
        UpdateContactSheetFormats();
        UpdateTextEditors();
        SetTitle();
    }
    controlsReady_ = true;
    StartLayout();
}

// ---- Closing -----------------------------------------------------------------------------------

void CPrintDlg::OnCancel()
{
    StopAndSaveOnClose();
    Finish(IDCANCEL);
}

// A thread that does not end in time is left to finish on the state it shares; the close goes on.
void CPrintDlg::StopAndSaveOnClose()
{
    KillTimer(WindowHandle(this), kReadyTimer);
    if (!state_->StopLayout(threadJoinMs))
        beep();
    if (!StopPreviewThread())
        beep();
    const QRect frame = geometry();
    state_->SaveWindowPlacement(RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}, isMaximized());
    if (fullPageFormats_)
        fullPageFormats_->SaveCustomFormats();
    RegKey fullPage;
    fullPage.Open(HKEY_CURRENT_USER, (state_->settingsKey + "\\FullPage").c_str());
    fullPage.WriteString("CustomFormats", state_->fullPage.CustomFormats.c_str());
    if (state_->mode == 1 || state_->mode == 2) {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, state_->settingsKey.c_str());
        key.WriteDword("CurPrintFormat", static_cast<DWORD>(state_->mode));
    }
}

// ---- Sizing and painting -----------------------------------------------------------------------

RECT CPrintDlg::DialogUnits(int x, int y, int cx, int cy) const
{
    return MapDialogRect(this, RECT{x, y, cx, cy});
}

void CPrintDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    if (controlsReady_ && initialised_)
        LayOutControls();
    FitFrameIntoWorkArea();
}

void CPrintDlg::moveEvent(QMoveEvent* event)
{
    DialogBase::moveEvent(event);
    FitFrameIntoWorkArea();
}

void CPrintDlg::changeEvent(QEvent* event)
{
    DialogBase::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        FitFrameIntoWorkArea();
}

// The stored place is the client rectangle, which the window manager frames only after the
// dialog shows: a title bar then pushed the frame past the work area's edge, and 列印/取消 with
// it. Once the frame is known, the whole frame is brought inside the work area, once.
void CPrintDlg::FitFrameIntoWorkArea()
{
    // The offscreen platform (tests without a screen) reports a frame that nothing draws.
    if (frameFitted_ || !initialised_ || !isVisible() || isMaximized() || !screen() ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QRect outer = frameGeometry();
    const QSize chrome = outer.size() - geometry().size();
    if (chrome.isNull())
        return; // not framed (yet)
    frameFitted_ = true;
    const QRect work = screen()->availableGeometry();
    const QSize client(std::min(width(), work.width() - chrome.width()), std::min(height(), work.height() - chrome.height()));
    if (client != size())
        resize(client);
    const QSize whole = client + chrome;
    const int x = std::max(work.left(), std::min(outer.left(), work.right() + 1 - whole.width()));
    const int y = std::max(work.top(), std::min(outer.top(), work.bottom() + 1 - whole.height()));
    if (x != outer.left() || y != outer.top())
        move(x, y);
}

// Measures in dialog units: a button band of 31 at the bottom, the columns 10 from the sides,
// 12 below the top and above the band, 7 between the columns and the preview.
void CPrintDlg::LayOutControls()
{
    if (!settingsTab_ || !textTab_)
        return;
    const RECT s = DialogUnits(4, 8, 0, 0);
    const auto hx = [&](double units) { return static_cast<int>(units * s.left / 4.0); };
    const auto hy = [&](double units) { return static_cast<int>(units * s.top / 8.0); };
    const int width = this->width(), height = this->height();
    const int band = hy(31);
    const int buttonY = height - band + hy(9), buttonH = hy(14), buttonW = hx(50);
    Item(IDC_PRINT_SEPARATOR)->setGeometry(0, height - band, width, 2);
    Item(IDC_PRINT_HELP)->setGeometry(hx(10), buttonY, buttonW, buttonH);
    Item(IDC_PRINT_RESET)->setGeometry(hx(10) + buttonW + hx(7), buttonY, buttonW, buttonH);
    const int linkX = hx(10) + 2 * buttonW + hx(14);
    moreLink_->setGeometry(linkX, buttonY + hy(3), hx(80), hy(8));
    moreLink_->setVisible(state_->kind != kPrintKindOutput && CompanyShowsMoreLink());
    Item(IDCANCEL)->setGeometry(width - hx(10) - buttonW, buttonY, buttonW, buttonH);
    Item(IDC_PRINT)->setGeometry(width - hx(10) - 2 * buttonW - hx(7), buttonY, buttonW, buttonH);
    const int unitsX = width - hx(10) - 2 * buttonW - hx(14) - hx(55);
    Item(IDC_PRINT_UNITS)->setGeometry(unitsX, buttonY, hx(55), buttonH);
    Item(IDC_PRINT_UNITS_LABEL)->setGeometry(unitsX - hx(3.5) - hx(38), buttonY + hy(3), hx(38), hy(8));
    LayOutColumns(RECT{0, 0, width, height - band});
}

void CPrintDlg::LayOutColumns(const RECT& client)
{
    const RECT s = DialogUnits(4, 8, 0, 0);
    const auto hx = [&](double units) { return static_cast<int>(units * s.left / 4.0); };
    const auto hy = [&](double units) { return static_cast<int>(units * s.top / 8.0); };
    int top = hy(12);
    if (state_->kind == kPrintKindBoth)
        top = Item(IDC_PRINT_CONTACT_SHEET)->geometry().bottom() + 1 + hy(12);
    const int bottom = client.bottom - hy(12);
    const int left = hx(10), leftW = hx(leftWidth_), rightW = hx(rightWidth_);
    const int textTop = bottom - hy(111);
    for (QWidget* formats : {static_cast<QWidget*>(fullPageFormats_), static_cast<QWidget*>(contactSheetFormats_)})
        if (formats)
            formats->setGeometry(left, top, leftW, std::max(textTop - hy(12) - top, 1));
    textTab_->setGeometry(left, textTop, leftW, hy(14));
    for (QWidget* editor : textEditors_)
        if (editor)
            editor->setGeometry(left, textTop + hy(14), leftW, hy(111) - hy(14));
    const int rightX = client.right - hx(10) - rightW;
    const int previewTop = hy(12);
    settingsTab_->setGeometry(rightX, previewTop, rightW, hy(14));
    for (QWidget* page : {static_cast<QWidget*>(printerSettings_), static_cast<QWidget*>(pageSettings_), static_cast<QWidget*>(outputSettings_)})
        if (page)
            page->setGeometry(rightX, previewTop + hy(14), rightW, std::max(bottom - previewTop - hy(14), 1));
    const int boxLeft = left + leftW + hx(7), boxRight = rightX - hx(7);
    Item(IDC_PRINT_PREVIEW_BOX)->setGeometry(boxLeft, previewTop, std::max(boxRight - boxLeft, 1), bottom - previewTop);
    const int editW = hx(70), editH = hy(12), small = hx(14);
    const int editX = boxLeft + (boxRight - boxLeft - editW) / 2, editY = bottom - hy(7) - editH;
    Item(IDC_PRINT_PAGE_TEXT)->setGeometry(editX, editY, editW, editH);
    Item(IDC_PRINT_PREVIOUS_PAGE)->setGeometry(editX - hx(3.5) - small, editY, small, editH);
    Item(IDC_PRINT_FIRST_PAGE)->setGeometry(editX - 2 * hx(3.5) - 2 * small, editY, small, editH);
    Item(IDC_PRINT_NEXT_PAGE)->setGeometry(editX + editW + hx(3.5), editY, small, editH);
    Item(IDC_PRINT_LAST_PAGE)->setGeometry(editX + editW + 2 * hx(3.5) + small, editY, small, editH);
    const RECT group{boxLeft, previewTop, boxRight, bottom};
    const RECT edit{editX, editY, editX + editW, editY + editH};
    state_->PlacePreviewPage(CPrintDlgState::PreviewAreaFrom(group, edit, hx(7), hy(12)));
    update();
}

void CPrintDlg::paintEvent(QPaintEvent* event)
{
    DialogBase::paintEvent(event);
    const QRect target = ToWidgetRect(state_->previewRect);
    if (target.isEmpty())
        return;
    QPainter painter(this);
    const QImage image = PreviewImage();
    if (image.isNull())
        painter.fillRect(target, Qt::white);
    else
        painter.drawImage(target, image);
    painter.setPen(Qt::black);
    painter.drawRect(target.adjusted(0, 0, -1, -1));
}
