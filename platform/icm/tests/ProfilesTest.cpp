// Profiles from outside refused before LittleCMS reads past their bytes, descriptions,
// profile folders, and the colour state of a device context.

#include "platform/icm/DeviceIcm.h"
#include "platform/icm/Profiles.h"
#include "testsupport/Allocations.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> SRGBBytes()
{
    std::vector<BYTE> bytes;
    EXPECT_TRUE(icm::Profile::SRGB().Save(&bytes));
    return bytes;
}

void PutBigEndian32(std::vector<BYTE>& bytes, std::size_t offset, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<BYTE>(value >> (24 - 8 * i));
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each mutation of the sRGB profile's bytes, given to the checks in a buffer of exactly its
// size, so that a read past the end shows under AddressSanitizer.
struct BadProfile {
    const char* what;
    void (*mutate)(std::vector<BYTE>&);
};

const BadProfile kBadProfiles[] = {
    {"empty", [](std::vector<BYTE>& b) { b.clear(); }},
    {"shorter than a header", [](std::vector<BYTE>& b) { b.resize(100); }},
    {"header and tag count only", [](std::vector<BYTE>& b) { b.resize(132); }},
    {"cut in its tag table", [](std::vector<BYTE>& b) { b.resize(140); }},
    {"cut in half", [](std::vector<BYTE>& b) { b.resize(b.size() / 2); }},
    {"declared size past the end", [](std::vector<BYTE>& b) { PutBigEndian32(b, 0, DWORD(b.size()) + 1000); }},
    {"declared size below a header", [](std::vector<BYTE>& b) { PutBigEndian32(b, 0, 40); }},
    {"no profile signature", [](std::vector<BYTE>& b) { b[36] = 'x'; }},
    {"huge tag count", [](std::vector<BYTE>& b) { PutBigEndian32(b, 128, 0x10000000); }},
    {"tag offsets past the end",
     [](std::vector<BYTE>& b) {
         DWORD count = (DWORD(b[128]) << 24) | (DWORD(b[129]) << 16) | (DWORD(b[130]) << 8) | b[131];
         for (DWORD i = 0; i < count && 132 + 12 * i + 12 <= b.size(); ++i)
             PutBigEndian32(b, 132 + 12 * i + 4, 0x7FFFFFF0);
     }},
    {"tag sizes past the end",
     [](std::vector<BYTE>& b) {
         DWORD count = (DWORD(b[128]) << 24) | (DWORD(b[129]) << 16) | (DWORD(b[130]) << 8) | b[131];
         for (DWORD i = 0; i < count && 132 + 12 * i + 12 <= b.size(); ++i)
             PutBigEndian32(b, 132 + 12 * i + 8, 0x7FFFFFF0);
     }},
    {"tag data overwritten",
     [](std::vector<BYTE>& b) {
         std::size_t tags = 132 + 12 * 20;
         for (std::size_t i = tags; i < b.size(); ++i)
             b[i] = static_cast<BYTE>(0xA5 ^ i);
     }},
};

TEST(Profiles, BadBytesAreRefusedWithoutReadingPastThem)
{
    const std::vector<BYTE> good = SRGBBytes();
    ASSERT_TRUE(icm::Profile::FromMemory(good.data(), good.size()).IsUsableAsInput());
    for (const BadProfile& bad : kBadProfiles) {
        SCOPED_TRACE(bad.what);
        std::vector<BYTE> bytes = good;
        bad.mutate(bytes);
        std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() ? bytes.size() : 1]);
        if (!bytes.empty())
            std::memcpy(exact.get(), bytes.data(), bytes.size());
        icm::Profile profile = icm::Profile::FromMemory(bytes.empty() ? nullptr : exact.get(), bytes.size());
        EXPECT_FALSE(profile.IsUsableAsInput());
        profile.Description();  // must not read out of bounds either
        // A broken profile never makes a transform.
        icm::Transform transform =
            icm::Transform::Create(profile, icm::Profile::SRGB(), icm::PixelLayout::Bgr8, icm::kPerceptual);
        EXPECT_FALSE(transform.IsValid());
    }
}

