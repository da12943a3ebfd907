#include "browser/LumvexFrame.h"

#include "model/DataManagerContext.h"

CLumvexFrame::CLumvexFrame(HINSTANCE instance, CDataManagerContext* context, CDBNotificationHandlers* handlers,
                           COptions* options, CLumvexColorManager* colorManager)
    : CommandFrame(instance), context_(context), handlers_(handlers), options_(options), colorManager_(colorManager)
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

void CLumvexFrame::CloseOnce()
{
    if (closed_)
        return;
    closed_ = true;
    LeaveNotices();
    CDataManagerContext* context = context_;
    context_ = nullptr;
    OnClosed(context);
}

LRESULT CLumvexFrame::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_CATALOGCHANGE:
        catalogueChanges_.push_back(message.wParam);
        OnCatalogueChange(message.wParam);
        return 0;
    case WM_DESTROY:
        CloseOnce();
        return 0;
    default:
        return CommandFrame::WindowProc(message);
    }
}
