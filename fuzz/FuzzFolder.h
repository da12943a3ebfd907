#pragma once
// A folder of the fuzz process's own for the files a reader takes by path, made on first use in
// $TMPDIR (scripts/fuzz gives each run one of its own) and removed with what it holds when the
// process ends. A forked run starts a process per job: each has its own folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string& FolderPath()
{
    static std::string path;
    return path;
}

inline const std::string& PrivateFolder()
{
    std::string& path = FolderPath();
    if (path.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumvex-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FolderPath(), ignored);
        });
    }
    return path;
}

// The path of name in the private folder.
inline std::string PrivatePath(const std::string& name)
{
    return PrivateFolder() + "/" + name;
}

// Writes the input to name in the private folder and answers its path.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = PrivatePath(name);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

// Empties the private folder's sub-folder name, made afresh; answers its path.
inline std::string FreshFolder(const std::string& name)
{
    const std::string path = PrivatePath(name);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
    return path;
}

} // namespace fuzz
