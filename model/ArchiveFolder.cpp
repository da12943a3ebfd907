#include "model/ArchiveFolder.h"

#include "model/DataManagerContext.h"
#include "model/FileFolder.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "imaging/SharedDib.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageList.h"
#include "plugins/host/ArchivePlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageSource.h"

#include <QApplication>
#include <QIcon>
#include <QInputDialog>
#include <QMainWindow>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>

// The password side of one open archive: the plug-in's callback gets it as its context.
struct ArchiveContents::PasswordContext {
    std::string archivePath;
    std::atomic<bool> prompt{false}; // a question may be asked now
};

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

FILETIME MemberTime(const AMP_FileInfoS& member)
{
    return FILETIME{member.timeLow, member.timeHigh};
}

// ---- The open-archive cache

std::mutex& CacheLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::map<std::string, ArchiveContentsPtr>& Cache()
{
    static auto* cache = new std::map<std::string, ArchiveContentsPtr>;
    return *cache;
}

ArchiveContentsPtr LookUp(const std::string& archivePath)
{
    std::lock_guard<std::mutex> guard(CacheLock());
    auto found = Cache().find(archivePath);
    return found == Cache().end() ? nullptr : found->second;
}

// ---- The password cache

struct PasswordInfo {
    std::string password;
    bool declined = false;
};

std::mutex g_passwordLock; // innermost
std::map<std::string, PasswordInfo> g_passwords;
std::mutex g_promptLock;
ArchivePasswordPrompt g_prompt;

void ForgetPassword(const std::string& archive)
{
    std::lock_guard<std::mutex> guard(g_passwordLock);
    std::string& password = g_passwords[archive].password;
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
}

void SetDeclined(const std::string& archive, bool declined)
{
    std::lock_guard<std::mutex> guard(g_passwordLock);
    g_passwords[archive].declined = declined;
}

bool IsDeclined(const std::string& archive)
{
    std::lock_guard<std::mutex> guard(g_passwordLock);
    return g_passwords[archive].declined;
}

bool HasPassword(const std::string& archive)
{
    std::lock_guard<std::mutex> guard(g_passwordLock);
    return !g_passwords[archive].password.empty();
}

// Runs work on the user-interface thread and waits for it; the caller holds no lock of the
// folder model.
void OnUserInterfaceThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

// The program's first frame window, which owns the password questions; none without one.
QWidget* FirstFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

bool ShowPasswordPrompt(const std::string& text, std::string* password)
{
    ArchivePasswordPrompt hook;
    {
        std::lock_guard<std::mutex> guard(g_promptLock);
        hook = g_prompt;
    }
    if (hook)
        return hook(text, password);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    bool ok = false;
    QString typed;
    OnUserInterfaceThread([&] {
        typed = QInputDialog::getText(FirstFrame(), QString::fromUtf8(ModelString(IDS_ARCHIVE_PASSWORD_TITLE)),
                                      QString::fromStdString(text), QLineEdit::Password, QString(), &ok);
    });
    if (!ok || typed.isEmpty())
        return false;
    *password = typed.toStdString();
    return true;
}

// "The password is wrong; retry?" on the user-interface thread.
bool AskPasswordRetry()
{
    int answer = IDNO;
    OnUserInterfaceThread([&] {
        answer = MessageBox(nullptr, ModelString(IDS_ARCHIVE_PASSWORD_RETRY), nullptr, MB_YESNO | MB_ICONQUESTION);
    });
    return answer == IDYES;
}

