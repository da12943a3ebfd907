#include "printlayout/composer/SavePageDialog.h"

#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/TemplateFolders.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"

#include <QLineEdit>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

enum : int { IDC_SAVE_TREE = 1094, IDC_SAVE_NAME = 1095, IDC_SAVE_NEW_FOLDER = 1096 };

constexpr int kNameRoom = 253;
constexpr DWORD kSaveChild = dialogstyles::kVisible | WS_TABSTOP;

const DialogItemResource kSaveItems[] = {
    {"Button", "頁面", -1, 7, 7, 221, 36, dialogstyles::kVisible | BS_GROUPBOX},
    {"Static", "名稱(&A):", -1, 15, 23, 40, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_SAVE_NAME, 58, 21, 162, 13, kSaveChild | WS_BORDER},
    {"Button", "資料夾(&F)", -1, 7, 48, 221, 156, dialogstyles::kVisible | BS_GROUPBOX},
    {"CDirTreeCtrl", "", IDC_SAVE_TREE, 15, 60, 205, 118, kSaveChild | WS_BORDER},
    {"Button", "新增資料夾(&N)", IDC_SAVE_NEW_FOLDER, 15, 184, 70, 14, kSaveChild | BS_PUSHBUTTON},
    {"Button", "確定", IDOK, 121, 213, 50, 14, kSaveChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 178, 213, 50, 14, kSaveChild | BS_PUSHBUTTON},
};

void RegisterSaveDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource dialog = {"另存新頁面", 0, 0, 235, 234, DS_SETFONT, "新細明體", 9, kSaveItems,
                                              std::size(kSaveItems)};
        RegisterDialog(ComposerInstance(), CSavePageDlg::IDD, dialog);
        CDirTreeCtrl::RegisterClass();
    });
}
[[maybe_unused]] const bool kSaveTemplatesListed = ListDialogTemplates([] { RegisterSaveDialog(); });

// Cut to at most limit bytes without splitting a character.
std::string CutUtf8(const std::string& text, int limit)
{
    if (limit <= 0)
        return {};
    if (static_cast<int>(text.size()) <= limit)
        return text;
    std::size_t end = static_cast<std::size_t>(limit);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

CSavePageDlg::CSavePageDlg(std::string folder, std::string name, QWidget* parent)
    : DialogBase(parent), folder_(std::move(folder)), name_(std::move(name))
{
    RegisterSaveDialog();
    LoadTemplate(ComposerInstance(), IDD);
}

int CSavePageDlg::NameLimit(const std::string& folder)
{
    const int limit = kNameRoom - static_cast<int>(folder.size());
    return limit > 0 ? limit : 0;
}

std::string CSavePageDlg::NameText()
{
    auto* edit = qobject_cast<QLineEdit*>(Item(IDC_SAVE_NAME));
    return edit ? edit->text().toStdString() : std::string();
}

BOOL CSavePageDlg::OnInitDialog()
{
    const fs::path name(name_);
    name_ = name.has_extension() ? name.stem().string() : name_;
    SetDlgItemText(this, IDC_SAVE_NAME, name_.c_str());
    tree_ = dynamic_cast<CDirTreeCtrl*>(Item(IDC_SAVE_TREE));
    if (!tree_)
        return FALSE;
    // A template goes where this user may add files: a folder that cannot take it (the installed
    // one, which is root's) gives way to the user's own.
    if (folder_.empty() || !CanAddFilesTo(folder_))
        folder_ = TemplateFolderForNew();
    const ListedTemplateFolders listed = TemplateFoldersToList();
    if (listed.roots.empty())
        return FALSE;
    tree_->Init(listed.roots, listed.names);
    if (!folder_.empty())
        tree_->ExpandPath(folder_, true);
    OnFolderChanged();
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnFolderChanged(); });
    return TRUE;
}

void CSavePageDlg::OnFolderChanged()
{
    if (!tree_)
        return;
    folder_ = tree_->GetCurrentPath();
    const int limit = NameLimit(folder_);
    auto* edit = qobject_cast<QLineEdit*>(Item(IDC_SAVE_NAME));
    const std::string cut = CutUtf8(NameText(), limit);
    if (edit) {
        if (cut != NameText())
            edit->setText(QString::fromStdString(cut));
        edit->setMaxLength(limit > 0 ? limit : 0);
    }
    name_ = cut;
}

bool CSavePageDlg::OnCommand(UINT id)
{
    if (id == IDC_SAVE_NEW_FOLDER) {
        OnNewFolder();
        return true;
    }
    return DialogBase::OnCommand(id);
}

void CSavePageDlg::OnNewFolder()
{
    if (!tree_ || tree_->GetCurrentPath().empty())
        return;
    std::error_code ec;
    const std::string base = ComposerString(IDS_TC_NEW_FOLDER);
    fs::path folder = fs::path(tree_->GetCurrentPath()) / base;
    for (int n = 2; fs::exists(folder, ec); ++n)
        folder = fs::path(tree_->GetCurrentPath()) / (base + " (" + std::to_string(n) + ")");
    if (!fs::create_directory(folder, ec))
        return;
    tree_->Refresh();
    tree_->ExpandPath(folder.string(), true);
}

void CSavePageDlg::OnOK()
{
    if (tree_)
        folder_ = tree_->GetCurrentPath();
    // A folder too deep for any name is said so, rather than refusing every name unexplained.
    if (tree_ && NameLimit(folder_) == 0) {
        MessageBox(nullptr, ComposerString(IDS_TC_PATH_TOO_LONG).c_str(), "TemplateComposer", MB_OK | MB_ICONWARNING);
        return;
    }
    name_ = NameText();
    EndDialog(IDOK);
}
