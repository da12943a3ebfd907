#include "batch/convert/ConvertPages.h"

#include "batch/BatchResources.h"
#include "batch/OutputOptions.h"
#include "batch/convert/ConvertJob.h"
#include "controls/SpinButton.h"
#include "core/WindowUtils.h"
#include "platform/shell/Help.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

constexpr int kHelpTopic = 300;
constexpr char kConvertEncoderValueStem[] = "BatchConvertEncoderParams";

const ControlHelpTopic kFormatHelp[] = {{4025, 311}, {4247, 312}, {4248, 313}, {4200, 321}, {4201, 322}, {4078, 323}};
const ControlHelpTopic kOptionsHelp[] = {{4080, 341}, {4077, 342}, {4111, 343}, {4254, 344},
                                         {4021, 345}, {4024, 346}, {4253, 347}};
const ControlHelpTopic kPagesHelp[] = {{4034, 331}, {4028, 332}, {4323, 333}, {4321, 334}, {4322, 335}};
const ControlHelpTopic kVectorHelp[] = {{4282, 351}, {4283, 352}, {4284, 353}, {4286, 354}};

// The output-mode radios in mode order (standard, separate, merged).
constexpr int kModeRadios[] = {4323, 4321, 4322};

void OpenTopic(const std::string& helpFile, int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
}

ProgramHelpOpener Opener(const std::string& helpFile)
{
    return [helpFile](int topic) { return shell::OpenHelpPage(HelpFolderOf(helpFile), topic); };
}

std::string FormatCount(UINT id, int first, int second)
{
    char text[256];
    std::snprintf(text, sizeof(text), BatchString(id).c_str(), first, second);
    return text;
}

std::string FixedText(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

} // namespace

// ---- The format tab

CConvertFormatTabDialog::CConvertFormatTabDialog(ConvertJob& job, QWidget* page) : job_(job)
{
    MakeBatchChild(this, page, IDD_CONVERT_FORMAT_TAB);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("4025"));
    SetDlgCtrlID(list_, 4025);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setGeometry(QRect(QPoint(8, 8), QSize(width() - 16, Item(4247)->y() - 16)));
    list_->setSortingEnabled(true);
    Fill();
    QObject::connect(list_, &QListWidget::currentItemChanged, this, [this] {
        ReadSelection(false);
        EnableDlgItem(this, 4247, hasSettings_);
    });
    // A double click moves on as Next does.
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (auto* page = dynamic_cast<PropertyPage*>(parentWidget()); page && page->Sheet())
            page->Sheet()->PressButton(PSBTN_NEXT);
    });
    Commands().On(4247, [this] { OnFormatSettings(); });
    Commands().On(4248, [this] {
        CConvertVectorSettingsDialog dialog(job_, this);
        dialog.DoModal();
    });
    ReadSelection(false);
    EnableDlgItem(this, 4247, hasSettings_);
}

// One row per format code, from the first enabled encoder in table order that offers it.
void CConvertFormatTabDialog::Fill()
{
    if (!job_.PlugIns)
        return;
    Table<IE_PlugIn> encoders;
    job_.PlugIns->GetEncoders(encoders);
    std::set<DWORD> listed;
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("image-x-generic"));
    for (std::int32_t e = 0; e < encoders.GetCount(); ++e) {
        IE_PlugIn* encoder = encoders[e];
        if (!encoder || !encoder->IsEnabled())
            continue;
        int count = 0;
        const IEP_FormatInfoS* formats = encoder->GetFormats(&count);
        for (int f = 0; formats && f < count; ++f) {
            if (!listed.insert(formats[f].formatCode).second)
                continue;
            const QString shortName = QString::fromStdString(FixedText(formats[f].shortName, sizeof(formats[f].shortName)));
            const QString longName = QString::fromStdString(FixedText(formats[f].longName, sizeof(formats[f].longName)));
            auto* item = new QListWidgetItem(fallback, shortName + QStringLiteral("\t") + longName);
            item->setData(Qt::UserRole, static_cast<uint>(formats[f].formatCode));
            list_->addItem(item);
        }
    }
    list_->sortItems();
    int chosen = 0;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->data(Qt::UserRole).toUInt() == job_.FormatID)
            chosen = row;
    if (list_->count() > 0) {
        list_->setCurrentRow(chosen);
        list_->scrollToItem(list_->item(chosen), QAbstractItemView::PositionAtCenter);
    }
}

