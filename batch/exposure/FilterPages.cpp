#include "batch/exposure/FilterPages.h"

#include "batch/BatchResources.h"
#include "batch/OutputOptions.h"
#include "batch/exposure/FilterJob.h"
#include "core/ThreadLib.h"
#include "editing/manager/EditViewTool.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/tools/PickingTools.h"
#include "editing/view/EditDIBView.h"
#include "imaging/Convert.h"
#include "platform/shell/Help.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/Image.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kHelpTopic = 1000;
constexpr int kPreviewDelayMs = 10;
constexpr UINT WM_PREVIEW_READY = WM_USER + 2;

const ControlHelpTopic kPageHelp[] = {
    {4296, 1001}, {4287, 1002}, {4293, 1003}, {26507, 1004}, {26509, 1005}, {26508, 1006}, {26351, 1104},
    {26393, 1105}, {26394, 1106}, {26496, 1007}, {26352, 1204}, {26354, 1205}, {26356, 1206}, {26350, 1304},
    {26349, 1305}, {26389, 1305}, {26313, 1306}, {26319, 1307}, {26323, 1308}, {26326, 1309}, {26328, 1310},
    {26359, 1311}, {26360, 1312}, {26361, 1313}, {26362, 1315}, {26430, 1316}, {26492, 1404}, {26497, 1405},
    {26491, 1406}, {26495, 1408},
};

void OpenTopic(const std::string& helpFile, int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The button sized to its text on one line, its right edge kept.
void FitToText(QPushButton* button)
{
    const QRect old = button->geometry();
    const int width = std::max(old.width(), QFontMetrics(button->font()).horizontalAdvance(button->text()) + 24);
    button->setGeometry(old.right() + 1 - width, old.top(), width, old.height());
}

} // namespace

// A decoded preview picture, made on the worker and handed to the page.
struct CFilterDialog::PreviewSource {
    int index = -1;
    bool withBefore = false;
    DibPtr picture;
};

struct CFilterDialog::PreviewTask {
    HWND page = nullptr;
    int index = 0;
    bool withBefore = false;
    bool exposure = false;
    QSize box;
    std::unique_ptr<Image> image;
    RefCountPtr<CThreadStore::CQuitThread> quit;
    CWhenZero<int>* running = nullptr;
};

namespace {

int32_t QuitCheck(void* quit, int32_t, int32_t)
{
    return static_cast<CThreadStore::CQuitThread*>(quit)->IsQuitRequested() ? 0 : 1;
}

} // namespace

// ---- The first page ----

CFilterDialog::CFilterDialog(FilterJob& job) : PropertyPage(BatchString(IDS_EXPOSURE_TITLE).c_str()), job_(job)
{
    LoadTemplate(BatchModule(), IDD_FILTER_PAGE);
    UINT ids[4] = {IDS_EXPOSURE_TITLE, IDS_EXPOSURE_SUBTITLE, IDS_EXPOSURE_PROGRESS_TITLE,
                   IDS_EXPOSURE_PROGRESS_SUBTITLE};
    job_.GetPageTitles(ids);
    SetHeader(BatchString(ids[0]).c_str(), BatchString(ids[1]).c_str());
    if (job_.PerImage.size() != static_cast<std::size_t>(std::max(0, job_.GetItemCount())))
        job_.ResetPerImageSettings();
    job_.FirstPage = this;
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, this, [this] {
        if (sheet_)
            StartPreview(false);
    });
    Commands().On(4293, [this] {
        job_.ApplyToAll = ButtonChecked(this, 4293) ? 1 : 0;
        UpdateNavigation();
    });
    Commands().On(4287, [this] {
        const std::string stem = job_.FilterName + "BatchFilterEncoderParams";
        OutputOptionsDialog dialog(job_, job_, job_.SettingsKey,
                                   {IDD_RESIZE_OPTIONS, kHelpTopic, stem.c_str(), {}},
                                   this);
        dialog.DoModal();
    });
    ControlHelp(this, kPageHelp, 0, [&job](int topic) { return shell::OpenHelpPage(HelpFolderOf(job.HelpFile), topic); });
}

CFilterDialog::~CFilterDialog()
{
    StopPreviews();
    RemoveTool();
    if (before_)
        before_->SetDib(nullptr, FALSE);
    if (afterView_)
        afterView_->SetDib(nullptr, FALSE);
    if (sheet_)
        sheet_->SetSourceImage(nullptr);
    job_.Sheet = nullptr;
    if (job_.FirstPage == this)
        job_.FirstPage = nullptr;
}

