#include "printlayout/composer/HandOver.h"

#include "platform/sync/NamedSync.h"

#include <QLocalSocket>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int kConnectWaitMs = 5000;
constexpr int kSendWaitMs = 5000;

template <class T> void Put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <class T> T Get(const char* at)
{
    return qFromLittleEndian<T>(at);
}

} // namespace

std::string CallerSocketPath(long caller)
{
    const std::string folder = NamedObjectFolder();
    if (folder.empty())
        return {};
    // A deep runtime folder would not fit a socket address.
    return SocketReachablePath(folder + "/" + NamedObjectFileName("TemplateComposerCaller-" + std::to_string(caller)));
}

QByteArray EncodeHandOverFrame(const HandOverFrame& frame)
{
    QByteArray out;
    Put<std::uint32_t>(out, frame.message);
    Put<std::uint32_t>(out, frame.dataKind);
    Put<std::int64_t>(out, frame.wParam);
    Put<std::int64_t>(out, frame.lParam);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(frame.text.size()));
    out.append(frame.text.data(), static_cast<qsizetype>(frame.text.size()));
    return out;
}

FrameRead DecodeHandOverFrame(QByteArray& buffer, HandOverFrame* frame)
{
    if (static_cast<std::size_t>(buffer.size()) < kHandOverHeaderSize)
        return FrameRead::NeedMore;
    const char* data = buffer.constData();
    const std::uint64_t length = Get<std::uint32_t>(data + 24);
    if (length > kMaxHandOverText)
        return FrameRead::Refused;
    if (static_cast<std::uint64_t>(buffer.size()) < kHandOverHeaderSize + length)
        return FrameRead::NeedMore;
    frame->message = Get<std::uint32_t>(data);
    frame->dataKind = Get<std::uint32_t>(data + 4);
    frame->wParam = Get<std::int64_t>(data + 8);
    frame->lParam = Get<std::int64_t>(data + 16);
    frame->text.assign(data + kHandOverHeaderSize, static_cast<std::size_t>(length));
    buffer.remove(0, static_cast<qsizetype>(kHandOverHeaderSize + length));
    return FrameRead::Frame;
}

HandOverChannel::HandOverChannel(QObject* parent) : QObject(parent), socket_(new QLocalSocket(this))
{
    QObject::connect(socket_, &QLocalSocket::readyRead, this, [this] { ReadFrames(); });
}

HandOverChannel::~HandOverChannel() = default;

bool HandOverChannel::Connect(long caller)
{
    const std::string path = CallerSocketPath(caller);
    if (path.empty())
        return false;
    socket_->connectToServer(QString::fromStdString(path));
    return socket_->waitForConnected(kConnectWaitMs);
}

bool HandOverChannel::IsConnected() const
{
    return socket_->state() == QLocalSocket::ConnectedState;
}

void HandOverChannel::Post(std::uint32_t message, std::int64_t wParam, std::int64_t lParam)
{
    if (!IsConnected())
        return;
    HandOverFrame frame;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    socket_->write(EncodeHandOverFrame(frame));
}

bool HandOverChannel::Send(const HandOverFrame& frame)
{
    if (!IsConnected())
        return false;
    socket_->write(EncodeHandOverFrame(frame));
    while (socket_->bytesToWrite() > 0)
        if (!socket_->waitForBytesWritten(kSendWaitMs))
            return false;
    return true;
}

void HandOverChannel::ReadFrames()
{
    buffer_.append(socket_->readAll());
    for (;;) {
        HandOverFrame frame;
        const FrameRead read = DecodeHandOverFrame(buffer_, &frame);
        if (read == FrameRead::NeedMore)
            return;
        if (read == FrameRead::Refused) {
            // The stream cannot be trusted past a refused length.
            buffer_.clear();
            socket_->abort();
            return;
        }
        if (handler_)
            handler_(frame);
    }
}
