// Album projects (".vrk"): the input is opened as a project, as the album wizard opens one.
// Without a folder model every picture counts as missing, so what is read is the options; a
// project that was opened is saved, opened again and saved again, and the two saved texts must
// be the same. Anything else is a finding.
#include "creators/album/AlbumProject.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The options load from and save to the settings store of the run (scripts/fuzz names one).
    static CCorvantineOptions options;
    const std::string path = fuzz::WriteInput("album.vrk", data, size);
    CCorvantineProject project(nullptr, &options);
    int kind = -1, missing = 0;
    if (!project.LoadProject(path.c_str(), &kind, &missing))
        return 0;
    if (kind < 0 || kind > 2)
        kind = 0;
    const std::string first = fuzz::PrivatePath("first.vrk"), second = fuzz::PrivatePath("second.vrk");
    if (!project.SaveProject(first.c_str(), kind))
        return 0;
    CCorvantineProject again(nullptr, &options);
    int kindAgain = -1;
    if (!again.LoadProject(first.c_str(), &kindAgain, &missing) || kindAgain != kind ||
        !again.SaveProject(second.c_str(), kind) || Text(first) != Text(second)) {
        std::fprintf(stderr, "the project reads back differently:\n%s\n", Text(first).c_str());
        __builtin_trap();
    }
    return 0;
}
