// Small files read whole by their readers: the input is read as a Photo CD's information file
// ("INFO.PCD") and as an ICC profile whose summary the colour settings list. The summary's texts
// must be UTF-8. Anything else (a crash, a hang, a huge allocation) is a finding.
#include "fuzz/FuzzFolder.h"
#include "platform/icm/Profiles.h"
#include "platform/photocd/PhotoCD.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Well-formed UTF-8: no stray or missing continuation bytes, no surrogates, nothing past U+10FFFF,
// no longer form than needed.
bool IsUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 0;
        if (n == 0 || i + n > text.size())
            return false;
        char32_t value = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = value << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string info = fuzz::WriteInput("INFO.PCD", data, size);
    photocd::DiscInfo disc;
    photocd::ReadDiscInfo(info, &disc);
    const std::string profile = fuzz::WriteInput("profile.icc", data, size);
    icm::ProfileSummary summary;
    if (icm::ReadProfileSummary(profile, &summary) &&
        (!IsUtf8(summary.description) || !IsUtf8(summary.manufacturer) || !IsUtf8(summary.model))) {
        std::fprintf(stderr, "a summary text is not UTF-8: %s|%s|%s\n", summary.description.c_str(),
                     summary.manufacturer.c_str(), summary.model.c_str());
        __builtin_trap();
    }
    return 0;
}
