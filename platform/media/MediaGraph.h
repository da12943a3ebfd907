#pragma once
// One video or sound file played as a filter graph played it for the slide show: open (render)
// a file, run, pause, stop, rewind and close it, the video drawn in a child window of the
// caller's window, and the end of the media reported to a window as a posted message whose
// wParam is EC_COMPLETE. Built on Qt Multimedia (QMediaPlayer, QAudioOutput, QVideoWidget), whose
// Debian backend is GStreamer. A machine without a sound device plays the sound to no device and
// still completes.
//
// A file that cannot be played leaves an open graph that never completes, as an empty graph did:
// the caller is told nothing more.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class QWidget;

enum : long { EC_COMPLETE = 0x01 };

class MediaGraph {
public:
    MediaGraph();
    MediaGraph(const MediaGraph&) = delete;
    MediaGraph& operator=(const MediaGraph&) = delete;
    ~MediaGraph();

    // Whether this machine has a media backend at all.
    static bool IsBackendAvailable();

    // Renders the file (closing what was open): video goes into a hidden child window of
    // videoParent (none: sound only); the end posts message to notify. False when no backend
    // can play anything; a file that cannot be played still opens (and never completes).
    bool Open(const std::string& path, QWidget* videoParent, HWND notify, UINT message);
    void Close();
    bool IsOpen() const { return player_ != nullptr; }

    void Run();
    void Pause();
    void Stop();
    void Rewind();
    bool IsRunning() const;

    // The video's own size, empty until the backend knows it (or for sound).
    QSize GetNativeVideoSize() const;
    // Called when the native size becomes known, for the caller to place the video.
    void SetVideoSizeHandler(std::function<void()> handler) { onVideoSize_ = std::move(handler); }
    void SetVideoRect(const QRect& rect);
    void ShowVideo(bool show);
    void SetBorderColour(COLORREF colour);
    QWidget* GetVideoWindow() const;

private:
    void Notify(long code);

    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    QVideoWidget* video_ = nullptr;  // a child of the caller's window, deleted by Close
    HWND notify_ = nullptr;
    UINT message_ = 0;
    std::function<void()> onVideoSize_;
};
