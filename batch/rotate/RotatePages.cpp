#include "batch/rotate/RotatePages.h"

#include "batch/BatchResources.h"
#include "batch/rotate/DibViewWnd.h"
#include "batch/rotate/RotateJob.h"
#include "core/PathUtils.h"
#include "platform/shell/Help.h"
#include "plugins/host/Image.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int kHelpTopic = 5500;
constexpr int kOptionsHelpTopic = 5550;

struct OperationBox {
    int id;
    int operation;
    UINT icon;
};
// In the order the page tests them: the first pressed one is the operation.
constexpr OperationBox kBoxes[] = {
    {4435, RotateRight, IDI_ROTATE_RIGHT},
    {4434, Rotate180, IDI_ROTATE_180},
    {4433, RotateLeft, IDI_ROTATE_LEFT},
    {4476, RotateAuto, IDI_ROTATE_AUTO},
    {4436, FlipHorizontal, IDI_FLIP_HORIZONTAL},
    {4437, FlipVertical, IDI_FLIP_VERTICAL},
    {4438, RotateRightFlip, IDI_ROTATE_RIGHT_FLIP},
    {4439, RotateLeftFlip, IDI_ROTATE_LEFT_FLIP},
};

const ControlHelpTopic kPageHelp[] = {
    {4433, 5501}, {4434, 5502}, {4435, 5503}, {4476, 5504}, {4436, 5506}, {4437, 5505},
    {4438, 5507}, {4439, 5508}, {4293, 5509}, {4294, 5510}, {4279, 5511},
};

const ControlHelpTopic kOptionsHelp[] = {
    {4461, 5551}, {4464, 5552}, {4465, 5553}, {4077, 5554}, {4021, 5555},
    {4441, 5556}, {4460, 5557}, {4458, 5558}, {4466, 5559},
};

void OpenTopic(const std::string& helpFile, int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
}

std::string FormatCount(UINT id, int first, int second)
{
    char text[256];
    std::snprintf(text, sizeof(text), BatchString(id).c_str(), first, second);
    return text;
}

// A sheet button given a caption, wide enough for it; Back stays left of Next.
void SetButtonCaption(QPushButton* button, UINT id)
{
    button->setText(QString::fromStdString(BatchString(id)));
    button->setMinimumWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 24);
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---- The operation page ----

CBatchRotateDialog::CBatchRotateDialog(RotateJob& job) : PropertyPage(BatchString(IDS_ROTATE_TITLE).c_str()), job_(job)
{
    RegisterDibViewClass();
    LoadTemplate(BatchModule(), IDD_ROTATE);
    SetHeader(BatchString(IDS_ROTATE_TITLE).c_str(), BatchString(IDS_ROTATE_SUBTITLE).c_str());
    for (const OperationBox& box : kBoxes) {
        auto* button = qobject_cast<QPushButton*>(GetDlgItem(this, box.id));
        // The picture stands for the text; the text's digit stays the shortcut.
        const QKeySequence shortcut = QKeySequence::mnemonic(button->text());
        button->setText(QString());
        button->setShortcut(shortcut);
        button->setCheckable(true);
        button->setIcon(LoadBatchIcon(box.icon));
        button->setIconSize(QSize(32, 32));
        Commands().On(static_cast<UINT>(box.id), [this, id = box.id] { UpdatePreview(id); });
    }
    Commands().On(4293, [this] { UpdateNavigation(); });
    Commands().On(4294, [this] { job_.AllPages = ButtonChecked(this, 4294) ? 1 : 0; });
    Commands().On(4287, [this] { RunOptions(); });
    ControlHelp(this, kPageHelp, 0,
                [&job](int topic) { return shell::OpenHelpPage(HelpFolderOf(job.HelpFile), topic); });
}

CBatchRotateDialog::~CBatchRotateDialog() = default;

BOOL CBatchRotateDialog::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        Initialise();
    }
    UpdateNavigation();
    return TRUE;
}

void CBatchRotateDialog::Initialise()
{
    if (QWidget* preview = GetDlgItem(this, 4279)) {
        previewBox_ = preview->geometry();
        previewSize_ = std::min(previewBox_.width(), previewBox_.height());
    }
    CheckButton(this, 4293, job_.ApplyToAll != 0);
    if (job_.GetItemCount() == 1)
        EnableDlgItem(this, 4293, false);
    ShowImage();
}

