// The slide-show player's show: the input is opened as the player's own file and its show read
// from the package behind it. A show that was read is built again with the album build's writers
// (the record, the picture names, the "Audio" flags and the items' bytes) into a new package,
// which must read back into the same show. Anything else is a finding.
#include "creators/album/PackageFile.h"
#include "creators/album/player/ReelShow.h"
#include "fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ItemData(PackageFile& package, int index)
{
    std::string bytes(static_cast<std::size_t>(std::max(package.ReadItem(index, nullptr, 0), 0)), '\0');
    package.ReadItem(index, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

bool Add(PackageFile& package, const std::string& name, const std::string& data)
{
    return package.AddItem(-1, name.data(), static_cast<std::int32_t>(name.size()), data.data(),
                           static_cast<std::int32_t>(data.size())) != 0;
}

// The show's items in the build's order; false when the package cannot be written.
bool Build(const ReelShow& show, PackageFile& source, PackageFile& target)
{
    bool ok = Add(target, std::string("Global Properties", 18), FormatGlobalProperties(show.properties));
    if (show.properties.backgroundAudio != kReelAudioNone)
        ok = ok && Add(target, show.backgroundName + '\0', ItemData(source, show.backgroundItem));
    for (const ReelSlide& slide : show.slides) {
        const std::string name = FormatPictureName(slide.transition, slide.header, slide.footer, slide.caption);
        ok = ok && Add(target, name, ItemData(source, slide.pictureItem));
        const std::string flag(slide.soundItem >= 0 ? "\x01\0\0\0" : "\0\0\0\0", 4);
        ok = ok && Add(target, std::string("Audio", 6), flag);
        if (slide.soundItem >= 0)
            ok = ok && Add(target, slide.soundName + '\0', ItemData(source, slide.soundItem));
    }
    return ok;
}

bool Same(const ReelShow& a, const ReelShow& b)
{
    if (FormatGlobalProperties(a.properties) != FormatGlobalProperties(b.properties) ||
        a.backgroundName != b.backgroundName || a.slides.size() != b.slides.size())
        return false;
    for (std::size_t i = 0; i < a.slides.size(); ++i) {
        const ReelSlide &x = a.slides[i], &y = b.slides[i];
        if (x.transition != y.transition || x.header != y.header || x.footer != y.footer || x.caption != y.caption ||
            (x.soundItem < 0) != (y.soundItem < 0) || x.soundName != y.soundName)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("player", data, size);
    PackageFile package;
    ReelShow show;
    if (!package.Open(path.c_str(), 0) || LoadReelShow(package, &show) != kReelLoaded)
        return 0;
    ParseReelCommandLine({show.slides[0].header, show.slides[0].caption}, show.properties.screenSaver != 0);
    const std::string copy = fuzz::WriteInput("built", reinterpret_cast<const std::uint8_t*>("PROG"), 4);
    PackageFile built;
    if (!built.Open(copy.c_str(), 1) || !Build(show, package, built))
        return 0;
    built.Close();
    PackageFile reopened;
    ReelShow again;
    if (!reopened.Open(copy.c_str(), 0) || LoadReelShow(reopened, &again) != kReelLoaded || !Same(show, again)) {
        std::fprintf(stderr, "the show built again reads differently\n");
        __builtin_trap();
    }
    return 0;
}
