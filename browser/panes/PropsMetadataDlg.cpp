#include "browser/panes/PropsMetadataDlg.h"

#include "core/DBNotificationHandlers.h"
#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/FolderFactory.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "writing/PictureFiles.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <array>
#include <utility>

using DataManager::CMetadataManager;
using DataManager::MetadataFieldTable;
using DataManager::MetadataFieldTree;
using Node = DataManager::MetadataFieldTree::MetadataFieldTreeNode;

namespace {

// Summary candidates besides 54 and 55.
constexpr std::array<int, 14> kSummaryFields = {40, 65, 66, 58, 71, 68, 74, 73, 61, 188, 200, 205, 221, 100};
// The places of the picture group's rows in the summary; 0 marks the two places whose field
// has a stand-in (65 or else 54, 66 or else 55).
constexpr std::array<int, 9> kSummaryPlaces = {61, 65, 66, 58, 68, 71, 73, 74, 100};

bool IsSummaryCandidate(int field)
{
    return field == 54 || field == 55 ||
           std::find(kSummaryFields.begin(), kSummaryFields.end(), field) != kSummaryFields.end();
}

// The picture-group candidates without a place. The maker-note ones among them live in the
// makers' own groups here, where they would otherwise get rows in tree order.
bool IsUnplacedSummaryCandidate(int field)
{
    return field == 40 || field == 188 || field == 200 || field == 205 || field == 221;
}

std::string DateText(const FILETIME& time)
{
    SYSTEMTIME st{};
    char buffer[256] = {};
    if (FileTimeToSystemTime(&time, &st))
        FormatLocaleDateTime(st, buffer, sizeof buffer, true, true);
    return buffer;
}

} // namespace

struct CPropsMetadataDlg::FillState {
    // Rows of the picture group waiting for their places (summary mode), by field.
    std::vector<std::pair<int, lumvex::CPropertyListItem*>> placed;
};

CPropsMetadataDlg::CPropsMetadataDlg(IPropertyBar* bar, int summaryMode)
    : CPropertyDialog(145, bar), summaryMode_(summaryMode)
{
}

CPropsMetadataDlg::~CPropsMetadataDlg() = default;

CMetadataManager* CPropsMetadataDlg::Manager() const
{
    IBrowser* browser = bar_ ? bar_->GetBrowser() : nullptr;
    auto* context = browser ? dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext()) : nullptr;
    return context ? context->GetMetadataManager() : nullptr;
}

void CPropsMetadataDlg::OnInitDialog()
{
    const int width = 220;
    AddTitle("EXIF 中繼資料 (摘要)", width);
    gridTop_ = new QLabel(this);
    gridTop_->setGeometry(5, 26, 10, 10);
    gridTop_->hide();
    SetDlgCtrlID(gridTop_, IDC_GRID_TOP);
    if (!summaryMode_) {
        if (QWidget* title = GetDlgItem(this, IDC_PROPS_TITLE))
            title->hide();
        if (QWidget* line = GetDlgItem(this, IDC_PROPS_SEPARATOR))
            line->hide();
    }
    grid_ = new lumvex::CPropertyList(bar_ ? bar_->GetBrowser() : nullptr, summaryMode_, this);
    grid_->setObjectName(QStringLiteral("Control"));
    SetDlgCtrlID(grid_, IDC_GRID);
    grid_->installEventFilter(this);
    grid_->show();
    fieldTree_ = std::make_unique<MetadataFieldTree>();
    if (CMetadataManager* manager = Manager())
        manager->BuildFieldTree(fieldTree_.get(), 2, nullptr, 0, 0, nullptr);
    setFocusPolicy(Qt::StrongFocus);
    resize(width, 200);
}

int CPropsMetadataDlg::IsApplicable(const CDirRefTable& selection)
{
    if (selection.GetCount() != 1)
        return 0;
    DirEntryRefCountPtr entry = selection.GetAtOrNull(0);
    bool extended = false;
    return entry && entry->IsImage() && entry->GetExtendedInfoFlag(&extended, 0) && extended ? 1 : 0;
}

int CPropsMetadataDlg::GetPageHeight()
{
    if (!summaryMode_ || !grid_)
        return -1;
    return gridTop_->geometry().top() + 10 * grid_->GetRowHeight();
}

bool CPropsMetadataDlg::IsWritable(CDirEntry& entry)
{
    if (entry.IsReadOnly())
        return false;
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    // Only a plain yes counts: -3 (no extension) is no permission to write.
    return manager && CanWriteMetadata(*manager, entry.GetPath().c_str()) == 1;
}

void CPropsMetadataDlg::UpdateProperties()
{
    if (!grid_)
        return;
    const CDirRefTable* selection = bar_ ? &bar_->GetSelection() : nullptr;
    if (!selection || !IsApplicable(*selection)) {
        grid_->RemoveAllRows();
        grid_->SetEntry(DirEntryRefCountPtr());
        grid_->Refresh();
        return;
    }
    DirEntryRefCountPtr entry = selection->GetAtOrNull(0);
    grid_->RemoveAllRows();
    const bool writable = IsWritable(*entry.Get());
    FillState state;
    Fill(entry, nullptr, !writable, state);
    grid_->SetEntry(entry);
    grid_->Refresh();
}

