#include "browser/panes/PropertyDialog.h"

#include "core/DBNotificationHandlers.h"
#include "core/Formatting.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

// ---- The bar's key filter ------------------------------------------------------------------

void SendFrameCommand(IBrowser* browser, UINT command)
{
    HWND frame = browser ? browser->GetFrameWndFromIBrowser() : nullptr;
    if (frame)
        SendMessage(frame, WM_COMMAND, command, 0);
}

bool IPropertyBar::FilterKey(int key)
{
    if (key != Qt::Key_PageDown && key != Qt::Key_PageUp)
        return false;
    FocusBar();
    SendFrameCommand(GetBrowser(), key == Qt::Key_PageDown ? ID_PROPS_NEXT_FILE : ID_PROPS_PREVIOUS_FILE);
    return true;
}

// ---- Pages -----------------------------------------------------------------------------------

CPropertyDialog::CPropertyDialog(UINT resourceId, IPropertyBar* bar) : bar_(bar), resourceId_(resourceId) {}

bool CPropertyDialog::Create(QWidget* parent)
{
    if (created_)
        return false;
    setParent(parent);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    OnInitDialog();
    created_ = true;
    return true;
}

int CPropertyDialog::GetPageHeight()
{
    if (heightMeasured_)
        return cachedHeight_;
    if (created_) {
        heightMeasured_ = 1;
        cachedHeight_ = height();
    }
    return cachedHeight_;
}

void CPropertyDialog::keyPressEvent(QKeyEvent* event)
{
    if (bar_ && bar_->FilterKey(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

bool CPropertyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && bar_ && bar_->FilterKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CPropertyDialog::FilterChildKeys(QWidget* control)
{
    control->installEventFilter(this);
}

QLineEdit* CPropertyDialog::AddReadOnlyEdit(int id, const QRect& rect)
{
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setGeometry(rect);
    SetDlgCtrlID(edit, id);
    FilterChildKeys(edit);
    return edit;
}

void CPropertyDialog::AddTitle(const char* text, int width)
{
    auto* title = new QLabel(QString::fromUtf8(text), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setGeometry(5, 3, width - 10, 16);
    SetDlgCtrlID(title, IDC_PROPS_TITLE);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 20, width, 2);
    SetDlgCtrlID(line, IDC_PROPS_SEPARATOR);
}

// ---- Tab strip -------------------------------------------------------------------------------

CPropertyTabCtrl::CPropertyTabCtrl(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, IDC_PROPERTY_TAB_CTRL);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Always odd, so that the slant ends on a whole pixel in the middle.
    const int text = fontMetrics().height();
    tabHeight_ = text + (text % 2 == 0 ? 3 : 4);
}

CPropertyTabCtrl::~CPropertyTabCtrl() = default;

int CPropertyTabCtrl::AddTab(const std::string& title, int tabId)
{
    tabs_.push_back(std::make_unique<CPropertyTabCtrlBtn>(title, tabId, tabHeight_));
    update();
    return static_cast<int>(tabs_.size());
}

void CPropertyTabCtrl::RemoveAllTabs()
{
    tabs_.clear();
    selected_ = -1;
    update();
}

int CPropertyTabCtrl::SelectTabById(int tabId)
{
    selected_ = -1;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->tabId_ == tabId) {
            selected_ = static_cast<int>(i);
            update();
            return 1;
        }
    update();
    return 0;
}

int CPropertyTabCtrl::SetSelectedIndex(int index)
{
    selected_ = index;
    update();
    return 1;
}

const CPropertyTabCtrlBtn* CPropertyTabCtrl::GetTab(int index) const
{
    return index >= 0 && index < GetTabCount() ? tabs_[static_cast<std::size_t>(index)].get() : nullptr;
}

int CPropertyTabCtrl::GetSelectedTabId() const
{
    const CPropertyTabCtrlBtn* tab = GetTab(selected_);
    if (!tab)
        throw std::invalid_argument("no tab is selected");
    return tab->tabId_;
}

void CPropertyTabCtrl::GetSelectedTabText(std::string& text) const
{
    const CPropertyTabCtrlBtn* tab = GetTab(selected_);
    text = tab ? tab->text_ : std::string();
}

void CPropertyTabCtrl::SelectPreviousTab()
{
    if (tabs_.empty())
        return;
    selected_ = selected_ <= 0 ? GetTabCount() - 1 : selected_ - 1;
    NotifySelChange();
    update();
}

void CPropertyTabCtrl::SelectNextTab()
{
    if (tabs_.empty())
        return;
    selected_ = selected_ < 0 || selected_ >= GetTabCount() - 1 ? 0 : selected_ + 1;
    NotifySelChange();
    update();
}

void CPropertyTabCtrl::NotifySelChange()
{
    if (onSelChange_)
        onSelChange_(IDC_PROPERTY_TAB_CTRL);
}

void CPropertyTabCtrl::MeasureTab(CPropertyTabCtrlBtn& tab) const
{
    if (tab.textWidth_ == -1)
        tab.textWidth_ = fontMetrics().horizontalAdvance(QString::fromStdString(tab.text_));
}

void CPropertyTabCtrl::PlaceTab(CPropertyTabCtrlBtn& tab, int x) const
{
    tab.left_ = x;
    tab.top_ = 0;
    tab.right_ = x + tabHeight_ + tab.textWidth_ + 4;
    tab.bottom_ = height();
    const int s = tab.slant_;
    tab.region_ = QPolygon({QPoint(tab.left_, tab.top_), QPoint(tab.left_ + s / 2, tab.top_ + s),
                            QPoint(tab.right_ - s / 2, tab.top_ + s), QPoint(tab.right_, tab.top_)});
}

void CPropertyTabCtrl::LayoutTabs()
{
    int x = 0;
    for (auto& tab : tabs_) {
        MeasureTab(*tab);
        PlaceTab(*tab, x);
        // Neighbours overlap by half a slant.
        x += tab->textWidth_ + tabHeight_ / 2 + 4;
    }
}

void CPropertyTabCtrl::DrawTab(QPainter& painter, const CPropertyTabCtrlBtn& tab, bool selected) const
{
    const QPalette& colours = palette();
    const int l = tab.left_, t = tab.top_, r = tab.right_, s = tab.slant_;
    QPainterPath outline;
    outline.addPolygon(tab.region_);
    outline.closeSubpath();
    painter.fillPath(outline, selected ? colours.button() : colours.base());
    painter.setPen(colours.buttonText().color());
    painter.drawPolyline(QPolygon({QPoint(l, t), QPoint(l + s / 2, t + s), QPoint(r - s / 2, t + s), QPoint(r + 1, t - 1)}));
    painter.setPen(colours.dark().color());
    painter.drawPolyline(QPolygon({QPoint(l + s / 2 + 1, t + s + 1), QPoint(r - s / 2, t + s + 1), QPoint(r + 2, t - 1)}));
    painter.setPen(colours.buttonText().color());
    painter.drawPoint(r + 1, t);
    if (!selected) {
        painter.setPen(colours.dark().color());
        painter.drawLine(l, t + 1, r, t + 1);
    }
    painter.setPen(colours.buttonText().color());
    const QRect text(l, t, r - l, s - 3 + (selected ? 0 : 2));
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, QString::fromStdString(tab.text_));
}

void CPropertyTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.base());
    painter.setPen(colours.placeholderText().color());
    painter.drawLine(0, 1, width(), 1);
    LayoutTabs();
    for (int i = 0; i < GetTabCount(); ++i)
        DrawTab(painter, *tabs_[static_cast<std::size_t>(i)], i == selected_);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width(), 0);
    if (const CPropertyTabCtrlBtn* tab = GetTab(selected_))
        DrawTab(painter, *tab, true);
}

void CPropertyTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    LayoutTabs();
    const QPoint point = event->position().toPoint();
    if (const CPropertyTabCtrlBtn* tab = GetTab(selected_))
        if (tab->region_.containsPoint(point, Qt::WindingFill))
            return;
    for (int i = 0; i < GetTabCount(); ++i)
        if (tabs_[static_cast<std::size_t>(i)]->region_.containsPoint(point, Qt::WindingFill)) {
            selected_ = i;
            NotifySelChange();
            update();
            return;
        }
    QWidget::mousePressEvent(event);
}

void CPropertyTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

// ---- Scrolling host --------------------------------------------------------------------------

CPropsScrollingWnd::CPropsScrollingWnd(IPropertyBar* bar, QWidget* parent)
    : QScrollArea(parent), bar_(bar), content_(new QWidget)
{
    SetDlgCtrlID(this, IDC_PROPS_SCROLLING_WND);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Button);
    content_->setBackgroundRole(QPalette::Button);
    content_->setAutoFillBackground(true);
    setWidget(content_);
    verticalScrollBar()->setSingleStep(12);
}

void CPropsScrollingWnd::AddPage(CPropertyDialog* page)
{
    if (std::find(pages_.begin(), pages_.end(), page) == pages_.end())
        pages_.push_back(page);
}

