#include "batch/rename/RenamePages.h"

#include "batch/BatchResources.h"
#include "batch/rename/RenameJob.h"
#include "browser/panes/PropertyPickers.h"
#include "controls/SpinButton.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "platform/files/Paths.h"
#include "platform/shell/Help.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTreeView>

#include <cstdio>

namespace {

constexpr int kHelpTopic = 3000;
constexpr UINT WM_FOCUS_TEMPLATE = WM_USER + 1;

const ControlHelpTopic kMainHelp[] = {
    {4429, 3001}, {4426, 3002}, {4428, 3101}, {4430, 3102}, {4431, 3102}, {4424, 3103},
    {4432, 3104}, {4427, 3105}, {4258, 3106}, {4253, 3201}, {4256, 3202}, {4257, 3203},
    {4324, 3204}, {4201, 3301}, {4078, 3302}, {4350, 3303}, {4351, 3304},
};

void OpenTopic(const std::string& helpFile, int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
}

QString Text(UINT id)
{
    return QString::fromStdString(BatchString(id));
}

QLineEdit* Edit(QWidget* dialog, int id)
{
    return qobject_cast<QLineEdit*>(GetDlgItem(dialog, id));
}

// The template box's selection, kept across the picker dialog that takes the focus from it.
struct Selection {
    int start = 0;
    int end = 0;
};
Selection g_templateSelection;

} // namespace

// ---- The preview ----

// The rows are the job's items; the new names are made when a row is shown, never ahead.
class RenamePreviewModel : public QAbstractTableModel {
public:
    explicit RenamePreviewModel(RenameJob& job) : job_(job) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : job_.GetItemCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const std::string text = index.column() == 0 ? CurrentName(index.row()) : NewName(index.row());
        return QString::fromStdString(text);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return Text(section == 0 ? IDS_RENAME_CURRENT_NAME : IDS_RENAME_NEW_NAME);
    }
    std::string CurrentName(int row) const
    {
        DirEntryRefCountPtr entry = job_.GetItem(row);
        return entry ? std::string(files::FileName(entry->GetPath())) : std::string();
    }
    std::string NewName(int row) const
    {
        if (job_.Template.empty())
            return {};
        return job_.MakeNewName(CurrentName(row), job_.Template, std::int64_t{job_.StartIndex} + row, job_.FileNameCase,
                                job_.UseNumbers == 0, job_.UseSearchAndReplace != 0, job_.GetItem(row));
    }
    void Refresh()
    {
        if (rowCount({}) > 0)
            Q_EMIT dataChanged(index(0, 1), index(rowCount({}) - 1, 1));
    }

private:
    RenameJob& job_;
};

// ---- The template tab ----

CRenameTemplateTabDialog::CRenameTemplateTabDialog(RenameJob& job, CRenameMainDialog& main) : job_(job), main_(main)
{
    MakeBatchChild(this, &main, IDD_RENAME_TEMPLATE_TAB);
    auto* spin = new CSpinButtonCtrl;
    ReplaceDlgItem(this, 4425, spin);
    spin->SetRange(0, 999999999);
    Edit(this, 4424)->setMaxLength(9);
    QComboBox* box = TemplateBox();
    box->setMaxCount(1000);
    box->lineEdit()->setMaxLength(260);
    box->lineEdit()->installEventFilter(this);
    box->setInsertPolicy(QComboBox::NoInsert);
    LoadComboHistory(box, job.SettingsKey.c_str(), job.HistoryValueName.c_str());
    if (box->count() == 0)
        box->addItem(QString::fromStdString(job.Template));
    Commands().On(4428, [this] { OnUseTemplate(); });
    Commands().On(4430, [this] { OnDigits(); });
    Commands().On(4431, [this] { OnLetters(); });
    Commands().On(4432, [this] { OnInsertMetadata(); });
    Commands().On(4258, [this] { OnClearTemplates(); });
    ShowValues();
    OnUseTemplate();
}

QComboBox* CRenameTemplateTabDialog::TemplateBox() const
{
    return qobject_cast<QComboBox*>(GetDlgItem(const_cast<CRenameTemplateTabDialog*>(this), 4427));
}