// Random damage to real profiles of both versions: whatever the checks let through must
// be read by LittleCMS inside the bytes given.
TEST(Profiles, RandomDamageIsReadInsideTheBytes)
{
    icm::Profile v2 = icm::Profile::SRGB();
    cmsSetProfileVersion(v2.Handle(), 2.1);
    const std::vector<BYTE> originals[] = {SRGBBytes(), [&] {
                                               std::vector<BYTE> b;
                                               EXPECT_TRUE(v2.Save(&b));
                                               return b;
                                           }()};
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int usable = 0;
    for (const std::vector<BYTE>& original : originals) {
        for (int round = 0; round < 200; ++round) {
            std::vector<BYTE> bytes = original;
            int flips = 1 + next() % 8;
            for (int i = 0; i < flips; ++i)
                bytes[next() % bytes.size()] = static_cast<BYTE>(next());
            if (round % 4 == 0)
                bytes.resize(next() % bytes.size());
            std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() + 1]);
            std::memcpy(exact.get(), bytes.data(), bytes.size());
            icm::Profile profile = icm::Profile::FromMemory(exact.get(), bytes.size());
            profile.Description();
            if (profile.IsUsableAsInput()) {
                ++usable;
                icm::Transform transform =
                    icm::Transform::Create(profile, icm::Profile::SRGB(), icm::PixelLayout::Bgra8, icm::kPerceptual);
                BYTE pixels[8] = {1, 2, 3, 4, 250, 128, 0, 255};
                transform.Apply(pixels, 2);
            }
        }
    }
    EXPECT_GT(usable, 0) << "some damage lands in bytes no transform needs";
}

TEST(Profiles, OnlyTheDeclaredSizeIsRead)
{
    std::vector<BYTE> bytes = SRGBBytes();
    std::size_t size = bytes.size();
    bytes.resize(size + 64, 0xEE);  // trailing bytes are not the profile's
    icm::Profile profile = icm::Profile::FromMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(profile.IsUsableAsInput());
    EXPECT_EQ(profile.ColorSpace(), icm::kSpaceRGB);
}

TEST(Profiles, FilesAreReadWithinTheSizeLimit)
{
    testsupport::TempDir dir;
    WriteFile(dir.file("srgb.icc"), SRGBBytes());
    EXPECT_TRUE(icm::Profile::FromFile(dir.file("srgb.icc")).IsValid());
    EXPECT_FALSE(icm::Profile::FromFile(dir.file("missing.icc")).IsValid());
    EXPECT_FALSE(icm::Profile::FromFile(dir.path()).IsValid()) << "a folder";
    // A file beyond the limit is refused without being read (sparse, so it costs nothing).
    std::ofstream(dir.file("huge.icc"), std::ios::binary).write("x", 1);
    std::filesystem::resize_file(dir.file("huge.icc"), icm::kMaxProfileSize + 1);
    EXPECT_FALSE(icm::Profile::FromFile(dir.file("huge.icc")).IsValid());
}

TEST(Profiles, DescriptionsOfBothTagFormsComeAsUtf8)
{
    for (double version : {2.1, 4.3}) {
        SCOPED_TRACE(version);
        icm::Profile made = icm::Profile::SRGB();
        cmsHPROFILE handle = made.Handle();
        cmsSetProfileVersion(handle, version);
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetWide(text, "en", "US", L"Monitor \u00e9t\u00e9 \u4e2d");
        ASSERT_TRUE(cmsWriteTag(handle, cmsSigProfileDescriptionTag, text));
        cmsMLUfree(text);
        std::vector<BYTE> bytes;
        ASSERT_TRUE(made.Save(&bytes));
        std::string description = icm::Profile::FromMemory(bytes.data(), bytes.size()).Description();
        if (version < 4)  // the old form keeps 7-bit text only; LittleCMS writes the rest as '?'
            EXPECT_EQ(description.substr(0, 8), "Monitor ");
        else
            EXPECT_EQ(description, "Monitor \u00e9t\u00e9 \u4e2d");
    }
    EXPECT_EQ(icm::Profile().Description(), "");
}

