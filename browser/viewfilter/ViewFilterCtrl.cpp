#include "browser/viewfilter/ViewFilterCtrl.h"

#include "browser/filelist/PaneColors.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/ViewFilterResources.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

namespace {

QColor ToQColor(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

constexpr int kMargin = 5;
constexpr int kTop = 3;
constexpr int kBoxHeight = 22;
constexpr int kTextIndent = 25;

} // namespace

CViewFilterCtrl::CViewFilterCtrl(CViewFilter* filter, IViewFilterBrowser* browser)
    : filter_(filter), browser_(browser)
{
    setObjectName("ViewFilter");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CViewFilterCtrl::~CViewFilterCtrl() = default;

void CViewFilterCtrl::Create(QWidget* parent, int id)
{
    setParent(parent);
    setProperty("controlId", id);
    setGeometry(0, 0, 100, kHeight);
    pathBox_ = new CPathBox(browser_, this);
    pathBox_->setProperty("controlId", kPathBoxId);
    button_ = new QPushButton(QString::fromUtf8(ViewFilterString(IDS_LEAVE_FULL_SCREEN)), this);
    button_->setProperty("controlId", kExitButtonId);
    button_->setFont(QApplication::font());
    button_->hide();
    buttonWidth_ = QFontMetrics(button_->font()).horizontalAdvance(button_->text()) + 10;
    QObject::connect(button_, &QPushButton::clicked, this, [this] {
        if (browser_)
            SendMessage(browser_->GetFrameWndFromIBrowser(), WM_COMMAND, ID_VIEW_FULL_SCREEN, 0);
    });
    LayOut();
    show();
}

void CViewFilterCtrl::UpdateText()
{
    if (!pathBox_ || !filter_)
        return;
    if (filter_->IsSelectiveBrowsing()) {
        pathBox_->hide();
        filter_->GetDescription(description_);
        setToolTip(QString::fromStdString(description_));
        update();
        return;
    }
    description_.clear();
    setToolTip(QString());
    pathBox_->show();
    std::string text;
    int icon = -1;
    filter_->GetDescription(text, &icon);
    pathBox_->SetCurrentPath(text, filter_->GetMode(), icon);
}

bool CViewFilterCtrl::PathBoxHasFocus() const
{
    if (!pathBox_)
        return false;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == pathBox_)
            return true;
    return false;
}

void CViewFilterCtrl::SetExitButtonVisible(bool show)
{
    exitButton_ = show;
    if (button_)
        button_->setVisible(show);
    LayOut();
}

void CViewFilterCtrl::LayOut()
{
    if (!pathBox_)
        return;
    const int cx = width();
    if (exitButton_) {
        button_->setGeometry(cx - buttonWidth_ - 6, kTop, buttonWidth_, kBoxHeight);
        pathBox_->setGeometry(kMargin, kTop, cx - buttonWidth_ - 15, kBoxHeight);
    } else {
        pathBox_->setGeometry(kMargin, kTop, cx - 2 * kMargin, kBoxHeight);
    }
}

void CViewFilterCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void CViewFilterCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, ToQColor(GetSelectionTintColor()));
    gradient.setColorAt(1, ToQColor(GetHighlightColor()));
    painter.fillRect(rect(), gradient);
    if (!filter_ || !filter_->IsSelectiveBrowsing())
        return;
    QFont bold = QApplication::font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(ToQColor(GetHighlightTextColor()));
    const QRect area = rect().adjusted(kTextIndent, 0, 0, 0);
    const QString text = QFontMetrics(bold).elidedText(QString::fromStdString(description_), Qt::ElideRight,
                                                       area.width());
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

void CViewFilterCtrl::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (browser_)
        browser_->FocusBrowserWindow();
    repaint();
}

bool CViewFilterCtrl::event(QEvent* event)
{
    // The tip shows only in selective browsing, where the strip paints the description.
    if (event->type() == QEvent::ToolTip && (!filter_ || !filter_->IsSelectiveBrowsing())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
