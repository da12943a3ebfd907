#include "browser/panes/PropertyList.h"

#include "browser/panes/PropertyResources.h"
#include "core/DBNotificationHandlers.h"
#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumvex {

namespace {

constexpr int kSplitterWidth = 4;

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

int TextWidth(const QFont& font, const std::string& text)
{
    return QFontMetrics(font).horizontalAdvance(Q(text));
}

} // namespace

// ---- Rows ------------------------------------------------------------------------------------

CPropertyListItem::CPropertyListItem(CPropertyListItemHeader* header, int group, int field, std::string name,
                                     std::string value, int editable, int integerOnly)
    : name_(std::move(name)), value_(std::move(value)), editable_(editable), integerOnly_(integerOnly),
      header_(header), group_(group), field_(field)
{
}

int CPropertyListItem::IsHidden() const
{
    return header_ && header_->IsCollapsed() ? 1 : 0;
}

int CPropertyListItem::Draw(QPainter& painter, int left, int top, int right, int bottom, int nameWidth,
                            const QFont& bold, const QFont& normal)
{
    if (IsHidden())
        return 0;
    const QPalette& colours = QApplication::palette();
    Place(left, top, right, bottom, nameWidth);
    const int flags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine;
    painter.setFont(editable_ ? bold : normal);
    if (selected_) {
        painter.fillRect(nameRect_, colours.highlight());
        painter.setPen(colours.highlightedText().color());
    } else {
        painter.setPen(colours.text().color());
    }
    const QRect nameText = nameRect_.adjusted(5, 0, 0, 0);
    painter.drawText(nameText, flags, painter.fontMetrics().elidedText(Q(name_), Qt::ElideRight, nameText.width()));
    painter.setFont(normal);
    painter.setPen(colours.text().color());
    std::string value;
    GetValueText(value);
    painter.drawText(valueRect_, flags, painter.fontMetrics().elidedText(Q(value), Qt::ElideRight, valueRect_.width()));
    return 1;
}

void CPropertyListItem::Place(int left, int top, int right, int bottom, int nameWidth)
{
    nameRect_ = QRect(QPoint(left, top), QPoint(left + nameWidth - 1, bottom - 1));
    valueRect_ = QRect(QPoint(left + nameWidth + 10, top), QPoint(right - 1, bottom - 1));
}

int CPropertyListItem::HitTest(int x, int y, int offset) const
{
    if (IsHidden())
        return kHitNothing;
    const QPoint point(x, y + offset);
    if (nameRect_.contains(point))
        return kHitName;
    if (valueRect_.contains(point))
        return kHitValue;
    return kHitNothing;
}

CPropertyListItemDate::CPropertyListItemDate(CPropertyListItemHeader* header, int group, int field, std::string name,
                                             const SYSTEMTIME& date, int editable)
    : CPropertyListItem(header, group, field, std::move(name), {}, editable, 0), date_(date)
{
}

bool CPropertyListItemDate::IsDateSet(const SYSTEMTIME& date)
{
    return date.wYear > 1700 && date.wYear < 2400 && date.wMonth <= 12 && date.wDay < 32;
}

void CPropertyListItemDate::GetValueText(std::string& text) const
{
    text.clear();
    if (!IsDateSet(date_))
        return;
    char buffer[500] = {};
    FormatLocaleDateTime(date_, buffer, sizeof buffer, true, true);
    text = buffer;
}

CPropertyListItemHeader::CPropertyListItemHeader(int group, std::string groupName)
    : CPropertyListItem(nullptr, group, -1, std::move(groupName), {}, 0, 0)
{
}

int CPropertyListItemHeader::Toggle()
{
    collapsed_ = !collapsed_;
    return collapsed_;
}

