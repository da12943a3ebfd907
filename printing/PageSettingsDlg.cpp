// The page-settings tab of the print dialog.

#include "printing/PageSettingsDlg.h"

#include "printing/PrintDlg.h"

CPageSettingsDlg::CPageSettingsDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
}

bool CPageSettingsDlg::Create()
{
    ready_ = true;
    return true;
}

void CPageSettingsDlg::UpdateFromFormat() {}

void CPageSettingsDlg::EnableAspectOptions(bool) {}

bool CPageSettingsDlg::OnCommand(UINT id)
{
    return DialogBase::OnCommand(id);
}

void CPageSettingsDlg::OnControlNotify(int, WORD) {}

LRESULT CPageSettingsDlg::WindowProc(Message& message)
{
    return DialogBase::WindowProc(message);
}
