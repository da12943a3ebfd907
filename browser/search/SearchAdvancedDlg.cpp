#include "browser/search/SearchAdvancedDlg.h"

#include "browser/panes/PropertyPickers.h"
#include "browser/search/SearchPaneMessages.h"
#include "browser/search/SearchResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWidth = 220;
// Fields offered to the search (the view bit of the search).
constexpr int kSearchFieldFilter = 4;

std::uint16_t KeyOf(const MetadataField& field)
{
    return static_cast<std::uint16_t>(field.fieldId & 0xFFFF);
}

bool HasNoValue(const CSearchProperty& c)
{
    if (c.kind == kSearchText)
        return static_cast<const CStringSearchProperty&>(c).value1.empty();
    if (c.kind == kSearchList || c.kind == kSearchMultiList)
        return static_cast<const CListSearchProperty&>(c).items.empty();
    return false;
}

SearchDate CalendarDate(const FILETIME& ft)
{
    SearchDate date;
    if (!FileTimeToSystemTime(&ft, &date.time))
        date.status = SearchDate::Invalid;
    return date;
}

} // namespace

CSearchAdvancedDlg::CSearchAdvancedDlg(IBrowser* browser, QWidget* parent)
    : CResizingDialog(parent), browser_(browser), context_(browser ? browser->GetDataContext() : nullptr)
{
    setWindowFlags(Qt::Widget);
    resize(kWidth, 150);
    auto* label = new QLabel(QString::fromUtf8("搜尋以下檔案內容:"), this);
    label->setGeometry(6, 4, kWidth - 12, 16);
    list_ = new CSearchAdvancedListView(this);
    SetDlgCtrlID(list_, IDC_SEARCH_CONDITIONS);
    list_->setGeometry(6, 22, kWidth - 12, 96);
    auto* remove = new QPushButton(QString::fromUtf8("移除(&M)"), this);
    SetDlgCtrlID(remove, IDC_SEARCH_CONDITION_REMOVE);
    remove->setGeometry(kWidth - 132, 122, 60, 22);
    remove->setEnabled(false);
    auto* add = new QPushButton(QString::fromUtf8("新增(&A)"), this);
    SetDlgCtrlID(add, IDC_SEARCH_CONDITION_ADD);
    add->setGeometry(kWidth - 66, 122, 60, 22);
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        EnableDlgItem(this, IDC_SEARCH_CONDITION_REMOVE, !list_->selectedItems().isEmpty());
    });
}

CSearchAdvancedDlg::~CSearchAdvancedDlg()
{
    list_->clear();
}

BOOL CSearchAdvancedDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    SetResizable(1, 0);
    HideSizeGrip();
    list_->SetUp();
    AddAnchor(IDC_SEARCH_CONDITIONS, 1, 0);
    AddAnchor(IDC_SEARCH_CONDITION_REMOVE, 2, 0);
    AddAnchor(IDC_SEARCH_CONDITION_ADD, 2, 0);
    ConnectButtons();
    ClearConditions(false);
    return TRUE;
}

CSearchProperty* CSearchAdvancedDlg::Condition(int row) const
{
    SearchConditionItem* item = list_->ItemAt(row);
    return item ? item->condition.get() : nullptr;
}

const MetadataField* CSearchAdvancedDlg::FieldOf(int group, int tag) const
{
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    DataManager::CMetadataManager* metadata = manager ? manager->GetMetadataManager() : nullptr;
    if (!metadata)
        return context_ ? context_->GetMetadataField(group, tag) : nullptr;
    return metadata->GetField(tag);
}

void CSearchAdvancedDlg::Insert(std::unique_ptr<CSearchProperty> condition, std::uint16_t key)
{
    byField_[key] = condition.get();
    items_.push_back(std::make_unique<SearchConditionItem>(std::move(condition)));
    list_->InsertCondition(items_.back().get());
}

CSearchAdvancedDlg::Added CSearchAdvancedDlg::AddField(int group, const MetadataField* field, bool showMessages)
{
    if (!field)
        return Added::None;
    const std::uint16_t key = KeyOf(*field);
    if (byField_.count(key)) {
        if (showMessages)
            ResourceMessageBox(SearchModule(), IDS_SEARCH_ALREADY_USED, MB_OK | MB_ICONINFORMATION, WindowHandle(this));
        return Added::Used;
    }
    std::unique_ptr<CSearchProperty> condition = MakeSearchProperty(context_, group, field);
    if (!condition)
        return Added::None;
    Insert(std::move(condition), key);
    return Added::Added;
}

bool CSearchAdvancedDlg::AddCondition(int group, int tag, bool showMessages)
{
    return AddField(group, FieldOf(group, tag), showMessages) == Added::Added;
}

bool CSearchAdvancedDlg::PickFields(std::vector<std::pair<int, int>>& picked)
{
    if (pickFields)
        return pickFields(picked);
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    CMultiplePropertyPickerDialog picker(manager, this, kSearchFieldFilter, SearchString(IDS_SEARCH_ADD_CONDITION));
    if (picker.exec() != QDialog::Accepted)
        return false;
    for (std::size_t i = 0; i < picker.Groups().size() && i < picker.Tags().size(); ++i)
        picked.emplace_back(picker.Groups()[i], picker.Tags()[i]);
    return true;
}

