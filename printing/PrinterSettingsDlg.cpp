// The printer tab of the print dialog.

#include "printing/PrinterSettingsDlg.h"

#include "printing/PrintDlg.h"

CPrinterSettingsDlg::CPrinterSettingsDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
}

bool CPrinterSettingsDlg::Create()
{
    initialised_ = true;
    return true;
}

void CPrinterSettingsDlg::UpdateFromFormat() {}

void CPrinterSettingsDlg::SetPageRange(int, int, bool) {}

bool CPrinterSettingsDlg::GetPageRange(int* from, int* to)
{
    *from = 1;
    *to = owner_->State().pageCount;
    return true;
}

std::string CPrinterSettingsDlg::GetPrinterName() const
{
    return std::string();
}

bool CPrinterSettingsDlg::IsPrinterReady() const
{
    return false;
}

bool CPrinterSettingsDlg::OnCommand(UINT id)
{
    return DialogBase::OnCommand(id);
}

void CPrinterSettingsDlg::OnControlNotify(int, WORD) {}

LRESULT CPrinterSettingsDlg::WindowProc(Message& message)
{
    return DialogBase::WindowProc(message);
}

bool CPrinterSettingsDlg::eventFilter(QObject* watched, QEvent* event)
{
    return DialogBase::eventFilter(watched, event);
}