bool CBatchRotateDialog::ShowImage()
{
    WaitCursor wait;
    UpdateNavigation();
    const RotateChoice choice = index_ < static_cast<int>(job_.Choices.size())
                                    ? job_.Choices[static_cast<std::size_t>(index_)]
                                    : RotateChoice{};
    for (const OperationBox& box : kBoxes)
        CheckButton(this, box.id, box.operation == choice.operation);
    CheckButton(this, 4294, choice.allPages != 0);
    job_.AllPages = choice.allPages;
    image_.reset();
    DirEntryRefCountPtr entry = job_.GetItem(index_);
    image_.reset(entry ? entry->GetImage(true) : nullptr);
    if (!image_ || image_->LoadAllPageInfo() != 0) {
        image_.reset();
        return false;
    }
    EnableDlgItem(this, 4294, image_->GetPageCount() > 1);
    DecodeOptions options;
    options.targetWidth = previewSize_;
    options.targetHeight = previewSize_;
    if (image_->SetCurrentPage(0) == 0 && image_->Decode(options)) {
        DibPtr decoded(TakeDecodedPage(*image_));
        image_->FreePage(-1);
        if (decoded) {
            transformed_.reset();
            shown_ = nullptr;
            source_ = std::move(decoded);
            ShowPreview();
        }
    }
    const std::string path = entry->GetPath();
    SetDlgItemText(this, 4281, (BatchString(IDS_FILE_LABEL) + " " + GetFileNamePart(path.c_str())).c_str());
    SetDlgItemText(
        this, 4280,
        (BatchString(IDS_PICTURE_LABEL) + " " + std::to_string(index_ + 1) + "/" + std::to_string(job_.GetItemCount()))
            .c_str());
    return true;
}

void CBatchRotateDialog::ShowPreview()
{
    if (!source_)
        return;
    ShowInPreviewWindow(source_.get());
    if (QWidget* loading = GetDlgItem(this, 4288))
        loading->hide();
    for (const OperationBox& box : kBoxes)
        if (ButtonChecked(this, box.id)) {
            UpdatePreview(box.id);
            return;
        }
    job_.CurrentOperation = RotateNone;
}

void CBatchRotateDialog::ShowInPreviewWindow(const Dib* picture)
{
    shown_ = picture;
    auto* preview = static_cast<DibViewWnd*>(GetDlgItem(this, 4279));
    if (!preview)
        return;
    preview->SetDib(picture->header, picture->bits);
    const RECT box{previewBox_.left(), previewBox_.top(), previewBox_.left() + previewBox_.width(),
                   previewBox_.top() + previewBox_.height()};
    preview->FitToRect(&box);
    preview->show();
    preview->update();
}

void CBatchRotateDialog::UpdatePreview(int boxId)
{
    if (!source_)
        return;
    // Whatever the preview shows goes only once the window shows the new picture.
    DibPtr previous = std::move(transformed_);
    for (const OperationBox& box : kBoxes)
        if (box.id != boxId)
            CheckButton(this, box.id, false);
    job_.CurrentOperation = RotateNone;
    int transformation = RotateNone;
    for (const OperationBox& box : kBoxes)
        if (ButtonChecked(this, box.id)) {
            job_.CurrentOperation = box.operation;
            transformation =
                box.operation == RotateAuto ? ResolveAutoForPreview(*image_, ReadExifRotateSetting()) : box.operation;
            break;
        }
    transformed_.reset(TransformDib(source_.get(), transformation, nullptr, nullptr));
    ShowInPreviewWindow(transformed_ ? transformed_.get() : source_.get());
}

void CBatchRotateDialog::UpdateNavigation()
{
    PropertySheet* sheet = Sheet();
    if (!sheet)
        return;
    QPushButton* back = sheet->Button(ID_WIZBACK);
    QPushButton* next = sheet->Button(ID_WIZNEXT);
    const int last = job_.GetItemCount() - 1;
    UINT nextCaption = IDS_START_ROTATE;
    if (ButtonChecked(this, 4293)) {
        sheet->SetWizardButtons(PSWIZB_NEXT);
    } else {
        sheet->SetWizardButtons(index_ == 0 ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
        if (index_ < last)
            nextCaption = IDS_NEXT_PICTURE;
    }
    if (back && next) {
        SetButtonCaption(back, IDS_PREVIOUS_PICTURE);
        SetButtonCaption(next, nextCaption);
    }
}

void CBatchRotateDialog::StoreChoice()
{
    job_.ApplyToAll = ButtonChecked(this, 4293) ? 1 : 0;
    job_.AllPages = ButtonChecked(this, 4294) ? 1 : 0;
    if (index_ >= 0 && index_ < static_cast<int>(job_.Choices.size()))
        job_.Choices[static_cast<std::size_t>(index_)] = {job_.CurrentOperation, job_.AllPages};
}

LRESULT CBatchRotateDialog::OnWizardNext()
{
    StoreChoice();
    const auto refuse = [this] {
        MessageBox(WindowHandle(this), BatchString(IDS_CHOOSE_OPERATION).c_str(), BatchString(IDS_LUMVEX).c_str(),
                   MB_ICONWARNING);
        return LRESULT{-1};
    };
    if (!job_.ApplyToAll) {
        if (index_ < job_.GetItemCount() - 1) {
            ++index_;
            ShowImage();
            return -1;
        }
        for (const RotateChoice& choice : job_.Choices)
            if (choice.operation != RotateNone)
                return 0;
        return refuse();
    }
    return job_.CurrentOperation == RotateNone ? refuse() : 0;
}

LRESULT CBatchRotateDialog::OnWizardBack()
{
    if (index_ > 0) {
        StoreChoice();
        --index_;
        ShowImage();
    }
    return -1;
}

void CBatchRotateDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        OnWizardBack();
        return;
    }
    PropertyPage::keyPressEvent(event);
}

void CBatchRotateDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

void CBatchRotateDialog::RunOptions()
{
    CBatchRotateOptionsDialog dialog(job_, this);
    dialog.DoModal();
}

// ---- The progress page ----

CBatchRotateProgressDialog::CBatchRotateProgressDialog(RotateJob& job)
    : BatchProgressPage(BatchString(IDS_ROTATE_PROGRESS_TITLE).c_str(), job, job.AutoClose), rotate_(job)
{
    LoadTemplate(BatchModule(), IDD_ROTATE_PROGRESS);
    SetHeader(BatchString(IDS_ROTATE_PROGRESS_TITLE).c_str(), BatchString(IDS_ROTATE_PROGRESS_SUBTITLE).c_str());
    static_cast<QProgressBar*>(GetDlgItem(this, 4243))->setRange(0, 1);
}

void CBatchRotateProgressDialog::PrepareRun()
{
    static_cast<QProgressBar*>(GetDlgItem(this, 4241))->setRange(0, rotate_.GetItemCount());
}

void CBatchRotateProgressDialog::RunWork()
{
    if (rotate_.FileOutput == BatchOutputOptions::kIntoFolder)
        rotate_.OutputFolder = MakeOutputFolderAbsolute(rotate_.OutputFolder);
    auto* picture = static_cast<QProgressBar*>(GetDlgItem(this, 4243));
    auto* whole = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    const int count = rotate_.GetItemCount();
    for (int i = 0; i < count; ++i) {
        if (!Step(this))
            return;
        std::string path;
        if (DirEntryRefCountPtr entry = rotate_.GetItem(i))
            entry->GetDisplayName(path, 0);
        SetDlgItemText(this, 4242, path.c_str());
        SetDlgItemText(this, 4282, FormatCount(IDS_PROCESSING_PICTURE, i + 1, count).c_str());
        rotate_.ProcessFile(i, picture, this);
        whole->setValue(i + 1);
    }
}

void CBatchRotateProgressDialog::OnHelp()
{
    OpenTopic(rotate_.HelpFile, kHelpTopic);
}

// ---- The finish page ----

CRotateFinishDialog::CRotateFinishDialog(RotateJob& job)
    : BatchFinishPage(BatchString(IDS_ROTATE_FINISH_TITLE).c_str(), job), rotate_(job)
{
    LoadTemplate(BatchModule(), IDD_ROTATE_FINISH);
    SetHeader(BatchString(IDS_ROTATE_FINISH_TITLE).c_str(), BatchString(IDS_ROTATE_FINISH_SUBTITLE).c_str());
    SetExterior(true);
}

void CRotateFinishDialog::OnHelp()
{
    OpenTopic(rotate_.HelpFile, kHelpTopic);
}

// ---- The options ----

CBatchRotateOptionsDialog::CBatchRotateOptionsDialog(RotateJob& job, QWidget* parent)
    : OutputOptionsDialog(job, job, job.SettingsKey,
                          {IDD_ROTATE_OPTIONS, kOptionsHelpTopic, nullptr,
                           std::vector<ControlHelpTopic>(std::begin(kOptionsHelp), std::end(kOptionsHelp))},
                          parent),
      rotate_(job)
{
}

BOOL CBatchRotateOptionsDialog::OnInitDialog()
{
    OutputOptionsDialog::OnInitDialog();
    CheckButton(this, 4461, rotate_.Force != 0);
    CheckButton(this, 4460, rotate_.UsePreviousOperation != 0);
    return TRUE;
}

void CBatchRotateOptionsDialog::OnOK()
{
    rotate_.Force = ButtonChecked(this, 4461) ? 1 : 0;
    rotate_.UsePreviousOperation = ButtonChecked(this, 4460) ? 1 : 0;
    OutputOptionsDialog::OnOK();
}

// ---- The wizard ----

RotateWizard::RotateWizard(RotateJob& job)
    : sheet(std::make_unique<CWizardSheet>(BatchString(IDS_LUMVEX).c_str(), nullptr, 0,
                                           LoadBatchBitmap(IDB_BATCH_WATERMARK), LoadBatchBitmap(IDB_BATCH_HEADER))),
      operations(new CBatchRotateDialog(job)), progress(new CBatchRotateProgressDialog(job)),
      finish(new CRotateFinishDialog(job))
{
    sheet->AddPage(operations);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
