#include "dialogs/FileEntryDialogs.h"

#include "dialogs/CaptionFilterDialogs.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QThread>

#include <iterator>

namespace {

const DialogItemResource kPasswordItems[] = {
    {"Static", "", 3823, 7, 7, 200, 20, dialogstyles::kVisible},
    {"Edit", "", 3822, 7, 30, 200, 14, dialogstyles::kTab | WS_BORDER | ES_PASSWORD},
    {"Button", "確定", IDOK, 102, 52, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON | WS_DISABLED},
    {"Button", "取消", IDCANCEL, 157, 52, 50, 14, dialogstyles::kTab},
};
const DialogResource kPassword = {"輸入密碼", 0, 0, 214, 73, DS_SETFONT, "MS Shell Dlg", 8, kPasswordItems,
                                  std::size(kPasswordItems)};

const DialogItemResource kBasketItems[] = {
    {"Button", "永久刪除選取的檔案(&D)", 10085, 7, 7, 220, 10, dialogstyles::kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "從影像籃中移除選取的檔案(&R)", 10086, 7, 21, 220, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "確定", IDOK, 122, 40, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 177, 40, 50, 14, dialogstyles::kTab},
};
const DialogResource kBasket = {"刪除", 0, 0, 234, 61, DS_SETFONT, "MS Shell Dlg", 8, kBasketItems,
                                std::size(kBasketItems)};

void RegisterFileEntryTemplates()
{
    static const bool registered = [] {
        RegisterDialog(DialogsModule(), IDD_ARC_PASSWORD, kPassword);
        RegisterDialog(DialogsModule(), IDD_IMAGE_BASKET_DELETE, kBasket);
        return true;
    }();
    (void)registered;
}
[[maybe_unused]] const bool kFileEntryTemplatesListed = ListDialogTemplates([] { RegisterFileEntryTemplates(); });

QWidget* FirstFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

// ---- Archive password -----------------------------------------------------------------------

CArcPasswordDlg::CArcPasswordDlg(QWidget* parent) : DialogBase(parent)
{
    RegisterFileEntryTemplates();
    LoadTemplate(DialogsModule(), IDD_ARC_PASSWORD);
}

BOOL CArcPasswordDlg::OnInitDialog()
{
    SetDlgItemText(this, 3823, prompt_.c_str());
    EnableDlgItem(this, IDOK, false);
    if (QWidget* edit = Item(3822))
        edit->setFocus();
    return FALSE;
}

void CArcPasswordDlg::OnControlNotify(int id, WORD code)
{
    if (id == 3822 && code == EN_CHANGE)
        EnableDlgItem(this, IDOK, !GetDlgItemText(this, 3822).empty());
}

void CArcPasswordDlg::OnOK()
{
    password_ = GetDlgItemText(this, 3822);
    if (password_.empty())
        return;
    SetDlgItemText(this, 3822, "");
    EndDialog(IDOK);
}

void CArcPasswordDlg::OnCancel()
{
    password_.clear();
    SetDlgItemText(this, 3822, "");
    EndDialog(0);
}

bool AskArchivePassword(const std::string& text, std::string* password)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!password || !qobject_cast<QApplication*>(app))
        return false;
    bool ok = false;
    auto ask = [&] {
        CArcPasswordDlg dialog(FirstFrame());
        dialog.SetPrompt(text);
        ok = dialog.DoModal() == IDOK && !dialog.GetPassword().empty();
        if (ok)
            *password = dialog.GetPassword();
    };
    if (QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return ok;
}

// ---- Open dialog with a check box -------------------------------------------------------------

CCheckBoxFileDialog::CCheckBoxFileDialog(bool open, const char* defaultExtension, const char* fileName, DWORD flags,
                                         const char* filter, QWidget* parent)
    : QFileDialog(parent), check_(new QCheckBox(this)), flags_(flags)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (defaultExtension && *defaultExtension)
        setDefaultSuffix(QString::fromUtf8(defaultExtension));
    if (fileName && *fileName) {
        selectFile(QString::fromUtf8(fileName));
    }
    // The system's filter: pairs of description and patterns joined by '|'.
    if (filter && *filter) {
        const QStringList parts = QString::fromUtf8(filter).split('|', Qt::SkipEmptyParts);
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
        setNameFilters(filters);
    }
    check_->setChecked(flags & OFN_READONLY);
    // The box sits under the dialog's own controls, as the read-only box did.
    AddPanelBelowControls(*this, check_);
}

void CCheckBoxFileDialog::SetCheckBoxText(const std::string& text)
{
    check_->setText(QString::fromStdString(text));
}

int CCheckBoxFileDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

std::string CCheckBoxFileDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

DWORD CCheckBoxFileDialog::GetFlags() const
{
    return check_->isChecked() ? (flags_ | OFN_READONLY) : (flags_ & ~DWORD{OFN_READONLY});
}

// ---- Image basket delete --------------------------------------------------------------------

CImageBasketDeleteDialog::CImageBasketDeleteDialog(QWidget* parent) : DialogBase(parent)
{
    RegisterFileEntryTemplates();
    LoadTemplate(DialogsModule(), IDD_IMAGE_BASKET_DELETE);
}

BOOL CImageBasketDeleteDialog::OnInitDialog()
{
    CheckDlgButton(this, 10085, deletePermanently == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, 10086, deletePermanently == 1 ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

void CImageBasketDeleteDialog::OnOK()
{
    deletePermanently = IsDlgButtonChecked(this, 10085) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}
