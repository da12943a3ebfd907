// The list of full-page print sizes and the custom-size dialog.

#include "printing/FullPageFormatDlg.h"

#include "printing/PrintDlg.h"

CFullPageFormatDlg::CFullPageFormatDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
}

bool CFullPageFormatDlg::Create()
{
    ready_ = true;
    return true;
}

bool CFullPageFormatDlg::GetSelectedSize(float*, float*) const
{
    return false;
}

void CFullPageFormatDlg::SelectKind(int kind)
{
    owner_->State().fullPage.nSize = static_cast<std::int8_t>(kind);
}

void CFullPageFormatDlg::SaveCustomFormats() {}

bool CFullPageFormatDlg::OnCommand(UINT id)
{
    return DialogBase::OnCommand(id);
}

void CFullPageFormatDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
}
