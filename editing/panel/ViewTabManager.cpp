#include "editing/panel/ViewTabManager.h"

#include "editing/panel/PanelResources.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include <cmath>

namespace {

QString Text(UINT id)
{
    return QString::fromStdString(PanelString(id));
}

} // namespace

CViewTabManager::CViewTabManager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CViewTabManager"));
}

CViewTabManager::~CViewTabManager()
{
    delete tabs_;
}

BOOL CViewTabManager::Create(QWidget* parent)
{
    if (parent)
        setParent(parent);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QString::number(kTabControlId));
    tabs_->setFocusPolicy(Qt::StrongFocus);
    tabs_->addTab(Text(IDS_SAVED_TAB));
    tabs_->addTab(Text(IDS_CURRENT_TAB));
    tabs_->addTab(Text(IDS_EDIT_TAB));
    tabs_->installEventFilter(this);
    struct Made {
        CEditDIBView* view;
        UINT caption;
    };
    for (const Made& made : {Made{&edit_, IDS_PREVIEW_TAB}, Made{&saved_, IDS_SAVED_TAB},
                             Made{&current_, IDS_CURRENT_TAB}}) {
        made.view->setParent(this);
        made.view->SetCaption(PanelString(made.caption));
        made.view->hide();
    }
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(editIndex_);
    currentTab_ = editIndex_;
    shown_ = &edit_;
    Layout();
    return TRUE;
}

CEditDIBView* CViewTabManager::ViewOfTab(int index)
{
    if (index == savedIndex_)
        return &saved_;
    if (index == currentIndex_)
        return &current_;
    if (index == editIndex_)
        return &edit_;
    return nullptr;
}

void CViewTabManager::SelectTab(int index, BOOL force)
{
    if (!tabs_ || (index == tabs_->currentIndex() && !force))
        return;
    CEditDIBView* next = ViewOfTab(index);
    if (!next)
        return;
    int num = 1, den = 1;
    POINT spot{0, 0};
    if (shown_) {
        shown_->GetZoomRatio(&num, &den);
        spot = shown_->GetScrollPosition();
    }
    const int previous = currentTab_;
    {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(index);
    }
    if (notify_)
        if (QWidget* main = QApplication::activeWindow())
            SendMessage(WindowHandle(main), kTabChanged, static_cast<WPARAM>(previous), static_cast<LPARAM>(index));
    currentTab_ = index;
    shown_ = next;
    for (CEditDIBView* view : {&saved_, &current_, &edit_})
        if (view != next)
            view->hide();
    // Shown first: a hidden view has not taken its size yet, and would clamp the scroll to the
    // ranges of its old one.
    next->show();
    next->SetZoomAndPreviewZoom(num, den, FALSE);
    const POINT now = next->GetScrollPosition();
    next->ScrollByLinked(spot.x - now.x, spot.y - now.y, FALSE);
}

void CViewTabManager::ReplaceTab(int index, const QString& label)
{
    if (!tabs_ || index < 0 || index > tabs_->count())
        return;
    const QSignalBlocker quiet(tabs_);
    const int selected = tabs_->currentIndex();
    if (index < tabs_->count())
        tabs_->removeTab(index);
    tabs_->insertTab(index, label);
    if (selected >= 0 && selected < tabs_->count())
        tabs_->setCurrentIndex(selected);
}

void CViewTabManager::SetSavedTabLabel(const char* text)
{
    QString label = Text(IDS_SAVED_TAB);
    if (text)
        label += " (" + Text(IDS_AFTER_CAPTION) + " " + QString::fromUtf8(text) + ")";
    ReplaceTab(savedIndex_, label);
}

void CViewTabManager::SetCurrentTabLabel(const char* text)
{
    QString label = Text(IDS_CURRENT_TAB);
    if (text && *text)
        label += " (" + Text(IDS_AFTER_CAPTION) + ": " + QString::fromUtf8(text) + ")";
    ReplaceTab(currentIndex_, label);
}

