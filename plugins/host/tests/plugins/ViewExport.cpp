// The view of the test decoder for "lvv" files: a plain child window of the host's
// that keeps what the host told it in properties the tests read ("lvxMessages": the message
// numbers in order, "lvxPath": the file, "lvxSize": the last size, "lvxSiblingsAtBirth": the
// views of the same host alive when it was made), and asks the host for its
// double-click action when it is double-clicked.

#include "plugins/interface/LumvexPlugIn.h"

#include <QSize>
#include <QVariant>
#include <QWidget>

namespace {

class TestView : public QWidget {
public:
    TestView(QWidget* parent, LvxViewProc host) : QWidget(parent), host_(host) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (host_)
            host_(parentWidget(), LVX_VIEW_DOUBLE_CLICK, 0, 0);
    }

private:
    LvxViewProc host_;
};

intptr_t ViewProc(LvxWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* view = static_cast<QWidget*>(window);
    QVariantList messages = view->property("lvxMessages").toList();
    messages.append(static_cast<int>(message));
    view->setProperty("lvxMessages", messages);
    if (message == LVX_VIEW_SHOW_FILE)
        view->setProperty("lvxPath", QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
    if (message == LVX_VIEW_SIZE) {
        const auto* size = reinterpret_cast<const int32_t*>(wParam);
        view->setProperty("lvxSize", QSize(size[0], size[1]));
        return 1;
    }
    return 0;
}

} // namespace

LVX_PLUGIN_EXPORT int32_t IDP_CreateView(IdpCreateViewRecord* request)
{
    if (!request || request->kind != 1 || !request->parent)
        return -1;
    auto* parent = static_cast<QWidget*>(request->parent);
    const auto siblings = parent->findChildren<QWidget*>("lvxTestView", Qt::FindDirectChildrenOnly).size();
    auto* view = new TestView(parent, request->hostProc);
    view->setObjectName("lvxTestView");
    view->setProperty("lvxSiblingsAtBirth", static_cast<int>(siblings));
    request->view = static_cast<QWidget*>(view);
    request->viewProc = &ViewProc;
    return 0;
}
