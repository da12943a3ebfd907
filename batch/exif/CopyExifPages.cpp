#include "batch/exif/CopyExifPages.h"

#include "batch/BatchResources.h"
#include "core/ProgramHelp.h"
#include "platform/shell/Help.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kHelpTopic = 4700;

const ControlHelpTopic kStartHelp[] = {{4443, 4701}, {4444, 4702}, {4200, 4711}, {4201, 4712}, {4078, 4713}};
const ControlHelpTopic kMappingsHelp[] = {{4606, 4724}, {4603, 4728}, {4604, 4727},
                                          {4605, 4726}, {4607, 4725}, {4608, 4725}};
const ControlHelpTopic kFieldsHelp[] = {{4442, 4721}, {4445, 4722}, {4335, 4723}, {4334, 4723}};

ProgramHelpOpener Opener(const std::string& helpFile)
{
    return [helpFile](int topic) { return shell::OpenHelpPage(HelpFolderOf(helpFile), topic); };
}

void OpenTopic(const std::string& helpFile)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), kHelpTopic);
}

QString Text(UINT id)
{
    return QString::fromStdString(BatchString(id));
}

void ShowItem(QWidget* dialog, int id, bool on)
{
    if (QWidget* item = GetDlgItem(dialog, id))
        item->setVisible(on);
}

QListWidget* ListBox(QWidget* dialog, int id)
{
    return qobject_cast<QListWidget*>(GetDlgItem(dialog, id));
}

void FillList(QListWidget* list, const std::vector<int>& ids)
{
    list->clear();
    for (int id : ids)
        list->addItem(QString::fromStdString(CopyExifJob::FieldName(id)));
}

std::string Formatted(UINT id, const std::string& a, const std::string& b)
{
    char text[512];
    std::snprintf(text, sizeof text, BatchString(id).c_str(), a.c_str(), b.c_str());
    return text;
}

} // namespace

// ---- The start page

CCopyExifStartDialog::CCopyExifStartDialog(CopyExifJob& job)
    : PropertyPage(BatchString(IDS_COPY_EXIF_CAPTION).c_str()), job_(job)
{
    LoadTemplate(BatchModule(), IDD_COPY_EXIF_START);
    SetHeader(BatchString(IDS_COPY_EXIF_START_TITLE).c_str(), BatchString(IDS_COPY_EXIF_START_SUBTITLE).c_str());
    ControlHelp(this, kStartHelp, 0, Opener(job.HelpFile));
}

BOOL CCopyExifStartDialog::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    CheckButton(this, 4443, job_.CopyFromExif != 0);
    CheckButton(this, 4444, job_.CopyFromExif == 0);
    CheckButton(this, 4200, job_.SkipOptions != 0);
    CheckButton(this, 4201, job_.AutoClose != 0);
    CheckButton(this, 4078, job_.SaveAsDefault != 0);
    return TRUE;
}

// With the options skipped and mappings saved, the copy starts at once.
LRESULT CCopyExifStartDialog::OnWizardNext()
{
    job_.CopyFromExif = ButtonChecked(this, 4443) ? 1 : 0;
    job_.SkipOptions = ButtonChecked(this, 4200) ? 1 : 0;
    job_.AutoClose = ButtonChecked(this, 4201) ? 1 : 0;
    job_.SaveAsDefault = ButtonChecked(this, 4078) ? 1 : 0;
    job_.ActiveMappings = job_.CopyFromExif ? job_.FromExifMappings : job_.ToExifMappings;
    return job_.SkipOptions && !job_.ActiveMappings.empty() ? 2 : 0;
}

void CCopyExifStartDialog::OnHelp()
{
    OpenTopic(job_.HelpFile);
}

// ---- The mappings page

CCopyExifMappingsDialog::CCopyExifMappingsDialog(CopyExifJob& job)
    : PropertyPage(BatchString(IDS_COPY_EXIF_CAPTION).c_str()), job_(job)
{
    LoadTemplate(BatchModule(), IDD_COPY_EXIF_MAPPINGS);
    SetHeader(BatchString(IDS_COPY_EXIF_MAPPINGS_TITLE).c_str(), BatchString(IDS_COPY_EXIF_MAPPINGS_SUBTITLE).c_str());
    QTreeWidget* list = List();
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({Text(4220), Text(4221), Text(4222), Text(4223)});
    const int widths[] = {25, 110, 110, 60};
    for (int column = 0; column < 4; ++column)
        list->setColumnWidth(column, widths[column]);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    Commands().On(4603, [this] { OnAdd(); });
    Commands().On(4604, [this] { OnEdit(); });
    Commands().On(4605, [this] { OnRemove(); });
    Commands().On(4607, [this] { MoveSelected(-1); });
    Commands().On(4608, [this] { MoveSelected(1); });
    ControlHelp(this, kMappingsHelp, 0, Opener(job.HelpFile));
}

