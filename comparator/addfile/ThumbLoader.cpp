#include "comparator/addfile/ThumbLoader.h"

#include "imaging/Dib.h"
#include "plugins/host/Image.h"

#include <QCoreApplication>
#include <QThread>

#include <cassert>

namespace {

bool OnUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

std::unique_ptr<ThumbLoadResult> DecodeThumbRequest(ThumbLoadRequest& request)
{
    // Decoding here would stall the list; only the worker (or a test's own thread) decodes.
    assert(!OnUserInterfaceThread());
    auto result = std::make_unique<ThumbLoadResult>();
    if (request.image) {
        DecodeOptions options;
        options.targetWidth = request.width;
        options.targetHeight = request.height;
        options.targetDepth = request.colourDepth;
        options.decoderRequest = request.flags;
        options.gamma = request.gamma;
        if (request.image->Decode(options)) {
            if (HBITMAP bitmap = request.image->GetPageBitmap(-1)) {
                auto dib = std::make_unique<Dib>();
                if (dib->FromBitmap(bitmap))
                    result->picture = dib.release();
            }
        }
        request.image->Reset(false);
    }
    result->image = std::move(request.image);
    result->tag = std::move(request.tag);
    return result;
}

CThumbLoader::CThumbLoader() : worker_([this] { Run(); }) {}

CThumbLoader::~CThumbLoader()
{
    // The worker looks at quit between decodes, so this waits for the decode in hand only.
    quit_.Set();
    done_.Wait(INFINITE);
    worker_.join();
}

void CThumbLoader::Post(ThumbLoadRequest request)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_front(std::move(request));
    }
    request_.Set();
}

void CThumbLoader::Run()
{
    done_.Reset();
    idle_.Set();
    WaitObject* const wakers[] = {&request_, &quit_};
    for (;;) {
        if (WaitForMultipleObjects(2, wakers, false, INFINITE) != WAIT_OBJECT_0)
            break;
        bool quit = false;
        while (!quit) {
            if (quit_.Wait(0) == WAIT_OBJECT_0) {
                quit = true;
                break;
            }
            if (!DecodeNext())
                break;
        }
        idle_.Set();
        if (quit)
            break;
    }
    idle_.Set();
    done_.Set();
}

bool CThumbLoader::DecodeNext()
{
    ThumbLoadRequest request;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (queue_.empty())
            return false;
        request = std::move(queue_.front());
        queue_.pop_front();
    }
    idle_.Reset();
    const HWND window = request.window;
    PostMessage(window, WM_THUMB_LOADED, 0, DecodeThumbRequest(request));
    return true;
}
