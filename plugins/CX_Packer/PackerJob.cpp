#include "plugins/CX_Packer/PackerJob.h"

#include "plugins/host/PlugInManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace packer {

const char* Text(int id)
{
    switch (id) {
    case 1:
        return "壓縮檔";
    case 2:
        return "建立一個壓縮檔";
    case 3:
        return "將被選檔案加入到新壓縮檔或現有壓縮檔。";
    case 4:
        return "壓縮檔產生器";
    case 11:
        return "\r\n發生一個錯誤，無法建立壓縮檔。";
    case 14:
    case 22:
        return "錯誤";
    case 16:
        return "%s 已經完成 %ds: %d KB (%d%% 壓縮)\r\n";
    case 17:
        return "不能覆寫壓縮檔。";
    case 18:
        return "不能找到壓縮檔案管理器外掛程式。";
    case 19:
        return "沒有選取要加入到壓縮檔的檔案。";
    case 20:
        return "搜尋檔案中";
    case 21:
        return "您輸入的密碼不對，重試嗎?";
    case 23:
        return "壓縮檔";
    case 24:
        return "不能讀取%s檔案。繼續嗎?";
    case 25:
        return "作業終止。";
    case 26:
        return "您必須輸入密碼。";
    case 27:
        return "必須輸入一個名稱。";
    case 28:
        return "%s 檔案唯讀，不能移除。\r\n";
    case 29:
        return "%s檔案不存在，不能移除。\r\n";
    default:
        return "";
    }
}

