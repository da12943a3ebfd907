#include "viewer/PageView.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/WindowUtils.h"
#include "imaging/SharedDib.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceContext.h"
#include "plugins/host/Image.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "viewer/Viewer.h"
#include "viewer/ZoomToDlg.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT IDS_PAGE_NAME = 621;
// The list's own message for repainting a range of items.
constexpr UINT LVM_REDRAWITEMS = 0x1000 + 21;
constexpr int kRowsPerStep = 100;
constexpr int kItemSpacing = 5;
// The worker yields to the user interface for up to 40 ms whenever 10 ms passed since its
// last pause.
constexpr auto kWorkBetweenPauses = std::chrono::milliseconds(10);
constexpr int kPauseMs = 40;

template <class Read>
auto ThumbOption(COptions* options, Read read, decltype(read(std::declval<CThumbnailOptions&>())) fallback)
{
    if (!options)
        return fallback;
    LockHolder<CThumbnailOptions> holder(options->GetThumbnailOptions());
    return holder.Get() ? read(*holder.Get()) : fallback;
}

// The decoders give pages no names of their own: each is "頁面 n".
std::string PageName(int page)
{
    const char* format = FindResourceString(ViewerResourceModule(), IDS_PAGE_NAME);
    char text[64];
    std::snprintf(text, sizeof text, format ? format : "%d", page + 1);
    return text;
}

} // namespace

// The list's model only counts the pages: an item is asked for when it is drawn.
class CPageView::PageModel : public QAbstractListModel {
public:
    explicit PageModel(CPageView* strip) : QAbstractListModel(strip), strip_(strip) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() < 0 ||
            index.row() >= static_cast<int>(strip_->GetPageNames().size()))
            return QVariant();
        return QString::fromStdString(strip_->GetPageNames()[static_cast<std::size_t>(index.row())]);
    }
    void SetCount(int count)
    {
        beginResetModel();
        count_ = count;
        endResetModel();
    }
    void Redraw(int row)
    {
        if (row >= 0 && row < count_)
            dataChanged(index(row), index(row));
    }

private:
    CPageView* strip_;
    int count_ = 0;
};

class CPageView::PageDelegate : public QStyledItemDelegate {
public:
    explicit PageDelegate(CPageView* strip) : QStyledItemDelegate(strip), strip_(strip) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        strip_->DrawPage(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const SIZE box = strip_->GetThumbnailSize();
        return QSize(box.cx + kItemSpacing, box.cy + kItemSpacing);
    }

private:
    CPageView* strip_;
};

CPageView::CPageView(PlugInManager& manager, COptions* options, QWidget* parent)
    : QWidget(parent), manager_(manager), options_(options)
{
    setAutoFillBackground(true);
    stripHandle_ = WindowHandle(this);
}

LRESULT CPageView::WindowProc(Message& message)
{
    if (message.message == LVM_REDRAWITEMS && model_)
        model_->Redraw(static_cast<int>(message.wParam));
    return 0;
}

CPageView::~CPageView()
{
    StopThumbnailThread();
    std::lock_guard<std::mutex> lock(decodeLock_);
    for (SharedDib* thumbnail : thumbnails_)
        if (thumbnail)
            thumbnail->Release();
}

// ---- Contents ---------------------------------------------------------------------------------

void CPageView::CreateContents()
{
    if (list_)
        return;
    previousButton_ = new QToolButton(this);
    previousButton_->setArrowType(Qt::LeftArrow);
    previousButton_->setObjectName(QString::number(kPreviousButtonId));
    nextButton_ = new QToolButton(this);
    nextButton_->setArrowType(Qt::RightArrow);
    nextButton_->setObjectName(QString::number(kNextButtonId));
    pageBox_ = new QComboBox(this);
    pageBox_->setObjectName(QString::number(kPageBoxId));
    pageBox_->setEditable(true);
    pageBox_->setInsertPolicy(QComboBox::NoInsert);
    pageBox_->setValidator(new QIntValidator(0, 99999, pageBox_));
    pageBox_->lineEdit()->installEventFilter(this);

    list_ = new QListView(this);
    list_->setObjectName(QString::number(kListId));
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(false);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->installEventFilter(this);
    model_ = new PageModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new PageDelegate(this));
    ApplySchemeColours();

    const QFont font = QApplication::font();
    painter_.SetMetrics(this, MeasureFont(font), font, MeasureFont(font), font, 1.0, nullptr);

    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnItemActivated(current.row()); });
    connect(previousButton_, &QToolButton::clicked, this, [this] { RunViewerCommand(ID_VIEWER_PREVIOUS_PAGE); });
    connect(nextButton_, &QToolButton::clicked, this, [this] { RunViewerCommand(ID_VIEWER_NEXT_PAGE); });
    connect(pageBox_, &QComboBox::activated, this, [this] { OnPageBoxChosen(); });

    // The row of the buttons and the box is as high as the larger of the two.
    const int buttonHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    rowHeight_ = std::max(buttonHeight, pageBox_->sizeHint().height());
    Layout();
    for (QWidget* child : {static_cast<QWidget*>(previousButton_), static_cast<QWidget*>(nextButton_),
                           static_cast<QWidget*>(pageBox_), static_cast<QWidget*>(list_)})
        child->show();
}

