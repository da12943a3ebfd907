#include "creators/album/CorvantineListBox.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr UINT kProgramIcon = 341;
constexpr int kThumbCell = 80;
constexpr int kThumbSize = 60;
constexpr int kTextLeft = 86;
constexpr int kFileRole = Qt::UserRole + 1;

template <class Read>
auto ThumbOption(COptions* options, Read read, decltype(read(std::declval<CThumbnailOptions&>())) fallback)
{
    if (!options)
        return fallback;
    LockHolder<CThumbnailOptions> holder(options->GetThumbnailOptions());
    return holder.Get() ? read(*holder.Get()) : fallback;
}

QColor WindowTextColour()
{
    const COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The list's rows are drawn by the list box itself, at its fixed measure.
class CorvantineRowDelegate : public QStyledItemDelegate {
public:
    explicit CorvantineRowDelegate(CCorvantineListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        list_->DrawItem(*painter, option, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return list_->MeasureItem(); }

private:
    CCorvantineListBox* list_;
};

} // namespace

// ---- The thumbnail provider -------------------------------------------------------------------

CCorvantineThumbnail::CCorvantineThumbnail(IBrowser* browser, CorvantineFileTable* album)
    : album_(album), options_(browser ? browser->GetOptions() : nullptr)
{
}

DirEntryRefCountPtr CCorvantineThumbnail::EntryAt(int item) const
{
    if (!album_ || item < 0 || item >= album_->GetCount() || !(*album_)[item])
        return {};
    return (*album_)[item]->entry;
}

int CCorvantineThumbnail::GetItemIconIndex(int item)
{
    DirEntryRefCountPtr entry = EntryAt(item);
    return entry ? entry->GetIconIndex(0) : -1;
}

QIcon CCorvantineThumbnail::GetItemIcon(int item, bool large)
{
    DirEntryRefCountPtr entry = EntryAt(item);
    return entry ? entry->GetIcon(large) : QIcon();
}

SharedDib* CCorvantineThumbnail::GetItemThumbnail(int item, int)
{
    DirEntryRefCountPtr entry = EntryAt(item);
    SharedDib* thumbnail = nullptr;
    if (!entry || !entry->GetThumbnail(entry, &thumbnail, 0, 0, false))
        return nullptr;
    return thumbnail;
}

SharedDib* CCorvantineThumbnail::GetItemThumbnailState(int item, int)
{
    // No fetch thread feeds this list: a thumbnail missing from the cache is made here.
    DirEntryRefCountPtr entry = EntryAt(item);
    SharedDib* thumbnail = nullptr;
    if (!entry || !entry->GetThumbnail(entry, &thumbnail, 0, 1, false))
        return nullptr;
    return thumbnail;
}

COLORREF CCorvantineThumbnail::GetSchemeColor1()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeBackColor(); }, RGB(255, 255, 255));
}

COLORREF CCorvantineThumbnail::GetSchemeColor2(int)
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeColor3(); }, RGB(0, 0, 0));
}

COLORREF CCorvantineThumbnail::GetSchemeColor3()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeThumbBackColor(); },
                       RGB(255, 255, 255));
}

COLORREF CCorvantineThumbnail::GetSchemeColor4()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeTextColor(); }, RGB(0, 0, 0));
}

COLORREF CCorvantineThumbnail::GetSchemeColor5()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeColor4(); }, RGB(0, 0, 0));
}

bool CCorvantineThumbnail::UseHighQualityScaling()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.thumbHighQualityScaling != 0; }, false);
}

// ---- The list box -----------------------------------------------------------------------------

CCorvantineListBox::CCorvantineListBox(IBrowser* browser, CorvantineFileTable* album, QWidget* page,
                                       const QRect& rect)
    : QListWidget(page), album_(album), provider_(std::make_unique<CCorvantineThumbnail>(browser, album)),
      images_(std::make_unique<ImageList>(16, 16)), normalCursor_(cursor())
{
    const QImage icon = LoadIconImage(FindModuleInstance("Lumvex7"), kProgramIcon, 16, 16);
    if (!icon.isNull())
        images_->Add(icon);
    const QFont font = QApplication::font();
    painter_.SetMetrics(provider_.get(), MeasureFont(font), font, MeasureFont(font), font, 1.0, images_.get());

    SetDlgCtrlID(this, kControlId);
    setItemDelegate(new CorvantineRowDelegate(this));
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setGeometry(rect);
    show();
}

CCorvantineListBox::~CCorvantineListBox()
{
    // The rows' painting needs the provider: no row is drawn once the list starts to go.
    clear();
}

int CCorvantineListBox::AddFile(CCorvantineFile* file)
{
    auto* item = new QListWidgetItem(this);
    item->setData(kFileRole, QVariant::fromValue(reinterpret_cast<quintptr>(file)));
    return row(item);
}

CCorvantineFile* CCorvantineListBox::GetFile(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? reinterpret_cast<CCorvantineFile*>(it->data(kFileRole).value<quintptr>()) : nullptr;
}

int CCorvantineListBox::GetTopIndex() const
{
    const int top = count() > 0 ? verticalScrollBar()->value() : 0;
    return std::max(top, 0);
}

void CCorvantineListBox::SetLinkShown(int link, bool shown)
{
    links_.SetLinkShown(link, shown);
    viewport()->update();
}

QSize CCorvantineListBox::MeasureItem() const
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(std::max(viewport()->width(), width() - scrollBar), kCorvantineRowHeight);
}

int CCorvantineListBox::AlbumIndexOf(const CCorvantineFile* file) const
{
    if (!album_ || !file)
        return -1;
    for (std::int32_t i = 0; i < album_->GetCount(); ++i)
        if ((*album_)[i] == file)
            return i;
    return -1;
}