void CRenameTemplateTabDialog::TakeValues()
{
    job_.UseTemplate = ButtonChecked(this, 4428) ? 1 : 0;
    job_.UseNumbers = ButtonChecked(this, 4431) ? 1 : 0;
    if (job_.UseTemplate)
        job_.Template = TemplateBox()->currentText().toStdString();
    const std::string start = GetDlgItemText(this, 4424);
    if (job_.UseNumbers) {
        job_.StartIndex = static_cast<int>(std::min<std::int64_t>(LettersToNumber(start), 999999999));
    } else {
        const long value = std::strtol(start.c_str(), nullptr, 10);
        job_.StartIndex = static_cast<int>(std::clamp<long>(value, 0, 999999999));
    }
}

void CRenameTemplateTabDialog::ShowValues()
{
    CheckButton(this, 4428, job_.UseTemplate != 0);
    CheckButton(this, 4430, job_.UseNumbers == 0);
    CheckButton(this, 4431, job_.UseNumbers != 0);
    QComboBox* box = TemplateBox();
    const QString text = QString::fromStdString(job_.Template);
    const int found = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0)
        box->setCurrentIndex(found);
    box->setEditText(text);
    ShowStartIndex();
}

// The edit takes digits only while digits are chosen; letters are written by the tab itself.
void CRenameTemplateTabDialog::ShowStartIndex()
{
    QLineEdit* edit = Edit(this, 4424);
    guard_ = true;
    if (job_.UseNumbers) {
        edit->setValidator(nullptr);
        edit->setMaxLength(5);
        edit->setText(QString::fromStdString(NumberToLetters(1, job_.StartIndex)));
    } else {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        edit->setMaxLength(9);
        edit->setText(QString::number(job_.StartIndex));
    }
    guard_ = false;
}

void CRenameTemplateTabDialog::OnUseTemplate()
{
    const bool on = ButtonChecked(this, 4428);
    job_.UseTemplate = on ? 1 : 0;
    job_.Template = on ? TemplateBox()->currentText().toStdString() : std::string("*");
    for (int id : {4427, 4424, 4425, 4430, 4431, 4432, 4258})
        EnableDlgItem(this, id, on);
    main_.RefreshPreview();
}

void CRenameTemplateTabDialog::OnDigits()
{
    if (job_.UseNumbers == 0)
        return;
    lastLetters_ = static_cast<long>(std::min<std::int64_t>(LettersToNumber(GetDlgItemText(this, 4424)), 999999999));
    job_.UseNumbers = 0;
    job_.StartIndex = static_cast<int>(lastDigits_);
    ShowStartIndex();
    main_.RefreshPreview();
}

void CRenameTemplateTabDialog::OnLetters()
{
    if (job_.UseNumbers == 1)
        return;
    lastDigits_ = std::strtol(GetDlgItemText(this, 4424).c_str(), nullptr, 10);
    job_.UseNumbers = 1;
    job_.StartIndex = static_cast<int>(lastLetters_);
    ShowStartIndex();
    main_.RefreshPreview();
}

void CRenameTemplateTabDialog::OnStartIndexSpin(int delta)
{
    TakeValues();
    const std::int64_t next = std::int64_t{job_.StartIndex} + (delta > 0 ? 1 : -1);
    if (next < 0 || next > 999999999)
        return;
    job_.StartIndex = static_cast<int>(next);
    ShowStartIndex();
    main_.RefreshPreview();
}

// In letter mode the first lower-case letter is raised and the first other character dropped;
// writing the text back comes here again until the text is clean.
void CRenameTemplateTabDialog::OnStartIndexChange()
{
    QLineEdit* edit = Edit(this, 4424);
    if (job_.UseNumbers && !guard_) {
        QString text = edit->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                continue;
            const int caret = edit->cursorPosition();
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                text[i] = c.toUpper();
            else
                text.remove(i, 1);
            edit->setText(text);
            edit->setCursorPosition(std::min<int>(caret, static_cast<int>(text.size())));
            return;
        }
    }
    TakeValues();
    main_.RefreshPreview();
}

