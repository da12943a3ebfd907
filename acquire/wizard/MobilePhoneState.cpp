#include "acquire/wizard/MobilePhoneState.h"

#include "acquire/wizard/AcquireResources.h"
#include "core/DBNotificationHandlers.h"
#include "core/PathUtils.h"
#include "core/RegKey.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include <QDateTime>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Folder levels below the phone folder that a listing descends.
constexpr int kMaxListDepth = 32;

std::string ReadText(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

std::string JoinPhonePath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsInside(const std::string& path, const std::string& folder)
{
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path, std::string* error)
{
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (IsFolder(path))
        return true;
    if (error)
        *error = code ? code.message() : std::strerror(ENOTDIR);
    return false;
}

// The copy must have the size the file had when listed; a short copy is no copy.
bool CopySucceeded(LONG result, const std::string& destination, std::uint64_t size)
{
    struct stat st {};
    return result == ERROR_SUCCESS && ::stat(destination.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_size) == size;
}

LONG CopyRegularFile(const std::string& from, const std::string& to)
{
    // Only a plain file is copied: opening a pipe or a device of the phone folder could
    // wait for ever or read without end.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    files::TransferOptions options;
    options.overwrite = true;
    return files::CopyPath(from, to, options);
}

} // namespace

// ---- Settings

void MobilePhoneSettings::Load(const std::string& keyPath)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    browseToFolder = key.ReadDword("MobilePhoneEnableBrowseToFolder", 1);
    removePhotos = key.ReadDword("MobilePhoneEnableRemovePhotos", 0);
    createSubfolder = key.ReadDword("MobilePhoneCreateDestSubfolder", 1);
    sourceFolder = ReadText(key, "MobilePhoneSourceFolder");
    destinationFolder = ReadText(key, "MobilePhoneDestinationFolder");
}

void MobilePhoneSettings::Save(const std::string& keyPath) const
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    key.WriteDword("MobilePhoneEnableBrowseToFolder", browseToFolder);
    key.WriteDword("MobilePhoneEnableRemovePhotos", removePhotos);
    key.WriteDword("MobilePhoneCreateDestSubfolder", createSubfolder);
    key.WriteString("MobilePhoneSourceFolder", sourceFolder.c_str());
    key.WriteString("MobilePhoneDestinationFolder", destinationFolder.c_str());
}

// ---- State

MobilePhoneWizardState::MobilePhoneWizardState(IBrowser* browser, std::string keyPath)
    : browser_(browser), keyPath_(std::move(keyPath)), copy_(CopyRegularFile)
{
    settings_.Load(keyPath_);
    thread_ = std::thread([this] { ThreadMain(); });
}

MobilePhoneWizardState::~MobilePhoneWizardState()
{
    settings_.Save(keyPath_);
    quit_.Set();
    if (thread_.joinable())
        thread_.join();
    store_.Commit();
}

std::string MobilePhoneWizardState::CheckFolders(const std::string& phoneText, const std::string& destinationText,
                                                 std::string* error) const
{
    const std::string phone = WithoutTrailingSlash(phoneText);
    const std::string destination = WithoutTrailingSlash(destinationText);
    if (phone == destination)
        return AcquireString(IDS_PHONE_FOLDERS_SAME);
    if (IsInside(destination, phone))
        return AcquireString(IDS_PHONE_DEST_INSIDE);
    if (!IsFolder(phone))
        return AcquireString(IDS_PHONE_FOLDER_MISSING);
    if (!IsFolder(destination) && !MakeFolders(destination, error))
        return AcquireString(IDS_PHONE_MAKE_FOLDER_FAILED);
    return {};
}

void MobilePhoneWizardState::AcceptFolders(const std::string& phoneText, const std::string& destinationText,
                                           bool subfolder, bool removePhotos, bool changed)
{
    const std::string phone = WithoutTrailingSlash(phoneText);
    const std::string destination = WithoutTrailingSlash(destinationText);
    const bool same = !firstNext_ && !changed && subfolder == (settings_.createSubfolder != 0) &&
                      phone == settings_.sourceFolder && destination == settings_.destinationFolder;
    nextMode_ = same ? kContinue : kNewRun;
    firstNext_ = false;
    copyAll_ = changed;
    settings_.sourceFolder = phone;
    settings_.destinationFolder = destination;
    settings_.removePhotos = removePhotos ? 1 : 0;
    if (nextMode_ == kNewRun) {
        settings_.createSubfolder = subfolder ? 1 : 0;
        MakeTargetFolder();
    }
}