void CSearchAdvancedDlg::AddConditions()
{
    // The picker comes back while the last pick added nothing (no field, or one in use).
    for (;;) {
        std::vector<std::pair<int, int>> picked;
        if (!PickFields(picked))
            break;
        Added last = Added::None;
        for (const auto& [group, tag] : picked)
            last = AddField(group, FieldOf(group, tag), true);
        if (last == Added::Added)
            break;
    }
    setFocus();
}

void CSearchAdvancedDlg::RemoveRow(int row)
{
    SearchConditionItem* item = list_->ItemAt(row);
    if (!item)
        return;
    for (auto it = byField_.begin(); it != byField_.end(); ++it) {
        if (it->second == item->condition.get()) {
            byField_.erase(it);
            break;
        }
    }
    if (list_->EditingItem() == item)
        list_->setFocus();
    delete list_->takeItem(row);
    items_.erase(items_.begin() + row);
}

void CSearchAdvancedDlg::RemoveConditions()
{
    int last = -1;
    for (int row = list_->count() - 1; row >= 0; --row) {
        if (!list_->item(row)->isSelected())
            continue;
        RemoveRow(row);
        last = row;
    }
    list_->setFocus();
    if (last >= 0 && list_->count() > 0)
        list_->setCurrentRow(std::min(last, list_->count() - 1));
}

void CSearchAdvancedDlg::ClearConditions(bool calendarOnly)
{
    if (!calendarOnly) {
        list_->clear();
        items_.clear();
        byField_.clear();
        return;
    }
    auto found = byField_.find(static_cast<std::uint16_t>(calendarFieldId_ & 0xFFFF));
    if (calendarFieldId_ == 0 || found == byField_.end())
        return;
    for (int row = 0; row < list_->count(); ++row)
        if (Condition(row) == found->second) {
            RemoveRow(row);
            return;
        }
}

void CSearchAdvancedDlg::AddCalendarCondition(bool force)
{
    if (!browser_)
        return;
    CViewFilter* filter = browser_->GetViewFilter();
    if (!force && !(filter && filter->HasMode(4)))
        return;
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> ranges;
    browser_->GetFilterSelection(folders, categories, ranges);
    if (ranges.empty())
        return;
    int group = 1, tag = 11;
    if (COptions* options = browser_->GetOptions())
        if (LockHolder<CCalendarViewOptions> hold(options->GetCalendarViewOptions()); CCalendarViewOptions* o = hold.Get()) {
            group = o->groupName;
            tag = o->tagName;
        }
    const MetadataField* field = FieldOf(group, tag);
    if (group != calendarGroup_ || tag != calendarTag_) {
        if (!field || !(field->viewBits & kSearchFieldFilter))
            return;
        calendarGroup_ = group;
        calendarTag_ = tag;
        calendarFieldId_ = field->fieldId;
    }
    const std::uint16_t key = static_cast<std::uint16_t>(calendarFieldId_ & 0xFFFF);
    CDateSearchProperty* date = nullptr;
    auto found = byField_.find(key);
    if (found != byField_.end() && found->second->kind == kSearchDate) {
        date = static_cast<CDateSearchProperty*>(found->second);
    } else if (found == byField_.end() && field) {
        auto made = std::make_unique<CDateSearchProperty>(context_, group, field);
        date = made.get();
        Insert(std::move(made), key);
    }
    if (!date)
        return;
    date->value1 = CalendarDate(ranges.front().start);
    date->value2 = CalendarDate(ranges.back().end);
    date->SetOperator(QP_BETWEEN);
    for (int row = 0; row < list_->count(); ++row)
        if (SearchConditionItem* item = list_->ItemAt(row))
            item->measured = false;
    list_->viewport()->update();
}

bool CSearchAdvancedDlg::FillRequest(SearchRequestNotification& request)
{
    for (int row = list_->count() - 1; row >= 0; --row) {
        CSearchProperty* c = Condition(row);
        if (!c)
            continue;
        if (HasNoValue(*c)) {
            std::string question = SearchString(IDS_SEARCH_NO_VALUE_QUESTION);
            if (const std::size_t at = question.find("%s"); at != std::string::npos)
                question.replace(at, 2, c->DisplayName());
            const int answer = MessageBox(WindowHandle(this), question.c_str(), SearchString(IDS_SEARCH_PRODUCT_NAME),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDNO) {
                RemoveRow(row);
                continue;
            }
            if (answer == IDCANCEL) {
                request.phrases.clear();
                list_->LayOutRow(row);
                list_->ClickAt(list_->ItemAt(row)->value1.topLeft());
                return false;
            }
        }
        CDBQueryPhraseRec phrase;
        if (c->AddToPhrase(phrase))
            request.phrases.push_back(phrase);
    }
    return true;
}

bool CSearchAdvancedDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SEARCH_CONDITION_ADD: AddConditions(); return true;
    case IDC_SEARCH_CONDITION_REMOVE: RemoveConditions(); return true;
    default: return CResizingDialog::OnCommand(id);
    }
}

void CSearchAdvancedDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* panel = parentWidget();
        if (QWidget* pane = panel ? panel->parentWidget() : nullptr)
            PostMessage(WindowHandle(pane), WM_SEARCH_COMMAND, kSearchStart, 0);
        return;
    }
    CResizingDialog::keyPressEvent(event);
}
