#include "platform/files/Trash.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string LocalTimeText()
{
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Reserves a name: the info file is created exclusively, so two callers never get the
// same one. The info file stays empty until the caller fills it.
LONG ReserveName(const std::string& infoFolder, const std::string& filesFolder, std::string_view base,
                 std::string* name)
{
    for (unsigned n = 1; n < 100000; ++n) {
        std::string candidate(base);
        if (n > 1)
            candidate += "." + std::to_string(n);
        std::string info = Join(infoFolder, candidate + std::string(kInfoSuffix));
        LONG rc = CreateNewFile(info);
        if (rc == ERROR_FILE_EXISTS)
            continue;
        if (rc != ERROR_SUCCESS)
            return rc;
        if (Exists(Join(filesFolder, candidate))) {
            unlink(info.c_str());
            continue;  // a stray file without info: leave it alone
        }
        *name = candidate;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_EXISTS;
}

LONG MakeTrashFolders(std::string* info, std::string* filesFolder)
{
    std::string trash = HomeTrashFolder();
    *info = Join(trash, "info");
    *filesFolder = Join(trash, "files");
    for (const std::string* folder : {&trash, info, filesFolder}) {
        LONG rc = CreateFolders(*folder);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    chmod(trash.c_str(), 0700);
    return ERROR_SUCCESS;
}

bool ParseInfo(std::string_view text, TrashEntry* entry)
{
    bool inSection = false;
    bool havePath = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[Trash Info]";
            continue;
        }
        if (!inSection)
            continue;
        if (line.substr(0, 5) == "Path=")
            havePath = PercentDecode(line.substr(5), &entry->originalPath);
        else if (line.substr(0, 13) == "DeletionDate=")
            entry->deletionDate = std::string(line.substr(13));
    }
    return havePath && !entry->originalPath.empty();
}

}  // namespace

std::string HomeTrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return Join(data, "Trash");
    const char* home = std::getenv("HOME");
    return Join(Join(home ? home : "", ".local/share"), "Trash");
}

std::string PercentEncodePath(std::string_view path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool PercentDecode(std::string_view text, std::string* out)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;  // a zero byte would end the path early
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    *out = std::move(result);
    return true;
}

LONG MoveToTrash(const std::string& path, std::string* trashName)
{
    return MoveToTrashAs(path, path, trashName);
}

namespace {

// Puts the file or folder into the trash under a name of its own, by transfer (a move or a
// copy), with an entry naming originalPath as where it came from.
LONG PutIntoTrash(const std::string& path, const std::string& originalPath, std::string* trashName,
                  LONG (*transfer)(const std::string&, const std::string&, const TransferOptions&))
{
    std::string absolute = AbsolutePath(path);
    std::string original = AbsolutePath(originalPath);
    std::string base(FileName(original));
    if (absolute.empty() || base.empty() || absolute == "/" || original.empty() || original == "/")
        return ERROR_INVALID_PARAMETER;
    if (!Exists(absolute))
        return ERROR_FILE_NOT_FOUND;
    // The info file adds ".trashinfo" and maybe ".N" to the name; a name may have 255
    // bytes, so a long one is shortened (between characters) for its place in the trash.
    std::size_t keep = std::min<std::size_t>(base.size(), 255 - kInfoSuffix.size() - 6);
    while (keep < base.size() && keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    std::string infoFolder, filesFolder, name;
    LONG rc = MakeTrashFolders(&infoFolder, &filesFolder);
    if (rc == ERROR_SUCCESS)
        rc = ReserveName(infoFolder, filesFolder, std::string_view(base).substr(0, keep), &name);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::string info = Join(infoFolder, name + std::string(kInfoSuffix));
    std::string text = "[Trash Info]\nPath=" + PercentEncodePath(original) + "\nDeletionDate=" + LocalTimeText() + "\n";
    // The info file is complete before the file moves, as the trash readers expect.
    rc = AtomicWriteFile(info, text);
    if (rc == ERROR_SUCCESS)
        rc = transfer(absolute, Join(filesFolder, name), TransferOptions{});
    if (rc != ERROR_SUCCESS) {
        unlink(info.c_str());
        return rc;
    }
    if (trashName)
        *trashName = name;
    return ERROR_SUCCESS;
}

}  // namespace

LONG MoveToTrashAs(const std::string& path, const std::string& originalPath, std::string* trashName)
{
    return PutIntoTrash(path, originalPath, trashName, MovePath);
}

LONG CopyToTrash(const std::string& path, std::string* trashName)
{
    return PutIntoTrash(path, path, trashName, CopyPath);
}

LONG ListTrash(std::vector<TrashEntry>* entries)
{
    entries->clear();
    std::string trash = HomeTrashFolder();
    std::string infoFolder = Join(trash, "info");
    DIR* dir = opendir(infoFolder.c_str());
    if (!dir)
        return errno == ENOENT ? ERROR_SUCCESS : ErrorFromErrno(errno);
    while (dirent* e = readdir(dir)) {
        std::string_view file(e->d_name);
        if (file.size() <= kInfoSuffix.size() || file.substr(file.size() - kInfoSuffix.size()) != kInfoSuffix)
            continue;
        TrashEntry entry;
        entry.name = std::string(file.substr(0, file.size() - kInfoSuffix.size()));
        std::string text;
        if (ReadWholeFile(Join(infoFolder, file), &text, 65536) != ERROR_SUCCESS || !ParseInfo(text, &entry))
            continue;
        if (Exists(Join(Join(trash, "files"), entry.name)))
            entries->push_back(std::move(entry));
    }
    closedir(dir);
    return ERROR_SUCCESS;
}

LONG RestoreFromTrash(const std::string& trashName)
{
    if (trashName.empty() || trashName.find('/') != std::string::npos || trashName == "." || trashName == "..")
        return ERROR_INVALID_NAME;
    std::string trash = HomeTrashFolder();
    std::string info = Join(Join(trash, "info"), trashName + std::string(kInfoSuffix));
    std::string text;
    LONG rc = ReadWholeFile(info, &text, 65536);
    if (rc != ERROR_SUCCESS)
        return rc;
    TrashEntry entry;
    if (!ParseInfo(text, &entry) || entry.originalPath.front() != '/')
        return ERROR_BAD_PATHNAME;
    // The folder it came from may have gone since; it is made again.
    rc = CreateFolders(ParentPath(entry.originalPath));
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = MovePath(Join(Join(trash, "files"), trashName), entry.originalPath);
    if (rc != ERROR_SUCCESS)
        return rc;
    unlink(info.c_str());
    return ERROR_SUCCESS;
}

}  // namespace files
