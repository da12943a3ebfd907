#include "photoeditor/color/EmbeddedProfile.h"

#include "platform/icm/Profiles.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, unsigned value, bool little)
{
    out.push_back(static_cast<std::uint8_t>(little ? value & 0xFF : value >> 8));
    out.push_back(static_cast<std::uint8_t>(little ? value >> 8 : value & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value, bool little)
{
    Put16(out, little ? value & 0xFFFF : value >> 16, little);
    Put16(out, little ? value >> 16 : value & 0xFFFF, little);
}

Bytes SampleProfile(std::size_t size)
{
    Bytes profile(size);
    for (std::size_t i = 0; i < size; ++i)
        profile[i] = static_cast<std::uint8_t>(i * 7 + 3);
    profile[0] = static_cast<std::uint8_t>(size >> 24);
    profile[1] = static_cast<std::uint8_t>(size >> 16);
    profile[2] = static_cast<std::uint8_t>(size >> 8);
    profile[3] = static_cast<std::uint8_t>(size);
    return profile;
}

// A TIFF whose first IFD holds one InterColorProfile entry of the given type.
Bytes Tiff(const Bytes& profile, unsigned type, bool little)
{
    Bytes out = {little ? std::uint8_t('I') : std::uint8_t('M'), little ? std::uint8_t('I') : std::uint8_t('M')};
    Put16(out, 42, little);
    Put32(out, 8, little);
    Put16(out, 1, little);
    Put16(out, 34675, little);
    Put16(out, type, little);
    Put32(out, static_cast<std::uint32_t>(profile.size()), little);
    Put32(out, 8 + 2 + 12 + 4, little);
    Put32(out, 0, little);
    out.insert(out.end(), profile.begin(), profile.end());
    return out;
}

// An APP2 ICC segment carrying data as chunk sequence of count.
Bytes IccSegment(const Bytes& data, int sequence, int count)
{
    Bytes out = {0xFF, 0xE2};
    Put16(out, static_cast<unsigned>(data.size() + 16), false);
    const char signature[] = "ICC_PROFILE";
    out.insert(out.end(), signature, signature + 12);
    out.push_back(static_cast<std::uint8_t>(sequence));
    out.push_back(static_cast<std::uint8_t>(count));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Jpeg(const std::vector<Bytes>& segments, std::size_t paddingBefore = 0)
{
    Bytes out = {0xFF, 0xD8};
    if (paddingBefore > 0) {
        // A comment segment of filler stands before the APP2 segments.
        while (paddingBefore > 0) {
            const std::size_t part = std::min<std::size_t>(paddingBefore, 60000);
            out.push_back(0xFF);
            out.push_back(0xFE);
            Put16(out, static_cast<unsigned>(part + 2), false);
            out.insert(out.end(), part, 0x20);
            paddingBefore -= part;
        }
    }
    for (const Bytes& segment : segments)
        out.insert(out.end(), segment.begin(), segment.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

Bytes Part(const Bytes& whole, std::size_t from, std::size_t to)
{
    return Bytes(whole.begin() + static_cast<std::ptrdiff_t>(from), whole.begin() + static_cast<std::ptrdiff_t>(to));
}

bool Read(const Bytes& file, Bytes* profile)
{
    MemoryByteSource source(file.data(), file.size());
    return ReadEmbeddedProfile(source, profile);
}

} // namespace

TEST(EmbeddedProfile, ProfileExtractionTable)
{
    const Bytes profile = SampleProfile(3000);
    const Bytes big = SampleProfile(70000);
    Bytes oversized = SampleProfile(200);
    oversized[0] = 0x01; // declares 16 MB and more
    Bytes tooLong = profile;
    tooLong.insert(tooLong.end(), 500, 0xAB); // the chunk carries more than the declared size

    struct Case {
        const char* name;
        Bytes file;
        bool found;
        Bytes expected;
    };
    const Case cases[] = {
        {"tiff little-endian", Tiff(profile, 7, true), true, profile},
        {"tiff big-endian", Tiff(profile, 7, false), true, profile},
        {"tiff tag of type BYTE", Tiff(profile, 1, true), false, {}},
        {"tiff profile past the end", Part(Tiff(profile, 7, true), 0, 1000), false, {}},
        {"tiff IFD past the end", Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0, 0, 0}, false, {}},
        {"jpeg one chunk", Jpeg({IccSegment(profile, 1, 1)}), true, profile},
        {"jpeg chunks 2,1", Jpeg({IccSegment(Part(big, 60000, 70000), 2, 2), IccSegment(Part(big, 0, 60000), 1, 2)}),
         true, big},
        {"jpeg chunk beyond 512 KB", Jpeg({IccSegment(profile, 1, 1)}, 530000), false, {}},
        {"jpeg chunk just inside 512 KB", Jpeg({IccSegment(profile, 1, 1)}, 500000), true, profile},
        {"jpeg declared size over 16 MB", Jpeg({IccSegment(oversized, 1, 1)}), false, {}},
        {"jpeg chunk longer than declared", Jpeg({IccSegment(tooLong, 1, 1)}), true, profile},
        {"jpeg chunks short of declared", Jpeg({IccSegment(Part(big, 0, 60000), 1, 2)}), false, {}},
        {"jpeg sequence 0", Jpeg({IccSegment(profile, 0, 1)}), false, {}},
        {"jpeg sequence beyond found", Jpeg({IccSegment(profile, 3, 1)}), false, {}},
        {"jpeg segment cut by the end", Part(Jpeg({IccSegment(profile, 1, 1)}), 0, 1500), false, {}},
        {"jpeg APP2 of another kind", Jpeg({Bytes{0xFF, 0xE2, 0, 20, 'M', 'P', 'F', 0}}), false, {}},
        {"neither", Bytes{'G', 'I', 'F', '8', '9', 'a'}, false, {}},
        {"two bytes", Bytes{'I', 'I'}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes found;
        EXPECT_EQ(Read(c.file, &found), c.found);
        if (c.found) {
            EXPECT_EQ(found, c.expected);
        }
    }
}

// The profile we extract is the one exiftool extracts from the same file, byte for byte.
TEST(EmbeddedProfile, MatchesExiftool)
{
    testsupport::TempDir folder;
    const std::string icc = folder.file("srgb.icc");
    ASSERT_TRUE(icm::Profile::SRGB().SaveToFile(icc));
    for (const char* name : {"picture.jpg", "picture.tif"}) {
        SCOPED_TRACE(name);
        const std::string picture = folder.file(name);
        testsupport::RunTool({"convert", "-size", "16x8", "gradient:red-blue", "-profile", icc, picture}, "", folder.file("convert.log"));
        const std::string reference = folder.file(std::string(name) + ".icc");
        const std::string expected = testsupport::RunTool({"exiftool", "-icc_profile", "-b", picture}, "", reference);
        ASSERT_FALSE(expected.empty());
        FileByteSource source(picture);
        Bytes profile;
        ASSERT_TRUE(ReadEmbeddedProfile(source, &profile));
        EXPECT_EQ(std::string(profile.begin(), profile.end()), expected);
    }
}