DWORD CConvertFormatTabDialog::FocusedCode() const
{
    QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
    return item ? static_cast<DWORD>(item->data(Qt::UserRole).toUInt()) : 0;
}

void CConvertFormatTabDialog::ReadSelection(bool store)
{
    if (!list_ || !list_->currentItem())
        return;
    const DWORD code = FocusedCode();
    if (store)
        job_.TakeFormat(code);
    int index = -1;
    IE_PlugIn* encoder = job_.PlugIns ? job_.PlugIns->FindEncoderByFormat(code, &index) : nullptr;
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    hasSettings_ = formats && index >= 0 && index < count && (formats[index].flags & ConvertJob::kHasOptionsDialog);
}

// The encoder edits the block in place; a block it marks as confirmed is stored at once.
void CConvertFormatTabDialog::OnFormatSettings()
{
    const DWORD code = FocusedCode();
    ReadSelection(false);
    int index = -1;
    IE_PlugIn* encoder = job_.PlugIns ? job_.PlugIns->FindEncoderByFormat(code, &index) : nullptr;
    if (!encoder || !hasSettings_)
        return;
    if (code != job_.FormatID) {
        job_.FormatID = code;
        job_.EncoderOptions.clear();
    }
    if (job_.EncoderOptions.empty())
        job_.LoadEncoderOptions();
    if (job_.EncoderOptions.size() < 8)
        return;
    if (encoder->ShowEncodeParamsDialog(code, WindowHandle(this), job_.EncoderOptions.data()) < 0)
        return;
    DWORD flags = 0;
    std::memcpy(&flags, job_.EncoderOptions.data() + 4, sizeof(flags));
    if (flags & 1)
        SaveEncodeOptions(job_.SettingsKey.c_str(), kConvertEncoderValueStem, code, job_.EncoderOptions,
                          HKEY_CURRENT_USER);
}

// ---- The format page

CConvertFormatDialog::CConvertFormatDialog(ConvertJob& job)
    : CBatchTabbedFirstPage(BatchString(IDS_CONVERT_CAPTION).c_str(),
                            {job.SkipOptions, job.AutoClose, job.SaveAsDefault}, IDS_START_CONVERT),
      job_(job)
{
    LoadTemplate(BatchModule(), IDD_CONVERT_FORMAT);
    SetHeader(BatchString(IDS_CONVERT_FORMAT_TITLE).c_str(), BatchString(IDS_CONVERT_FORMAT_SUBTITLE).c_str());
    format_ = new CConvertFormatTabDialog(job, this);
    SetUpTabs(4246, IDS_CONVERT_TAB_FORMAT, format_, IDD_CONVERT_OPTIONS_TAB);
    ControlHelp(this, kFormatHelp, 0, Opener(job.HelpFile));
}

BOOL CConvertFormatDialog::OnKillActive()
{
    OptionsTab()->TakeValues();
    format_->ReadSelection(false);
    return TRUE;
}

LRESULT CConvertFormatDialog::OnWizardNext()
{
    OptionsTab()->TakeValues();
    format_->ReadSelection(true);
    RestoreNextButton();
    if (!job_.SkipOptions)
        return 0;
    // Straight to the progress page with the stored destination and all pages, standard.
    job_.PageSelection = ConvertJob::kAllPages;
    job_.PageOutputMode = ConvertJob::kStandard;
    return Sheet()->PageCount() > 3 ? 3 : 0;
}

void CConvertFormatDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

// ---- The vector settings

