#include "browser/trees/AddToFavoritesDlg.h"

#include "browser/trees/TreeResources.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAddToFavoritesDlg::CAddToFavoritesDlg(IViewFilterBrowser*, QWidget* owner, const DirEntryRefCountPtr& entry)
    : DialogBase(owner), entry_(entry)
{
    setWindowTitle(QString::fromUtf8(TreeString(IDS_ADD_TO_FAVORITES_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(TreeString(IDS_FAVORITE_NAME)), this));
    edit_ = new QLineEdit(this);
    SetDlgCtrlID(edit_, IDC_FAVORITE_NAME);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
}

BOOL CAddToFavoritesDlg::OnInitDialog()
{
    edit_->setText(QString::fromStdString(entry_ ? entry_->GetTitle() : std::string()));
    edit_->selectAll();
    edit_->setFocus();
    return FALSE;
}

void CAddToFavoritesDlg::OnOK()
{
    name_ = edit_->text().trimmed().toStdString();
    EndDialog(IDOK);
}