// The remembered password, else the user's (a member's question sets the declined mark when
// cancelled). 0 with the password in the buffer, -9 without.
int32_t ServePassword(const std::string& archive, bool member, const std::string& text, bool prompt, int32_t size,
                      char* buffer)
{
    std::unique_lock<std::mutex> lock(g_passwordLock);
    PasswordInfo* info = &g_passwords[archive];
    if (member && info->declined)
        return LVX_AMP_CANCELLED;
    if (info->password.empty()) {
        if (!prompt)
            return LVX_AMP_CANCELLED;
        lock.unlock();
        std::string typed;
        const bool given = ShowPasswordPrompt(text, &typed);
        lock.lock();
        info = &g_passwords[archive];
        if (!given) {
            if (member)
                info->declined = true;
            return LVX_AMP_CANCELLED;
        }
        info->password = typed;
        std::fill(typed.begin(), typed.end(), '\0');
    }
    const std::size_t n = std::min(info->password.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, info->password.data(), n);
    buffer[n] = '\0';
    return LVX_AMP_OK;
}

int32_t PasswordCallback(void* context, uint32_t flags, const char* name, int32_t size, char* buffer)
{
    if (!buffer || size <= 0)
        return LVX_AMP_NOT_UNDERSTOOD;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    auto* password = static_cast<ArchiveContents::PasswordContext*>(context);
    if (!password)
        return LVX_AMP_CANCELLED;
    if (flags & LVX_AMP_PASSWORD_WRONG)
        ForgetPassword(password->archivePath);
    if (flags & LVX_AMP_PASSWORD_MEMBER)
        return ServePassword(password->archivePath, true, name ? name : "", password->prompt.load(), size, buffer);
    if (!(flags & LVX_AMP_PASSWORD_ARCHIVE))
        return LVX_AMP_NOT_UNDERSTOOD;
    return ServePassword(password->archivePath, false, password->archivePath, password->prompt.load(), size, buffer);
}

// Asks for an encrypted member's password before the member is read, so that no question is
// asked while the contents lock is held. False when there is none to be had.
bool EnsureMemberPassword(const ArchiveContents& contents, const ArchiveContents::Member& member, bool prompt)
{
    if (!(member.info.flags & LVX_AMP_MEMBER_ENCRYPTED))
        return true;
    char buffer[256];
    const bool ok =
        ServePassword(contents.archivePath, true, member.path, prompt, sizeof buffer, buffer) == LVX_AMP_OK;
    std::memset(buffer, 0, sizeof buffer);
    return ok;
}

// Ends the plug-in's handle and removes what the archive extracted; the contents lock is held.
void CloseContents(ArchiveContents& contents)
{
    if (contents.handle) {
        AmpCloseRecord record{};
        contents.plugIn->CloseArchive(contents.handle, &record);
        contents.handle = nullptr;
    }
    for (std::size_t i = 0; i < contents.members.size(); ++i)
        if (contents.marks[i] == 1 && !contents.members[i].IsFolder())
            files::DeleteFile(files::Join(contents.tempFolder, contents.members[i].path));
    for (auto folder = contents.folders.rbegin(); folder != contents.folders.rend(); ++folder)
        files::RemoveEmptyFolder(*folder);
    contents.folders.clear();
    if (!contents.tempFolder.empty())
        files::RemoveEmptyFolder(contents.tempFolder);
    if (contents.nested)
        files::DeleteFile(contents.archivePath);
}

// The member records of the plug-in, cleaned and sorted; members whose paths leave the
// archive are refused.
std::vector<ArchiveContents::Member> CopyMembers(const AmpArchiveInfo& info)
{
    std::vector<ArchiveContents::Member> members;
    members.reserve(info.count);
    for (std::uint32_t i = 0; i < info.count; ++i) {
        ArchiveContents::Member member;
        member.info = info.files[i];
        member.info.path[sizeof member.info.path - 1] = '\0';
        bool folder = false;
        member.path = CleanMemberPath(member.info.path, &folder);
        if (member.path.empty())
            continue;
        if (folder)
            member.info.flags |= LVX_AMP_MEMBER_FOLDER;
        member.key = Lower(member.path);
        members.push_back(std::move(member));
    }
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a.key != b.key ? a.key < b.key : a.path < b.path;
    });
    return members;
}