CConvertVectorSettingsDialog::CConvertVectorSettingsDialog(ConvertJob& job, QWidget* parent)
    : DialogBase(parent), job_(job)
{
    LoadTemplate(BatchModule(), IDD_CONVERT_VECTOR);
    auto* spin = new CSpinButtonCtrl;
    ReplaceDlgItem(this, 4285, spin);
    spin->SetRange(1, 99);
    spin->SetBuddy(qobject_cast<QLineEdit*>(Item(4284)));
    spin->SetBuddyInt(true);
    for (UINT id : {4282u, 4283u})
        Commands().On(id, [this] { UpdateControls(); });
    const std::string helpFile = job.HelpFile;
    Commands().On(9, [helpFile] { OpenTopic(helpFile, kHelpTopic); });
    ControlHelp(this, kVectorHelp, 0, Opener(job.HelpFile));
}

BOOL CConvertVectorSettingsDialog::OnInitDialog()
{
    CheckButton(this, 4282, job_.VectorSpecificRes == 0);
    CheckButton(this, 4283, job_.VectorSpecificRes != 0);
    CheckButton(this, 4286, job_.VectorAntialias != 0);
    SetDlgItemText(this, 4284, std::to_string(job_.VectorResolution).c_str());
    UpdateControls();
    return TRUE;
}

void CConvertVectorSettingsDialog::UpdateControls()
{
    const bool specific = ButtonChecked(this, 4283);
    EnableDlgItem(this, 4284, specific);
    EnableDlgItem(this, 4285, specific);
}

void CConvertVectorSettingsDialog::OnOK()
{
    const std::string text = GetDlgItemText(this, 4284);
    bool number = false;
    const uint resolution = QString::fromStdString(text).toUInt(&number);
    job_.VectorSpecificRes = ButtonChecked(this, 4283) ? 1 : 0;
    job_.VectorResolution = number ? static_cast<int>(resolution) : 0;
    job_.VectorAntialias = ButtonChecked(this, 4286) ? 1 : 0;
    if (job_.VectorSpecificRes && (job_.VectorResolution == 0 || text.empty())) {
        MessageBoxRes(BatchModule(), WindowHandle(this), IDS_VECTOR_RESOLUTION_NEEDED, IDS_ERROR_CAPTION, MB_OK);
        if (QWidget* edit = Item(4284))
            edit->setFocus();
        return;
    }
    EndDialog(IDOK);
}

// ---- The destination page

CConvertOptionsDialog::CConvertOptionsDialog(ConvertJob& job)
    : PropertyPage(BatchString(IDS_CONVERT_CAPTION).c_str()), job_(job)
{
    LoadTemplate(BatchModule(), IDD_CONVERT_OPTIONS);
    SetHeader(BatchString(IDS_CONVERT_OPTIONS_TITLE).c_str(), BatchString(IDS_CONVERT_OPTIONS_SUBTITLE).c_str());
    CheckButton(this, 4024, job_.PreserveTimeStamps != 0);
    CheckButton(this, 4253, job_.ReplaceOriginals != 0);
    CheckButton(this, 4080, job_.UseOutputFolder == 0);
    CheckButton(this, 4077, job_.UseOutputFolder != 0);
    QComboBox* folders = Folders();
    LoadComboHistory(folders, job_.SettingsKey.c_str(), job_.HistoryValueName.c_str());
    if (folders->count() == 0)
        folders->addItem(QString::fromStdString(job_.OutputFolder));
    folders->setCurrentIndex(0);
    auto* overwrite = qobject_cast<QComboBox*>(GetDlgItem(this, 4021));
    for (UINT id = IDS_OVERWRITE_ASK; id <= IDS_OVERWRITE_RENAME; ++id)
        overwrite->addItem(QString::fromStdString(BatchString(id)));
    overwrite->setCurrentIndex(job_.Overwrite);
    Commands().On(4080, [this] { EnableFolder(false); });
    Commands().On(4077, [this] { EnableFolder(true); });
    Commands().On(4112, [this] { OnBrowse(); });
    Commands().On(4254, [this] { OnClearHistory(); });
    ControlHelp(this, kOptionsHelp, 0, Opener(job.HelpFile));
}

QComboBox* CConvertOptionsDialog::Folders()
{
    return qobject_cast<QComboBox*>(GetDlgItem(this, 4111));
}

void CConvertOptionsDialog::EnableFolder(bool on)
{
    EnableDlgItem(this, 4111, on);
    EnableDlgItem(this, 4112, on);
}