namespace {

std::string Format(const char* format, const std::string& text)
{
    std::string out(std::strlen(format) + text.size() + 1, '\0');
    std::snprintf(out.data(), out.size(), format, text.c_str());
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool IsHidden(const std::string& path)
{
    const std::string name = FileNamePart(path);
    return !name.empty() && name[0] == '.';
}

} // namespace

PackerJob::~PackerJob()
{
    std::fill(request_.password.begin(), request_.password.end(), '\0');
}

void PackerJob::GatherPath(std::string path, bool top)
{
    if (cancelled_)
        return;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat facts{};
    struct stat link{};
    if (stat(path.c_str(), &facts) != 0 || lstat(path.c_str(), &link) != 0) {
        if (!ui_.AskContinue(path))
            cancelled_ = true;
        return;
    }
    if (IsHidden(path) && !request_.includeHidden)
        return;
    if (S_ISDIR(facts.st_mode)) {
        // A link to a folder below the top is left alone: it may lead back up the tree.
        if (!top && (!request_.includeSubfolders || S_ISLNK(link.st_mode)))
            return;
        entries_.push_back({path, {}, true});
        DIR* folder = opendir(path.c_str());
        if (!folder)
            return;
        std::vector<std::string> names;
        while (struct dirent* item = readdir(folder))
            if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
                names.emplace_back(item->d_name);
        closedir(folder);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            GatherPath(path + "/" + name, false);
        return;
    }
    if (S_ISREG(facts.st_mode) && access(path.c_str(), R_OK) == 0) {
        entries_.push_back({path, {}, false});
        return;
    }
    if (!ui_.AskContinue(path))
        cancelled_ = true;
}

bool PackerJob::Gather()
{
    ui_.Log(Text(20));
    ui_.Progress(0, 1);
    for (const Selected& entry : request_.selection) {
        GatherPath(entry.path, true);
        if (cancelled_)
            break;
    }
    if (cancelled_) {
        entries_.clear();
        return false;
    }
    std::vector<std::string> paths;
    for (const Entry& entry : entries_)
        paths.push_back(entry.path);
    const std::string common = CommonFolder(paths);
    for (Entry& entry : entries_)
        entry.name = RelativeName(entry.path, common);
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    if (entries_.empty()) {
        ui_.NoFiles();
        return false;
    }
    ui_.Log("\r\n");
    return true;
}

bool PackerJob::Fail(LONG code, const char* text)
{
    if (handle_) {
        AmpCloseRecord close{};
        request_.plugIn->CloseArchive(handle_, &close);
        handle_ = nullptr;
    }
    RemoveArchiveIfCreated();
    if (request_.result)
        *request_.result &= ~1;
    if (text) {
        ui_.Log(text);
    } else if (userCancelled_) {
        ui_.Log(Text(25));
    } else if (code != 0) {
        char message[256] = {};
        PlugInManager::GetArchiveErrorText(nullptr, request_.plugIn, code, message, sizeof message);
        ui_.Log(message);
    }
    ui_.Log(Text(11));
    return false;
}

void PackerJob::RemoveArchiveIfCreated()
{
    if (created_)
        unlink(request_.archivePath.c_str());
}

int32_t PackerJob::PasswordCallback(void* data, uint32_t flags, const char*, int32_t size, char* buffer)
{
    auto* job = static_cast<PackerJob*>(data);
    if (!job->request_.usePassword || !(flags & 0xF))
        return LVX_AMP_NOT_UNDERSTOOD;
    if (flags & LVX_AMP_PASSWORD_WRONG) {
        std::string password;
        if (!job->ui_.AskArchivePassword(&password))
            return LVX_AMP_CANCELLED;
        job->request_.password = password;
        std::fill(password.begin(), password.end(), '\0');
    }
    const std::string& password = job->request_.password;
    if (size < 0 || static_cast<std::size_t>(size) < password.size() + 1)
        return -10;
    std::memcpy(buffer, password.c_str(), password.size() + 1);
    return 0;
}

int32_t PackerJob::AddProgress(void* data, int32_t done, int32_t total, int32_t, const char* text)
{
    auto* job = static_cast<PackerJob*>(data);
    if (done != -1 && total != -1)
        job->ui_.Progress(done, total);
    if (text)
        job->ui_.Log(text);
    return job->cancelled_ ? 0 : 1;
}

int32_t PackerJob::CloseProgress(void* data, int32_t done, int32_t total)
{
    return AddProgress(data, done, total, 0, nullptr);
}

bool PackerJob::Run()
{
    const auto start = std::chrono::steady_clock::now();
    if (!request_.plugIn)
        return Fail(LVX_AMP_ERROR, Text(18));
    if (!Gather()) {
        userCancelled_ = cancelled_;
        return cancelled_ ? Fail(0, nullptr) : false;
    }
    const std::string& archive = request_.archivePath;
    // Overwriting: a missing archive is nothing to remove.
    if (request_.overwrite && unlink(archive.c_str()) != 0 && errno != ENOENT)
        return Fail(0, Text(17));

    struct stat facts{};
    if (stat(archive.c_str(), &facts) != 0) {
        AmpCreateRecord create{1, archive.c_str(), request_.formatCode, &PasswordCallback, this};
        const LONG rc = request_.plugIn->CreateArchive(&create, &handle_);
        if (rc != 0)
            return Fail(rc, nullptr);
        created_ = true;
    } else {
        for (;;) {
            AmpOpenRecord open{1, archive.c_str(), &PasswordCallback, this};
            const LONG rc = request_.plugIn->OpenArchive(&open, &handle_);
            if (rc == LVX_AMP_WRONG_PASSWORD) {
                if (!ui_.RetypePassword(&request_.password))
                    return Fail(LVX_AMP_WRONG_PASSWORD, nullptr);
                continue;
            }
            if (rc != 0)
                return Fail(rc, nullptr);
            break;
        }
    }
    if (!handle_)
        return Fail(-8, nullptr);

    std::vector<const char*> paths;
    std::vector<const char*> names;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0 && entries_[i].path == entries_[i - 1].path)
            continue;
        paths.push_back(entries_[i].path.c_str());
        names.push_back(entries_[i].name.c_str());
    }
    const std::size_t count = paths.size();
    paths.push_back(nullptr);
    names.push_back(nullptr);
    if (request_.result)
        *request_.result |= 1;
    AmpAddRequest add{0, paths.data(), names.data(), &AddProgress, this};
    const AMP_FileInfoS* added = nullptr;
    LONG rc = request_.plugIn->AddFiles(handle_, request_.params.empty() ? nullptr : request_.params.data(), &add,
                                        &added);
    if (rc != 0) {
        userCancelled_ = cancelled_;
        return Fail(rc, nullptr);
    }
    for (std::size_t i = 0; added && i < count; ++i) {
        total_ += added[i].size;
        packed_ += added[i].storedSize;
    }
    const int ratio = CompressionRatio(total_, packed_);
    AmpCloseRecord close{0, &CloseProgress, this};
    rc = request_.plugIn->CloseArchive(handle_, &close);
    handle_ = nullptr;
    if (rc != 0)
        return Fail(rc, nullptr);
    // The sources go only once the archive holding them is complete.
    if (request_.deleteSources)
        DeleteSources();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[512];
    std::snprintf(line, sizeof line, Text(16), FileNamePart(archive).c_str(), static_cast<int>(std::lround(seconds)),
                  static_cast<int>(total_ / 1024), ratio);
    ui_.Log(line);
    return true;
}

void PackerJob::DeleteSources()
{
    for (const Entry& entry : entries_) {
        if (entry.folder || access(entry.path.c_str(), F_OK) != 0)
            continue;
        if (unlink(entry.path.c_str()) != 0)
            ui_.Log(Format(errno == EACCES || errno == EPERM || errno == EROFS ? Text(28) : Text(29), entry.path));
    }
    // Selected folders lose their sub-folders that are now empty, deepest first, then
    // themselves when empty.
    for (const Selected& selected : request_.selection) {
        if (!selected.folder)
            continue;
        std::vector<std::string> folders;
        for (const Entry& entry : entries_)
            if (entry.folder && (entry.path == selected.path || entry.path.rfind(selected.path + "/", 0) == 0))
                folders.push_back(entry.path);
        std::sort(folders.begin(), folders.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& folder : folders)
            rmdir(folder.c_str());
    }
}

} // namespace packer