bool MatchesFile(const std::string& path, const AMP_FileInfoS& member)
{
    files::FileFacts facts;
    return files::GetLinkFacts(path, &facts) == ERROR_SUCCESS && !facts.isFolder && facts.size == member.size &&
           FileTimeToU64(facts.lastWrite) / 10000000 == FileTimeToU64(MemberTime(member)) / 10000000;
}

// The member's bytes in memory, for the decoders.
class ArchiveImageSource : public ImageSource {
public:
    ArchiveImageSource(ArchiveContentsPtr contents, int index, bool prompt)
        : contents_(std::move(contents)), index_(index), prompt_(prompt)
    {
        const ArchiveContents::Member& member = contents_->members[static_cast<std::size_t>(index_)];
        name_ = member.path;
        size_ = member.info.size;
    }
    ~ArchiveImageSource() override { Close(); }

    int Open() override
    {
        ArchiveContents& contents = *contents_;
        const ArchiveContents::Member& member = contents.members[static_cast<std::size_t>(index_)];
        // A declined archive opens with nothing to read.
        if (IsDeclined(contents.archivePath))
            return 1;
        buffer_.assign(member.info.size, 0);
        for (;;) {
            if (!EnsureMemberPassword(contents, member, prompt_))
                return 0;
            LONG rc;
            {
                std::lock_guard<std::recursive_mutex> guard(contents.lock);
                if (!contents.handle)
                    return 0;
                AmpDecodeTarget target{0, nullptr, buffer_.data(), nullptr, nullptr, buffer_.size()};
                rc = contents.plugIn->FileDecode(contents.handle, &member.info, &target);
            }
            if (rc == LVX_AMP_OK)
                break;
            if (rc != LVX_AMP_WRONG_PASSWORD)
                return 0;
            ForgetPassword(contents.archivePath);
            if (!prompt_ || !AskPasswordRetry()) {
                SetDeclined(contents.archivePath, true);
                return 0;
            }
        }
        data_ = buffer_.data();
        available_ = size_;
        return 1;
    }
    void Close() override
    {
        buffer_.clear();
        buffer_.shrink_to_fit();
        data_ = nullptr;
        available_ = 0;
    }
    const char* GetName(int* nameOnly) override
    {
        if (nameOnly)
            *nameOnly = 1;
        return name_.c_str();
    }

private:
    ArchiveContentsPtr contents_; // counted: the contents outlive the source
    int index_;
    bool prompt_;
    std::string name_;
    std::vector<BYTE> buffer_;
};

std::string LastComponent(const std::string& path)
{
    return std::string(files::FileName(path));
}

} // namespace

// ---- Contents

ArchiveContents::~ArchiveContents() = default;

int ArchiveContents::Find(const std::string& path) const
{
    const std::string key = Lower(path);
    auto at = std::lower_bound(members.begin(), members.end(), key,
                               [](const Member& member, const std::string& k) { return member.key < k; });
    // Members that differ only in case sit together: the exact one first, else the first.
    int found = -1;
    for (; at != members.end() && at->key == key; ++at) {
        if (at->path == path)
            return static_cast<int>(at - members.begin());
        if (found < 0)
            found = static_cast<int>(at - members.begin());
    }
    return found;
}

bool ArchiveContents::HasMembersBelow(const std::string& path) const
{
    const std::string prefix = Lower(path) + "/";
    auto at = std::lower_bound(members.begin(), members.end(), prefix,
                               [](const Member& member, const std::string& k) { return member.key < k; });
    return at != members.end() && at->key.compare(0, prefix.size(), prefix) == 0;
}

