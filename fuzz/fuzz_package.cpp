// Slide-show packages: the input is a file that the player would open as its own program. It is
// opened as a package and every item is read by name, by copy and by mapping; then a copy is
// opened for writing and an item is inserted before the first, moving the others.
#include "creators/album/PackageFile.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

unsigned ReadEveryItem(PackageFile& package)
{
    unsigned sum = 0;
    std::vector<std::uint8_t> buffer(4096);
    for (std::int32_t i = 0; i < package.GetItemCount(); ++i) {
        package.GetItemName(i, buffer.data(), static_cast<std::int32_t>(buffer.size()));
        const std::int32_t size = package.ReadItem(i, nullptr, 0);
        package.ReadItem(i, buffer.data(), static_cast<std::int32_t>(buffer.size()));
        const std::uint8_t* mapped = nullptr;
        if (auto mapping = package.MapItem(i, &mapped))
            for (std::int32_t k = 0; k < size; k += 512)
                sum += mapped[k];
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("player", data, size);
    // One object for every input, as Open starts afresh: its 2 MB copy buffer is made once.
    static PackageFile package;
    if (package.Open(path.c_str(), 0))
        ReadEveryItem(package);
    if (package.Open(path.c_str(), 1) && package.AddItem(0, "new", 3, "data", 4)) {
        package.Close();
        package.Open(path.c_str(), 0);
        ReadEveryItem(package);
    }
    package.Close();
    return 0;
}