int CPropertyListItemHeader::Draw(QPainter& painter, int left, int top, int right, int bottom, int, const QFont& bold,
                                  const QFont&)
{
    const QPalette& colours = QApplication::palette();
    Place(left, top, right, bottom, 0);
    painter.fillRect(rowRect_, colours.button());
    const int x = left + 3;
    const int y = top + (bottom - top) / 2 - 4;
    painter.setPen(Qt::black);
    painter.drawRect(x, y, 8, 8);
    painter.drawLine(x + 2, y + 4, x + 6, y + 4);
    if (collapsed_)
        painter.drawLine(x + 4, y + 2, x + 4, y + 6);
    painter.setFont(bold);
    painter.setPen(colours.buttonText().color());
    const QRect text(left + 15, top, right - left - 15, bottom - top);
    QRect drawn;
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(name_), &drawn);
    if (selected_) {
        QPen dotted(colours.text().color(), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(drawn.adjusted(-1, 0, 0, -1));
    }
    return 1;
}

void CPropertyListItemHeader::Place(int left, int top, int right, int bottom, int)
{
    rowRect_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    nameRect_ = rowRect_;
    valueRect_ = QRect();
}

int CPropertyListItemHeader::HitTest(int x, int y, int offset) const
{
    const QPoint point(x, y + offset);
    if (!rowRect_.contains(point))
        return kHitNothing;
    const QRect box(rowRect_.left() + 3, rowRect_.top() + 3, 9, 9);
    return box.contains(point) ? kHitHeaderBox : kHitName;
}

// ---- Editors ---------------------------------------------------------------------------------

CPropertyEdit::CPropertyEdit(CPropertyList* list) : QLineEdit(list->viewport()), list_(list)
{
    SetDlgCtrlID(this, IDC_PROPERTY_EDIT);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    hide();
}

void CPropertyEdit::showEvent(QShowEvent* event)
{
    cancelled = 0;
    QLineEdit::showEvent(event);
}

void CPropertyEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        list_->setFocus();
        Finish();
        return;
    case Qt::Key_Escape:
        cancelled = 1;
        list_->setFocus();
        Finish();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CPropertyEdit::Finish()
{
    if (isHidden() || ending_)
        return;
    ending_ = true;
    hide();
    ending_ = false;
    list_->OnEndEdit(!cancelled);
}

void CPropertyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Finish();
}

CPropertyDateTime::CPropertyDateTime(CPropertyList* list) : CDBDateTimeCtrl(list->viewport()), list_(list)
{
    SetDlgCtrlID(this, IDC_PROPERTY_DATETIME);
    hide();
}

void CPropertyDateTime::showEvent(QShowEvent* event)
{
    cancelled = 0;
    CDBDateTimeCtrl::showEvent(event);
}

void CPropertyDateTime::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        list_->setFocus();
        Finish();
        return;
    }
    CDBDateTimeCtrl::keyPressEvent(event);
}

void CPropertyDateTime::Finish()
{
    if (isHidden() || ending_)
        return;
    ending_ = true;
    hide();
    ending_ = false;
    list_->OnEndEdit(!cancelled);
}

void CPropertyDateTime::focusOutEvent(QFocusEvent* event)
{
    CDBDateTimeCtrl::focusOutEvent(event);
    // The drop-down calendar takes the focus while it is open; the edit goes on.
    if (calendarWidget() && calendarWidget()->isVisible())
        return;
    Finish();
}

// ---- The grid --------------------------------------------------------------------------------

CPropertyList::CPropertyList(IBrowser* browser, int summaryMode, QWidget* parent)
    : QAbstractScrollArea(parent), browser_(browser), summaryMode_(summaryMode)
{
    COptions* options = browser ? browser->GetOptions() : nullptr;
    if (options) {
        LockHolder<CPropertiesOptions> held(options->GetPropertiesOptions());
        if (CPropertiesOptions* props = held.Get()) {
            // Only a whole record of twelve pairs is taken; anything else keeps the states
            // every group starts with (expanded).
            groupStates_ = std::make_unique<BYTE[]>(CPropertiesOptions::kGroupStatesSize);
            if (props->groupStatesLength == CPropertiesOptions::kGroupStatesSize)
                std::memcpy(groupStates_.get(), props->groupStates, CPropertiesOptions::kGroupStatesSize);
            else
                std::memset(groupStates_.get(), 0, CPropertiesOptions::kGroupStatesSize);
            nameWidth_ = summaryMode ? props->exifSummaryLabelWidth : props->exifLabelWidth;
            widthFixed_ = nameWidth_ > 0 ? 1 : 0;
        }
    }
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    normal_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    bold_ = normal_;
    bold_.setBold(true);
    rowHeight_ = QFontMetrics(bold_).height() + 3;
    edit_ = new CPropertyEdit(this);
    dateEdit_ = new CPropertyDateTime(this);
    if (!widthFixed_)
        ComputeNameWidth();
    CountRows();
}

