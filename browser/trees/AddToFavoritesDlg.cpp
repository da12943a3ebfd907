#include "browser/trees/AddToFavoritesDlg.h"

#include "browser/trees/TreeResources.h"
#include "core/ShellUtils.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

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

namespace {

constexpr char kForbidden[] = "\\/:*?\"<>|";
// String 1119 of the program.
constexpr char kNameCharacters[] = "檔案名稱不能包含下列任何字元:\n\\ / : * ? \" < > |";

} // namespace

std::string ProposedFavoriteName(const std::string& title)
{
    std::string name;
    for (char c : title)
        if (!std::strchr(kForbidden, c))
            name += c;
    return name;
}

BOOL CAddToFavoritesDlg::OnInitDialog()
{
    QObject::connect(edit_, &QLineEdit::textChanged, this, [this] {
        EnableDlgItem(this, IDOK, !edit_->text().trimmed().isEmpty());
    });
    edit_->setText(QString::fromStdString(ProposedFavoriteName(entry_ ? entry_->GetTitle() : std::string())));
    EnableDlgItem(this, IDOK, !edit_->text().trimmed().isEmpty());
    edit_->selectAll();
    edit_->setFocus();
    return FALSE;
}

void CAddToFavoritesDlg::OnOK()
{
    const std::string name = edit_->text().trimmed().toStdString();
    // Whatever is wrong with the name, the one message names the characters a name may not hold.
    if (!ValidateFileName(nullptr, name.c_str())) {
        MessageBox(WindowHandle(this), kNameCharacters, windowTitle().toUtf8().constData(), MB_OK | MB_ICONWARNING);
        edit_->selectAll();
        edit_->setFocus();
        return;
    }
    name_ = name;
    EndDialog(IDOK);
}
