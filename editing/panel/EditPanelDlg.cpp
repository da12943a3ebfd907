#include "editing/panel/EditPanelDlg.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

namespace {

// Dialog units of the templates at the usual 8-point font: 4 x 8 units per 6 x 13 pixels.
QSize UnitsToPixels(int width, int height)
{
    return QSize(width * 6 / 4, height * 13 / 8);
}

} // namespace

CEditPanelDlg::CEditPanelDlg() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("EditPanelDlg"));
}

CEditPanelDlg::~CEditPanelDlg()
{
    // The filter dialog may live in another window while a sheet is open; it is ours.
    if (filter_.parentWidget() != this)
        filter_.setParent(nullptr);
}

BOOL CEditPanelDlg::Create(QWidget* parent)
{
    setParent(parent);
    resize(UnitsToPixels(kWidthUnits, kHeightUnits));
    filter_.Create(this);
    chooser_.Create(this);
    altChooser_.Create(this);
    filter_.setGeometry(rect());
    chooser_.setGeometry(rect());
    altChooser_.move(0, 0);
    filter_.hide();
    altChooser_.hide();
    chooser_.show();
    shown_ = kChooserPage;
    return TRUE;
}

void CEditPanelDlg::ShowFilterDialog()
{
    if (altChooser_.GetHostKind() == 1) {
        QWidget* pane = parentWidget();
        QWidget* outer = pane ? pane->parentWidget() : nullptr;
        if (pane)
            pane->hide();
        if (outer && filter_.parentWidget() != outer) {
            filter_.setParent(outer);
            // Where the grandparent lays its children out, the filter dialog takes the hidden
            // pane's place there, at the size it needs; placed bare it would be cut off.
            if (auto* column = qobject_cast<QBoxLayout*>(outer->layout()))
                column->insertWidget(column->indexOf(pane) + 1, &filter_);
        }
        if (outer)
            resize(filter_.size());
    }
    filter_.show();
    filter_.RefreshTitle();
    chooser_.hide();
    altChooser_.hide();
}

void CEditPanelDlg::ShowAltChooser()
{
    if (altChooser_.GetHostKind() == 1) {
        if (QWidget* pane = parentWidget())
            pane->show();
        if (filter_.parentWidget() != this) {
            if (QLayout* column = filter_.parentWidget() ? filter_.parentWidget()->layout() : nullptr)
                column->removeWidget(&filter_);
            filter_.setParent(this);
        }
    }
    resize(altChooser_.size());
    filter_.hide();
    chooser_.hide();
    altChooser_.show();
    altChooser_.RefreshAll();
}

QSize CEditPanelDlg::sizeHint() const
{
    const QSize chooser = UnitsToPixels(kWidthUnits, kHeightUnits);
    if (shown_ == kFilterPage && filter_.parentWidget() == this)
        return chooser.expandedTo(filter_.sizeHint());
    if (shown_ == kAltChooserPage)
        return altChooser_.size();
    return chooser;
}

QSize CEditPanelDlg::minimumSizeHint() const
{
    // The filter dialog scrolls its sheet above its buttons: it may be lower than it needs.
    if (shown_ == kFilterPage && filter_.parentWidget() == this)
        return QSize(sizeHint().width(), filter_.LeastHeight());
    return sizeHint();
}

bool CEditPanelDlg::event(QEvent* event)
{
    // The filter dialog grew around a sheet: the panel's own size follows, up to its holder.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void CEditPanelDlg::ShowPage(int page)
{
    shown_ = page;
    updateGeometry();
    switch (page) {
    case kFilterPage:
        ShowFilterDialog();
        break;
    case kChooserPage:
        filter_.hide();
        altChooser_.hide();
        chooser_.show();
        chooser_.UpdateButtons();
        break;
    case kAltChooserPage:
        ShowAltChooser();
        break;
    default:
        break;
    }
}

void CEditPanelDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect area(QPoint(0, 0), event->size());
    chooser_.setGeometry(area);
    if (altChooser_.GetHostKind() != 1)
        filter_.setGeometry(area);
}