QTreeWidget* CCopyExifMappingsDialog::List() const
{
    return qobject_cast<QTreeWidget*>(GetDlgItem(const_cast<CCopyExifMappingsDialog*>(this), 4606));
}

int CCopyExifMappingsDialog::SelectedRow() const
{
    QTreeWidgetItem* item = List()->currentItem();
    return item ? List()->indexOfTopLevelItem(item) : -1;
}

void CCopyExifMappingsDialog::Select(int row)
{
    if (QTreeWidgetItem* item = List()->topLevelItem(row)) {
        List()->setCurrentItem(item);
        item->setSelected(true);
    }
}

// A mapping with a zero field gets no row (and no number).
void CCopyExifMappingsDialog::Refresh()
{
    QTreeWidget* list = List();
    list->clear();
    int number = 0;
    for (const CFieldMapping& m : job_.ActiveMappings) {
        if (m.source == 0 || m.destination == 0)
            continue;
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QString::number(++number));
        row->setText(1, QString::fromStdString(CopyExifJob::FieldName(m.source)));
        row->setText(2, QString::fromStdString(CopyExifJob::FieldName(m.destination)));
        row->setText(3, Text(m.append ? IDS_MAPPING_APPEND : IDS_MAPPING_REPLACE));
    }
    const bool any = number > 0;
    Sheet()->SetWizardButtons(any ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    for (int id : {4604, 4605, 4607, 4608})
        EnableDlgItem(this, id, any);
    if (any)
        Select(number - 1);
}

BOOL CCopyExifMappingsDialog::OnSetActive()
{
    Refresh();
    return TRUE;
}

LRESULT CCopyExifMappingsDialog::OnWizardNext()
{
    (job_.CopyFromExif ? job_.FromExifMappings : job_.ToExifMappings) = job_.ActiveMappings;
    return 0;
}

void CCopyExifMappingsDialog::OnAdd()
{
    CFieldMapping mapping;
    CCopyExifFieldsDialog dialog(job_, mapping, CCopyExifFieldsDialog::kAdd, this);
    if (dialog.DoModal() == IDOK && mapping.source != 0 && mapping.destination != 0)
        job_.ActiveMappings.push_back(mapping);
    Refresh();
}

// Rows are the mappings with both fields; a mapping is found by its row.
static int MappingOfRow(const std::vector<CFieldMapping>& mappings, int row)
{
    for (std::size_t i = 0; i < mappings.size(); ++i)
        if (mappings[i].source != 0 && mappings[i].destination != 0 && row-- == 0)
            return static_cast<int>(i);
    return -1;
}

void CCopyExifMappingsDialog::OnEdit()
{
    const int row = SelectedRow();
    const int index = MappingOfRow(job_.ActiveMappings, row);
    if (index < 0)
        return;
    CFieldMapping mapping = job_.ActiveMappings[static_cast<std::size_t>(index)];
    CCopyExifFieldsDialog dialog(job_, mapping, CCopyExifFieldsDialog::kEdit, this);
    if (dialog.DoModal() != IDOK || mapping.source == 0 || mapping.destination == 0)
        return;
    job_.ActiveMappings[static_cast<std::size_t>(index)] = mapping;
    Refresh();
    Select(row);
}

void CCopyExifMappingsDialog::OnRemove()
{
    const int index = MappingOfRow(job_.ActiveMappings, SelectedRow());
    if (index < 0)
        return;
    job_.ActiveMappings.erase(job_.ActiveMappings.begin() + index);
    Refresh();
}

void CCopyExifMappingsDialog::MoveSelected(int by)
{
    const int row = SelectedRow();
    const int from = MappingOfRow(job_.ActiveMappings, row);
    const int to = MappingOfRow(job_.ActiveMappings, row + by);
    if (row < 0 || from < 0 || to < 0)
        return;
    std::swap(job_.ActiveMappings[static_cast<std::size_t>(from)], job_.ActiveMappings[static_cast<std::size_t>(to)]);
    Refresh();
    Select(row + by);
}