BOOL CFilterDialog::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        PlaceViews();
        source_.reset(NewDib(10, 10, 24));
        suppressed_ = true;
        CreateSheet();
        suppressed_ = false;
        CheckDlgButton(this, 4293, job_.ApplyToAll ? BST_CHECKED : BST_UNCHECKED);
        ShowImage();
        return TRUE;
    }
    UpdateNavigation();
    return TRUE;
}

void CFilterDialog::PlaceViews()
{
    if (QWidget* holder = GetDlgItem(this, 4294))
        previewBox_ = holder->size();
    const auto replace = [this](int id) {
        auto* view = new CEditDIBView(this);
        if (QWidget* holder = GetDlgItem(this, id)) {
            view->setGeometry(holder->geometry());
            holder->hide();
        }
        view->show();
        return view;
    };
    afterView_ = replace(4300);
    before_ = replace(4294);
}

void CFilterDialog::CreateSheet()
{
    QPoint place;
    if (QWidget* holder = GetDlgItem(this, 4278)) {
        place = holder->geometry().topLeft();
        holder->hide();
    }
    if (job_.FilterName != "EXPOSURE")
        return;
    auto sheet = std::make_unique<CExposureDlg>(PF_RGB24);
    sheet->SetPixelFormat(PF_RGB24);
    sheet_ = std::move(sheet);
    job_.Sheet = sheet_.get();
    sheet_->Attach(&info_, this);
    if (sheet_->CreateSheet(this, &sheetWindow_) && sheetWindow_) {
        sheetWindow_->move(place);
        sheetWindow_->setFocusPolicy(Qt::TabFocus);
        sheetWindow_->show();
    }
}

std::string CFilterDialog::ItemPath(int index) const
{
    std::string path;
    if (DirEntryRefCountPtr entry = job_.GetItem(index))
        entry->GetDisplayName(path, 0);
    return path;
}

void CFilterDialog::UpdateNavigation()
{
    PropertySheet* sheet = Sheet();
    if (!sheet)
        return;
    QPushButton* back = sheet->Button(ID_WIZBACK);
    QPushButton* next = sheet->Button(ID_WIZNEXT);
    const bool all = ButtonChecked(this, 4293);
    const bool last = current_ >= job_.GetItemCount() - 1;
    back->setText(QString::fromStdString(BatchString(IDS_PREVIOUS_PICTURE)));
    next->setText(QString::fromStdString(BatchString(all || last ? UINT(IDS_FILTER_ALL_PICTURES) : UINT(IDS_NEXT_PICTURE))));
    CheckDlgButton(this, 4296, BST_UNCHECKED);
    EnableDlgItem(this, 4296, !all);
    if (all)
        sheet->SetWizardButtons(PSWIZB_NEXT);
    else
        sheet->SetWizardButtons(current_ > 0 ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_NEXT);
    FitToText(next);
    FitToText(back);
    back->move(next->geometry().left() - 5 - back->width(), back->geometry().top());
}

void CFilterDialog::ShowImage()
{
    UpdateNavigation();
    PerImageFilterSettings& item = job_.PerImage[static_cast<std::size_t>(current_)];
    if (item.settings && sheet_) {
        suppressed_ = true;
        sheet_->LoadSettings(item.settings.get());
        CheckDlgButton(this, 4296, item.skip ? BST_CHECKED : BST_UNCHECKED);
        suppressed_ = false;
    } else if (!item.settings) {
        // The sheet keeps its current parameters for a picture seen the first time.
        item.settings = std::make_unique<FilterSettings>();
    }
    StartPreview(true);
}

void CFilterDialog::SaveCurrentSettings()
{
    PerImageFilterSettings& item = job_.PerImage[static_cast<std::size_t>(current_)];
    if (!item.settings)
        item.settings = std::make_unique<FilterSettings>();
    if (sheet_)
        sheet_->SaveSettings(item.settings.get());
    item.skip = ButtonChecked(this, 4296) ? 1 : 0;
}

LRESULT CFilterDialog::OnWizardNext()
{
    job_.ApplyToAll = ButtonChecked(this, 4293) ? 1 : 0;
    SaveCurrentSettings();
    if (job_.ApplyToAll) {
        if (sheet_)
            sheet_->SaveSettings(&job_.CommonSettings);
    } else if (current_ < job_.GetItemCount() - 1) {
        ++current_;
        ShowImage();
        return -1;
    }
    // The run uses the same sheet: no preview may still be working when it starts.
    StopPreviews();
    timer_->stop();
    suppressed_ = true;
    return 0;
}

LRESULT CFilterDialog::OnWizardBack()
{
    if (current_ == 0)
        return -1;
    SaveCurrentSettings();
    --current_;
    ShowImage();
    return -1;
}

void CFilterDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        OnWizardBack();
        return;
    }
    PropertyPage::keyPressEvent(event);
}

void CFilterDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

