#pragma once
// The page hand-over between the print-layout program (the caller) and the composer.
//
// The caller listens on a local socket named by its number, "-C<number>", in the per-user
// runtime folder (mode 0700, so only the same user reaches it). The composer connects to it
// and every message travels as one frame on that connection, with the numbers the two
// programs have always used: 1124 (the composer is ready, or closing with its result) and
// WM_COPYDATA with data kind 3 (a page for the composer) or 4 (the edited page back).
//
// Frame: message (uint32), data kind (uint32), wParam (int64), lParam (int64), text length
// (uint32), then the text's bytes; all little-endian. A text longer than kMaxHandOverText is
// refused and the connection dropped, as the length comes from another process.
//
// User-interface thread only.

#include "platform/base/Types.h"

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLocalSocket;

enum : UINT {
    WM_TC_HANDOVER = 1124,
    WM_COPYDATA = 0x004A,
};
enum : std::uint32_t {
    HANDOVER_PAGE_IN = 3,
    HANDOVER_PAGE_OUT = 4,
};

inline constexpr std::size_t kMaxHandOverText = 16u << 20;
inline constexpr std::size_t kHandOverHeaderSize = 28;

struct HandOverFrame {
    std::uint32_t message = 0;
    std::uint32_t dataKind = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::string text;
};

// The socket path of caller number n; "" when the runtime folder is unusable.
std::string CallerSocketPath(long caller);

QByteArray EncodeHandOverFrame(const HandOverFrame& frame);

enum class FrameRead { NeedMore, Frame, Refused };
// Takes one frame off the front of buffer when it is whole.
FrameRead DecodeHandOverFrame(QByteArray& buffer, HandOverFrame* frame);

// The composer's end: one connection it makes to the caller's socket. Texts are accepted
// only from that connection.
class HandOverChannel : public QObject {
public:
    using PageHandler = std::function<void(const HandOverFrame& frame)>;

    explicit HandOverChannel(QObject* parent = nullptr);
    ~HandOverChannel() override;

    // Connects to the caller's socket, waiting a moment for it; false when it is not there.
    bool Connect(long caller);
    bool IsConnected() const;
    void SetPageHandler(PageHandler handler) { handler_ = std::move(handler); }

    // Queued as a posted message is.
    void Post(std::uint32_t message, std::int64_t wParam, std::int64_t lParam);
    // Written before the call returns, as a sent message is delivered.
    bool Send(const HandOverFrame& frame);

private:
    void ReadFrames();

    QLocalSocket* socket_;
    QByteArray buffer_;
    PageHandler handler_;
};
