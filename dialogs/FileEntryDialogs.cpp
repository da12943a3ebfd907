#include "dialogs/FileEntryDialogs.h"

#include "core/PathUtils.h"
#include "core/ShellUtils.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "model/VirtualFolder.h"
#include "platform/base/Text.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kPasswordItems[] = {
    {"Static", "", 3823, 7, 7, 200, 20, kVisible},
    {"Edit", "", 3822, 7, 30, 200, 14, kTab | WS_BORDER | ES_PASSWORD},
    {"Button", "確定", IDOK, 102, 52, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON | WS_DISABLED},
    {"Button", "取消", IDCANCEL, 157, 52, 50, 14, kTab},
};
const DialogResource kPassword = {"輸入密碼", 0, 0, 214, 73, DS_SETFONT, "MS Shell Dlg", 8, kPasswordItems,
                                  std::size(kPasswordItems)};

const DialogItemResource kFavoritesItems[] = {
    {"Static", "", 3804, 7, 7, 20, 20, kVisible | 3},
    {"Static", "", 3803, 32, 10, 175, 16, kVisible},
    {"Static", "名稱(&N):", -1, 7, 34, 200, 10, kVisible},
    {"Edit", "", 3805, 7, 45, 200, 14, kTab | WS_BORDER},
    {"Button", "確定", IDOK, 102, 66, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 157, 66, 50, 14, kTab},
};
const DialogResource kFavorites = {"加入我的最愛", 0, 0, 214, 87, DS_SETFONT, "MS Shell Dlg", 8, kFavoritesItems,
                                   std::size(kFavoritesItems)};

const DialogItemResource kBasketItems[] = {
    {"Button", "永久刪除選取的檔案(&D)", 10085, 7, 7, 220, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "從影像籃中移除選取的檔案(&R)", 10086, 7, 21, 220, 10, kTab | BS_AUTORADIOBUTTON},
    {"Button", "確定", IDOK, 122, 40, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 177, 40, 50, 14, kTab},
};
const DialogResource kBasket = {"刪除", 0, 0, 234, 61, DS_SETFONT, "MS Shell Dlg", 8, kBasketItems,
                                std::size(kBasketItems)};

// String 1119 of the program.
const char kNameCharacters[] = "檔案名稱不能包含下列任何字元:\n\\ / : * ? \" < > |";
constexpr char kForbidden[] = "\\/:*?\"<>|";

void RegisterTemplates()
{
    static const bool registered = [] {
        RegisterDialog(DialogsModule(), IDD_ARC_PASSWORD, kPassword);
        RegisterDialog(DialogsModule(), IDD_ADD_TO_FAVORITES, kFavorites);
        RegisterDialog(DialogsModule(), IDD_IMAGE_BASKET_DELETE, kBasket);
        return true;
    }();
    (void)registered;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

QWidget* FirstFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

std::string ProposedShortcutName(const std::string& path)
{
    std::string title = path;
    while (title.size() > 1 && title.back() == '/')
        title.pop_back();
    const auto slash = title.rfind('/');
    if (slash != std::string::npos && title.size() > 1)
        title = title.substr(slash + 1);
    title.resize(Utf8CutLength(title.c_str(), title.size(), 259));
    std::string name;
    for (char c : title)
        if (!std::strchr(kForbidden, c))
            name += c;
    return name;
}

// ---- Favourites ---------------------------------------------------------------------------

CAddToFavoritesDlg::CAddToFavoritesDlg(QWidget* parent, DirEntryRefCountPtr entry)
    : DialogBase(parent), entry_(std::move(entry))
{
    RegisterTemplates();
    LoadTemplate(DialogsModule(), IDD_ADD_TO_FAVORITES);
}

BOOL CAddToFavoritesDlg::OnInitDialog()
{
    std::string text;
    if (entry_) {
        if (entry_->IsContainer()) {
            RefCountPtr<CVirtualFolder> folder;
            entry_->OpenAsFolder(folder);
            text = folder ? folder->GetPath() : entry_->GetPath();
        } else {
            text = entry_->GetPath();
        }
    }
    if (auto* target = qobject_cast<QLabel*>(Item(3803))) {
        target->setToolTip(QString::fromStdString(text));
        target->setText(target->fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideMiddle,
                                                         std::max(target->width(), 40)));
    }
    if (auto* icon = qobject_cast<QLabel*>(Item(3804)); icon && entry_)
        icon->setPixmap(entry_->GetIcon(true).pixmap(32, 32));
    SetDlgItemText(this, 3805, ProposedShortcutName(text).c_str());
    OnControlNotify(3805, EN_CHANGE);
    return TRUE;
}

void CAddToFavoritesDlg::OnControlNotify(int id, WORD code)
{
    if (id == 3805 && code == EN_CHANGE)
        EnableDlgItem(this, IDOK, !Trimmed(GetDlgItemText(this, 3805)).empty());
}

void CAddToFavoritesDlg::OnOK()
{
    const std::string name = Trimmed(GetDlgItemText(this, 3805));
    if (!ValidateFileName(nullptr, name.c_str())) {
        MessageBox(WindowHandle(this), kNameCharacters, windowTitle().toUtf8().constData(), MB_OK | MB_ICONWARNING);
        if (auto* edit = qobject_cast<QLineEdit*>(Item(3805))) {
            edit->selectAll();
            edit->setFocus();
        }
        return;
    }
    name_ = name;
    if (entry_ && !entry_->IsContainer(false, true)) {
        char changed[520 + 1];
        if (name_.size() + 5 <= 520 && ChangeExtension(name_.c_str(), "lnk", changed))
            name_ = changed;
    }
    EndDialog(IDOK);
}

// ---- Archive password -----------------------------------------------------------------------

CArcPasswordDlg::CArcPasswordDlg(QWidget* parent) : DialogBase(parent)
{
    RegisterTemplates();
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
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(check_, grid->rowCount(), 0, 1, grid->columnCount());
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
    RegisterTemplates();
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