std::string CleanMemberPath(const char* path, bool* folder)
{
    std::string text = path ? path : "";
    std::replace(text.begin(), text.end(), '\\', '/');
    *folder = !text.empty() && text.back() == '/';
    if (text.empty() || text.front() == '/')
        return {};
    std::string clean;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            clean += (clean.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return clean;
}

// ---- The folder

CArchiveFolder::CArchiveFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path)
    : CVirtualFolder(parent, path, LastComponent(path), kArchive)
{
    SetIDList(shell::ItemIdListFromPath(path));
    auto* outer = parent ? dynamic_cast<CArchiveFolder*>(parent.Get()) : nullptr;
    if (!outer) {
        archivePath_ = path;
        rootPath_ = path;
    } else if (GetFolderModelPlugIns().IsArchiveFile(path) && outer->IsFileMember(path)) {
        nested_ = true;
        rootPath_ = path;
        plugIn_ = outer->plugIn_;
        std::string copy;
        if (outer->GetDisplayPath(path, copy, 0, 0, 0))
            archivePath_ = copy;
    } else {
        root_ = false;
        archivePath_ = outer->GetArchivePath();
        rootPath_ = outer->RootPath();
        plugIn_ = outer->plugIn_;
        subPath_ = GetMemberSubPath(path);
    }
}

CArchiveFolder::~CArchiveFolder()
{
    Invalidate();
}

void CArchiveFolder::SetPath(const std::string& path)
{
    // Renaming closes the archive first; its folders follow the new name: the archive's root
    // is the new path less this folder's path inside the archive. A nested archive keeps the
    // extracted copy it opens from.
    CVirtualFolder::SetPath(path);
    std::string root = path;
    if (!subPath_.empty()) {
        const std::string tail = "/" + subPath_;
        if (root.size() <= tail.size() || root.compare(root.size() - tail.size(), tail.size(), tail) != 0)
            return; // not this folder's member path: the archive is elsewhere, leave it
        root.resize(root.size() - tail.size());
    }
    std::lock_guard<std::mutex> guard(pathsLock_);
    const bool ownFile = archivePath_ == rootPath_;
    rootPath_ = root;
    if (ownFile)
        archivePath_ = root;
}

std::string CArchiveFolder::GetArchivePath() const
{
    std::lock_guard<std::mutex> guard(pathsLock_);
    return archivePath_;
}

std::string CArchiveFolder::RootPath() const
{
    std::lock_guard<std::mutex> guard(pathsLock_);
    return rootPath_;
}

std::string CArchiveFolder::GetMemberSubPath(const std::string& path)
{
    const std::string rootPath = RootPath();
    if (path.size() <= rootPath.size() || path.compare(0, rootPath.size(), rootPath) != 0 ||
        path[rootPath.size()] != '/')
        return {};
    std::string sub = path.substr(rootPath.size() + 1);
    while (!sub.empty() && sub.back() == '/')
        sub.pop_back();
    return sub;
}

bool CArchiveFolder::IsFileMember(const std::string& path)
{
    ArchiveContentsPtr contents = Contents(true, false);
    if (!contents)
        return false;
    std::lock_guard<std::recursive_mutex> guard(contents->lock);
    const int index = contents->Find(GetMemberSubPath(path));
    return index >= 0 && !contents->members[static_cast<std::size_t>(index)].IsFolder();
}

