#include "printlayout/engine/TemplatePackage.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool IsTemplateFile(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".xml";
}

std::vector<fs::path> CollectTemplates(const fs::path& folder, bool subFolders)
{
    std::vector<fs::path> files;
    std::error_code ec;
    const auto add = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && IsTemplateFile(entry.path()))
            files.push_back(fs::relative(entry.path(), folder, ec));
    };
    if (subFolders) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            add(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            add(*it);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string TemporaryBeside(const fs::path& target)
{
    return target.string() + ".part" + std::to_string(::getpid());
}

bool WriteMember(archive* zip, const fs::path& folder, const fs::path& relative)
{
    std::ifstream in(folder / relative, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream data;
    data << in.rdbuf();
    const std::string bytes = data.str();
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, relative.generic_string().c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    bool ok = archive_write_header(zip, entry) == ARCHIVE_OK &&
              (bytes.empty() || archive_write_data(zip, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
    return ok;
}

} // namespace

int CTemplateImportExport::Export(const std::string& sourceFolder, const std::string& target, bool subFolders,
                                  bool* nothingFound)
{
    if (nothingFound)
        *nothingFound = false;
    const std::vector<fs::path> files = CollectTemplates(sourceFolder, subFolders);
    if (files.empty()) {
        if (nothingFound)
            *nothingFound = true;
        return 0;
    }
    const std::string temporary = TemporaryBeside(target);
    archive* zip = archive_write_new();
    bool ok = archive_write_set_format_zip(zip) == ARCHIVE_OK && archive_write_open_filename(zip, temporary.c_str()) == ARCHIVE_OK;
    for (const fs::path& file : files) {
        if (!ok)
            break;
        ok = WriteMember(zip, sourceFolder, file);
    }
    ok = archive_write_close(zip) == ARCHIVE_OK && ok;
    archive_write_free(zip);
    std::error_code ec;
    if (ok)
        fs::rename(temporary, target, ec);
    if (!ok || ec) {
        fs::remove(temporary, ec);
        return 0;
    }
    return 1;
}

std::string CTemplateImportExport::SafeMemberName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find('\0') != std::string::npos)
        return {};
    // Packages written elsewhere may separate folders with backslashes.
    std::string plain = name;
    std::replace(plain.begin(), plain.end(), '\\', '/');
    if (plain.size() >= 2 && plain[1] == ':')
        return {};
    std::string out;
    std::stringstream parts(plain);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return {};
        out += (out.empty() ? "" : "/") + part;
    }
    return out;
}

namespace {

// A package's member as the check found it.
struct PackageMember {
    std::string name;
    std::uint64_t size = 0;
};

archive* OpenPackage(const std::string& package)
{
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, package.c_str(), 64 * 1024) != ARCHIVE_OK) {
        archive_read_free(zip);
        return nullptr;
    }
    return zip;
}

// Every member's name, kind and declared size, before anything is written; false when the
// package is refused as a whole.
bool CheckPackage(archive* zip, const std::string& templateFolder, std::vector<PackageMember>* members)
{
    std::set<std::string> seen;
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(zip, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        const char* raw = archive_entry_pathname(entry);
        const std::string name = CTemplateImportExport::SafeMemberName(raw ? raw : "");
        if (name.empty() || archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry) || !seen.insert(name).second || !archive_entry_size_is_set(entry) ||
            archive_entry_size(entry) < 0)
            return false;
        const auto size = static_cast<std::uint64_t>(archive_entry_size(entry));
        total += size;
        if (size > CTemplateImportExport::kMaxMemberBytes || total > CTemplateImportExport::kMaxPackageBytes)
            return false;
        members->push_back({name, size});
    }
    if (status != ARCHIVE_EOF)
        return false;
    // The disc must hold the whole package beside what is already there.
    std::error_code ec;
    fs::create_directories(templateFolder, ec);
    const fs::space_info space = fs::space(templateFolder, ec);
    return ec || space.available >= total;
}

// Copies the member's data into the file, never more than it declared; false on a short or
// long member or a failed write.
bool CopyMemberData(archive* zip, std::ofstream& out, std::uint64_t declared)
{
    char buffer[16384];
    std::uint64_t copied = 0;
    la_ssize_t got = 0;
    while ((got = archive_read_data(zip, buffer, sizeof buffer)) > 0) {
        copied += static_cast<std::uint64_t>(got);
        if (copied > declared || !out.write(buffer, got))
            return false;
    }
    return got == 0 && copied == declared && out.flush();
}

} // namespace

int CTemplateImportExport::Import(const std::string& package, const std::string& templateFolder)
{
    std::vector<PackageMember> members;
    archive* zip = OpenPackage(package);
    if (!zip)
        return -1;
    const bool accepted = CheckPackage(zip, templateFolder, &members);
    archive_read_free(zip);
    if (!accepted)
        return -1;
    // Members are read again one at a time, each straight into its file.
    zip = OpenPackage(package);
    if (!zip)
        return -1;
    int written = 0;
    std::size_t next = 0;
    std::error_code ec;
    archive_entry* entry = nullptr;
    while (next < members.size() && archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        const PackageMember& member = members[next++];
        const char* raw = archive_entry_pathname(entry);
        if (SafeMemberName(raw ? raw : "") != member.name)
            break;
        const fs::path target = fs::path(templateFolder) / member.name;
        fs::create_directories(target.parent_path(), ec);
        const std::string temporary = TemporaryBeside(target);
        bool complete = false;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            complete = out && CopyMemberData(zip, out, member.size);
        }
        if (complete)
            fs::rename(temporary, target, ec);
        if (!complete || ec)
            fs::remove(temporary, ec);
        else
            ++written;
    }
    archive_read_free(zip);
    return written;
}
