#include "browser/trees/ExcludedFolders.h"

#include "browser/trees/ExcludedFoldersProgressDlg.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/ThreadLib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/resources/Resources.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QCheckBox>
#include <QMessageBox>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

namespace {

const StringResource kExcludedFolderStrings[] = {
    {IDS_EXCLUDE_CONFIRM, "您已經選擇了將某些資料夾排除於資料庫之外。這些資料夾中的物件之任何資料庫資訊都將丟失。您想要這樣處理嗎?"},
    {IDS_EXCLUDE_NOT_A_FOLDER, "您選擇了一個無效的路徑"},
    {IDS_EXCLUDE_ALREADY_EXCLUDED, "您選擇的資料夾已被排除於資料庫之外。"},
    {IDS_EXCLUDE_ALREADY_INCLUDED, "您選擇的資料夾已被包括的資料庫之內。"},
    {IDS_EXCLUDE_DONT_ASK, "不要再顯示這個訊息"},
    {IDS_EXCLUDED_FOLDERS, "排除的資料夾"},
    {IDS_EXCLUDE_CANNOT_CHANGE, "您不能更改某些特定類型資料夾的被排除狀態， 比如 CDROM 驅動器。"},
};

HINSTANCE ExclusionModule()
{
    static HINSTANCE module = RegisterStringTable("Lumvex7", kExcludedFolderStrings, std::size(kExcludedFolderStrings));
    return module;
}

const char* ExclusionString(UINT id)
{
    const char* text = FindResourceString(ExclusionModule(), id);
    return text ? text : "";
}

struct ExclusionJob {
    CDirRefTable entries;
    int exclude = 0;
    CDataManagerContext* context = nullptr;
    CExcludedFoldersProgressDialog::DoneFlag done;
    int refused = 0; // folders the catalogue did not change
};

unsigned RunExclusionJob(void* data)
{
    auto* job = static_cast<ExclusionJob*>(data);
    for (std::int32_t i = 0; i < job->entries.GetCount(); ++i) {
        RefCountPtr<CVirtualFolder> folder;
        if (DirEntryRefCountPtr entry = job->entries.GetAtOrNull(i))
            entry->OpenAsFolder(folder);
        if (!folder || !folder->SetExcluded(folder, job->context, job->exclude))
            ++job->refused;
    }
    *job->done = 1; // the progress box closes at its next tick
    return 0;
}

// The message that stops the change for this entry; 0 when the entry may change.
UINT CheckEntry(const DirEntryRefCountPtr& entry, int exclude, CDataManagerContext* context)
{
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder);
    if (!folder)
        return IDS_EXCLUDE_NOT_A_FOLDER;
    const bool excluded = folder->IsExcludedRecursive(context, 0) != 0;
    if (exclude && excluded)
        return folder->CanExclude() ? IDS_EXCLUDE_ALREADY_EXCLUDED : IDS_EXCLUDE_CANNOT_CHANGE;
    if (!exclude && !excluded)
        return IDS_EXCLUDE_ALREADY_INCLUDED;
    return 0;
}

// The question before excluding, unless the user turned it off; false when cancelled.
bool ConfirmExclusion(HWND parent, COptions* options)
{
    if (!options)
        return true;
    LockedSharedPtr<CBrowserOptions> area = options->GetBrowserOptions();
    {
        LockHolder<CBrowserOptions> browser(area);
        if (!browser->informAboutFolderExclusion)
            return true;
    }
    std::unique_ptr<QMessageBox> box = CreateMessageBox(parent, ExclusionString(IDS_EXCLUDE_CONFIRM),
                                                        ExclusionString(IDS_EXCLUDED_FOLDERS), MB_OKCANCEL | MB_ICONQUESTION);
    box->setCheckBox(new QCheckBox(QString::fromUtf8(ExclusionString(IDS_EXCLUDE_DONT_ASK))));
    if (RunMessageBox(*box, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    if (box->checkBox()->isChecked()) {
        LockHolder<CBrowserOptions> browser(area);
        browser->informAboutFolderExclusion = 0;
    }
    return true;
}

} // namespace

void ShowExclusionMessage(HWND parent, UINT textId)
{
    MessageBox(parent, ExclusionString(textId), ExclusionString(IDS_EXCLUDED_FOLDERS), MB_OK | MB_ICONINFORMATION);
}

int SetEntriesExcluded(HWND parent, int exclude, const CDirRefTable& entries, IBrowser* browser, int interactive)
{
    CDataManagerContext* context = browser ? browser->GetDataContext() : nullptr;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        if (const UINT message = CheckEntry(entries.GetAtOrNull(i), exclude, context)) {
            if (interactive)
                ShowExclusionMessage(parent, message);
            return 0;
        }
    }
    if (exclude && interactive && entries.GetCount() > 0 &&
        !ConfirmExclusion(parent, browser ? browser->GetOptions() : nullptr))
        return 0;
    ExclusionJob job;
    job.entries = entries;
    job.exclude = exclude;
    job.context = context;
    CExcludedFoldersProgressDialog progress(WidgetFromHandle(parent));
    job.done = progress.SharedDoneFlag();
    const DWORD worker = ThreadLib::CreateThread(RunExclusionJob, &job);
    if (!worker)
        return 0;
    if (!ThreadLib::StartThread(worker)) {
        ThreadLib::TerminateThread(worker); // never started: it ends without running
        return 0;
    }
    progress.DoModal();
    // The job lives here: the worker must be done with it before it goes.
    ThreadLib::WaitForThreadEnd(worker, 0xFFFFFFFF);
    // A folder the catalogue refused is no success: callers do not list it as changed.
    return job.refused == 0 ? 1 : 0;
}

namespace {

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool LiesIn(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

std::vector<std::string> DefaultExclusionPaths()
{
    std::vector<std::string> paths;
    const std::string desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    for (const char* system : {"/usr", "/proc", "/sys", "/dev", "/run", "/var/cache"})
        // Excluding a folder that holds the desktop would drop the user's own pictures.
        if (IsFolder(system) && !LiesIn(desktop, system))
            paths.push_back(system);
    const char* xdgCache = std::getenv("XDG_CACHE_HOME");
    const std::string cache = xdgCache && *xdgCache ? xdgCache : QDir::homePath().toStdString() + "/.cache";
    for (const char* browser : {"mozilla", "google-chrome", "chromium", "microsoft-edge", "opera"})
        if (IsFolder(cache + "/" + browser))
            paths.push_back(cache + "/" + browser);
    const std::string temporary = QDir::tempPath().toStdString();
    if (IsFolder(temporary))
        paths.push_back(temporary);
    return paths;
}

void BuildDefaultExclusionList(CDataManagerContext* context, CDirRefTable& table)
{
    if (!context)
        return;
    for (const std::string& path : DefaultExclusionPaths())
        if (DirEntryRefCountPtr entry = context->GetEntry(path))
            table.Add(entry);
}

bool ExcludeFolderPath(const std::string& path, CDataManagerContext* context)
{
    std::string folderPath = path;
    while (folderPath.size() > 1 && folderPath.back() == '/')
        folderPath.pop_back();
    DirEntryRefCountPtr entry = context ? context->GetEntry(folderPath) : DirEntryRefCountPtr();
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder);
    return folder && folder->SetExcluded(folder, context, 1);
}

void ExcludeDefaultFolders(CDataManagerContext* context)
{
    CDirRefTable table;
    BuildDefaultExclusionList(context, table);
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (DirEntryRefCountPtr entry = table.GetAtOrNull(i))
            ExcludeFolderPath(entry->GetPath(), context);
}
