#include "sharing/server/ShareMonitor.h"

#include "platform/base/Errors.h"
#include "sharing/server/ShareProgram.h"

#include <QApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kStopWaitMilliseconds = 5000;

QIcon StateIcon(int state)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == 1   ? QColor(0x30, 0xA0, 0x40)
                          : state == 2 ? QColor(0xA0, 0xA0, 0xA0)
                                       : QColor(0xE0, 0xA0, 0x20);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

QString StateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Lumvex Share: starting");
    case 1:
        return QStringLiteral("Lumvex Share: running");
    case 2:
        return QStringLiteral("Lumvex Share: stopped");
    case 3:
        return QStringLiteral("Lumvex Share: stopping");
    default:
        return QStringLiteral("Lumvex Share");
    }
}

} // namespace

ShareMonitor::ShareMonitor(std::function<bool()> trayAvailable) : trayAvailable_(std::move(trayAvailable))
{
    stop_ = menu_.addAction(QStringLiteral("Stop Lumvex Share"));
    QAction* close = menu_.addAction(QStringLiteral("Close"));
    tray_.setContextMenu(&menu_);
    connect(stop_, &QAction::triggered, this, [this] { StopServer(); });
    connect(close, &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(&poll_, &QTimer::timeout, this, [this] { Update(); });
}

ShareMonitor::~ShareMonitor()
{
    listener_.Close();
}

bool ShareMonitor::Start()
{
    if (trayAvailable_ && !trayAvailable_())
        return false;
    const bool listening = listener_.Listen(kMonitorStopName, [] {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }) == ERROR_SUCCESS;
    Update();
    poll_.start(1000);
    tray_.show();
    return listening;
}

void ShareMonitor::Update()
{
    state_ = ShareEventState();
    if (state_ != 2)
        sawServer_ = true;
    else if (sawServer_)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    tray_.setIcon(StateIcon(state_));
    tray_.setToolTip(StateText(state_));
    stop_->setEnabled(state_ == 1);
}

bool ShareMonitor::StopServer()
{
    const bool accepted = SendStopRequest(kShareStopName, kStopWaitMilliseconds);
    Update();
    return accepted;
}
