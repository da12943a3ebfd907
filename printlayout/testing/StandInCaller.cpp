#include "printlayout/testing/StandInCaller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

namespace printlayouttest {

StandInCaller::StandInCaller(long number) : number_(number), server_(new QLocalServer(this))
{
    const QString path = QString::fromStdString(CallerSocketPath(number));
    QLocalServer::removeServer(path);
    server_->listen(path);
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] {
        client_ = server_->nextPendingConnection();
        QObject::connect(client_, &QLocalSocket::readyRead, this, [this] {
            buffer_.append(client_->readAll());
            HandOverFrame frame;
            while (DecodeHandOverFrame(buffer_, &frame) == FrameRead::Frame)
                frames_.push_back(frame);
        });
    });
}

StandInCaller::~StandInCaller()
{
    server_->close();
}

bool StandInCaller::IsListening() const
{
    return server_->isListening();
}

bool StandInCaller::WaitForFrames(std::size_t count)
{
    QDeadlineTimer deadline(20000);
    while (frames_.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return frames_.size() >= count;
}

bool StandInCaller::SendPage(const std::string& text)
{
    HandOverFrame frame;
    frame.message = WM_COPYDATA;
    frame.dataKind = HANDOVER_PAGE_IN;
    frame.text = text;
    return SendRaw(EncodeHandOverFrame(frame));
}

bool StandInCaller::SendRaw(const QByteArray& bytes)
{
    QDeadlineTimer deadline(20000);
    while (!client_ && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!client_)
        return false;
    client_->write(bytes);
    client_->flush();
    return true;
}

} // namespace printlayouttest