bool MobilePhoneWizardState::MakeTargetFolder()
{
    target_ = settings_.destinationFolder;
    targetIsDated_ = false;
    if (!settings_.createSubfolder)
        return true;
    const QDateTime now = QDateTime::currentDateTime();
    const std::string dated = JoinPhonePath(settings_.destinationFolder, now.toString("yyyyMMdd_HHmmss").toStdString());
    if (!MakeFolders(dated, nullptr))
        return false;
    target_ = dated;
    targetIsDated_ = true;
    return true;
}

void MobilePhoneWizardState::RemoveEmptyTarget()
{
    if (targetIsDated_ && !target_.empty())
        files::RemoveEmptyFolder(target_);
}

std::vector<MobilePhoneFile> MobilePhoneWizardState::ListSource() const
{
    namespace fs = std::filesystem;
    std::vector<MobilePhoneFile> out;
    std::error_code code;
    fs::recursive_directory_iterator it(settings_.sourceFolder, fs::directory_options::skip_permission_denied, code);
    for (; !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const fs::file_status status = it->symlink_status(code);
        if (code)
            break;
        if (fs::is_directory(status)) {
            if (it.depth() >= kMaxListDepth)
                it.disable_recursion_pending();
            continue;
        }
        if (fs::is_symlink(status))
            continue;
        files::FileFacts facts;
        MobilePhoneFile file;
        file.path = it->path().string();
        if (files::GetLinkFacts(file.path, &facts) == ERROR_SUCCESS) {
            file.size = facts.size;
            file.time = facts.lastWrite;
        }
        out.push_back(std::move(file));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return out;
}

int MobilePhoneWizardState::ListAll()
{
    std::vector<MobilePhoneFile> listed = ListSource();
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        source_ = std::move(listed);
        copied_.clear();
        copiedIndices_.clear();
        failed_.clear();
    }
    store_.Commit();
    store_.Open(HKEY_CURRENT_USER, keyPath_, settings_.sourceFolder);
    return ListedCount();
}

int MobilePhoneWizardState::ListNew()
{
    std::vector<MobilePhoneFile> listed = ListSource();
    listed.erase(std::remove_if(listed.begin(), listed.end(), [this](const auto& f) { return store_.IsKnown(f); }),
                 listed.end());
    std::lock_guard<std::mutex> lock(listMutex_);
    source_ = std::move(listed);
    copiedIndices_.clear();
    failed_.clear();
    return static_cast<int>(source_.size());
}

int MobilePhoneWizardState::CopyFile(int index)
{
    MobilePhoneFile file;
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        if (index < 0 || index >= static_cast<int>(source_.size()) || source_[index].path.empty())
            return -1;
        file = source_[index];
    }
    if (!copyAll_ && store_.IsKnown(file)) {
        store_.Record(file);
        return 0;
    }
    const std::string relative = store_.RelativePath(file.path);
    if (relative.empty())
        return -1;
    const std::size_t slash = relative.rfind('/');
    if (slash != std::string::npos)
        MakeFolders(JoinPhonePath(target_, relative.substr(0, slash)), nullptr);
    std::string destination = JoinPhonePath(target_, relative);
    std::vector<char> unique(MAX_PATH + 1);
    // The unique name is made as an empty file, so that nothing else takes it before the copy.
    bool madeUnique = false;
    if (files::Exists(destination)) {
        if (!MakeUniqueFileName(destination.c_str(), unique.data(), '_', false)) {
            std::lock_guard<std::mutex> lock(listMutex_);
            failed_.push_back(file.path);
            return -1;
        }
        destination = unique.data();
        madeUnique = true;
    }
    const LONG result = copy_(file.path, destination);
    if (!CopySucceeded(result, destination, file.size)) {
        if (madeUnique || result == ERROR_SUCCESS || files::Exists(destination))
            ::unlink(destination.c_str());
        std::lock_guard<std::mutex> lock(listMutex_);
        failed_.push_back(file.path);
        return -1;
    }
    store_.Record(file);
    std::lock_guard<std::mutex> lock(listMutex_);
    copied_.push_back(destination);
    copiedIndices_.push_back(index);
    return static_cast<int>(copied_.size());
}