TEST(Profiles, BareNamesAreFoundInTheProfileFolders)
{
    testsupport::TempDir dir;
    std::string dataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ASSERT_FALSE(dataHome.empty());
    std::filesystem::create_directories(dataHome + "/icc");
    WriteFile(dataHome + "/icc/mine.icc", SRGBBytes());
    EXPECT_EQ(icm::ResolveProfilePath("mine.icc"), dataHome + "/icc/mine.icc");
    EXPECT_EQ(icm::ResolveProfilePath("absent.icc"), "");
    EXPECT_EQ(icm::ResolveProfilePath(""), "");
    EXPECT_EQ(icm::ResolveProfilePath(".."), "") << "a folder is no profile";
    WriteFile(dir.file("here.icc"), SRGBBytes());
    EXPECT_EQ(icm::ResolveProfilePath(dir.file("here.icc")), dir.file("here.icc"));
    EXPECT_EQ(icm::ResolveProfilePath(dir.file("gone.icc")), "");
    std::filesystem::remove(dataHome + "/icc/mine.icc");
}

TEST(Profiles, SummariesReadTheHeaderAndTextTags)
{
    testsupport::TempDir dir;
    WriteFile(dir.file("srgb.icc"), SRGBBytes());
    icm::ProfileSummary summary;
    ASSERT_TRUE(icm::ReadProfileSummary(dir.file("srgb.icc"), &summary));
    EXPECT_EQ(summary.colorSpace, DWORD{icm::kSpaceRGB});
    EXPECT_EQ(summary.deviceClass, 0x6D6E7472u) << "a display profile";
    EXPECT_GE(summary.intent, 0);
    EXPECT_FALSE(summary.description.empty());
    // A profile made in memory carries the intent set in its header.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    ASSERT_NE(gray, nullptr);
    cmsSetHeaderRenderingIntent(gray, INTENT_SATURATION);
    cmsSetDeviceClass(gray, cmsSigOutputClass);
    ASSERT_TRUE(cmsSaveProfileToFile(gray, dir.file("gray.icc").c_str()));
    cmsCloseProfile(gray);
    ASSERT_TRUE(icm::ReadProfileSummary(dir.file("gray.icc"), &summary));
    EXPECT_EQ(summary.colorSpace, DWORD{icm::kSpaceGray});
    EXPECT_EQ(summary.deviceClass, 0x70727472u) << "a printer profile";
    EXPECT_EQ(summary.intent, 2);
    WriteFile(dir.file("text.icc"), {'n', 'o', 't'});
    EXPECT_FALSE(icm::ReadProfileSummary(dir.file("text.icc"), &summary));
    EXPECT_FALSE(icm::ReadProfileSummary(dir.file("absent.icc"), &summary));
}