void CPropsMetadataDlg::Fill(const DirEntryRefCountPtr& entry, const void* from, bool notWritable, FillState& state)
{
    CMetadataManager* manager = Manager();
    const Node* node = from ? static_cast<const Node*>(from) : fieldTree_->GetRoot();
    if (const MetadataFieldTable* table = node->table.get(); table && manager) {
        const int group = table->GetGroup();
        std::string groupName;
        manager->GetGroupName(group, &groupName);
        auto* header = new lumvex::CPropertyListItemHeader(group, groupName.empty() ? table->GetName() : groupName);
        bool headerAdded = false;
        for (int i = 0; i < table->GetCount(); ++i) {
            const MetadataField* field = table->GetAt(i);
            if (summaryMode_ && (!IsSummaryCandidate(field->tag) || IsUnplacedSummaryCandidate(field->tag)))
                continue;
            MetadataValue value;
            std::string text;
            FILETIME date{};
            const bool read = entry->GetPropertyValue(group, field->tag, &value, kLoadCatalogueThenSource);
            if (read && value.IsValid()) {
                if (value.GetType() == 4 && value.GetDateTime(&date))
                    text = DateText(date);
                else
                    value.Format(&text);
            }
            if (!field->shownWhenEmpty && text.empty())
                continue;
            std::string name;
            manager->GetFieldNameByIndex(field->tag, &name);
            const int editable = !(field->readOnly || notWritable) ? 1 : 0;
            lumvex::CPropertyListItemHeader* owner = summaryMode_ ? nullptr : header;
            lumvex::CPropertyListItem* row = nullptr;
            if (field->editorKind == 0) {
                row = new lumvex::CPropertyListItem(owner, group, field->tag, name, text, editable,
                                                    field->dataType == 0 ? 1 : 0);
            } else if (field->editorKind == 1) {
                SYSTEMTIME st{};
                if (read && value.IsValid() && value.GetDateTime(&date))
                    FileTimeToSystemTime(&date, &st);
                row = new lumvex::CPropertyListItemDate(owner, group, field->tag, name, st, editable);
            }
            // The header goes in before the group's first row; a group without rows has none.
            if (!row)
                continue;
            if (!summaryMode_ && !headerAdded) {
                grid_->AddRow(header);
                headerAdded = true;
            }
            if (summaryMode_ && group == kSummaryGroup)
                state.placed.emplace_back(field->tag, row);
            else
                grid_->AddRow(row);
        }
        if (!headerAdded)
            delete header;
        if (summaryMode_ && group == kSummaryGroup)
            for (int place : kSummaryPlaces) {
                auto find = [&](int tag) -> lumvex::CPropertyListItem* {
                    for (auto& [fieldTag, row] : state.placed)
                        if (fieldTag == tag)
                            return std::exchange(row, nullptr);
                    return nullptr;
                };
                lumvex::CPropertyListItem* row = find(place);
                if (place == 65 || place == 66) {
                    lumvex::CPropertyListItem* standIn = find(place == 65 ? 54 : 55);
                    if (row)
                        delete standIn;
                    else
                        row = standIn;
                }
                if (row)
                    grid_->AddRow(row);
            }
        // Candidates of the picture group without a place get no row.
        if (summaryMode_ && group == kSummaryGroup) {
            for (auto& [fieldTag, row] : state.placed)
                delete row;
            state.placed.clear();
        }
    }
    for (const auto& child : node->children)
        Fill(entry, child.get(), notWritable, state);
}

void CPropsMetadataDlg::EndGridEdit()
{
    if (grid_)
        grid_->EndEditByFocus();
}

void CPropsMetadataDlg::resizeEvent(QResizeEvent* event)
{
    CPropertyDialog::resizeEvent(event);
    if (!grid_)
        return;
    if (!summaryMode_) {
        grid_->setGeometry(0, 0, width(), height());
        return;
    }
    if (QWidget* line = GetDlgItem(this, IDC_PROPS_SEPARATOR))
        line->setGeometry(0, line->y(), width(), 2);
    const int top = gridTop_->geometry().top();
    grid_->setGeometry(5, top, std::max(0, width() - 10), std::max(0, height() - top));
}

bool CPropsMetadataDlg::HandleKey(int key)
{
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        grid_->setFocus();
        SendFrameCommand(bar_ ? bar_->GetBrowser() : nullptr,
                         key == Qt::Key_PageDown ? ID_PROPS_NEXT_FILE : ID_PROPS_PREVIOUS_FILE);
        return true;
    }
    // Esc never closes nor clears the page.
    return key == Qt::Key_Escape;
}

void CPropsMetadataDlg::keyPressEvent(QKeyEvent* event)
{
    if (HandleKey(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

bool CPropsMetadataDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CPropsMetadataDlg::focusInEvent(QFocusEvent*)
{
    if (grid_)
        grid_->setFocus();
}