void CViewTabManager::SetEditTabLabel(const char* text)
{
    QString label = Text(IDS_EDIT_TAB);
    if (text)
        label += ": " + QString::fromUtf8(text);
    ReplaceTab(editIndex_, label);
}

void CViewTabManager::ShowEditTab(BOOL show)
{
    if (!tabs_)
        return;
    if (show && !IsEditTabShown()) {
        const QSignalBlocker quiet(tabs_);
        tabs_->insertTab(editIndex_, Text(IDS_EDIT_TAB));
    } else if (!show && IsEditTabShown()) {
        const QSignalBlocker quiet(tabs_);
        tabs_->removeTab(editIndex_);
    }
}

BOOL CViewTabManager::IsEditTabShown() const
{
    return tabs_ && tabs_->count() > editIndex_ ? TRUE : FALSE;
}

QString CViewTabManager::TabLabel(int index) const
{
    return tabs_ ? tabs_->tabText(index) : QString();
}

int CViewTabManager::TabCount() const
{
    return tabs_ ? tabs_->count() : 0;
}

void CViewTabManager::SetSavedDib(Dib* dib)
{
    saved_.SetDib(dib, TRUE);
}

void CViewTabManager::SetCurrentDib(Dib* dib)
{
    current_.SetDib(dib, TRUE);
}

void CViewTabManager::SetEditDib(Dib* dib)
{
    edit_.SetDib(dib, TRUE);
}

void CViewTabManager::SetShownViewZoom(int num, int den, BOOL updateBrush, BOOL refresh)
{
    if (!shown_)
        return;
    shown_->SetZoomAndPreviewZoom(num, den, updateBrush);
    if (refresh && shown_ == &edit_)
        if (IEditViewManager* manager = edit_.GetEditMgr())
            manager->RefreshPreview(TRUE, TRUE, TRUE, FALSE);
}

int CViewTabManager::GetShownViewZoomPercent() const
{
    return shown_ ? static_cast<int>(std::trunc(shown_->GetZoom() * 100 + 0.5)) : 0;
}

void CViewTabManager::SetFastReduction(BOOL on)
{
    for (CEditDIBView* view : {&saved_, &current_, &edit_})
        view->SetFastReduction(on);
}

void CViewTabManager::ShowTabStrip(BOOL show)
{
    stripShown_ = show;
    if (tabs_)
        tabs_->setVisible(show != 0);
    Layout();
}

void CViewTabManager::ShowSavedTab(BOOL show)
{
    if (!tabs_ || (show != 0) == (savedIndex_ >= 0))
        return;
    if (!show) {
        const QSignalBlocker quiet(tabs_);
        tabs_->removeTab(savedIndex_);
        savedIndex_ = -1;
        currentIndex_ = 0;
        editIndex_ = 1;
        currentTab_ = tabs_->currentIndex();
        return;
    }
    // The saved tab comes back in front of the others.
    savedIndex_ = kSavedTab;
    currentIndex_ = kCurrentTab;
    editIndex_ = kEditTab;
    {
        const QSignalBlocker quiet(tabs_);
        tabs_->insertTab(savedIndex_, QString());
    }
    SetSavedTabLabel(nullptr);
    currentTab_ = tabs_->currentIndex();
}

void CViewTabManager::Layout()
{
    if (!shown_)
        return;
    const int strip = stripShown_ ? kStripHeight : 0;
    if (tabs_)
        tabs_->setGeometry(0, 0, width(), strip);
    const QRect area(0, strip, width(), std::max(0, height() - strip));
    for (CEditDIBView* view : {&saved_, &current_, &edit_}) {
        view->setGeometry(area);
        view->hide();
    }
    shown_->show();
}

void CViewTabManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

bool CViewTabManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tabs_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const int at = tabs_->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (at >= 0)
            SelectTab(at, TRUE);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        const int step = key == Qt::Key_Left ? -1 : 1;
        const int next = std::clamp(tabs_->currentIndex() + step, 0, tabs_->count() - 1);
        SelectTab(next, TRUE);
        return true;
    }
    return false;
}