ArchiveContentsPtr CArchiveFolder::Contents(bool prompt, bool resetDeclined)
{
    const std::string archivePath = GetArchivePath();
    if (archivePath.empty())
        return nullptr;
    if (resetDeclined)
        SetDeclined(archivePath, false);
    if (ArchiveContentsPtr open = LookUp(archivePath))
        return open;
    // Opened without any lock held: a password question may wait for the user.
    auto contents = std::make_shared<ArchiveContents>();
    contents->archivePath = archivePath;
    contents->nested = nested_;
    contents->password = std::make_unique<ArchiveContents::PasswordContext>();
    contents->password->archivePath = archivePath;
    contents->password->prompt.store(prompt);
    AmpOpenRecord record{1, contents->archivePath.c_str(), &PasswordCallback, contents->password.get()};
    AM_PlugIn* plugIn = GetFolderModelPlugIns().FindArchivePlugIn(record);
    if (!plugIn)
        return nullptr;
    LvxArchiveHandle handle = nullptr;
    for (;;) {
        const LONG rc = plugIn->OpenArchive(&record, &handle);
        if (rc == LVX_AMP_OK)
            break;
        if (rc != LVX_AMP_WRONG_PASSWORD)
            return nullptr;
        ForgetPassword(archivePath);
        if (!prompt || !AskPasswordRetry())
            return nullptr;
    }
    contents->password->prompt.store(false);
    contents->plugIn = plugIn;
    contents->handle = handle;
    AmpArchiveInfo info{};
    if (plugIn->GetArchiveInfo(handle, &info) != LVX_AMP_OK || (info.count > 0 && !info.files) ||
        files::MakeTempFolder(files::TempFolder(), "lumvex-archive-", &contents->tempFolder) != ERROR_SUCCESS) {
        CloseContents(*contents);
        return nullptr;
    }
    contents->members = CopyMembers(info);
    contents->marks.assign(contents->members.size(), 0);
    std::lock_guard<std::mutex> guard(CacheLock());
    auto [at, added] = Cache().emplace(archivePath, contents);
    if (!added) { // another thread opened it meanwhile
        std::lock_guard<std::recursive_mutex> own(contents->lock);
        contents->nested = false; // the copy belongs to the one kept
        CloseContents(*contents);
    }
    return at->second;
}

void CArchiveFolder::Invalidate()
{
    if (!root_)
        return;
    const std::string archivePath = GetArchivePath();
    ArchiveContentsPtr contents = LookUp(archivePath);
    if (!contents)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(contents->lock);
        CloseContents(*contents);
    }
    std::lock_guard<std::mutex> guard(CacheLock());
    auto found = Cache().find(archivePath);
    if (found != Cache().end() && found->second == contents)
        Cache().erase(found);
}

int CArchiveFolder::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                      int flag)
{
    ArchiveContentsPtr contents = Contents(!(flag & 0x2), true);
    if (!contents)
        return 0;
    const std::string folderPath = GetPath();
    std::set<std::string> folders; // lower-case names of the folders listed
    std::lock_guard<std::recursive_mutex> guard(contents->lock);
    for (const ArchiveContents::Member& member : contents->members) {
        std::string rest;
        if (subPath_.empty())
            rest = member.path;
        else if (member.path.size() > subPath_.size() && member.path.compare(0, subPath_.size(), subPath_) == 0 &&
                 member.path[subPath_.size()] == '/')
            rest = member.path.substr(subPath_.size() + 1);
        else
            continue;
        const std::size_t slash = rest.find('/');
        auto record = std::make_unique<CDBAssetRec>();
        if (slash == std::string::npos && !member.IsFolder()) {
            record->name = rest;
            record->size = member.info.size;
            record->modified = DBFileTime(MemberTime(member.info));
            record->isReadOnly = kAnswerYes;
            record->loadedMask = ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME | ASSET_FIELD_MODIFIED | ASSET_FIELD_SIZE |
                                 ASSET_FIELD_READ_ONLY;
        } else {
            record->name = rest.substr(0, slash);
            if (!folders.insert(Lower(record->name)).second)
                continue;
            record->modified = DBFileTime(MemberTime(member.info));
            record->loadedMask = ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME | ASSET_FIELD_MODIFIED;
        }
        record->path = files::Join(folderPath, record->name);
        LPITEMIDLIST list = shell::ItemIdListFromPath(record->path);
        if (!list)
            continue;
        items.Add(record.release());
        idLists.Add(list);
    }
    return 1;
}

int CArchiveFolder::IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context)
{
    ArchiveContentsPtr contents = Contents(true, false);
    if (!contents)
        return 0;
    const std::string sub = GetMemberSubPath(path);
    if (sub.empty())
        return path == RootPath();
    std::lock_guard<std::recursive_mutex> guard(contents->lock);
    const int index = contents->Find(sub);
    if (index >= 0 && contents->members[static_cast<std::size_t>(index)].IsFolder())
        return 1;
    if (index >= 0 && contents->members[static_cast<std::size_t>(index)].path == sub &&
        GetFolderModelPlugIns().IsArchiveFile(sub))
        return 1;
    return contents->HasMembersBelow(sub);
}