void CCopyExifMappingsDialog::OnHelp()
{
    OpenTopic(job_.HelpFile);
}

// ---- The fields dialog

CCopyExifFieldsDialog::CCopyExifFieldsDialog(CopyExifJob& job, CFieldMapping& mapping, int mode, QWidget* parent)
    : DialogBase(parent), job_(job), mapping_(mapping), mode_(mode)
{
    LoadTemplate(BatchModule(), IDD_COPY_EXIF_FIELDS);
    ControlHelp(this, kFieldsHelp, 0, Opener(job.HelpFile));
    ConnectHelpButton(qobject_cast<QAbstractButton*>(GetDlgItem(this, IDHELP)), kHelpTopic, Opener(job.HelpFile));
}

BOOL CCopyExifFieldsDialog::OnInitDialog()
{
    const bool fromExif = job_.CopyFromExif != 0;
    EnableDlgItem(this, IDOK, false);
    SetDlgItemText(this, 4446, BatchString(fromExif ? IDS_CHOOSE_EXIF_SOURCE : IDS_CHOOSE_CATALOGUE_SOURCE).c_str());
    SetDlgItemText(this, 4447,
                   BatchString(fromExif ? IDS_CHOOSE_CATALOGUE_DESTINATION : IDS_CHOOSE_EXIF_DESTINATION).c_str());
    sources_ = CopyExifJob::Sources(fromExif);
    FillList(ListBox(this, 4442), sources_);
    CheckButton(this, 4334, mapping_.append != 0);
    CheckButton(this, 4335, mapping_.append == 0);
    setWindowTitle(Text(mode_ == kAdd ? IDS_ADD_MAPPING : IDS_EDIT_MAPPING));
    const auto source = std::find(sources_.begin(), sources_.end(), mapping_.source);
    if (source != sources_.end()) {
        ListBox(this, 4442)->setCurrentRow(static_cast<int>(source - sources_.begin()));
        OnSourceChange();
        const auto destination = std::find(destinations_.begin(), destinations_.end(), mapping_.destination);
        if (destination != destinations_.end()) {
            ListBox(this, 4445)->setCurrentRow(static_cast<int>(destination - destinations_.begin()));
            OnDestinationChange();
        }
    }
    return TRUE;
}

int CCopyExifFieldsDialog::SelectedId(int listId, const std::vector<int>& ids) const
{
    const int row = ListBox(const_cast<CCopyExifFieldsDialog*>(this), listId)->currentRow();
    return row >= 0 && row < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(row)] : 0;
}

void CCopyExifFieldsDialog::OnSourceChange()
{
    EnableDlgItem(this, IDOK, false);
    destinations_ = CopyExifJob::Destinations(job_.CopyFromExif != 0, SelectedId(4442, sources_));
    FillList(ListBox(this, 4445), destinations_);
    EnableDlgItem(this, 4334, true);
    EnableDlgItem(this, 4335, true);
}

// A date destination is always replaced.
void CCopyExifFieldsDialog::OnDestinationChange()
{
    EnableDlgItem(this, IDOK, true);
    int group = -1, property = -1;
    CopyExifJob::ResolveField(SelectedId(4445, destinations_), &group, &property);
    const bool date = CopyExifJob::IsDateProperty(property);
    EnableDlgItem(this, 4334, !date);
    EnableDlgItem(this, 4335, !date);
    if (date) {
        CheckButton(this, 4335, true);
        CheckButton(this, 4334, false);
    }
}

void CCopyExifFieldsDialog::OnControlNotify(int id, WORD code)
{
    if (code != LBN_SELCHANGE)
        return;
    if (id == 4442)
        OnSourceChange();
    else if (id == 4445)
        OnDestinationChange();
}

void CCopyExifFieldsDialog::OnOK()
{
    mapping_.source = SelectedId(4442, sources_);
    mapping_.destination = SelectedId(4445, destinations_);
    mapping_.append = ButtonChecked(this, 4334) ? 1 : 0;
    EndDialog(IDOK);
}

// ---- The progress page

CCopyExifProgressDialog::CCopyExifProgressDialog(CopyExifJob& job)
    : BatchProgressPage(BatchString(IDS_COPY_EXIF_CAPTION).c_str(), job, job.AutoClose), copy_(job)
{
    LoadTemplate(BatchModule(), IDD_COPY_EXIF_PROGRESS);
    SetHeader(BatchString(IDS_COPY_EXIF_PROGRESS_TITLE).c_str(), BatchString(IDS_WAIT_OR_CANCEL).c_str());
}