BOOL CFilterDialog::RequestPreview(BOOL)
{
    if (suppressed_)
        return TRUE;
    if (ignoreNextChange_) {
        ignoreNextChange_ = false;
        return TRUE;
    }
    timer_->start(kPreviewDelayMs);
    return TRUE;
}

// The sheet's picking tools work on the 'before' view.
void CFilterDialog::SelectTool(const GUID& tool)
{
    RemoveTool();
    if (!before_)
        return;
    if (CEditViewTool* made = CreateEditViewTool(tool))
        before_->SetTool(made);
}

void CFilterDialog::RemoveTool()
{
    if (!before_)
        return;
    CEditViewTool* tool = before_->GetTool();
    before_->SetTool(nullptr);
    delete tool;
}

CEditViewTool* CFilterDialog::GetTool()
{
    return before_ ? before_->GetTool() : nullptr;
}

Histogram* CFilterDialog::GetHistogram(Dib* dib)
{
    Dib* picture = dib ? dib : source_.get();
    if (!picture)
        return nullptr;
    if (histogram_.IsValidFor(std::abs(picture->GetWidth()), std::abs(picture->GetHeight()), false))
        return &histogram_;
    return histogram_.Compute(picture, nullptr, nullptr) ? &histogram_ : nullptr;
}

void CFilterDialog::SetHistogramSource(Dib* picture)
{
    histogram_.Clear();
    if (picture)
        histogram_.Compute(picture, nullptr, nullptr);
}

void CFilterDialog::StartPreview(bool withBefore)
{
    if (current_ >= job_.GetItemCount())
        return;
    threads_.QuitAll(false);
    if (current_ == lastPreviewed_) {
        // The picture is decoded already: only the adjustment changed.
        if (withBefore && before_)
            before_->SetDib(source_.get(), TRUE);
        RenderAfter();
        return;
    }
    DirEntryRefCountPtr entry = job_.GetItem(current_);
    std::unique_ptr<Image> image(entry ? entry->GetImage(true) : nullptr);
    if (!image || image->LoadAllPageInfo() != 0)
        return;
    auto* task = new PreviewTask;
    task->page = WindowHandle(this);
    task->index = current_;
    task->withBefore = withBefore;
    task->exposure = IsExposureFilter(job_.FilterName);
    task->box = previewBox_;
    task->image = std::move(image);
    task->quit = RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread);
    task->running = &running_;
    const DWORD id = ThreadLib::CreateThread(&CFilterDialog::PreviewThread, task);
    if (!id) {
        delete task;
        return;
    }
    threads_.Add(task->quit, id);
    running_.Increment();
    ThreadLib::StartThread(id);
}