void CCorvantineListBox::DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row)
{
    CCorvantineFile* file = GetFile(row);
    if (!file)
        return;
    const QRect r = option.rect;
    const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
    const int u = (B - T) / 6;
    DirEntryRefCountPtr entry = file->entry;
    const std::string title = entry ? entry->GetTitle() : std::string();

    UINT state = 0;
    if (option.state & QStyle::State_Selected)
        state |= kCellSelected;
    if (option.state & QStyle::State_HasFocus || currentRow() == row)
        state |= kCellFocused;
    if (hasFocus())
        state |= kCellListFocus;
    painter.save();
    {
        DeviceContext dc(painter);
        painter_.DrawItem(&dc, 0, AlbumIndexOf(file), kThumbSize, kThumbSize, RECT{L, T, L + kThumbCell, T + kThumbCell},
                          state, -1, title);
    }
    painter.restore();

    const QFont font = QApplication::font();
    QFont underlined = font;
    underlined.setUnderline(true);
    const QFontMetrics plain(font), linkMetrics(underlined);
    int widest = 0;
    for (int link : {kLinkTransition, kLinkCaption, kLinkAudio})
        widest = std::max(widest, linkMetrics.horizontalAdvance(QString::fromStdString(CorvantineLinkLabel(link))));
    const CCorvantineLinkTracker::Hit over = HitTest(viewport()->mapFromGlobal(QCursor::pos()));
    const CCorvantineLinkTracker::Hit pressed = links_.Pressed();

    painter.save();
    painter.setPen(WindowTextColour());
    painter.setFont(font);
    painter.drawText(QRect(QPoint(kTextLeft, T + u - 10), QPoint(R - L - 1, T + u + 10 - 1)),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(title));
    const struct {
        int link, y;
    } lines[] = {{kLinkTransition, T + 2 * u}, {kLinkCaption, T + 3 * u}, {kLinkAudio, T + 4 * u}};
    for (const auto& line : lines) {
        if (!links_.IsLinkShown(line.link))
            continue;
        const QString label = QString::fromStdString(CorvantineLinkLabel(line.link));
        const bool hot = pressed.first == row && pressed.second == line.link && over == pressed;
        painter.setFont(underlined);
        painter.setPen(hot ? QColor(255, 0, 0) : QColor(0, 0, 255));
        painter.drawText(QRect(QPoint(kTextLeft, line.y - 10), QPoint(kTextLeft + widest - 1, line.y + 10 - 1)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        const int w = linkMetrics.horizontalAdvance(label), h = linkMetrics.height();
        const int top = (line.y - T) - h / 2;
        links_.SetLinkRect(line.link, RECT{kTextLeft, top, kTextLeft + w, top + h});

        const int valueLeft = widest + 96, valueRight = R - L - 5;
        const std::string value = LinkValue(*file, line.link, plain, valueRight - valueLeft);
        painter.setFont(font);
        painter.setPen(WindowTextColour());
        painter.drawText(QRect(QPoint(valueLeft, line.y - 10), QPoint(valueRight - 1, line.y + 10 - 1)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(value));
    }
    painter.restore();
}

CCorvantineLinkTracker::Hit CCorvantineListBox::HitTest(const QPoint& point) const
{
    if (!viewport()->rect().contains(point))
        return {-1, -1};
    return links_.HitTest(POINT{point.x(), point.y()}, GetTopIndex(), count());
}

void CCorvantineListBox::mouseMoveEvent(QMouseEvent* event)
{
    const CCorvantineLinkTracker::Hit hit = HitTest(event->position().toPoint());
    viewport()->setCursor(hit.first >= 0 && hit.second >= 0 ? handCursor_ : normalCursor_);
    QListWidget::mouseMoveEvent(event);
    if (links_.Pressed().first >= 0)
        viewport()->update();
}

void CCorvantineListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        links_.Press(POINT{p.x(), p.y()}, GetTopIndex(), count());
    }
    QListWidget::mousePressEvent(event);
    viewport()->update();
}

void CCorvantineListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const CCorvantineLinkTracker::Hit click =
        viewport()->rect().contains(p) ? links_.Release(POINT{p.x(), p.y()}, GetTopIndex(), count())
                                       : links_.Release(POINT{-1, -1}, GetTopIndex(), count());
    viewport()->update();
    if (click.first >= 0 && parentWidget())
        SendMessage(WindowHandle(parentWidget()), kCorvantineLinkClickedMessage, static_cast<WPARAM>(click.first),
                    static_cast<LPARAM>(click.second));
}

void CCorvantineListBox::RedrawRow(int row)
{
    if (QListWidgetItem* it = item(row))
        viewport()->update(visualItemRect(it));
}

void CCorvantineListBox::OnEntryUpdated(LONG serial)
{
    const int row = FindUpdatedRow(GetTopIndex(), count(), serial, [this](int r) -> LONG {
        CCorvantineFile* file = GetFile(r);
        return file && file->entry ? file->entry->GetSerial() : LONG(-1);
    });
    if (row >= 0)
        RedrawRow(row);
}

LRESULT CCorvantineListBox::WindowProc(Message& message)
{
    if (message.message == kEntryUpdatedMessage) {
        OnEntryUpdated(static_cast<LONG>(message.lParam));
        return 0;
    }
    return 0;
}

std::string CCorvantineListBox::LinkValue(const CCorvantineFile& file, int link, const QFontMetrics& metrics,
                                          int width) const
{
    if (link == kLinkTransition && !randomLabel_.empty() && file.transitionName.empty() && file.transition == -2)
        return randomLabel_;
    return CorvantineLinkValue(file, link, metrics, width);
}