void CRenameTemplateTabDialog::OnInsertMetadata()
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(job_.Context);
    DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    if (!manager)
        return;
    CMultiplePropertyPickerDialog dialog(context, this, 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    InsertReferences(DataManager::CMetadataUtility::FormatFieldList(*manager, dialog.Groups(), dialog.Tags()));
}

void CRenameTemplateTabDialog::InsertReferences(const std::string& references)
{
    QLineEdit* edit = TemplateBox()->lineEdit();
    QString text = edit->text();
    const int start = std::clamp(g_templateSelection.start, 0, static_cast<int>(text.size()));
    const int end = std::clamp(g_templateSelection.end, start, static_cast<int>(text.size()));
    const QString inserted = QString::fromStdString(references);
    text.replace(start, end - start, inserted);
    edit->setText(text.left(edit->maxLength()));
    g_templateSelection = {start + static_cast<int>(inserted.size()), start + static_cast<int>(inserted.size())};
    TakeValues();
    main_.RefreshPreview();
}

void CRenameTemplateTabDialog::OnClearTemplates()
{
    TemplateBox()->clear();
    TemplateBox()->setEditText(QString());
    TakeValues();
    main_.RefreshPreview();
}

void CRenameTemplateTabDialog::FocusTemplate()
{
    TemplateBox()->setFocus();
}

void CRenameTemplateTabDialog::RememberSelection()
{
    QLineEdit* edit = TemplateBox()->lineEdit();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    g_templateSelection = {start, edit->hasSelectedText() ? edit->selectionEnd() : start};
}

bool CRenameTemplateTabDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease || type == QEvent::FocusIn)
        RememberSelection();
    return DialogBase::eventFilter(watched, event);
}

void CRenameTemplateTabDialog::OnControlNotify(int id, WORD code)
{
    if (id == 4424 && code == EN_CHANGE) {
        OnStartIndexChange();
    } else if (id == 4427 && code == CBN_EDITCHANGE) {
        TakeValues();
        main_.RefreshPreview();
    } else if (id == 4427 && code == CBN_SELCHANGE) {
        job_.Template = TemplateBox()->currentText().toStdString();
        main_.RefreshPreview();
    }
}

LRESULT CRenameTemplateTabDialog::WindowProc(Message& message)
{
    if (message.message == WM_FOCUS_TEMPLATE) {
        FocusTemplate();
        return 0;
    }
    if (message.message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice && notice->hdr.code == UDN_DELTAPOS && notice->hdr.idFrom == 4425) {
            OnStartIndexSpin(notice->iDelta);
            return 1; // the number is the tab's, not the spin's
        }
        return 0;
    }
    return DialogBase::WindowProc(message);
}

// ---- The search tab ----

CRenameSearchTabDialog::CRenameSearchTabDialog(RenameJob& job, CRenameMainDialog& main) : job_(job), main_(main)
{
    MakeBatchChild(this, &main, IDD_RENAME_SEARCH_TAB);
    Commands().On(4253, [this] { OnUseSearch(); });
    Commands().On(4324, [this] {
        TakeValues();
        main_.RefreshPreview();
    });
    ShowValues();
    const bool on = job_.UseSearchAndReplace != 0;
    EnableDlgItem(this, 4256, on);
    EnableDlgItem(this, 4257, on);
}

void CRenameSearchTabDialog::TakeValues()
{
    job_.UseSearchAndReplace = ButtonChecked(this, 4253) ? 1 : 0;
    job_.CaseSensitive = ButtonChecked(this, 4324) ? 1 : 0;
    job_.SearchFor = GetDlgItemText(this, 4256);
    job_.ReplaceWith = GetDlgItemText(this, 4257);
}

void CRenameSearchTabDialog::ShowValues()
{
    CheckButton(this, 4253, job_.UseSearchAndReplace != 0);
    CheckButton(this, 4324, job_.CaseSensitive != 0);
    SetDlgItemText(this, 4256, job_.SearchFor.c_str());
    SetDlgItemText(this, 4257, job_.ReplaceWith.c_str());
}

