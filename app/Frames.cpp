#include "app/Frames.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "platform/files/Paths.h"

#include "core/OptionsViewer.h"
#include "platform/files/Paths.h"
#include "plugins/host/PlugInManager.h"

#include <QCloseEvent>
#include <QKeyEvent>

CLumvexFrame::CLumvexFrame(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
                           CLumvexColorManager* colorManager)
    : CommandFrame(AppInstance()), context_(context), handlers_(handlers), options_(options),
      colorManager_(colorManager)
{
    setAttribute(Qt::WA_DeleteOnClose);
    frame_ = Handle();
    if (handlers_)
        handlers_->AddHandler(this);
    if (context_)
        context_->SetWindow(this);
}

void CLumvexFrame::SetNotificationHandlers(CDBNotificationHandlers* handlers)
{
    if (handlers == handlers_)
        return;
    LeaveNotices();
    handlers_ = handlers;
    if (handlers_)
        handlers_->AddHandler(this);
}

CLumvexFrame::~CLumvexFrame()
{
    LeaveNotices();
}

void CLumvexFrame::LeaveNotices()
{
    if (handlers_)
        handlers_->RemoveHandler(this);
    handlers_ = nullptr;
}

LRESULT CLumvexFrame::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_CATALOGCHANGE:
        catalogueChanges_.push_back(message.wParam);
        return 0;
    case WM_DESTROY:
        if (!closed_) {
            closed_ = true;
            LeaveNotices();
            CDataManagerContext* context = context_;
            context_ = nullptr;
            OnClosed(context);
        }
        return 0;
    default:
        return CommandFrame::WindowProc(message);
    }
}

// ---- CBrowser ----

CBrowser::~CBrowser()
{
    // A browser deleted without its window being destroyed still leaves the application.
    if (!closed_) {
        closed_ = true;
        LeaveNotices();
        OnClosed(context_);
        context_ = nullptr;
    }
}

bool CBrowser::Create()
{
    LoadFrame(IDR_BROWSERFRAME);
    resize(1024, 768);
    show();
    return true;
}

void CBrowser::NavigateToPath(const char* path)
{
    path_ = path ? path : "";
}

BOOL CBrowser::OnIdle(LONG count)
{
    return FALSE;
}

LRESULT CBrowser::WindowProc(Message& message)
{
    if (message.message == WM_DEVICE_REQUEST || message.message == WM_OFFLINE_DISC_REQUEST) {
        if (const DeviceRequest* request = message.PayloadAs<DeviceRequest>())
            deviceRequests_.push_back({message.message, request->kind, request->text});
        return 0;
    }
    return CLumvexFrame::WindowProc(message);
}

void CBrowser::OnClosed(CDataManagerContext* context)
{
    if (CLumvexApp* app = TheApp())
        app->OnBrowserClosed(this, context);
    else if (context) {
        context->Shutdown();
        delete context;
    }
}
