#include "catalogue/tables/AssetExchange.h"

#include "core/DBStatus.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

// The length of folder at the start of path when it ends there at a separator or the end of
// path; 0 when the path does not lie in the folder.
std::size_t FolderPrefix(const std::string& path, const std::string& folder)
{
    const std::string base = WithoutTrailingSeparators(folder);
    if (base.empty() || path.compare(0, base.size(), base) != 0)
        return 0;
    if (path.size() == base.size() || IsSeparator(path[base.size()]) || IsSeparator(base.back()))
        return base.size();
    return 0;
}

// path with its first length characters replaced.
std::string Replaced(const std::string& path, std::size_t length, const std::string& by)
{
    return by + path.substr(length);
}

} // namespace

std::string MakePortablePath(const std::string& path, const std::string& myDocuments, const std::string& desktop)
{
    if (myDocuments.empty())
        return path;
    if (std::size_t n = FolderPrefix(path, myDocuments))
        return Replaced(path, n, kMyDocumentsToken);
    if (path.find(WithoutTrailingSeparators(myDocuments)) != std::string::npos)
        return path;
    if (std::size_t n = desktop.empty() ? 0 : FolderPrefix(path, desktop))
        return Replaced(path, n, kDesktopToken);
    return path;
}

std::string ExpandPortablePath(const std::string& path, const std::string& myDocuments, const std::string& desktop)
{
    std::string expanded = path;
    if (FolderPrefix(expanded, kMyDocumentsToken))
        expanded = Replaced(expanded, std::strlen(kMyDocumentsToken), WithoutTrailingSeparators(myDocuments));
    if (FolderPrefix(expanded, kDesktopToken))
        expanded = Replaced(expanded, std::strlen(kDesktopToken), WithoutTrailingSeparators(desktop));
    return expanded;
}

int NormaliseImportedDirectory(const std::string& directory, std::string& normalised)
{
    normalised = "/";
    std::vector<std::string> names;
    std::string name;
    // The separator before the first name is the root's; the one after the last ends the path.
    std::size_t i = !directory.empty() && IsSeparator(directory[0]) ? 1 : 0;
    for (; i <= directory.size(); ++i) {
        if (i < directory.size() && !IsSeparator(directory[i])) {
            name += directory[i];
            continue;
        }
        const bool last = i == directory.size() || i + 1 == directory.size();
        if (name.empty() && !last)
            return DB_STATUS_BAD_ARGUMENT;
        if (name == ".." || name.find(':') != std::string::npos)
            return DB_STATUS_BAD_ARGUMENT;
        if (!name.empty() && name != ".")
            names.push_back(name);
        name.clear();
        if (last)
            break;
    }
    for (const std::string& n : names)
        normalised += n + "/";
    return DB_STATUS_SUCCESS;
}

int RatingFromDocument(long rating)
{
    return static_cast<int>(std::clamp(rating, 0L, 5L));
}