void CCopyExifProgressDialog::PrepareRun()
{
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bar->setRange(0, copy_.GetItemCount());
    bar->setValue(0);
    files_ = mapping_ = 0;
    ShowCounter();
    SetDlgItemText(this, 4329, BatchString(IDS_STARTING).c_str());
    ShowItem(this, 4330, false);
}

void CCopyExifProgressDialog::ShowCounter()
{
    char text[256];
    std::snprintf(text, sizeof text, BatchString(IDS_PROCESSING_FILE).c_str(), files_ + 1, copy_.GetItemCount());
    SetDlgItemText(this, 4328, text);
}

// The side names follow the direction: EXIF to catalogue, or the other way.
void CCopyExifProgressDialog::ShowMappingLabels(int mapping)
{
    if (mapping < 0 || mapping >= static_cast<int>(copy_.ActiveMappings.size()))
        return;
    const CFieldMapping& m = copy_.ActiveMappings[static_cast<std::size_t>(mapping)];
    const std::string exif = BatchString(IDS_EXIF_SIDE), catalogue = BatchString(IDS_CATALOGUE_SIDE);
    const bool fromExif = copy_.CopyFromExif != 0;
    SetDlgItemText(this, 4329,
                   Formatted(IDS_COPYING_FROM, fromExif ? exif : catalogue, CopyExifJob::FieldName(m.source)).c_str());
    SetDlgItemText(this, 4330,
                   Formatted(IDS_COPYING_TO, fromExif ? catalogue : exif, CopyExifJob::FieldName(m.destination)).c_str());
}

void CCopyExifProgressDialog::SwitchMode(bool copy)
{
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bar->setValue(0);
    files_ = mapping_ = 0;
    checkMode_ = !copy;
    const int mappings = static_cast<int>(copy_.ActiveMappings.size());
    bar->setRange(0, copy ? mappings * copy_.GetItemCount() : copy_.GetItemCount());
    ShowItem(this, 4329, true);
    ShowItem(this, 4330, copy);
    if (copy)
        ShowMappingLabels(0);
    else
        SetDlgItemText(this, 4329, BatchString(IDS_CHECKING_READ_ONLY).c_str());
}

bool CCopyExifProgressDialog::Step()
{
    ++steps_;
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bar->setValue(std::min(bar->maximum(), bar->value() + 1));
    if (checkMode_) {
        ++files_;
    } else if (++mapping_ >= static_cast<int>(copy_.ActiveMappings.size())) {
        mapping_ = 0;
        ++files_;
    }
    if (files_ < copy_.GetItemCount()) {
        ShowCounter();
        if (!checkMode_)
            ShowMappingLabels(mapping_);
    }
    return BatchProgressPage::Step(this) != 0;
}

void CCopyExifProgressDialog::RunWork()
{
    copy_.Execute(WindowHandle(this), *this);
}

void CCopyExifProgressDialog::ShowEndState()
{
    BatchProgressPage::ShowEndState();
    SetDlgItemText(this, 4328, BatchString(IDS_WORK_COMPLETE).c_str());
    ShowItem(this, 4329, false);
    ShowItem(this, 4330, false);
}

void CCopyExifProgressDialog::OnHelp()
{
    OpenTopic(copy_.HelpFile);
}

// ---- The finish page

CCopyExifFinishDialog::CCopyExifFinishDialog(CopyExifJob& job)
    : BatchFinishPage(BatchString(IDS_COPY_EXIF_CAPTION).c_str(), job), copy_(job)
{
    LoadTemplate(BatchModule(), IDD_COPY_EXIF_FINISH);
    SetHeader(BatchString(IDS_EXIF_FINISH_TITLE).c_str(), BatchString(IDS_EXIF_FINISH_SUBTITLE).c_str());
}

void CCopyExifFinishDialog::OnHelp()
{
    OpenTopic(copy_.HelpFile);
}

CopyExifWizard::CopyExifWizard(CopyExifJob& job)
    : sheet(std::make_unique<CWizardSheet>(BatchString(IDS_COPY_EXIF_CAPTION).c_str(), nullptr, 0, job.WatermarkBitmap,
                                           job.HeaderBitmap)),
      start(new CCopyExifStartDialog(job)), mappings(new CCopyExifMappingsDialog(job)),
      progress(new CCopyExifProgressDialog(job)), finish(new CCopyExifFinishDialog(job))
{
    sheet->AddPage(start);
    sheet->AddPage(mappings);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