// The list's background is the thumbnail scheme's, which follows the desktop's colours.
void CPageView::ApplySchemeColours()
{
    if (!list_)
        return;
    const COLORREF background = GetSchemeColor1();
    QPalette colours = list_->palette();
    colours.setColor(QPalette::Base, QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    list_->setPalette(colours);
}

void CPageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplySchemeColours();
}

void CPageView::showEvent(QShowEvent* event)
{
    CreateContents();
    QWidget::showEvent(event);
}

void CPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CPageView::Layout()
{
    if (!list_)
        return;
    const int buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int boxWidth = pageBox_->fontMetrics().horizontalAdvance(QStringLiteral("9999")) + buttonWidth + 8;
    previousButton_->setGeometry(5, 2, buttonWidth, rowHeight_);
    pageBox_->setGeometry(buttonWidth + 8, 2, boxWidth, rowHeight_);
    nextButton_->setGeometry(buttonWidth + 8 + boxWidth + 3, 2, buttonWidth, rowHeight_);
    list_->setGeometry(0, rowHeight_ + 3, width(), std::max(0, height() - (rowHeight_ + 3)));
    list_->doItemsLayout();
    list_->viewport()->update();
}

SIZE CPageView::GetThumbnailSize() const
{
    return ThumbOption(
        options_,
        [](CThumbnailOptions& o) {
            SIZE size{0, 0};
            o.GetThumbnailSize(&size, false);
            return size;
        },
        SIZE{CThumbnailOptions::kSmallThumbnailSize, CThumbnailOptions::kSmallThumbnailSize * 3 / 4});
}

int CPageView::PreferredWidth() const
{
    return static_cast<int>(GetThumbnailSize().cx) + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10;
}

// ---- The viewer's calls -----------------------------------------------------------------------

int CPageView::ShowEntry(const std::string& path)
{
    if (!list_)
        return 0;
    // A worker of the previous picture ends, and its thumbnails go, before the new picture.
    Clear();
    entry_ = path;
    hasEntry_ = true;
    image_ = std::make_unique<Image>(manager_, path.c_str());
    image_->LoadAllPageInfo();
    const int count = image_->GetPageCount();
    pageCount_ = count;
    if (count <= 1) {
        image_->Reset(true);
        image_.reset();
        return 0;
    }
    pageNames_.clear();
    for (int i = 0; i < count; ++i)
        pageNames_.push_back(PageName(i));
    {
        std::lock_guard<std::mutex> lock(decodeLock_);
        thumbnails_.assign(static_cast<std::size_t>(count), nullptr);
    }
    model_->SetCount(count);
    StartThumbnailThread();
    for (int i = 1; i <= count; ++i)
        pageBox_->addItem(QString::number(i));
    return 1;
}

bool CPageView::IsShowingEntry(const std::string& path) const
{
    // Paths differ when their case does: two files may share a name but for its case.
    return hasEntry_ && entry_ == path;
}

void CPageView::SelectPage(int index)
{
    if (!list_)
        return;
    const bool guard = inSelectionChange_;
    inSelectionChange_ = true;
    if (index >= 0 && index < model_->rowCount(QModelIndex())) {
        const QModelIndex item = model_->index(index);
        list_->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(item, QAbstractItemView::EnsureVisible);
    }
    pageBox_->setCurrentIndex(index >= 0 && index < pageBox_->count() ? index : -1);
    inSelectionChange_ = guard;
    // The worker may be decoding with the image: its page count is the one read at ShowEntry.
    const int pages = image_ ? pageCount_ : 0;
    previousButton_->setEnabled(index > 0);
    nextButton_->setEnabled(index + 1 != pages);
}

