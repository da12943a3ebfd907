#include "printlayout/engine/controls/PropertiesView.h"

#include "printlayout/engine/Page.h"

#include "platform/ui/DialogTemplates.h"

CPropertiesView::CPropertiesView(HINSTANCE module, UINT templateId) : module_(module), templateId_(templateId) {}

bool CPropertiesView::Create(QWidget* parent)
{
    std::optional<DialogTemplate> form = FindDialogTemplate(module_, templateId_);
    if (!form)
        return false;
    setParent(parent);
    BuildDialogControls(this, *form);
    return true;
}

void CPropertiesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    OnShowView();
}

void CPropertiesView::TellHolder(int command)
{
    if (QWidget* holder = parentWidget())
        SendMessage(WindowHandle(holder), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED), 0);
}

void CPropertiesView::OnViewOK()
{
    if (page_)
        page_->OnViewOK();
    TellHolder(ID_VIEW_ENDED_OK);
}

void CPropertiesView::OnViewCancel()
{
    if (page_)
        page_->OnViewCancel();
    TellHolder(ID_VIEW_ENDED_CANCEL);
}

void CPropertiesView::OnViewRestart()
{
    if (page_)
        page_->OnViewRestart();
}

bool CPropertiesView::OnCommand(UINT id)
{
    if (id == IDC_VIEW_OK)
        OnViewOK();
    else if (id == IDC_VIEW_CANCEL)
        OnViewCancel();
    else
        return CommandTarget::OnCommand(id);
    return true;
}

LRESULT CPropertiesView::WindowProc(Message& message)
{
    if (message.message != WM_COMMAND)
        return 0;
    const int id = static_cast<int>(message.wParam & 0xFFFF);
    const WORD code = static_cast<WORD>((message.wParam >> 16) & 0xFFFF);
    if (code != 0)
        OnControlNotify(id, code);
    else
        OnCommand(static_cast<UINT>(id));
    return 0;
}
