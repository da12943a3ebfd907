#include "maintenance/database/ExchangePaths.h"

#include "platform/files/Volumes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool ExchangePathExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// The same folder: the same text ignoring case, or the same folder once links are resolved.
bool SameFolder(const std::string& a, const std::string& b)
{
    if (Upper(WithSeparator(a)) == Upper(WithSeparator(b)))
        return true;
    std::error_code ec1, ec2;
    const fs::path x = fs::weakly_canonical(a, ec1);
    const fs::path y = fs::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && WithSeparator(x.string()) == WithSeparator(y.string());
}

bool HasFile(const std::string& folder, const char* name)
{
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / name, ec);
}

} // namespace

std::string WithSeparator(const std::string& folder)
{
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/' && out[out.size() - 2] == '/')
        out.pop_back();
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

bool IsValidFileName(const std::string& name)
{
    static const char* const kReserved[] = {"CLOCK$", "AUX", "CON", "NUL", "PRN"};
    for (const char* reserved : kReserved)
        if (name == reserved)
            return false;
    if (name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
        name[3] <= '9')
        return false;
    return name.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

bool ValidateExportPath(const std::string& path, int* code)
{
    auto fail = [code](int value) {
        if (code)
            *code = value;
        return false;
    };
    files::VolumeInfo volume;
    std::string probe = path;
    // The volume of the nearest folder that exists: the destination may not exist yet.
    while (!probe.empty() && !ExchangePathExists(probe)) {
        const std::size_t slash = probe.find_last_of('/', probe.size() > 1 ? probe.size() - 2 : 0);
        probe = slash == std::string::npos ? std::string() : probe.substr(0, slash + 1);
    }
    if (!probe.empty() && files::GetVolumeInfo(probe, &volume) == 0 && volume.optical)
        return fail(kExportPathOnDisc);
    if (path != "/") {
        std::string last = path;
        if (!last.empty() && last.back() == '/') {
            last.pop_back();
            last = last.substr(last.find_last_of('/') == std::string::npos ? 0 : last.find_last_of('/') + 1);
        }
        if (!IsValidFileName(Upper(last)))
            return fail(kExportPathBadName);
    }
    if (code)
        *code = 0;
    return true;
}

bool HoldsExport(const std::string& folder)
{
    return HasFile(folder, "Config.dbf");
}

int CheckExportFolder(const std::string& folder, const std::string& catalogueFolder)
{
    if (SameFolder(folder, catalogueFolder))
        return kExportIntoCatalogue;
    // A catalogue that is not an export (no export record beside its tables) is somebody's
    // catalogue: an export would overwrite its tables.
    if (HoldsExport(folder) && !HasFile(folder, "ExportInfo.ini"))
        return kExportIntoCatalogue;
    if (WithSeparator(folder).size() > kMaxExportFolder)
        return kExportFolderTooLong;
    return 0;
}

std::string ExportFileName(const std::string& name)
{
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
        return name;
    return name + ".txt";
}

int CheckImportFolder(const std::string& folder, const std::string& catalogueFolder)
{
    if (SameFolder(folder, catalogueFolder))
        return kExportIntoCatalogue;
    if (!HasFile(folder, "Config.dbf") || !HasFile(folder, "Asset.dbf"))
        return kImportNoExport;
    return 0;
}