void CRenameSearchTabDialog::OnUseSearch()
{
    TakeValues();
    main_.RefreshPreview();
    const bool on = job_.UseSearchAndReplace != 0;
    EnableDlgItem(this, 4256, on);
    EnableDlgItem(this, 4257, on);
    if (on)
        GetDlgItem(this, 4256)->setFocus();
}

void CRenameSearchTabDialog::OnControlNotify(int id, WORD code)
{
    if ((id == 4256 || id == 4257) && code == EN_CHANGE) {
        TakeValues();
        main_.RefreshPreview();
    }
}

// ---- The advanced tab ----

CRenameAdvancedTabDialog::CRenameAdvancedTabDialog(RenameJob& job) : job_(job) {}

void CRenameAdvancedTabDialog::TakeValues()
{
    job_.AutoClose = ButtonChecked(this, 4201) ? 1 : 0;
    job_.SaveAsDefault = ButtonChecked(this, 4078) ? 1 : 0;
    job_.AutoResolveConflicts = ButtonChecked(this, 4350) ? 1 : 0;
    job_.NoWarnAboutExtensionChange = ButtonChecked(this, 4351) ? 0 : 1;
}

void CRenameAdvancedTabDialog::ShowValues()
{
    CheckButton(this, 4201, job_.AutoClose != 0);
    CheckButton(this, 4078, job_.SaveAsDefault != 0);
    CheckButton(this, 4350, job_.AutoResolveConflicts != 0);
    CheckButton(this, 4351, job_.NoWarnAboutExtensionChange == 0);
}

// ---- The first page ----

CRenameMainDialog::CRenameMainDialog(RenameJob& job)
    : PropertyPage(BatchString(IDS_RENAME_TITLE).c_str()), job_(job), model_(std::make_unique<RenamePreviewModel>(job))
{
    LoadTemplate(BatchModule(), IDD_RENAME_MAIN);
    SetHeader(BatchString(IDS_RENAME_TITLE).c_str(), BatchString(IDS_RENAME_SUBTITLE).c_str());
    tabs_ = qobject_cast<QTabBar*>(GetDlgItem(this, 4255));
    for (UINT id : {IDS_RENAME_TAB_TEMPLATE, IDS_RENAME_TAB_SEARCH, IDS_RENAME_TAB_ADVANCED})
        tabs_->addTab(Text(id));
    auto* cases = qobject_cast<QComboBox*>(GetDlgItem(this, 4429));
    for (UINT id = IDS_RENAME_CASE_FIRST; id < IDS_RENAME_CASE_FIRST + 7; ++id)
        cases->addItem(Text(id));
    preview_ = new QTreeView;
    ReplaceDlgItem(this, 4426, preview_);
    preview_->setRootIsDecorated(false);
    preview_->setSelectionMode(QAbstractItemView::SingleSelection);
    preview_->setUniformRowHeights(true);
    preview_->setModel(model_.get());
    QObject::connect(preview_, &QTreeView::doubleClicked, this,
                     [this](const QModelIndex& index) { OnPreviewDblClk(index.row()); });
    template_ = new CRenameTemplateTabDialog(job, *this);
    search_ = new CRenameSearchTabDialog(job, *this);
    advanced_ = new CRenameAdvancedTabDialog(job);
    MakeBatchChild(advanced_, this, IDD_RENAME_ADVANCED_TAB);
    advanced_->ShowValues();
    for (int id : {4201, 4078, 4350, 4351})
        advanced_->Commands().On(static_cast<UINT>(id), [this] { advanced_->TakeValues(); });
    PlaceTabs();
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index); });
    ShowTab(0);
    ShowValues();
    ControlHelp(this, kMainHelp, 0,
                [&job](int topic) { return shell::OpenHelpPage(HelpFolderOf(job.HelpFile), topic); });
}

CRenameMainDialog::~CRenameMainDialog()
{
    if (preview_)
        preview_->setModel(nullptr);
}

// The tabs' dialogs lie under the tab bar, each with its own size.
void CRenameMainDialog::PlaceTabs()
{
    const QRect bar = tabs_->geometry();
    for (QWidget* tab :
         {static_cast<QWidget*>(template_), static_cast<QWidget*>(search_), static_cast<QWidget*>(advanced_)})
        tab->move(bar.left() + 3, bar.bottom() + 4);
}