CPropertyList::~CPropertyList()
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    if (widthFixed_ && options) {
        LockHolder<CPropertiesOptions> held(options->GetPropertiesOptions());
        if (CPropertiesOptions* props = held.Get()) {
            (summaryMode_ ? props->exifSummaryLabelWidth : props->exifLabelWidth) = nameWidth_;
            props->Save();
        }
    }
}

void CPropertyList::AddRow(CPropertyListItem* row)
{
    rows_.emplace_back(row);
}

void CPropertyList::RemoveAllRows()
{
    rows_.clear();
    editingRow_ = -1;
}

CPropertyListItem* CPropertyList::GetRow(int index) const
{
    return index >= 0 && index < GetRowCount() ? rows_[static_cast<std::size_t>(index)].get() : nullptr;
}

int CPropertyList::GetRowIndex(const CPropertyListItem* row) const
{
    for (int i = 0; i < GetRowCount(); ++i)
        if (rows_[static_cast<std::size_t>(i)].get() == row)
            return i;
    return -1;
}

int CPropertyList::GetScrollPosition() const
{
    return verticalScrollBar()->value();
}

void CPropertyList::Refresh()
{
    ApplyGroupStates();
    if (!widthFixed_)
        ComputeNameWidth();
    CountRows();
    UpdateScrollBar();
    LayoutRows();
    viewport()->update();
}

void CPropertyList::LayoutRows()
{
    const int clientWidth = viewport()->width();
    const int nameWidth = std::min(nameWidth_, clientWidth - 20);
    int y = 0;
    for (auto& row : rows_) {
        if (!row->IsHeader() && row->IsHidden())
            continue;
        const int span = row->GetRowSpan() * rowHeight_;
        row->Place(0, y, clientWidth, y + span, nameWidth);
        y += span;
    }
}

void CPropertyList::ApplyGroupStates()
{
    if (!groupStates_)
        return;
    CPropertiesOptions::GroupState states[CPropertiesOptions::kGroupCount];
    std::memcpy(states, groupStates_.get(), sizeof states);
    for (auto& row : rows_) {
        if (!row->IsHeader() || row->IsCollapsed())
            continue;
        for (const auto& state : states)
            if (state.group == row->GetGroup() && state.state) {
                row->Toggle();
                break;
            }
    }
}

void CPropertyList::StoreGroupState(const CPropertyListItem* header)
{
    if (!groupStates_)
        return;
    CPropertiesOptions::GroupState states[CPropertiesOptions::kGroupCount];
    std::memcpy(states, groupStates_.get(), sizeof states);
    for (auto& state : states)
        if (state.group == header->GetGroup())
            state.state = header->IsCollapsed();
    std::memcpy(groupStates_.get(), states, sizeof states);
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    if (!options)
        return;
    LockHolder<CPropertiesOptions> held(options->GetPropertiesOptions());
    if (CPropertiesOptions* props = held.Get()) {
        props->SetGroupStates(groupStates_.get());
        props->Save();
    }
}

void CPropertyList::ComputeNameWidth()
{
    int widest = 0;
    for (const auto& row : rows_)
        widest = std::max(widest, TextWidth(RowFont(row.get()), row->GetName()));
    nameWidth_ = widest;
}

void CPropertyList::CountRows()
{
    rowCount_ = 0;
    for (const auto& row : rows_)
        if (!row->IsHidden())
            rowCount_ += row->GetRowSpan();
}

void CPropertyList::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = rowHeight_ > 0 ? viewport()->height() / rowHeight_ : 0;
    bar->setPageStep(std::max(page, 1));
    bar->setSingleStep(1);
    // The scroll bar's maximum is the last position at which the page still starts.
    bar->setRange(0, std::max(0, rowCount_ - 1 - std::max(page - 1, 0)));
}