void MobilePhoneWizardState::RemoveSourceFiles()
{
    if (settings_.removePhotos) {
        std::lock_guard<std::mutex> lock(listMutex_);
        for (int index : copiedIndices_)
            ::unlink(source_[index].path.c_str());
    }
    RemoveEmptyTarget();
}

void MobilePhoneWizardState::Finish(bool browse)
{
    settings_.browseToFolder = browse ? 1 : 0;
    if (!browse || CopiedCount() == 0 || !browser_)
        return;
    CDataManagerContext* context = browser_->GetDataContext();
    DirEntryRefCountPtr folder = context ? context->GetEntry(target_) : DirEntryRefCountPtr();
    if (!folder)
        return;
    CDirRefTable folders;
    folders.Add(folder);
    browser_->BrowseFolders(folders, 1);
}

// ---- The copy thread

void MobilePhoneWizardState::ThreadMain()
{
    // Idle starts set and is cleared by StartPass before it signals start, so a waiter never
    // sees the idle of the moment before a pass.
    for (;;) {
        WaitObject* events[] = {&start_, &quit_};
        if (WaitForMultipleObjects(2, events, false, INFINITE) != WAIT_OBJECT_0)
            break;
        RunPass();
        if (quit_.Wait(0) == WAIT_OBJECT_0)
            break;
        idle_.Set();
    }
    idle_.Set();
}

void MobilePhoneWizardState::RunPass()
{
    for (int i = 0; i < ListedCount(); ++i) {
        if (quit_.Wait(0) == WAIT_OBJECT_0) {
            quit_.Set();  // seen again by ThreadMain
            return;
        }
        if (pause_.Wait(0) == WAIT_OBJECT_0)
            return;
        const int copied = CopyFile(i);
        if (copied > 0)
            if (HWND notify = notify_.load())
                PostMessage(notify, WM_PHONE_COPIED, static_cast<WPARAM>(copied), 0);
    }
    RemoveSourceFiles();
    passRunning_ = false;
    if (HWND notify = notify_.load())
        PostMessage(notify, WM_PHONE_PASS_DONE, 0, 0);
}

void MobilePhoneWizardState::Pause()
{
    RequestPause();
    idle_.Wait(INFINITE);
    pause_.Reset();
    // A pass that reached its end in the meantime is over, not paused.
    if (passRunning_)
        paused_ = true;
}

void MobilePhoneWizardState::StartPass(HWND notify)
{
    Pause();
    paused_ = false;
    notify_ = notify;
    passRunning_ = true;
    idle_.Reset();
    start_.Set();
}

bool MobilePhoneWizardState::IsCopying() const
{
    return passRunning_ && !paused_;
}

void MobilePhoneWizardState::WaitIdle()
{
    idle_.Wait(INFINITE);
}

int MobilePhoneWizardState::CopiedCount() const
{
    std::lock_guard<std::mutex> lock(listMutex_);
    return static_cast<int>(copied_.size());
}

std::string MobilePhoneWizardState::CopiedPath(int index) const
{
    std::lock_guard<std::mutex> lock(listMutex_);
    return index >= 0 && index < static_cast<int>(copied_.size()) ? copied_[index] : std::string();
}

std::vector<int> MobilePhoneWizardState::CopiedIndices() const
{
    std::lock_guard<std::mutex> lock(listMutex_);
    return copiedIndices_;
}

std::vector<std::string> MobilePhoneWizardState::FailedFiles() const
{
    std::lock_guard<std::mutex> lock(listMutex_);
    return failed_;
}
