// Template packages: the input is imported as a ".tpf" file into an empty template folder. A
// package is refused or its templates are written below that folder and nowhere else; what was
// imported is packed again and must import into the same files. Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "printlayout/engine/TemplatePackage.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every plain file below the folder by its relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(it->path(), folder).generic_string()] = bytes.str();
    }
    return files;
}

// What lies in the private folder besides the folders the target made.
std::size_t Strays()
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fuzz::PrivateFolder()))
        count += entry.path().filename() != "package.tpf" && entry.path().filename() != "box";
    return count;
}

// A template file by its extension, as the export takes them.
bool IsTemplate(const std::string& name)
{
    std::string extension = fs::path(name).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".xml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string package = fuzz::WriteInput("package.tpf", data, size);
    // The template folder lies two levels down, so that a member climbing out of it lands in
    // the box, where it is seen, rather than beside the package.
    fuzz::FreshFolder("box");
    const std::string templates = fuzz::FreshFolder("box/in/templates");
    const int written = CTemplateImportExport::Import(package, templates);
    const auto imported = FilesBelow(templates);
    if (FilesBelow(fuzz::PrivatePath("box")).size() != imported.size() || Strays() != 0) {
        std::fprintf(stderr, "a member was written outside the template folder\n");
        __builtin_trap();
    }
    if (written < 0 || imported.empty())
        return 0;
    if (written > static_cast<int>(imported.size()))
        __builtin_trap();
    const std::string again = fuzz::PrivatePath("box/again.tpf");
    bool nothing = false;
    if (!CTemplateImportExport::Export(templates, again, true, &nothing))
        return 0;
    const std::string copy = fuzz::FreshFolder("box/copy");
    CTemplateImportExport::Import(again, copy);
    std::map<std::string, std::string> templatesOnly;
    for (const auto& [name, bytes] : imported)
        if (IsTemplate(name))
            templatesOnly[name] = bytes;
    if (FilesBelow(copy) != templatesOnly) {
        std::fprintf(stderr, "the package packed again imports differently\n");
        __builtin_trap();
    }
    return 0;
}