BOOL CConvertOptionsDialog::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    EnableFolder(job_.UseOutputFolder == 1);
    return TRUE;
}

BOOL CConvertOptionsDialog::OnKillActive()
{
    return TakeValues() ? TRUE : FALSE;
}

bool CConvertOptionsDialog::TakeValues()
{
    job_.PreserveTimeStamps = ButtonChecked(this, 4024) ? 1 : 0;
    job_.ReplaceOriginals = ButtonChecked(this, 4253) ? 1 : 0;
    job_.UseOutputFolder = ButtonChecked(this, 4077) ? 1 : 0;
    job_.Overwrite = qobject_cast<QComboBox*>(GetDlgItem(this, 4021))->currentIndex();
    job_.OutputFolder = Folders()->currentText().toStdString();
    if (job_.UseOutputFolder != 1)
        return true;
    if (!job_.CheckOutputFolder(WindowHandle(this), job_.OutputFolder)) {
        Folders()->setFocus();
        return false;
    }
    SaveComboHistory(Folders(), TRUE, 12, 1024, job_.SettingsKey.c_str(), job_.HistoryValueName.c_str());
    job_.OutputFolder = MakeOutputFolderAbsolute(job_.OutputFolder);
    return true;
}

void CConvertOptionsDialog::OnBrowse()
{
    std::string folder = Folders()->currentText().toStdString();
    if (!job_.BrowseForOutputFolder(WindowHandle(this), &folder))
        return;
    const int existing = Folders()->findText(QString::fromStdString(folder));
    if (existing >= 0) {
        Folders()->setCurrentIndex(existing);
        return;
    }
    Folders()->insertItem(0, QString::fromStdString(folder));
    Folders()->setCurrentIndex(0);
}

void CConvertOptionsDialog::OnClearHistory()
{
    SaveComboHistory(Folders(), TRUE, 1, 1024, job_.SettingsKey.c_str(), job_.HistoryValueName.c_str());
    Folders()->clear();
    Folders()->addItem(QString::fromStdString(job_.OutputFolder));
    Folders()->setCurrentIndex(0);
}

void CConvertOptionsDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

// ---- The pages page

CConvertPagesDialog::CConvertPagesDialog(ConvertJob& job)
    : PropertyPage(BatchString(IDS_CONVERT_CAPTION).c_str()), job_(job), next_(IDS_START_CONVERT)
{
    LoadTemplate(BatchModule(), IDD_CONVERT_PAGES);
    SetHeader(BatchString(IDS_CONVERT_PAGES_TITLE).c_str(), BatchString(IDS_CONVERT_PAGES_SUBTITLE).c_str());
    ControlHelp(this, kPagesHelp, 0, Opener(job.HelpFile));
}

BOOL CConvertPagesDialog::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    CheckButton(this, 4034, job_.PageSelection != ConvertJob::kFirstPage);
    CheckButton(this, 4028, job_.PageSelection == ConvertJob::kFirstPage);
    const bool pages = job_.EncoderCanWritePages != 0;
    for (int id : kModeRadios)
        EnableDlgItem(this, id, pages || id == 4321);
    const int mode = pages ? job_.PageOutputMode : ConvertJob::kSeparate;
    CheckButton(this, 4323, mode == ConvertJob::kStandard);
    CheckButton(this, 4321, mode == ConvertJob::kSeparate);
    CheckButton(this, 4322, mode != ConvertJob::kStandard && mode != ConvertJob::kSeparate);
    next_.Change(Sheet());
    return TRUE;
}

BOOL CConvertPagesDialog::OnKillActive()
{
    job_.PageSelection = ButtonChecked(this, 4028) ? ConvertJob::kFirstPage : ConvertJob::kAllPages;
    if (job_.EncoderCanWritePages)
        job_.PageOutputMode = ButtonChecked(this, 4323)   ? ConvertJob::kStandard
                              : ButtonChecked(this, 4321) ? ConvertJob::kSeparate
                                                    : ConvertJob::kMerged;
    next_.Restore(Sheet());
    return TRUE;
}

void CConvertPagesDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

// ---- The progress page