void CRenameMainDialog::ShowTab(int index)
{
    template_->setVisible(index == 0);
    search_->setVisible(index == 1);
    advanced_->setVisible(index == 2);
}

void CRenameMainDialog::TakeValues()
{
    job_.FileNameCase = qobject_cast<QComboBox*>(GetDlgItem(this, 4429))->currentIndex();
}

void CRenameMainDialog::ShowValues()
{
    qobject_cast<QComboBox*>(GetDlgItem(this, 4429))->setCurrentIndex(job_.FileNameCase);
}

BOOL CRenameMainDialog::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        Initialise();
    }
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    PostMessage(WindowHandle(template_), WM_FOCUS_TEMPLATE, 0, 0);
    return TRUE;
}

// The sheet's Back has no use here; Next starts the renaming.
void CRenameMainDialog::Initialise()
{
    PropertySheet* sheet = Sheet();
    sheet->Button(ID_WIZBACK)->hide();
    QPushButton* next = sheet->Button(ID_WIZNEXT);
    next->setText(Text(IDS_RENAME_START));
    next->setMinimumWidth(QFontMetrics(next->font()).horizontalAdvance(next->text()) + 24);
    QHeaderView* header = preview_->header();
    const int half = preview_->viewport()->width() / 2;
    header->resizeSection(0, half);
    int longest = 0;
    for (int row = 0; row < job_.GetItemCount(); ++row)
        longest = std::max(longest, static_cast<int>(model_->CurrentName(row).size()));
    if (longest < 36)
        preview_->resizeColumnToContents(0);
    FitNewNameColumn();
}

LRESULT CRenameMainDialog::OnWizardNext()
{
    template_->TakeValues();
    search_->TakeValues();
    advanced_->TakeValues();
    TakeValues();
    if (!job_.UseTemplate)
        job_.Template = "*";
    if (job_.Template.empty()) {
        MessageBoxRes(BatchModule(), WindowHandle(this), IDS_RENAME_EMPTY_TEMPLATE, IDS_RENAME_SHEET_CAPTION, MB_OK);
        return -1;
    }
    SaveComboHistory(template_->TemplateBox(), TRUE, 20, 1024, job_.SettingsKey.c_str(), job_.HistoryValueName.c_str());
    return 0;
}

void CRenameMainDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

void CRenameMainDialog::OnControlNotify(int id, WORD code)
{
    if (id == 4429 && code == CBN_SELCHANGE) {
        TakeValues();
        RefreshPreview();
    }
}

std::string CRenameMainDialog::PreviewName(int row) const
{
    return model_->NewName(row);
}

void CRenameMainDialog::RefreshPreview()
{
    model_->Refresh();
    FitNewNameColumn();
}

// Wide enough for the header and the new names of the rows in view.
void CRenameMainDialog::FitNewNameColumn()
{
    if (!preview_)
        return;
    const QFontMetrics metrics(preview_->font());
    int width = metrics.horizontalAdvance(Text(IDS_RENAME_NEW_NAME));
    const QModelIndex top = preview_->indexAt(QPoint(0, 0));
    const int first = top.isValid() ? top.row() : 0;
    const int perPage = std::max(1, preview_->viewport()->height() / std::max(1, preview_->sizeHintForRow(0)));
    for (int row = first; row < std::min(job_.GetItemCount(), first + perPage + 1); ++row)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(model_->NewName(row))));
    preview_->header()->resizeSection(1, width + 25);
}

void CRenameMainDialog::OnPreviewDblClk(int row)
{
    if (row < 0 || row >= job_.GetItemCount())
        return;
    job_.StartIndex = static_cast<int>(RenameJob::TemplateFromName(model_->CurrentName(row), &job_.Template));
    template_->ShowValues();
    search_->ShowValues();
    advanced_->ShowValues();
    RefreshPreview();
}

// ---- The progress page ----

CRenameProgressDialog::CRenameProgressDialog(RenameJob& job)
    : BatchProgressPage(BatchString(IDS_RENAME_PROGRESS_TITLE).c_str(), job, job.AutoClose), rename_(job)
{
    LoadTemplate(BatchModule(), IDD_RENAME_PROGRESS);
    SetHeader(BatchString(IDS_RENAME_PROGRESS_TITLE).c_str(), BatchString(IDS_RENAME_PROGRESS_SUBTITLE).c_str());
}

