#include "app/Frames.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "platform/files/Paths.h"

#include <QCloseEvent>

CLumvexFrame::CLumvexFrame(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
                           CLumvexColorManager* colorManager)
    : CommandFrame(AppInstance()), context_(context), handlers_(handlers), options_(options),
      colorManager_(colorManager)
{
    setAttribute(Qt::WA_DeleteOnClose);
    frame_ = Handle();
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

// ---- Viewer ----

Viewer::~Viewer()
{
    if (!closed_) {
        closed_ = true;
        LeaveNotices();
        OnClosed(context_);
        context_ = nullptr;
    }
}

bool Viewer::Create()
{
    LoadFrame(IDR_VIEWERFRAME);
    resize(800, 600);
    return true;
}

void Viewer::Show()
{
    show();
}

bool Viewer::Open(const std::vector<std::string>& paths, int current)
{
    if (paths.empty())
        return false;
    paths_ = paths;
    if (current >= 0 && current < static_cast<int>(paths.size()))
        setWindowTitle(QString::fromStdString(paths[static_cast<std::size_t>(current)]));
    return true;
}

bool Viewer::StartFolderSync(const std::string& folder)
{
    files::FileFacts facts;
    if (files::GetFileFacts(folder, &facts) != ERROR_SUCCESS || !facts.isFolder)
        return false;
    syncFolder_ = folder;
    return true;
}

LRESULT Viewer::WindowProc(Message& message)
{
    if (message.message != WM_VIEWER_OPEN)
        return CLumvexFrame::WindowProc(message);
    const ViewerOpenRequest* request = message.PayloadAs<ViewerOpenRequest>();
    if (!request || request->paths.empty())
        return 0;
    std::vector<std::string> paths = request->add ? paths_ : std::vector<std::string>();
    int current = static_cast<int>(paths.size()) + request->current;
    paths.insert(paths.end(), request->paths.begin(), request->paths.end());
    if (!Open(paths, current))
        return 0;
    openFlags_ = request->flags;
    return 1;
}

BOOL Viewer::OnIdle(LONG count)
{
    return FALSE;
}

void Viewer::OnClosed(CDataManagerContext* context)
{
    if (CLumvexApp* app = TheApp())
        app->OnViewerClosed(this, context);
    else if (context) {
        context->Shutdown();
        delete context;
    }
}
