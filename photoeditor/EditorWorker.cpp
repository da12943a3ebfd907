#include "photoeditor/EditorWorker.h"

#include <QCoreApplication>

#include <cassert>

CQORPhotoEditorThread::CQORPhotoEditorThread()
{
    thread_.setObjectName("photo editor window");
    jobTarget_ = new QObject;
    jobTarget_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, jobTarget_, &QObject::deleteLater);
    thread_.start();
}

CQORPhotoEditorThread::~CQORPhotoEditorThread()
{
    stop_ = true;
    thread_.requestInterruption();
    thread_.quit();
    thread_.wait(); // the target went with the thread's end (deleteLater on finished)
}

void CQORPhotoEditorThread::Post(Job job, Job done)
{
    assert(QThread::currentThread() == thread());
    ++pending_;
    QMetaObject::invokeMethod(jobTarget_, [this, job = std::move(job), done = std::move(done)]() mutable {
        if (!stop_)
            job();
        // Queued to this object on the main thread: dropped if the window is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                --pending_;
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}