int CPropertyList::ToggleHeader(CPropertyListItem* row)
{
    if (!row || !row->IsHeader())
        return 0;
    row->Toggle();
    StoreGroupState(row);
    CountRows();
    UpdateScrollBar();
    LayoutRows();
    viewport()->update();
    return 1;
}

CPropertyListItem* CPropertyList::RowAt(int x, int y) const
{
    const int offset = GetScrollPosition() * rowHeight_;
    for (const auto& row : rows_)
        if (row->HitTest(x, y, offset) != kHitNothing)
            return row.get();
    return nullptr;
}

void CPropertyList::SelectRow(int index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    for (int i = 0; i < GetRowCount(); ++i)
        rows_[static_cast<std::size_t>(i)]->SetSelected(i == index);
    selected_ = index;
    CPropertyListItem* row = GetRow(index);
    const QRect rect = row->GetNameRect(GetScrollPosition() * rowHeight_);
    if (!rect.isNull()) {
        if (rect.top() < 0)
            verticalScrollBar()->setValue(GetScrollPosition() - row->GetRowSpan());
        else if (rect.bottom() >= viewport()->height())
            verticalScrollBar()->setValue(GetScrollPosition() + row->GetRowSpan());
    }
    viewport()->update();
}

bool CPropertyList::IsEditing() const
{
    return edit_->isVisible() || dateEdit_->isVisible();
}

void CPropertyList::EndEditByFocus()
{
    if (!IsEditing())
        return;
    setFocus();
    // Where the window system moves no focus (an inactive window), the edit ends all the same.
    edit_->Finish();
    dateEdit_->Finish();
}

void CPropertyList::BeginEdit()
{
    CPropertyListItem* row = GetRow(selected_);
    if (!row || !row->IsEditable() || row->IsHeader())
        return;
    editingRow_ = selected_;
    const QRect value = row->GetValueRect(GetScrollPosition() * rowHeight_);
    if (row->GetEditKind() == 0) {
        std::string text;
        row->GetValueText(text);
        edit_->setValidator(row->IsIntegerOnly() ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_)
                                                 : nullptr);
        edit_->setText(Q(text));
        edit_->setGeometry(value.left() - 1, value.top() - 1, value.width() + 1, value.height() + 2);
        edit_->show();
        edit_->selectAll();
        edit_->setFocus();
        return;
    }
    SYSTEMTIME date{};
    row->GetDate(date);
    dateEdit_->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    dateEdit_->SetDate(CPropertyListItemDate::IsDateSet(date) ? std::optional<SYSTEMTIME>(date) : std::nullopt);
    dateEdit_->setGeometry(value.left() - 1, value.top() - 1, value.width() + 4, value.height() + 2);
    dateEdit_->show();
    dateEdit_->setFocus();
}

void CPropertyList::OnEndEdit(int commit)
{
    CPropertyListItem* row = GetRow(editingRow_);
    editingRow_ = -1;
    if (!commit || !row)
        return;
    auto* context = browser_ ? dynamic_cast<DataManager::CDataManagerContext*>(browser_->GetDataContext()) : nullptr;
    const MetadataField* field =
        context && context->GetMetadataManager() ? context->GetMetadataManager()->GetField(row->GetField()) : nullptr;
    MetadataValue value;
    if (row->GetEditKind() == 0) {
        const std::string text = edit_->text().toStdString();
        row->SetValueText(text);
        edit_->setValidator(nullptr);
        if (field && field->dataType == 0)
            value.SetInteger(std::atoi(text.c_str()), field);
        else if (!value.SetText(text, field) && field && field->dataType == 8)
            value.SetFromLookupText(text, field);
        else if (!value.IsValid() && field && (field->dataType == 2 || field->dataType == 10))
            value.SetDouble(std::atof(text.c_str()), field);
    } else {
        const std::optional<SYSTEMTIME> date = dateEdit_->GetDate();
        SYSTEMTIME st{};
        FILETIME time{};
        if (date) {
            st = *date;
            SystemTimeToFileTime(&st, &time);
        }
        row->SetDate(st);
        value.SetDateTime(time, field);
    }
    viewport()->update();
    WriteValue(row, value);
}

