#include "printlayout/composer/ExportDialog.h"

#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/TemplateFolders.h"
#include "printlayout/engine/TemplatePackage.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

enum : int {
    IDC_EXPORT_TREE = 1084,
    IDC_EXPORT_SUBFOLDERS = 1085,
    IDC_EXPORT_BROWSE = 1087,
    IDC_EXPORT_TARGET = 1143,
};

constexpr std::size_t kMaxPath = 260;
constexpr DWORD kExportChild = dialogstyles::kVisible | WS_TABSTOP;

const DialogItemResource kExportItems[] = {
    {"CDirTreeCtrl", "", IDC_EXPORT_TREE, 7, 7, 180, 110, kExportChild | WS_BORDER},
    {"Button", "包含子資料夾", IDC_EXPORT_SUBFOLDERS, 7, 121, 120, 10, kExportChild | BS_AUTOCHECKBOX},
    {"Static", "", IDC_EXPORT_TARGET, 7, 137, 180, 10, dialogstyles::kVisible},
    {"Button", "瀏覽...", IDC_EXPORT_BROWSE, 137, 150, 50, 14, kExportChild | BS_PUSHBUTTON},
    {"Button", "確定", IDOK, 30, 170, 50, 14, kExportChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 87, 170, 50, 14, kExportChild | BS_PUSHBUTTON},
};

void RegisterExportDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource dialog = {"匯出頁面", 0, 0, 194, 191, DS_SETFONT, "MS Shell Dlg", 9, kExportItems,
                                              std::size(kExportItems)};
        RegisterDialog(ComposerInstance(), ExportDialog::IDD, dialog);
        CDirTreeCtrl::RegisterClass();
    });
}
[[maybe_unused]] const bool kExportTemplatesListed = ListDialogTemplates([] { RegisterExportDialog(); });

ExportDialog::BrowseHook& Hook()
{
    static ExportDialog::BrowseHook hook;
    return hook;
}

std::string FolderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int Show(UINT id, UINT type = MB_OK)
{
    return MessageBox(nullptr, ComposerString(id).c_str(), "TemplateComposer", type);
}

} // namespace

void ExportDialog::SetBrowseHook(BrowseHook hook)
{
    Hook() = std::move(hook);
}

ExportDialog::ExportDialog(std::string currentFolder, QWidget* parent)
    : DialogBase(parent), currentFolder_(std::move(currentFolder))
{
    RegisterExportDialog();
    LoadTemplate(ComposerInstance(), IDD);
}

std::string ExportDialog::WithPackageExtension(const std::string& path)
{
    fs::path p(path);
    if (p.extension() == ".tpf")
        return path;
    p.replace_extension(".tpf");
    return p.string();
}

void ExportDialog::LoadExportSettings()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    target_ = desktop.toStdString() + "/" + ComposerString(IDS_TC_PACKAGE_NAME);
    std::string stored;
    if (ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "Shared Templates", kMaxPath, &stored) && !stored.empty())
        target_ = stored;
    std::string checked;
    subFolders_ = !ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "ExportSubFolder", 64, &checked) ||
                  checked == "Checked";
}

// The key is only opened: an installation without it keeps no export choices.
void ExportDialog::SaveExportSettings() const
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kProductKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    RegCloseKey(key);
    if (!target_.empty())
        WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "Shared Templates", target_);
    WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "ExportSubFolder", subFolders_ ? "Checked" : "UnChecked");
}

BOOL ExportDialog::OnInitDialog()
{
    LoadExportSettings();
    tree_ = dynamic_cast<CDirTreeCtrl*>(Item(IDC_EXPORT_TREE));
    if (tree_) {
        const ListedTemplateFolders listed = TemplateFoldersToList();
        tree_->Init(listed.roots, listed.names);
        if (!currentFolder_.empty())
            tree_->ExpandPath(currentFolder_, true);
    }
    SetDlgItemText(this, IDC_EXPORT_TARGET, target_.c_str());
    CheckDlgButton(this, IDC_EXPORT_SUBFOLDERS, subFolders_ ? 1 : 0);
    return TRUE;
}

void ExportDialog::SetTargetPath(const std::string& path)
{
    target_ = path;
    SetDlgItemText(this, IDC_EXPORT_TARGET, target_.c_str());
}

bool ExportDialog::OnCommand(UINT id)
{
    if (id == IDC_EXPORT_BROWSE) {
        OnBrowse();
        return true;
    }
    return DialogBase::OnCommand(id);
}

void ExportDialog::OnBrowse()
{
    std::error_code ec;
    std::string folder = FolderPart(target_);
    if (!fs::is_directory(folder, ec))
        folder.clear();
    const std::string name = ComposerString(IDS_TC_PACKAGE_NAME);
    std::string chosen;
    if (Hook()) {
        chosen = Hook()(folder, name);
    } else {
        chosen = QFileDialog::getSaveFileName(this, QString::fromStdString(ComposerString(IDS_TC_EXPORT_TITLE)),
                                              QString::fromStdString(folder.empty() ? name : folder + "/" + name),
                                              QStringLiteral("匯出檔案 (*.tpf)"))
                     .toStdString();
    }
    if (!chosen.empty())
        SetTargetPath(WithPackageExtension(chosen));
}

void ExportDialog::OnOK()
{
    subFolders_ = IsDlgButtonChecked(this, IDC_EXPORT_SUBFOLDERS) != 0;
    source_ = tree_ ? tree_->GetCurrentPath() : std::string();
    std::error_code ec;
    if (target_.empty() || !fs::is_directory(FolderPart(target_).empty() ? "/" : FolderPart(target_), ec)) {
        Show(IDS_TC_EXPORT_BAD_TARGET);
        return;
    }
    if (target_.size() > kMaxPath) {
        Show(IDS_TC_PATH_TOO_LONG);
        return;
    }
    if (fs::exists(target_, ec) &&
        MessageBox(nullptr, ComposerString(IDS_TC_EXPORT_OVERWRITE).c_str(), ComposerString(IDS_TC_EXPORT_EXISTS).c_str(),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    SaveExportSettings();
    EndDialog(IDOK);
}

void RunExport(const std::string& currentFolder, QWidget* parent)
{
    ExportDialog dialog(currentFolder, parent);
    if (dialog.DoModal() != IDOK)
        return;
    bool nothingFound = false;
    const int done = CTemplateImportExport::Export(dialog.SourceFolder(), dialog.TargetPath(),
                                                   dialog.IncludeSubFolders(), &nothingFound);
    Show(done ? IDS_TC_EXPORT_DONE : nothingFound ? IDS_TC_EXPORT_NOTHING : IDS_TC_EXPORT_FAILED);
}

bool RunImport(QWidget* parent)
{
    const std::string package =
        QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("匯出檔案 (*.tpf)")).toStdString();
    if (package.empty())
        return false;
    // The installed folder where this user may add to it, else the user's own beside it.
    const std::string folder = TemplateFolderForNew();
    const int imported = folder.empty() ? 0 : CTemplateImportExport::Import(package, folder);
    if (imported < 0) {
        Show(IDS_TC_IMPORT_REFUSED);
    } else if (imported == 0) {
        // Every write failed (no folder could take them, or the package held no template).
        QString text = QString::fromStdString(ComposerString(IDS_TC_IMPORT_NOTHING));
        text.replace(QStringLiteral("%s"), QString::fromStdString(folder.empty() ? InstalledTemplateFolder() : folder));
        MessageBox(nullptr, text.toUtf8().constData(), "TemplateComposer", MB_ICONWARNING);
    }
    return imported > 0;
}