CConvertProgressDialog::CConvertProgressDialog(ConvertJob& job)
    : BatchProgressPage(BatchString(IDS_CONVERT_CAPTION).c_str(), job, job.AutoClose), convert_(job)
{
    LoadTemplate(BatchModule(), IDD_CONVERT_PROGRESS);
    SetHeader(BatchString(IDS_CONVERT_PROGRESS_TITLE).c_str(), BatchString(IDS_CONVERT_PROGRESS_SUBTITLE).c_str());
}

void CConvertProgressDialog::PrepareRun()
{
    static_cast<QProgressBar*>(GetDlgItem(this, 4241))->setRange(0, convert_.GetItemCount());
    static_cast<QProgressBar*>(GetDlgItem(this, 4243))->setRange(0, 1);
}

void CConvertProgressDialog::RunWork()
{
    std::string why;
    if (!convert_.CanStart(&why)) {
        convert_.Failures.push_back(why);
        return;
    }
    if (convert_.EncoderOptions.empty())
        convert_.LoadEncoderOptions();
    const int count = convert_.GetItemCount();
    SetDlgItemText(this, 4244, FormatCount(IDS_PROCESSING_PICTURE, 0, count).c_str());
    if (convert_.ReplaceOriginals)
        for (int i = 0; i < count; ++i) {
            std::string path;
            if (DirEntryRefCountPtr entry = convert_.GetItem(i))
                entry->GetDisplayName(path, 0);
            files::FileFacts facts;
            if (files::GetFileFacts(path, &facts) != ERROR_SUCCESS || !facts.readOnly)
                continue;
            if (MessageBoxRes(BatchModule(), WindowHandle(this), IDS_READ_ONLY_SELECTION, IDS_READ_ONLY_CAPTION,
                              MB_YESNO) != IDYES) {
                stopped_ = true;
                return;
            }
            break;
        }
    auto* picture = static_cast<QProgressBar*>(GetDlgItem(this, 4243));
    auto* whole = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bool stopRun = false;
    for (int i = 0; i < count && !stopRun; ++i) {
        if (!Step(this))
            break;
        SetDlgItemText(this, 4244, FormatCount(IDS_PROCESSING_PICTURE, i + 1, count).c_str());
        convert_.ProcessFile(i, picture, WindowHandle(this), &stopRun);
        whole->setValue(i + 1);
    }
    convert_.FinishRun(IsCancelled());
}

void CConvertProgressDialog::AfterWork()
{
    // A No to the read-only question ends the wizard as Finish would.
    if (stopped_ && convert_.GetFailures().empty() && Sheet()) {
        Sheet()->EndDialog(ID_WIZFINISH);
        return;
    }
    BatchProgressPage::AfterWork();
}

void CConvertProgressDialog::OnHelp()
{
    OpenTopic(convert_.HelpFile, kHelpTopic);
}

// ---- The finish page

CConvertFinishDialog::CConvertFinishDialog(ConvertJob& job)
    : BatchFinishPage(BatchString(IDS_CONVERT_CAPTION).c_str(), job), convert_(job)
{
    LoadTemplate(BatchModule(), IDD_CONVERT_FINISH);
    SetHeader(BatchString(IDS_CONVERT_FINISH_TITLE).c_str(), BatchString(IDS_CONVERT_FINISH_SUBTITLE).c_str());
    SetExterior(true);
}

void CConvertFinishDialog::OnHelp()
{
    OpenTopic(convert_.HelpFile, kHelpTopic);
}

ConvertWizard::ConvertWizard(ConvertJob& job)
    : sheet(std::make_unique<CWizardSheet>(BatchString(IDS_CONVERT_CAPTION).c_str(), nullptr, 0,
                                           LoadBatchBitmap(IDB_BATCH_WATERMARK), LoadBatchBitmap(IDB_BATCH_HEADER))),
      format(new CConvertFormatDialog(job)), options(new CConvertOptionsDialog(job)), pages(new CConvertPagesDialog(job)),
      progress(new CConvertProgressDialog(job)), finish(new CConvertFinishDialog(job))
{
    sheet->AddPage(format);
    sheet->AddPage(options);
    sheet->AddPage(pages);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