void CPropertyList::WriteValue(CPropertyListItem* row, const MetadataValue& value)
{
    if (!entry_)
        return;
    if (browser_)
        browser_->StopFolderWatch();
    const bool written = value.IsValid() && entry_->SetPropertyValue(row->GetGroup(), row->GetField(), value, 0) != 0;
    if (written) {
        if (browser_) {
            CDirRefTable changed;
            changed.Add(entry_);
            browser_->NotifyEntriesChanged(changed);
        }
    } else {
        HWND owner = WindowHandle(window());
        ResourceMessageBox(PropertiesModule(), IDS_PROPS_EXIF_UPDATE_FAILED, MB_OK, owner);
    }
    if (browser_)
        browser_->StartFolderWatch();
}

// ---- Painting --------------------------------------------------------------------------------

void CPropertyList::paintEvent(QPaintEvent*)
{
    const int clientWidth = viewport()->width();
    nameWidth_ = std::min(nameWidth_, clientWidth - 20);
    const int offset = GetScrollPosition() * rowHeight_;
    const int height = std::max(viewport()->height(), (rowCount_ + 1) * rowHeight_);
    QImage bitmap(std::max(clientWidth, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    const QPalette& colours = palette();
    bitmap.fill(colours.base().color());
    {
        QPainter painter(&bitmap);
        painter.fillRect(QRect(nameWidth_, 0, kSplitterWidth, height), dragging_ ? colours.highlight() : colours.button());
        int y = 0;
        for (auto& row : rows_) {
            const int span = row->GetRowSpan() * rowHeight_;
            if (row->Draw(painter, 0, y, clientWidth, y + span, nameWidth_, bold_, normal_))
                y += span;
        }
    }
    QPainter screen(viewport());
    screen.drawImage(QPoint(0, 0), bitmap, QRect(0, offset, clientWidth, viewport()->height()));
}

void CPropertyList::scrollContentsBy(int, int)
{
    EndEditByFocus();
    viewport()->update();
}

void CPropertyList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    EndEditByFocus();
    if (viewport()->width() > 0 && viewport()->height() > 0) {
        UpdateScrollBar();
        LayoutRows();
    }
}

// ---- Mouse and keys --------------------------------------------------------------------------

void CPropertyList::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        CPropertyListItem* row = RowAt(point.x(), point.y());
        const int hit = row ? row->HitTest(point.x(), point.y(), GetScrollPosition() * rowHeight_) : kHitNothing;
        if (hit == kHitName || hit == kHitValue)
            SelectRow(GetRowIndex(row));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (point.x() > nameWidth_ && point.x() < nameWidth_ + kSplitterWidth) {
        dragging_ = 1;
        viewport()->grabMouse(Qt::SizeHorCursor);
        dragX_ = point.x();
        dragY_ = point.y();
        viewport()->update();
        return;
    }
    CPropertyListItem* row = RowAt(point.x(), point.y());
    if (!row)
        return;
    const int hit = row->HitTest(point.x(), point.y(), GetScrollPosition() * rowHeight_);
    const int index = GetRowIndex(row);
    if (hit == kHitName || hit == kHitValue) {
        if (index == selected_ && row->IsSelected())
            BeginEdit();
        else
            SelectRow(index);
    } else if (hit == kHitHeaderBox) {
        ToggleHeader(row);
    }
}

void CPropertyList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    viewport()->releaseMouse();
    viewport()->setCursor(Qt::ArrowCursor);
    dragging_ = 0;
    dragX_ = dragY_ = 0;
    widthFixed_ = 1;
    viewport()->update();
}

void CPropertyList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (dragging_) {
        // The splitter keeps 10 pixels from the left edge and 12 from the right one.
        if (point.x() < 10 || point.x() > viewport()->width() - 12)
            return;
        nameWidth_ += point.x() - dragX_;
        dragX_ = point.x();
        dragY_ = point.y();
        viewport()->repaint();
        return;
    }
    if (point.x() > nameWidth_ && point.x() < nameWidth_ + kSplitterWidth)
        viewport()->setCursor(Qt::SizeHorCursor);
    else if (RowAt(point.x(), point.y()))
        viewport()->setCursor(Qt::ArrowCursor);
}