void CRenameProgressDialog::PrepareRun()
{
    char text[256];
    std::snprintf(text, sizeof(text), BatchString(IDS_RENAME_PROGRESS_COUNT).c_str(), rename_.GetItemCount());
    SetDlgItemText(this, 4260, text);
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bar->setRange(0, 2 * rename_.GetItemCount());
    bar->setValue(0);
}

bool CRenameProgressDialog::RenameProgressStep(void* page)
{
    auto* self = static_cast<CRenameProgressDialog*>(page);
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(self, 4241));
    bar->setValue(std::min(bar->maximum(), bar->value() + 1));
    return Step(page) != 0;
}

// Only the first read-only item asks; No ends the wizard with nothing renamed.
bool CRenameProgressDialog::AskAboutReadOnly()
{
    for (int i = 0; i < rename_.GetItemCount(); ++i) {
        DirEntryRefCountPtr entry = rename_.GetItem(i);
        if (entry && entry->IsReadOnly())
            return MessageBoxRes(BatchModule(), WindowHandle(this), IDS_READ_ONLY_SELECTION, IDS_READ_ONLY_CAPTION,
                                 MB_YESNO) == IDYES;
    }
    return true;
}

void CRenameProgressDialog::RunWork()
{
    result_ = -1;
    declined_ = !AskAboutReadOnly();
    if (!declined_)
        result_ = rename_.Execute(WindowHandle(this), &CRenameProgressDialog::RenameProgressStep, this);
}

void CRenameProgressDialog::AfterWork()
{
    PropertySheet* sheet = Sheet();
    if (!sheet)
        return;
    if (declined_) {
        sheet->EndDialog(ID_WIZFINISH);
        return;
    }
    switch (result_) {
    case RenameJob::kRenamed:
        if (rename_.AutoClose)
            sheet->EndDialog(ID_WIZFINISH);
        else
            ShowEndState();
        return;
    case RenameJob::kCancelled:
    case RenameJob::kRenameFailed:
        rename_.Failures.insert(
            rename_.Failures.begin(),
            BatchString(result_ == RenameJob::kCancelled ? IDS_OPERATION_CANCELLED : IDS_INTERNAL_ERROR));
        sheet->PressButton(PSBTN_NEXT);
        hide();
        return;
    default:
        Rearm();
        sheet->PressButton(PSBTN_BACK);
        hide();
        return;
    }
}

void CRenameProgressDialog::OnHelp()
{
    OpenTopic(rename_.HelpFile, kHelpTopic);
}

// ---- The finish page ----

CRenameFinishDialog::CRenameFinishDialog(RenameJob& job)
    : BatchFinishPage(BatchString(IDS_RENAME_FINISH_TITLE).c_str(), job), rename_(job)
{
    LoadTemplate(BatchModule(), IDD_RENAME_FINISH);
    SetHeader(BatchString(IDS_RENAME_FINISH_TITLE).c_str(), BatchString(IDS_RENAME_FINISH_SUBTITLE).c_str());
    SetExterior(true);
}

void CRenameFinishDialog::OnHelp()
{
    OpenTopic(rename_.HelpFile, kHelpTopic);
}

// ---- The sheet ----

void CRenameSheet::OnCancel()
{
    auto* progress = dynamic_cast<BatchProgressPage*>(Page(ActiveIndex()));
    if (progress && progress->IsRunning()) {
        progress->OnReset();
        return;
    }
    CWizardSheet::OnCancel();
}

RenameWizard::RenameWizard(RenameJob& job)
    : sheet(std::make_unique<CRenameSheet>(BatchString(IDS_RENAME_SHEET_CAPTION).c_str(), nullptr, 0,
                                           job.WatermarkBitmap, job.HeaderBitmap)),
      main(new CRenameMainDialog(job)), progress(new CRenameProgressDialog(job)), finish(new CRenameFinishDialog(job))
{
    sheet->AddPage(main);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
