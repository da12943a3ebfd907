// Desktop files the suite reads: the input, cut at its first two zero bytes, is an application
// entry, a defaults file (mimeapps.list) and a user-dirs.dirs file, put where a user's own would
// lie. The applications claiming a picture type are listed and their commands made for plain
// files and for files with spaces, quotes, tabs and field codes in their names: every command is
// a program and its arguments, and no file name ever changes how a command is cut.
// The user's folders read from user-dirs.dirs are absolute paths. Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The private home, configuration and data folders, made once and named to the readers.
void SetUpFolders()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* folder : {"home", "config", "data", "data/applications", "none"})
        mkdir(fuzz::PrivatePath(folder).c_str(), 0700);
    setenv("HOME", fuzz::PrivatePath("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", fuzz::PrivatePath("config").c_str(), 1);
    setenv("XDG_DATA_HOME", fuzz::PrivatePath("data").c_str(), 1);
    setenv("XDG_DATA_DIRS", fuzz::PrivatePath("none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", fuzz::PrivatePath("none").c_str(), 1);
}

// A file's name never changes how a command is cut: plain names and names with spaces, quotes,
// tabs and field codes give commands of the same programs and argument counts.
void CheckCommands(const shell::ApplicationEntry& entry)
{
    const auto plain = shell::ApplicationCommands(entry, {"/pictures/plain.jpg", "/pictures/other.jpg"});
    const auto odd = shell::ApplicationCommands(entry, {"/pictures/a b \"c' %f.jpg", "/pictures/d\te\n$x.jpg"});
    if (plain.size() != odd.size())
        Fail("file names changed the number of starts", entry.exec);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].empty() || plain[i].front().empty())
            Fail("a command without a program", entry.exec);
        if (plain[i].size() != odd[i].size() || plain[i].front() != odd[i].front())
            Fail("a file name was cut into arguments or took the program's place", entry.exec);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpFolders();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
    const std::string entryText = input.substr(0, first);
    const std::string defaults = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string dirs = second == std::string::npos ? "" : input.substr(second + 1);
    Write(fuzz::PrivatePath("data/applications/fuzz.viewer.desktop"), entryText);
    Write(fuzz::PrivatePath("config/mimeapps.list"), defaults);
    Write(fuzz::PrivatePath("config/user-dirs.dirs"), dirs);

    for (const char* type : {"image/jpeg", "image/png"})
        for (const shell::ApplicationEntry& entry : shell::ApplicationsFor(type))
            CheckCommands(entry);
    shell::DefaultApplicationFor("image/jpeg");
    for (shell::SpecialFolder folder :
         {shell::SpecialFolder::Desktop, shell::SpecialFolder::Documents, shell::SpecialFolder::Pictures,
          shell::SpecialFolder::Music, shell::SpecialFolder::Videos, shell::SpecialFolder::Downloads}) {
        const std::string path = shell::GetSpecialFolder(folder);
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            Fail("a user folder is no absolute path", path);
    }
    return 0;
}