void CPageView::Clear()
{
    if (!list_)
        return;
    entry_.clear();
    hasEntry_ = false;
    StopThumbnailThread();
    model_->SetCount(0);
    {
        std::lock_guard<std::mutex> lock(decodeLock_);
        for (SharedDib* thumbnail : thumbnails_)
            if (thumbnail)
                thumbnail->Release();
        thumbnails_.clear();
    }
    pageNames_.clear();
    if (image_) {
        image_->Reset(true);
        image_.reset();
    }
    for (int i = pageBox_->count() - 1; i >= 0; --i)
        pageBox_->removeItem(i);
}

int CPageView::UpdateFirstVisible()
{
    if (!list_)
        return 0;
    const QModelIndex top = list_->indexAt(QPoint(5, 5));
    firstVisible_.store(top.isValid() ? top.row() : 0);
    return threadRunning_.load() ? 1 : 0;
}

bool CPageView::ContainsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

bool CPageView::ListHasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return list_ && focus && (focus == list_ || list_->isAncestorOf(focus));
}

void CPageView::FocusList()
{
    if (list_)
        list_->setFocus(Qt::OtherFocusReason);
}

// ---- Navigation -------------------------------------------------------------------------------

void CPageView::RunViewerCommand(UINT id)
{
    if (viewer_)
        viewer_->RunCommand(id);
}

void CPageView::OnItemActivated(int page)
{
    if (inSelectionChange_ || page < 0)
        return;
    inSelectionChange_ = true;
    if (viewer_)
        viewer_->GoToPage(page);
    inSelectionChange_ = false;
}

void CPageView::OnPageBoxChosen()
{
    const int index = pageBox_->currentIndex();
    if (viewer_ && index >= 0)
        viewer_->GoToPage(index);
    SelectPage(index);
}

void CPageView::OnPageBoxReturn()
{
    bool ok = false;
    const int number = pageBox_->lineEdit()->text().trimmed().toInt(&ok);
    pageBox_->setCurrentIndex(ok && number >= 1 && number <= pageBox_->count() ? number - 1 : -1);
    OnPageBoxChosen();
}

bool CPageView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (pageBox_ && watched == pageBox_->lineEdit() &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        OnPageBoxReturn();
        return true;
    }
    const bool shift = (key->modifiers() & Qt::ShiftModifier) != 0;
    if (key->key() == Qt::Key_PageDown) {
        RunViewerCommand(shift ? UINT{ID_VIEWER_NEXT_PAGE} : UINT{ID_VIEWER_NEXT});
        return true;
    }
    if (key->key() == Qt::Key_PageUp) {
        RunViewerCommand(shift ? UINT{ID_VIEWER_PREVIOUS_PAGE} : UINT{ID_VIEWER_PREVIOUS});
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Drawing ----------------------------------------------------------------------------------

SharedDib* CPageView::CopyThumbnail(int page)
{
    std::lock_guard<std::mutex> lock(decodeLock_);
    if (page < 0 || page >= static_cast<int>(thumbnails_.size()) || !thumbnails_[static_cast<std::size_t>(page)])
        return nullptr;
    return SharedDib::SharedDibFromDib(thumbnails_[static_cast<std::size_t>(page)]->GetDib());
}

void CPageView::DrawPage(QPainter& painter, const QRect& itemRect, int page, bool selected)
{
    if (page < 0 || page >= static_cast<int>(pageNames_.size()))
        return;
    const SIZE box = GetThumbnailSize();
    const SIZE cell = painter_.GetCellSize(box.cx, box.cy, 0);
    const int left = itemRect.left() + std::max(0, (itemRect.width() - static_cast<int>(cell.cx)) / 2);
    const int top = itemRect.top() + std::max(0, (itemRect.height() - static_cast<int>(cell.cy)) / 2);
    const RECT rect{left, top, left + cell.cx, top + cell.cy};
    DeviceContext dc(painter);
    UINT flags = selected ? UINT{kCellSelected} : 0u;
    if (selected && ListHasFocus())
        flags |= kCellListFocus;
    painter_.DrawItem(&dc, 0, page, box.cx, box.cy, rect, flags, -1, pageNames_[static_cast<std::size_t>(page)]);
}

COLORREF CPageView::GetSchemeColor1()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeBackColor(); }, RGB(255, 255, 255));
}

COLORREF CPageView::GetSchemeColor2(int)
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeColor3(); }, RGB(0, 0, 0));
}

COLORREF CPageView::GetSchemeColor3()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeThumbBackColor(); },
                       RGB(255, 255, 255));
}

