#include "dialogs/ImportDescriptionDialog.h"

#include "core/DescriptionFile.h"
#include "core/ProgressDialog.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace {

constexpr int kBar = 3412, kResult = 3413;
// Deeper trees are not walked: a loop of bind mounts must not run forever.
constexpr int kDepthCap = 64;

const DialogItemResource kImportDescriptionItems[] = {
    {"msctls_progress32", "", kBar, 7, 7, 200, 12, dialogstyles::kVisible},
    {"Static", "已匯入 %d 個檔案說明。", kResult, 7, 25, 200, 10, dialogstyles::kVisible},
    {"Button", "取消", IDCANCEL, 157, 40, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
const DialogResource kImportDescriptionDialog = {
    "匯入 Descript.ion 檔案",          0, 0, 214, 61, DS_SETFONT, "MS Shell Dlg", 8, kImportDescriptionItems,
    std::size(kImportDescriptionItems)};

const char kFoldersDone[] = "已處理 %d 個資料夾。"; // string 1493
const char kClose[] = "關閉";                       // string 1353
const char kImporting[] = "匯入說明中...";          // string 69
const char kDescriptionName[] = "descript.ion";

std::string FileNamePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The sub-folders in the file system's order; links are not followed.
std::vector<std::string> SubFolders(const std::string& folder)
{
    std::vector<std::string> folders;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_symlink(error) && it->is_directory(error))
            folders.push_back(it->path().string());
    return folders;
}

int CountFolders(const std::string& folder, int depth)
{
    int count = 1;
    if (depth < kDepthCap)
        for (const std::string& sub : SubFolders(folder))
            count += CountFolders(sub, depth + 1);
    return count;
}

// "descript.ion", else the first file ending in ".ion" by name; empty when there is none.
std::string FindDescriptionFile(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path exact = std::filesystem::path(folder) / kDescriptionName;
    if (std::filesystem::is_regular_file(exact, error))
        return exact.string();
    std::vector<std::string> found;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == ".ion")
            found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

std::string Formatted(const char* format, int value)
{
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Registering again only replaces the same table.
void RegisterImportDescriptionTemplate()
{
    RegisterDialog(DialogsModule(), IDD_IMPORT_DESCRIPTION, kImportDescriptionDialog);
}
[[maybe_unused]] const bool kImportDescriptionTemplatesListed = ListDialogTemplates(&RegisterImportDescriptionTemplate);

} // namespace

CImportDescriptionDlg::CImportDescriptionDlg(CDataManagerContext* context) : DialogBase(nullptr), context_(context)
{
    RegisterImportDescriptionTemplate();
    LoadTemplate(DialogsModule(), IDD_IMPORT_DESCRIPTION);
    ConnectButtons();
}

void CImportDescriptionDlg::OnCancel()
{
    cancelled_ = 1;
    if (waiting_)
        closed_ = true;
}

bool CImportDescriptionDlg::Open(QWidget* owner, int range)
{
    owner_ = owner;
    if (owner_) {
        owner_->repaint();
        owner_->setEnabled(false);
    }
    if (auto* bar = qobject_cast<QProgressBar*>(Item(kBar))) {
        bar->setRange(0, std::max(range, 0));
        bar->setValue(0);
    }
    if (QWidget* text = Item(kResult))
        text->hide();
    setModal(false);
    show();
    RunDialogShownHook(WindowHandle(this));
    return true;
}

void CImportDescriptionDlg::WaitForClose()
{
    SetDlgItemText(this, IDCANCEL, kClose);
    waiting_ = true;
    closed_ = cancelled_ != 0;
    RunDialogShownHook(WindowHandle(this));
    while (!closed_ && isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waiting_ = false;
}

void CImportDescriptionDlg::Finish()
{
    hide();
    if (owner_)
        owner_->setEnabled(true);
}

bool CImportDescriptionDlg::ListFolder(const std::string& folder, CDirRefTable& entries)
{
    entries.RemoveAll();
    return context_ && context_->BrowseFolder(folder, nullptr, entries, BrowseSwitches{}) == 0;
}

int CImportDescriptionDlg::ImportFolderDescriptions(CDirRefTable& entries, const std::string& descriptionPath,
                                                    bool pump)
{
    DescriptionFile file(descriptionPath, false, false, true);
    if (!file.IsLoaded())
        return 0;
    int written = 0;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        if (pump) {
            PumpDialogMessages(WindowHandle(this));
            if (cancelled_) {
                if (owner_)
                    owner_->setEnabled(true);
                return written;
            }
        }
        DirEntryRefCountPtr entry = entries[i];
        const std::string path = entry ? entry->GetPath() : std::string();
        const char* description = path.empty() ? nullptr : file.GetDescription(FileNamePart(path));
        if (description) {
            if (entry->IsShortcut())
                entry = entry->GetShortcutTarget();
            if (entry) {
                entry->GetAssetID(2);
                entry->SetCaption(description, 1);
                ++written;
            }
        }
        if (pump && barPerEntry_)
            if (auto* bar = qobject_cast<QProgressBar*>(Item(kBar)))
                bar->setValue(std::min<int>(i + 1, bar->maximum()));
        if (pump && entryDone)
            entryDone(i + 1);
    }
    if (pump && !barPerEntry_) {
        ++foldersDone_;
        if (auto* bar = qobject_cast<QProgressBar*>(Item(kBar)))
            bar->setValue(std::min(foldersDone_, bar->maximum()));
    }
    return written;
}

int CImportDescriptionDlg::ImportDescriptionsForFolder(QWidget* owner, const std::string& chosenPath)
{
    Open(owner, 0);
    CDirRefTable entries;
    int written = 0;
    if (ListFolder(FolderPart(chosenPath), entries)) {
        if (auto* bar = qobject_cast<QProgressBar*>(Item(kBar)))
            bar->setRange(0, entries.GetCount());
        // The bar counts files here, folders in a tree.
        barPerEntry_ = true;
        written = ImportFolderDescriptions(entries, chosenPath, true);
        barPerEntry_ = false;
        if (cancelled_) {
            // Cancel ends the import at once, without the closing steps.
            Finish();
            return written;
        }
        SetDlgItemText(this, kResult, Formatted(kImportDescriptionItems[1].text, written).c_str());
        if (QWidget* text = Item(kResult))
            text->show();
    }
    WaitForClose();
    Finish();
    return written;
}

void CImportDescriptionDlg::ImportTree(const std::string& folder, const std::string& name, int depth)
{
    if (depth < kDepthCap) {
        for (const std::string& sub : SubFolders(folder)) {
            if (cancelled_)
                return;
            ImportTree(sub, name, depth + 1);
        }
    }
    if (cancelled_)
        return;
    CDirRefTable entries;
    if (ListFolder(folder, entries))
        ImportFolderDescriptions(entries, folder + "/" + name, true);
    else
        ++foldersDone_;
}

int CImportDescriptionDlg::ImportDescriptionsForTree(QWidget* owner, const std::string& chosenPath)
{
    const std::string folder = FolderPart(chosenPath);
    const std::string name = FileNamePart(chosenPath);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int count = CountFolders(folder, 0);
    QApplication::restoreOverrideCursor();
    Open(owner, count);
    ImportTree(folder, name, 0);
    SetDlgItemText(this, kResult, Formatted(kFoldersDone, count).c_str());
    if (QWidget* text = Item(kResult))
        text->show();
    WaitForClose();
    Finish();
    return count;
}

int CImportDescriptionDlg::ImportDescriptionsForFolders(const std::vector<std::string>& names,
                                                        const std::string& entryBase,
                                                        const std::string& descriptionBase, ProgressDialog* progress)
{
    int written = 0;
    int done = 0;
    bool started = false;
    const int total = static_cast<int>(names.size());
    for (const std::string& name : names) {
        if (progress && !progress->PumpMessages())
            break;
        // A full path is used as it stands.
        const std::string descriptionFolder = !name.empty() && name[0] == '/' ? name : descriptionBase + "/" + name;
        const std::string file = FindDescriptionFile(descriptionFolder);
        if (file.empty()) {
            if (started && progress)
                progress->SetProgress(done, total);
            continue;
        }
        if (!started && progress) {
            progress->SetMessage(kImporting);
            progress->SetSubRange(0, total, total);
        }
        started = true;
        if (progress)
            progress->SetDetail(file.c_str());
        CDirRefTable entries;
        const std::string folder = !name.empty() && name[0] == '/' ? name : entryBase + "/" + name;
        if (ListFolder(folder, entries))
            written += ImportFolderDescriptions(entries, file, false);
        ++done;
        if (progress)
            progress->SetProgress(done, total);
    }
    return written;
}