unsigned CFilterDialog::PreviewThread(void* data)
{
    std::unique_ptr<PreviewTask> task(static_cast<PreviewTask*>(data));
    Image& image = *task->image;
    int width = 0, height = 0;
    FitPageIntoBox(task->box.width(), task->box.height(), image.GetPageWidth(0), image.GetPageHeight(0), &width,
                   &height);
    DecodeOptions options;
    options.targetWidth = std::max(1, width - 4);
    options.targetHeight = height;
    options.targetDepth = 24;
    options.progress = QuitCheck;
    options.progressContext = task->quit.Get();
    DibPtr picture;
    if (image.SetCurrentPage(0) == 0 && image.Decode(options))
        picture.reset(TakeDecodedPage(image));
    task->image.reset();
    if (picture && task->exposure && picture->header && picture->header->biBitCount <= 23) {
        Dib* wide = ConvertDibToFormat(picture.get(), PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (wide != picture.get())
            picture.reset(wide);
    }
    if (picture && !task->quit->IsQuitRequested()) {
        PreviewSource result;
        result.index = task->index;
        result.withBefore = task->withBefore;
        result.picture = std::move(picture);
        PostMessage(task->page, WM_PREVIEW_READY, 0, std::make_unique<PayloadOf<PreviewSource>>(std::move(result)));
    }
    task->quit->Unregister();
    CWhenZero<int>* running = task->running;
    task.reset();
    running->Decrement();
    return 0;
}

LRESULT CFilterDialog::OnMessage(Message& message)
{
    if (message.message != WM_PREVIEW_READY)
        return 0;
    if (auto* result = message.PayloadAs<PreviewSource>())
        TakePreviewSource(*result);
    return 1;
}

void CFilterDialog::TakePreviewSource(PreviewSource& result)
{
    if (result.index != current_ || !result.picture)
        return;
    // The views and the sheet leave the old picture before it goes.
    DibPtr old = std::move(source_);
    source_ = std::move(result.picture);
    histogram_.Clear();
    lastPreviewed_ = result.index;
    UpdateCaption();
    if (before_)
        before_->SetDib(source_.get(), TRUE);
    if (sheet_) {
        // The sheet's pages that show the picture's histogram read it from the new picture.
        sheet_->SetSourceImage(source_.get());
        sheet_->SetHistogramSource(source_.get());
    }
    RenderAfter();
}

void CFilterDialog::RenderAfter()
{
    if (!sheet_ || !source_)
        return;
    sheet_->SetSourceImage(source_.get());
    Dib* rendered = nullptr;
    const RenderOptions options{1, 0};
    if (!sheet_->Render(source_.get(), &rendered, nullptr, 1, 1, nullptr, nullptr, &options) || !rendered) {
        DeleteDib(rendered);
        return;
    }
    if (afterView_)
        afterView_->SetDib(rendered, TRUE);
    after_.reset(rendered);
}

void CFilterDialog::UpdateCaption()
{
    SetDlgItemText(this, 4281, (BatchString(IDS_FILE_LABEL) + " " + FileNameOf(ItemPath(current_))).c_str());
    SetDlgItemText(this, 4280, (BatchString(IDS_PICTURE_LABEL) + " " + std::to_string(current_ + 1) + "/" +
                                std::to_string(job_.GetItemCount()))
                                   .c_str());
}

void CFilterDialog::StopPreviews()
{
    threads_.QuitAll(false);
    // A finished worker may have posted its picture; events are served while waiting so that
    // nothing it needs from this thread is held up.
    while (running_.Get() != 0) {
        running_.ZeroEvent().Wait(100);
        if (HWND self = WindowHandle(this))
            PumpDialogMessages(self);
    }
}

// ---- The progress page ----

CFilterProgressDialog::CFilterProgressDialog(FilterJob& job)
    : BatchProgressPage(BatchString(IDS_EXPOSURE_PROGRESS_TITLE).c_str(), job, job.AutoClose), filter_(job)
{
    LoadTemplate(BatchModule(), IDD_FILTER_PROGRESS);
    UINT ids[4] = {IDS_EXPOSURE_TITLE, IDS_EXPOSURE_SUBTITLE, IDS_EXPOSURE_PROGRESS_TITLE,
                   IDS_EXPOSURE_PROGRESS_SUBTITLE};
    job.GetPageTitles(ids);
    SetHeader(BatchString(ids[2]).c_str(), BatchString(ids[3]).c_str());
    static_cast<QProgressBar*>(GetDlgItem(this, 4243))->setRange(0, 1);
}

void CFilterProgressDialog::RunWork()
{
    if (filter_.FileOutput == BatchOutputOptions::kIntoFolder)
        filter_.OutputFolder = MakeOutputFolderAbsolute(filter_.OutputFolder);
    auto* picture = static_cast<QProgressBar*>(GetDlgItem(this, 4243));
    auto* whole = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    const int count = filter_.GetItemCount();
    whole->setRange(0, count);
    for (int i = 0; i < count; ++i) {
        if (!Step(this))
            return;
        std::string path;
        if (DirEntryRefCountPtr entry = filter_.GetItem(i))
            entry->GetDisplayName(path, 0);
        SetDlgItemText(this, 4242, path.c_str());
        char text[256];
        std::snprintf(text, sizeof(text), BatchString(IDS_PROCESSING_PICTURE).c_str(), i + 1, count);
        SetDlgItemText(this, 4282, text);
        filter_.ProcessFile(i, picture, this);
        whole->setValue(i + 1);
    }
}

void CFilterProgressDialog::OnHelp()
{
    OpenTopic(filter_.HelpFile, kHelpTopic);
}

// ---- The finish page ----

CFilterFinishDialog::CFilterFinishDialog(FilterJob& job)
    : BatchFinishPage(BatchString(IDS_FILTER_FINISH_TITLE).c_str(), job), filter_(job)
{
    LoadTemplate(BatchModule(), IDD_FILTER_FINISH);
    SetHeader(BatchString(IDS_FILTER_FINISH_TITLE).c_str(), BatchString(IDS_FILTER_FINISH_SUBTITLE).c_str());
    SetExterior(true);
}

void CFilterFinishDialog::OnHelp()
{
    OpenTopic(filter_.HelpFile, kHelpTopic);
}

// ---- The wizard ----

FilterWizard::FilterWizard(FilterJob& job)
    : sheet(std::make_unique<CWizardSheet>(BatchString(IDS_LUMVEX).c_str(), nullptr, 0,
                                           LoadBatchBitmap(IDB_BATCH_WATERMARK), LoadBatchBitmap(IDB_BATCH_HEADER))),
      first(new CFilterDialog(job)),
      progress(new CFilterProgressDialog(job)),
      finish(new CFilterFinishDialog(job))
{
    sheet->AddPage(first);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
