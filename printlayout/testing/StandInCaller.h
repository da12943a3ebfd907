#pragma once
// A stand-in of the print-layout program for the composer's tests: it listens on the caller
// socket of a number, records every frame the composer sends and hands it a page.

#include "printlayout/composer/HandOver.h"

#include <QByteArray>
#include <QObject>

#include <vector>

class QLocalServer;
class QLocalSocket;

namespace printlayouttest {

class StandInCaller : public QObject {
public:
    explicit StandInCaller(long number);
    ~StandInCaller() override;

    bool IsListening() const;
    long Number() const { return number_; }
    // The frames received so far, in order.
    const std::vector<HandOverFrame>& Frames() const { return frames_; }
    // Waits (running events) until at least count frames arrived.
    bool WaitForFrames(std::size_t count);
    // Sends a page text (data kind 3, its bytes as given) to the connected composer.
    bool SendPage(const std::string& text);
    // Sends raw bytes (a frame as a foreign writer might make it).
    bool SendRaw(const QByteArray& bytes);

private:
    long number_;
    QLocalServer* server_;
    QLocalSocket* client_ = nullptr;
    QByteArray buffer_;
    std::vector<HandOverFrame> frames_;
};

} // namespace printlayouttest
