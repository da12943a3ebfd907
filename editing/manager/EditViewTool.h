#pragma once
// The edit-view tools' side of the editing mode: CSubject, the list of observers every tool
// keeps; IObserver, what a page implements to hear from the tool it attached to; and
// CEditViewTool, the interface through which the edit view offers a tool its mouse, paint and
// cursor events before handling them itself. A tool that answers TRUE has consumed the event.
//
// CSubject keeps its observers in the core observer list (core/Observer.h); IObserver is that
// list's observer with the editing mode's (code, data) notice. The data of a notice lives only
// for the call.
//
// Threads: the user-interface thread only.

#include "core/Observer.h"
#include "platform/base/Types.h"

class CEditDIBView;
class QWidget;

class IObserver : public Observer {
public:
    virtual void OnSubjectChanged(int code, const void* data) = 0;

private:
    bool Update(Observable* observable, void* hint) final;
};

class CSubject {
public:
    CSubject() = default;
    // Forgets the observers without telling them.
    virtual ~CSubject() = default;
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;

    // Appended, also when already listed.
    void Attach(IObserver* observer);
    // Removes every entry of observer; an observer not listed is no error.
    void Detach(IObserver* observer);
    // OnSubjectChanged(code, data) on each observer in list order.
    void Notify(int code, const void* data);

private:
    Observable observers_;
};

// Mouse flags: bit 0 the left button held.
class CEditViewTool : public CSubject {
public:
    // The view the tool is installed in; null keeps the view already known.
    virtual void AttachView(CEditDIBView* view) {}
    // Left or right button pressed.
    virtual BOOL OnButtonDown(UINT flags, int x, int y) { return FALSE; }
    // Left button released.
    virtual BOOL OnButtonUp(UINT flags, int x, int y) { return FALSE; }
    virtual BOOL OnDoubleClick(UINT flags, int x, int y) { return FALSE; }
    virtual BOOL OnMouseMove(UINT flags, int x, int y) { return FALSE; }
    // TRUE when the tool painted the whole client area itself.
    virtual BOOL OnPaint() { return FALSE; }
    virtual BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) { return FALSE; }
    virtual void SetPointPicking(BOOL on) {}
    virtual void SetColorPickMode(int mode) {}
};
