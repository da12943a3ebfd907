#pragma once
// The slide show's transition worker: one thread per show that draws the frames of the
// prepared transition into the show's frame pictures and posts WM_SLIDESHOW_FRAMES_READY.
//
// Threads: the show (user-interface thread) fills the block and sets start only while the
// worker is idle (it resets idle first); the worker reads the block and the two pictures and
// writes the frames until it sets idle again. Abort makes it stop between frames; quit ends it.

#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <QImage>

#include <thread>
#include <vector>

struct CSlideShow::Worker {
    explicit Worker(HWND owner);
    ~Worker();  // quits and joins

    // Stops a drawing between frames and waits until the worker is idle.
    void Halt();
    // Hands the worker a transition to draw (it must be idle).
    void Begin(int transition, int frameCount, WPARAM generation);

    Event start{false, false};
    Event quit{true, false};
    Event abort{false, false};
    // Clear until the worker first waits, so that no late start of its thread can signal it
    // after a first Begin.
    Event idle{true, false};
    int frameCount = 0;
    int transition = -1;
    WPARAM generation = 0;
    const QImage* from = nullptr;
    const QImage* to = nullptr;
    std::vector<QImage>* frames = nullptr;
    HWND owner = nullptr;

private:
    void Run();
    std::thread thread_;
};
