#pragma once
// The base of a page's property views: a form built from a dialog template of the page type's
// module, shown in a window the host names (a pane beside the page, or the page-content
// dialog). Its OK (1016) and Cancel (1017) buttons end the view: OK and Cancel tell the page
// and the window holding the view (command 101 or 102); Restart has the page build its view
// again (after the page's paper types changed).
//
// Used on the user-interface thread only.

#include "platform/resources/Resources.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Window.h"

#include <QWidget>

class CPage;

enum : int {
    IDC_VIEW_OK = 1016,
    IDC_VIEW_CANCEL = 1017,
    // Commands the view sends to the window that holds it.
    ID_VIEW_ENDED_OK = 101,
    ID_VIEW_ENDED_CANCEL = 102,
};

class CPropertiesView : public QWidget, public CommandTarget, public MessageHandler {
public:
    CPropertiesView(HINSTANCE module, UINT templateId);

    // Builds the controls as children of parent; false without the template.
    virtual bool Create(QWidget* parent);
    UINT GetTemplateId() const { return templateId_; }
    void SetPage(CPage* page) { page_ = page; }
    CPage* GetPage() const { return page_; }

    virtual void OnViewOK();
    virtual void OnViewCancel();
    virtual void OnViewRestart();

    bool OnCommand(UINT id) override;
    virtual void OnControlNotify(int id, WORD code) {}
    LRESULT WindowProc(Message& message) override;

protected:
    // Every time the view is shown.
    virtual void OnShowView() {}
    void showEvent(QShowEvent* event) override;

private:
    void TellHolder(int command);

    HINSTANCE module_;
    UINT templateId_;
    CPage* page_ = nullptr;
};