// Profiles whose description claims millions of records in a tag of 76 bytes (found by the
// fuzzer): refused before LittleCMS sizes a table by that count (400 MB for the first, and a
// slow read of the second).
TEST(Profiles, TextTagsWithMoreRecordsThanTheyHoldAreRefused)
{
    for (const char* name : {"mluc-count-oom.icc", "mluc-count-slow.icc"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(LUMVEX_TEST_DATA_DIR) + "/" + name;
        icm::ProfileSummary summary;
        bool read = true;
        const testsupport::AllocationRecord record =
            testsupport::RecordAllocations([&] { read = icm::ReadProfileSummary(path, &summary); });
        EXPECT_FALSE(read);
        if (testsupport::AllocationsAvailable()) {
            EXPECT_LT(record.largest, std::size_t(1) << 20);
        }
    }
    // A multi-language description whose records fit its tag is read.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Fits");
    cmsWriteTag(srgb, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    testsupport::TempDir dir;
    ASSERT_TRUE(cmsSaveProfileToFile(srgb, dir.file("fits.icc").c_str()));
    cmsCloseProfile(srgb);
    icm::ProfileSummary summary;
    ASSERT_TRUE(icm::ReadProfileSummary(dir.file("fits.icc"), &summary));
    EXPECT_EQ(summary.description, "Fits");
}

TEST(Profiles, TheUsersFolderComesBeforeTheSystems)
{
    const std::vector<std::string> folders = icm::ProfileFolders();
    ASSERT_GE(folders.size(), 2u);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(dataHome);
    EXPECT_EQ(folders.front(), std::string(dataHome) + "/icc");
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/color/icc"), folders.end());
}

TEST(DeviceIcm, ColorSpaceRecordsAndIntents)
{
    icm::LOGCOLORSPACE record{};
    EXPECT_EQ(icm::CreateColorSpace(&record), nullptr) << "no signature";
    record.lcsSignature = icm::LCS_SIGNATURE;
    record.lcsSize = sizeof record;
    record.lcsIntent = icm::LCS_GM_ABS_COLORIMETRIC;
    std::strcpy(record.lcsFilename, "/some/profile.icc");
    icm::HCOLORSPACE space = icm::CreateColorSpace(&record);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->ProfilePath(), "/some/profile.icc");
    EXPECT_EQ(space->GetIntent(), icm::kAbsoluteColorimetric);
    EXPECT_TRUE(icm::DeleteColorSpace(space));
    EXPECT_EQ(icm::IntentFromLcs(icm::LCS_GM_IMAGES), icm::kPerceptual);
    EXPECT_EQ(icm::IntentFromLcs(icm::LCS_GM_GRAPHICS), icm::kRelativeColorimetric);
    EXPECT_EQ(icm::IntentFromLcs(icm::LCS_GM_BUSINESS), icm::kSaturation);
    EXPECT_EQ(icm::IntentFromLcs(0), icm::kPerceptual);
}

TEST(DeviceIcm, TransformFollowsTheContextState)
{
    testsupport::TempDir dir;
    const double d65[2] = {0.3127, 0.3290}, r[2] = {0.64, 0.33}, g[2] = {0.21, 0.71}, b[2] = {0.15, 0.06};
    ASSERT_TRUE(icm::Profile::MakeRGB(d65, r, g, b, 2.2).SaveToFile(dir.file("wide.icc")));

    icm::IcmContext dc;
    EXPECT_EQ(dc.SetICMMode(icm::ICM_QUERY), icm::ICM_OFF);
    EXPECT_EQ(dc.GetTransform(icm::PixelLayout::Bgr8), nullptr) << "ICM off";
    EXPECT_EQ(dc.SetICMMode(icm::ICM_ON), icm::ICM_ON);
    EXPECT_EQ(dc.SetICMMode(77), 0);
    EXPECT_FALSE(dc.SetICMProfile(dir.file("missing.icc").c_str()));
    EXPECT_EQ(dc.GetICMProfile(), "");
    const icm::Transform* identity = dc.GetTransform(icm::PixelLayout::Bgr8);
    ASSERT_NE(identity, nullptr) << "sRGB to sRGB";
    BYTE pixel[3] = {30, 120, 240};
    identity->Apply(pixel, 1);
    EXPECT_NEAR(pixel[0], 30, 1);
    EXPECT_NEAR(pixel[2], 240, 1);

    EXPECT_TRUE(dc.SetICMProfile(dir.file("wide.icc").c_str()));
    const icm::Transform* wide = dc.GetTransform(icm::PixelLayout::Bgr8);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(dc.GetTransform(icm::PixelLayout::Bgr8), wide) << "kept while nothing changes";
    BYTE red[3] = {0, 0, 255};
    wide->Apply(red, 1);
    EXPECT_LT(red[2], 240) << "sRGB red lies inside the wider gamut";

    // A colour space whose profile cannot be read leaves the pixels unmanaged.
    icm::LOGCOLORSPACE record{};
    record.lcsSignature = icm::LCS_SIGNATURE;
    record.lcsSize = sizeof record;
    std::strcpy(record.lcsFilename, dir.file("missing.icc").c_str());
    icm::HCOLORSPACE broken = icm::CreateColorSpace(&record);
    dc.SetColorSpace(broken);
    icm::DeleteColorSpace(broken);
    EXPECT_EQ(dc.GetTransform(icm::PixelLayout::Bgr8), nullptr);
    dc.SetColorSpace(nullptr);
    EXPECT_NE(dc.GetTransform(icm::PixelLayout::Bgra8), nullptr);
    EXPECT_TRUE(dc.SetICMProfile(nullptr)) << "back to sRGB";
    EXPECT_EQ(dc.GetICMProfile(), "");
    EXPECT_FALSE(dc.ColorMatchToTarget(nullptr, icm::CS_ENABLE));
    EXPECT_FALSE(dc.ColorMatchToTarget(&dc, 9));
}

}  // namespace
