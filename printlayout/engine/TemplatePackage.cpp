#include "printlayout/engine/TemplatePackage.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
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

int CTemplateImportExport::Import(const std::string& package, const std::string& templateFolder)
{
    struct Member {
        std::string name;
        std::string data;
    };
    std::vector<Member> members;
    std::set<std::string> seen;
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, package.c_str(), 64 * 1024) != ARCHIVE_OK) {
        archive_read_free(zip);
        return -1;
    }
    bool refused = false;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // Everything is read and checked before the first file is written.
    while (!refused && (status = archive_read_next_header(zip, &entry)) == ARCHIVE_OK) {
        const char* raw = archive_entry_pathname(entry);
        const std::string name = SafeMemberName(raw ? raw : "");
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        if (name.empty() || archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry) || !seen.insert(name).second) {
            refused = true;
            break;
        }
        Member member{name, {}};
        char buffer[16384];
        la_ssize_t got = 0;
        while ((got = archive_read_data(zip, buffer, sizeof buffer)) > 0)
            member.data.append(buffer, static_cast<std::size_t>(got));
        if (got < 0) {
            refused = true;
            break;
        }
        members.push_back(std::move(member));
    }
    if (status != ARCHIVE_OK && status != ARCHIVE_EOF)
        refused = true;
    archive_read_free(zip);
    if (refused)
        return -1;
    int written = 0;
    std::error_code ec;
    for (const Member& member : members) {
        const fs::path target = fs::path(templateFolder) / member.name;
        fs::create_directories(target.parent_path(), ec);
        const std::string temporary = TemporaryBeside(target);
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(member.data.data(), static_cast<std::streamsize>(member.data.size()));
            if (!out.flush()) {
                out.close();
                fs::remove(temporary, ec);
                continue;
            }
        }
        fs::rename(temporary, target, ec);
        if (ec)
            fs::remove(temporary, ec);
        else
            ++written;
    }
    return written;
}
