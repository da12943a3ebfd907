#include "creators/album/PathAnalyzer.h"

#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <unistd.h>

#include <iterator>

namespace {

enum : UINT {
    kIdsTargetWriteDenied = 1528,
    kIdsUnexpectedFileError = 10388,
    kIdsInvalidPath = 10390,
    kIdsNoDiskSpace = 10395,
};

const StringResource kPathAnalyzerStrings[] = {
    {kIdsTargetWriteDenied, "寫入目標檔案時發生錯誤：拒絕寫入。"},
    {kIdsUnexpectedFileError, "檔案作業期間發生未預期的錯誤。"},
    {kIdsInvalidPath, "路徑或檔案名稱無效，或拒絕存取。"},
    {kIdsNoDiskSpace, "磁碟空間不足，無法完成作業。"},
};

HINSTANCE ProgramStrings()
{
    static HINSTANCE module = RegisterStringTable("Lumvex7", kPathAnalyzerStrings);
    return module;
}

// The folder a path names: itself when it ends with '/', else the folder that holds it.
std::string FolderOfPath(const std::string& path)
{
    const std::string absolute = files::AbsolutePath(path);
    if (!path.empty() && path.back() == '/')
        return absolute;
    const std::string parent = files::ParentPath(absolute);
    return parent.empty() ? absolute : parent;
}

} // namespace

CPathAnalyzer::CPathAnalyzer(const char* path, bool raise) : raise_(raise)
{
    Analyze(path);
}

bool CPathAnalyzer::Refuse(int code) const
{
    if (raise_)
        throw CPathAnalyzerException(code);
    return false;
}

bool CPathAnalyzer::Analyze(const char* path)
{
    writable_ = false;
    path_ = AddBackslash(FolderOfPath(path ? path : ""));
    if (!IsFolder())
        return Refuse(kNoFolder);
    std::string probe;
    writable_ = files::MakeTempFile(path_, ".lumvex-probe-", &probe) == ERROR_SUCCESS;
    if (!writable_)
        return Refuse(kNotWritable);
    unlink(probe.c_str());
    return writable_;
}

bool CPathAnalyzer::IsFolder() const
{
    files::FileFacts facts;
    return files::GetFileFacts(path_, &facts) == ERROR_SUCCESS && facts.isFolder;
}

bool CPathAnalyzer::HasFreeSpace(std::uint64_t bytes) const
{
    if (!IsFolder())
        return Refuse(kNoFolder);
    std::uint64_t free = 0;
    files::GetDiskSpace(path_, &free, nullptr);
    if (bytes > free)
        return Refuse(kNoFreeSpace);
    return bytes < free;
}

std::string AddBackslash(const std::string& path)
{
    return !path.empty() && path.back() == '/' ? path : path + '/';
}

void ReportPathError(int code)
{
    UINT text = kIdsUnexpectedFileError;
    if (code == CPathAnalyzer::kNoFreeSpace)
        text = kIdsNoDiskSpace;
    else if (code == CPathAnalyzer::kNotWritable)
        text = kIdsTargetWriteDenied;
    else if (code == CPathAnalyzer::kNoFolder)
        text = kIdsInvalidPath;
    ResourceMessageBox(ProgramStrings(), text, MB_OK);
}

void PumpMessages()
{
    PumpDialogMessages(nullptr);
    Application* app = Application::Instance();
    for (LONG count = 0; app && app->OnIdle(count); ++count) {
    }
}

std::int64_t FileSizeOf(const char* path)
{
    files::FileFacts facts;
    if (!path || files::GetFileFacts(path, &facts) != ERROR_SUCCESS)
        return 0;
    return static_cast<std::int64_t>(facts.size);
}