COLORREF CPageView::GetSchemeColor4()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeTextColor(); }, RGB(0, 0, 0));
}

COLORREF CPageView::GetSchemeColor5()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.GetSchemeColor4(); }, RGB(0, 0, 0));
}

bool CPageView::UseHighQualityScaling()
{
    return ThumbOption(options_, [](CThumbnailOptions& o) { return o.thumbHighQualityScaling != 0; }, false);
}

// ---- The worker -------------------------------------------------------------------------------

void CPageView::StartThumbnailThread()
{
    if (pageCount_ <= 0 || threadRunning_.load() || !image_)
        return;
    stopRequested_.store(false);
    {
        std::lock_guard<std::mutex> lock(wakeLock_);
        wakeSignalled_ = false;
    }
    firstVisible_.store(0);
    threadRunning_.store(true);
    const SIZE box = GetThumbnailSize();
    thumbSize_ = box;
    thread_ = std::thread([this] { ThumbnailThread(); });
}

void CPageView::StopThumbnailThread()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(wakeLock_);
            wakeSignalled_ = true;
            stopRequested_.store(true);
        }
        wakeEvent_.notify_all();
        WaitCursor wait;
        thread_.join();
    }
    threadRunning_.store(false);
}

void CPageView::PauseWorker(int ms)
{
    std::unique_lock<std::mutex> lock(wakeLock_);
    wakeEvent_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return wakeSignalled_; });
    wakeSignalled_ = false;
}

int32_t CPageView::ContinueDecoding(void* context, int32_t, int32_t)
{
    const auto* strip = static_cast<const CPageView*>(context);
    return strip && !strip->stopRequested_.load() ? 1 : 0;
}

void CPageView::ThumbnailThread()
{
    const int count = pageCount_;
    std::vector<char> done(static_cast<std::size_t>(count), 0);
    auto lastPause = std::chrono::steady_clock::now();
    int current = -1;
    int processed = 0;
    int lastFirst = 0;
    while (processed < count && !stopRequested_.load()) {
        current = (current + 1) % count;
        // Scrolling starts the scan again at the top visible page.
        const int first = firstVisible_.load();
        if (first != lastFirst && first >= 0 && first < count) {
            lastFirst = first;
            current = first;
        }
        if (done[static_cast<std::size_t>(current)])
            continue;
        done[static_cast<std::size_t>(current)] = 1;
        ++processed;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPause > kWorkBetweenPauses) {
            PauseWorker(kPauseMs);
            lastPause = now;
        }
        if (stopRequested_.load())
            break;
        SharedDib* thumbnail = DecodeThumbnail(current);
        if (stopRequested_.load()) {
            if (thumbnail)
                thumbnail->Release();
            break;
        }
        {
            std::lock_guard<std::mutex> lock(decodeLock_);
            thumbnails_[static_cast<std::size_t>(current)] = thumbnail;
        }
        // The item is repainted on the user-interface thread; the post is dropped with the strip.
        PostMessage(stripHandle_, LVM_REDRAWITEMS, static_cast<WPARAM>(current), static_cast<LPARAM>(current));
    }
    threadRunning_.store(false);
}

SharedDib* CPageView::DecodeThumbnail(int page)
{
    image_->SetCurrentPage(page);
    DecodeOptions request;
    request.targetWidth = static_cast<int>(thumbSize_.cx);
    request.targetHeight = static_cast<int>(thumbSize_.cy);
    request.targetDepth = 24;
    request.dither = 0;
    request.gamma = 1.0;
    request.forcedReduction = 1;
    request.rasterise = 1;
    request.progress = &CPageView::ContinueDecoding;
    request.progressContext = this;
    if (image_->GetFormatCode() == QORSTD_FORMAT_TIFF) {
        // Step by step, so that a stop request is seen between bands of rows.
        image_->StartDecode(request);
        while (image_->HasRenderer() && !stopRequested_.load() && image_->DecodeStep(kRowsPerStep, nullptr) == 1)
            ;
        if (image_->HasRenderer())
            image_->TakeRenderedPage(true);
    } else {
        image_->Decode(request);
    }
    SharedDib* thumbnail = nullptr;
    if (HBITMAP bitmap = image_->GetPageBitmap(page))
        thumbnail = SharedDib::SharedDibFromBitmap(bitmap);
    else if (const Dib* dib = image_->GetPageDib(page))
        thumbnail = SharedDib::SharedDibFromDib(*dib);
    image_->FreePage(page);
    return thumbnail;
}