int CArchiveFolder::GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    const std::string name = LastComponent(GetMemberSubPath(path));
    const bool folder = isFolder && !GetFolderModelPlugIns().IsArchiveFile(name);
    const std::string type = shell::FileMimeTypeByName(name, folder);
    const bool openFolder = open && folder;
    return SystemIconIndexOfType(type + (openFolder ? ":open" : ""), [&] {
        const QIcon icon = shell::FileTypeIconByName(name, folder);
        return openFolder ? QIcon::fromTheme(QStringLiteral("folder-open"), icon) : icon;
    });
}

QIcon CArchiveFolder::GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    const std::string name = LastComponent(GetMemberSubPath(path));
    return shell::FileTypeIconByName(name, isFolder && !GetFolderModelPlugIns().IsArchiveFile(name));
}

int CArchiveFolder::GetDisplayPath(const std::string& path, std::string& out, int flags, int, int)
{
    ArchiveContentsPtr contents = Contents(true, false);
    const std::string sub = GetMemberSubPath(path);
    if (!contents || sub.empty())
        return 0;
    int index;
    {
        std::lock_guard<std::recursive_mutex> guard(contents->lock);
        index = contents->Find(sub);
        if (index < 0) {
            // A folder only deeper members imply: its place in the archive's folder.
            if (!contents->HasMembersBelow(sub))
                return 0;
            out = files::Join(contents->tempFolder, sub);
            return 1;
        }
    }
    // Questions come before the lock is taken.
    if (!EnsureMemberPassword(*contents, contents->members[static_cast<std::size_t>(index)], true))
        return 0;
    std::lock_guard<std::recursive_mutex> guard(contents->lock);
    return ExtractMember(*contents, index, &out, flags) ? 1 : 0;
}

bool CArchiveFolder::ExtractMember(ArchiveContents& contents, int index, std::string* out, int flags)
{
    std::lock_guard<std::recursive_mutex> guard(contents.lock);
    const ArchiveContents::Member& member = contents.members[static_cast<std::size_t>(index)];
    *out = files::Join(contents.tempFolder, member.path);
    if ((flags & kExtractPathOnly) && !(flags & kExtractAnyway))
        return true;
    if (!contents.handle)
        return false;
    std::uint8_t& mark = contents.marks[static_cast<std::size_t>(index)];
    mark = (flags & kExtractKeep) || mark == 255 ? 255 : 1;
    if (!member.IsFolder() && MatchesFile(*out, member.info))
        return true;
    // The member's folders below the archive's own folder, made one by one.
    const std::string folderPart = member.IsFolder() ? member.path : files::ParentPath(member.path);
    std::string made = contents.tempFolder;
    for (std::size_t start = 0; !folderPart.empty() && start <= folderPart.size();) {
        std::size_t end = folderPart.find('/', start);
        if (end == std::string::npos)
            end = folderPart.size();
        made = files::Join(made, folderPart.substr(start, end - start));
        if (!files::IsFolder(made)) {
            if (files::CreateFolder(made) != ERROR_SUCCESS)
                return false;
            if (!(flags & kExtractKeep))
                contents.folders.push_back(made);
        }
        start = end + 1;
    }
    if (member.IsFolder()) {
        // Every file below it; never the folder member itself again.
        const std::string prefix = member.path + "/";
        for (std::size_t i = 0; i < contents.members.size(); ++i) {
            const ArchiveContents::Member& below = contents.members[i];
            std::string ignored;
            if (!below.IsFolder() && below.path.compare(0, prefix.size(), prefix) == 0 &&
                !ExtractMember(contents, static_cast<int>(i), &ignored, flags))
                return false;
        }
        return true;
    }
    AmpDecodeTarget target{0, out->c_str(), nullptr, nullptr, nullptr, 0};
    const LONG rc = contents.plugIn->FileDecode(contents.handle, &member.info, &target);
    if (rc == LVX_AMP_WRONG_PASSWORD)
        ForgetPassword(contents.archivePath);
    if (rc != LVX_AMP_OK)
        return false;
    if (FileTimeToU64(MemberTime(member.info)) != 0)
        files::SetLastWriteTime(*out, MemberTime(member.info));
    return true;
}