void CPropsScrollingWnd::RemoveAllPages()
{
    verticalScrollBar()->setValue(0);
    for (CPropertyDialog* page : pages_)
        page->hide();
    pages_.clear();
    contentHeight_ = 0;
}

int CPropsScrollingWnd::GetTotalHeight(const CDirRefTable& selection)
{
    int total = 0;
    for (CPropertyDialog* page : pages_)
        if (page->IsApplicable(selection))
            total += page->GetPageHeight();
    return total;
}

int CPropsScrollingWnd::GetScrollPosition() const
{
    return verticalScrollBar()->value();
}

int CPropsScrollingWnd::GetScrollMaximum() const
{
    return verticalScrollBar()->maximum();
}

void CPropsScrollingWnd::ResizeContent()
{
    // A page that fills the host (-1) counts as one pixel in the total: the content is never
    // shorter than the host.
    content_->resize(viewport()->width(), std::max(contentHeight_, viewport()->height()));
}

int CPropsScrollingWnd::UpdateScrollRange()
{
    ++inUpdate_;
    const int before = verticalScrollBar()->value();
    ResizeContent();
    --inUpdate_;
    return before;
}

int CPropsScrollingWnd::PageHeightIn(CPropertyDialog* page) const
{
    const int h = page->GetPageHeight();
    return h == -1 ? viewport()->height() - 5 : h;
}

void CPropsScrollingWnd::LayoutPages(int restore)
{
    static const CDirRefTable kEmpty;
    const CDirRefTable& selection = bar_ ? bar_->GetSelection() : kEmpty;
    const int total = GetTotalHeight(selection);
    const bool changed = total != contentHeight_;
    contentHeight_ = total;
    UpdateScrollRange();
    if (changed)
        verticalScrollBar()->setValue(0);
    int y = 0;
    for (CPropertyDialog* page : pages_) {
        if (!page->IsApplicable(selection)) {
            page->hide();
            continue;
        }
        const int h = PageHeightIn(page);
        page->setGeometry(0, y, content_->width(), h);
        page->show();
        y += h;
    }
    if (restore != 0 && changed)
        verticalScrollBar()->setValue(restore); // the scroll bar keeps it inside the range
}

void CPropsScrollingWnd::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (inUpdate_)
        return;
    UpdateScrollRange();
    for (CPropertyDialog* page : pages_)
        if (!page->isHidden())
            page->resize(content_->width(), PageHeightIn(page));
}

// ---- No selection ----------------------------------------------------------------------------

void CPropsNoSel::OnInitDialog()
{
    const int width = 220;
    AddTitle("未選取", width);
    const char* labels[] = {"資料夾:", "檔案:", "最早資料庫日期:", "最晚資料庫日期:"};
    const int ids[] = {IDC_FOLDERS, IDC_FILES, IDC_FIRST_DATE, IDC_LAST_DATE};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setGeometry(5, 28 + 20 * i, 95, 18);
        AddReadOnlyEdit(ids[i], QRect(100, 28 + 20 * i, width - 105, 18));
    }
    resize(width, 28 + 20 * 4 + 4);
}

void CPropsNoSel::UpdateProperties()
{
    const int ids[] = {IDC_FOLDERS, IDC_FILES, IDC_FIRST_DATE, IDC_LAST_DATE};
    std::string texts[4];
    IBrowser* browser = bar_ ? bar_->GetBrowser() : nullptr;
    if (bar_ && bar_->GetSelection().GetCount() == 0 && browser) {
        CDirRefTable shown;
        browser->GetEntries(4, shown, 0);
        int folders = 0;
        int files = 0;
        FILETIME first{}, last{};
        bool any = false;
        for (std::int32_t i = 0; i < shown.GetCount(); ++i) {
            DirEntryRefCountPtr entry = shown.GetAtOrNull(i);
            if (!entry)
                continue;
            (entry->IsContainer() ? folders : files) += 1;
            const FILETIME date = entry->GetDatabaseDate(0);
            if (date.dwLowDateTime == 0 && date.dwHighDateTime == 0)
                continue;
            if (!any || CompareFileTime(&date, &first) < 0)
                first = date;
            if (!any || CompareFileTime(&date, &last) > 0)
                last = date;
            any = true;
        }
        texts[0] = std::to_string(folders);
        texts[1] = std::to_string(files);
        if (any) {
            for (int k = 0; k < 2; ++k) {
                SYSTEMTIME st{};
                char buffer[256] = {};
                FileTimeToSystemTime(k == 0 ? &first : &last, &st);
                FormatLocaleDateTime(st, buffer, sizeof buffer, true, true);
                texts[2 + k] = buffer;
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(this, ids[i], texts[i].c_str());
}