void CPropertyList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    CPropertyListItem* row = RowAt(point.x(), point.y());
    if (!row || !row->IsHeader())
        return;
    const int hit = row->HitTest(point.x(), point.y(), GetScrollPosition() * rowHeight_);
    if (hit == kHitHeaderBox || hit == kHitName) {
        ToggleHeader(row);
        SelectRow(GetRowIndex(row));
    }
}

void CPropertyList::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        verticalScrollBar()->setValue(GetScrollPosition() + (delta > 0 ? -2 : 2));
    viewport()->update();
}

void CPropertyList::SelectNearest(int step)
{
    for (int i = selected_ + step; i >= 0 && i < GetRowCount(); i += step)
        if (!GetRow(i)->IsHidden()) {
            SelectRow(i);
            return;
        }
}

void CPropertyList::keyPressEvent(QKeyEvent* event)
{
    CPropertyListItem* row = GetRow(selected_);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BeginEdit();
        break;
    case Qt::Key_Home:
        SelectRow(0);
        break;
    case Qt::Key_End:
        for (int i = GetRowCount() - 1; i >= 0; --i)
            if (!GetRow(i)->IsHidden()) {
                SelectRow(i);
                break;
            }
        break;
    case Qt::Key_Up:
        SelectNearest(-1);
        break;
    case Qt::Key_Down:
        SelectNearest(1);
        break;
    case Qt::Key_Left:
        if (row && row->IsHeader() && !row->IsCollapsed())
            ToggleHeader(row);
        else
            SelectNearest(-1);
        break;
    case Qt::Key_Right:
        if (row && row->IsHeader() && row->IsCollapsed())
            ToggleHeader(row);
        else
            SelectNearest(1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- Tooltips and the context menu -----------------------------------------------------------

std::string CPropertyList::ToolTipAt(const QPoint& point, QRect* rect) const
{
    CPropertyListItem* row = RowAt(point.x(), point.y());
    if (!row)
        return {};
    const int offset = GetScrollPosition() * rowHeight_;
    const QRect name = row->GetNameRect(offset);
    const QRect value = row->GetValueRect(offset);
    std::string text;
    QRect tool;
    const QFont* font = &RowFont(row);
    if (name.contains(point)) {
        text = row->GetName();
        tool = name;
    } else if (value.contains(point)) {
        row->GetValueText(text);
        tool = value;
        font = &normal_;
    } else {
        return {};
    }
    if (TextWidth(row->IsHeader() ? bold_ : *font, text) <= tool.width() - 5)
        return {};
    if (rect)
        *rect = tool;
    return text;
}

bool CPropertyList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QRect rect;
        const std::string text = ToolTipAt(help->pos(), &rect);
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Q(text), viewport(), rect);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

std::string CPropertyList::CopyItemText() const
{
    std::string text;
    if (const CPropertyListItem* row = GetRow(selected_))
        row->GetValueText(text);
    return text;
}

std::string CPropertyList::CopyAllText() const
{
    std::size_t longest = 0;
    for (const auto& row : rows_)
        if (!row->IsHeader())
            longest = std::max(longest, row->GetName().size());
    std::string text;
    for (const auto& row : rows_) {
        if (row->IsHeader()) {
            text += row->GetName() + "\r\n";
            continue;
        }
        std::string value;
        row->GetValueText(value);
        text += "   " + row->GetName() + std::string(longest - row->GetName().size() + 3, ' ') + value + "\r\n";
    }
    return text;
}

void CPropertyList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("複製項目(&C)"));
    item->setData(ID_PROPERTY_COPY_ITEM);
    QAction* all = menu.addAction(QStringLiteral("全部複製(&A)"));
    all->setData(ID_PROPERTY_COPY_ALL);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == item)
        QGuiApplication::clipboard()->setText(Q(CopyItemText()));
    else if (chosen == all)
        QGuiApplication::clipboard()->setText(Q(CopyAllText()));
}

} // namespace lumvex