Image* CArchiveFolder::FindMemberImage(const std::string& path, bool prompt)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    ArchiveContentsPtr contents = manager ? Contents(prompt, false) : nullptr;
    if (!contents)
        return nullptr;
    int index;
    {
        std::lock_guard<std::recursive_mutex> guard(contents->lock);
        index = contents->Find(GetMemberSubPath(path));
        if (index < 0 || contents->members[static_cast<std::size_t>(index)].IsFolder())
            return nullptr;
        if ((contents->members[static_cast<std::size_t>(index)].info.flags & LVX_AMP_MEMBER_ENCRYPTED) &&
            (IsDeclined(contents->archivePath) || (!prompt && !HasPassword(contents->archivePath))))
            return nullptr;
    }
    return new (std::nothrow) Image(*manager, new ArchiveImageSource(contents, index, prompt), true);
}

Image* CArchiveFolder::CreateImageSourceForEntry(DirEntryRefCountPtr entry, int flag)
{
    return entry ? CreateImageSourceForPath(entry->GetPath(), flag) : nullptr;
}

Image* CArchiveFolder::CreateImageSourceForPath(const std::string& path, int flag)
{
    return FindMemberImage(path, !(flag & 0x2));
}

SharedDib* CArchiveFolder::CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder,
                                           int folderPicture, int, int quality)
{
    if (isFolder)
        return nullptr;
    std::unique_ptr<Image> image(FindMemberImage(path, true));
    return image ? DecodeThumbnail(*image, context, quality) : nullptr;
}

void CArchiveFolder::ResolveFolderRootID(CDataManagerContext* context)
{
    CriticalSectionScope scope(FolderLock());
    if (!rootNotResolved_)
        return;
    RefCountPtr<CVirtualFolder> ancestor = GetParentFolder();
    while (ancestor && (ancestor->IsArchiveFolder() || ancestor->IsOfflineMedia()))
        ancestor = ancestor->GetParentFolder();
    std::int64_t rootId = 0;
    if (ancestor)
        ancestor->GetFolderRootID(&rootId, context);
    folderRootId_ = rootId;
    rootNotResolved_ = 0;
}

int CArchiveFolder::HasItems(CDataManagerContext* context, int includeHidden)
{
    ArchiveContentsPtr contents = Contents(false, false);
    if (!contents)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(contents->lock);
    return !contents->members.empty();
}

int CArchiveFolder::HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden)
{
    ArchiveContentsPtr contents = Contents(false, false);
    if (!contents)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(contents->lock);
    for (const ArchiveContents::Member& member : contents->members) {
        if (!subPath_.empty() && (member.path.size() <= subPath_.size() ||
                                  member.path.compare(0, subPath_.size(), subPath_) != 0 ||
                                  member.path[subPath_.size()] != '/'))
            continue;
        const std::string rest = subPath_.empty() ? member.path : member.path.substr(subPath_.size() + 1);
        if (member.IsFolder() || rest.find('/') != std::string::npos ||
            (countArchives && GetFolderModelPlugIns().IsArchiveFile(rest)))
            return 1;
    }
    return 0;
}

CVirtualFolder* MakeArchiveFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path)
{
    return new CArchiveFolder(std::move(parent), path);
}

void SetArchivePasswordPrompt(ArchivePasswordPrompt prompt)
{
    std::lock_guard<std::mutex> guard(g_promptLock);
    g_prompt = std::move(prompt);
}

void ResetArchivePasswords()
{
    std::lock_guard<std::mutex> guard(g_passwordLock);
    g_passwords.clear();
}
