// The colour manager: its conversions against LittleCMS's own transicc, the profile cache
// of pictures with the same name in different folders, embedded profiles from outside that
// are broken, descriptions, the switches of a paint and the cache's pruning.

#include "core/ColorManager.h"
#include "core/OptionsFeatures.h"
#include "core/tests/OptionsTestSupport.h"
#include "platform/base/Text.h"
#include "platform/icm/Profiles.h"
#include "platform/ui/Drawing.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using optionstest::OptionsStore;
namespace fs = std::filesystem;

std::vector<BYTE> ProfileBytes(const icm::Profile& profile)
{
    std::vector<BYTE> bytes;
    EXPECT_TRUE(profile.Save(&bytes));
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// An RGB profile of the given primaries whose description is the given text.
icm::Profile MakeProfile(const double white[2], const double red[2], const double green[2], const double blue[2],
                         double gamma, const wchar_t* description)
{
    icm::Profile profile = icm::Profile::MakeRGB(white, red, green, blue, gamma);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(text, "en", "US", description);
    cmsWriteTag(profile.Handle(), cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    return profile;
}

constexpr double kD65[2] = {0.3127, 0.3290};

icm::Profile AdobeLike(const wchar_t* description = L"Adobe-like")
{
    const double r[2] = {0.64, 0.33}, g[2] = {0.21, 0.71}, b[2] = {0.15, 0.06};
    return MakeProfile(kD65, r, g, b, 2.2, description);
}

icm::Profile NarrowGamut(const wchar_t* description = L"Narrow")
{
    const double d50[2] = {0.3457, 0.3585};
    const double r[2] = {0.60, 0.35}, g[2] = {0.30, 0.55}, b[2] = {0.16, 0.10};
    return MakeProfile(d50, r, g, b, 1.8, description);
}

// Runs the program with exactly these arguments, input on its standard input, and answers
// its standard output.
std::string RunProgram(const std::vector<std::string>& args, const std::string& input, const std::string& folder)
{
    std::string in = folder + "/stdin.txt", out = folder + "/stdout.txt";
    std::ofstream(in) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    return text.str();
}

// A picture whose embedded profile is a block of bytes (none when empty).
class FakePicture : public ColorProfileSource {
public:
    FakePicture(std::string path, std::vector<BYTE> profile) : path_(std::move(path)), profile_(std::move(profile)) {}
    const char* GetSourceName() override { return path_.c_str(); }
    bool IsPageReady() override { return ready_; }
    void LoadPageInfo() override
    {
        ready_ = true;
        ++loads;
    }
    bool HasColorProfile() override { return !profile_.empty(); }
    bool GetColorProfile(const char* target) override
    {
        ++extractions;
        WriteBytes(target, profile_);
        return true;
    }

    int loads = 0;
    int extractions = 0;

private:
    std::string path_;
    std::vector<BYTE> profile_;
    bool ready_ = false;
};

class ColorManager : public OptionsStore {
protected:
    void SetUp() override
    {
        OptionsStore::SetUp();
        fs::remove_all(CacheFolder());
    }
    void TearDown() override
    {
        fs::remove_all(CacheFolder());
        OptionsStore::TearDown();
    }

    static std::string CacheFolder() { return std::string(std::getenv("XDG_CACHE_HOME")) + "/lumvex/ICMCache"; }

    static int CacheFileCount()
    {
        int count = 0;
        if (fs::exists(CacheFolder()))
            for (const auto& entry : fs::directory_iterator(CacheFolder()))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // Puts colour options in the set before a manager binds them.
    template <class F> static void SetOptions(COptions& set, F change)
    {
        auto options = set.GetColorMgtOptions();
        LockHolder<CColorMgtOptions> holder(options);
        change(*holder.Get());
    }

    testsupport::TempDir dir_;
};

// ---- Conversions against transicc ------------------------------------------------------

struct ConversionCase {
    const char* what;
    int basicIntent;
    int proof;
    int proofIntent;
    const char* transiccIntent;  // the intent transicc is given
    bool softProof;
};

const ConversionCase kConversions[] = {
    {"perceptual", 0, 0, 1, "-t0", false},
    {"absolute colorimetric", 3, 0, 1, "-t3", false},
    {"soft proof takes the proof intent over a basic 3", 3, 1, 1, "-t1", true},
};

TEST_F(ColorManager, ConversionsMatchTransicc)
{
    ASSERT_TRUE(icm::Profile::SRGB().SaveToFile(dir_.file("srgb.icc")));
    ASSERT_TRUE(AdobeLike().SaveToFile(dir_.file("monitor.icc")));
    ASSERT_TRUE(NarrowGamut().SaveToFile(dir_.file("proof.icc")));
    // The fixture: greys, primaries, saturated and pale colours, as R G B.
    const BYTE kColours[][3] = {{0, 0, 0},    {255, 255, 255}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                {0, 0, 255},  {255, 255, 0},   {10, 128, 240},  {200, 30, 90}, {250, 240, 220},
                                {12, 34, 56}, {90, 200, 120},  {33, 33, 200},   {240, 120, 0}, {1, 2, 3}};
    constexpr int kCount = sizeof kColours / sizeof kColours[0];
    std::string input;
    for (const auto& c : kColours)
        input += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";

    for (const ConversionCase& test : kConversions) {
        SCOPED_TRACE(test.what);
        COptions set(kOptionsKeyPath);
        SetOptions(set, [&](CColorMgtOptions& o) {
            o.enabled = 1;
            o.inputProfile = dir_.file("srgb.icc");
            o.monitorProfile = dir_.file("monitor.icc");
            o.proofProfile = dir_.file("proof.icc");
            o.basicIntent = test.basicIntent;
            o.proof = test.proof;
            o.proofIntent = test.proofIntent;
        });
        CLumvexColorManager manager;
        manager.Init(&set, nullptr);
        icm::IcmContext dc;
        manager.PrepareDC(&dc, true);

        // A bottom-up 24-bit DIB, one pixel a colour, blue first; a second row keeps its
        // padding and the row walk honest.
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = kCount;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = 24;
        DWORD rowBytes = DibRowBytes(kCount, 24);
        std::vector<BYTE> bits(rowBytes * 2, 0x5A);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < kCount; ++i)
                for (int c = 0; c < 3; ++c)
                    bits[row * rowBytes + i * 3 + c] = kColours[i][2 - c];
        ASSERT_TRUE(ColorMatchDib(&dc, header, nullptr, bits.data()));

        std::vector<std::string> args = {"transicc", "-n", test.transiccIntent, "-i" + dir_.file("srgb.icc"),
                                         "-o" + dir_.file("monitor.icc")};
        if (test.softProof) {
            args.push_back("-p" + dir_.file("proof.icc"));
            args.push_back("-m1");
        }
        std::istringstream expected(RunProgram(args, input, dir_.path()));
        for (int i = 0; i < kCount; ++i) {
            double rgb[3] = {-1, -1, -1};
            expected >> rgb[0] >> rgb[1] >> rgb[2];
            ASSERT_TRUE(expected) << "transicc gave no line " << i;
            // transicc computes in floating point without bounds. The 8-bit transform passes
            // through 16-bit integers, and a pure-gamma output curve is steep at black, so the
            // lowest levels may differ by 2.
            for (int row = 0; row < 2; ++row)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(bits[row * rowBytes + i * 3 + (2 - c)], std::clamp(rgb[c], 0.0, 255.0),
                                rgb[c] < 4 ? 2.0 : 1.0)
                        << "colour " << i << " channel " << c << " row " << row;
        }
        for (int row = 0; row < 2; ++row)
            for (DWORD pad = kCount * 3; pad < rowBytes; ++pad)
                EXPECT_EQ(bits[row * rowBytes + pad], 0x5A) << "row padding is left alone";
    }
}

TEST_F(ColorManager, ColourTablesAndWidePixelsAreConverted)
{
    ASSERT_TRUE(AdobeLike().SaveToFile(dir_.file("monitor.icc")));
    COptions set(kOptionsKeyPath);
    SetOptions(set, [&](CColorMgtOptions& o) {
        o.enabled = 1;
        o.monitorProfile = dir_.file("monitor.icc");
    });
    CLumvexColorManager manager;
    manager.Init(&set, nullptr);
    icm::IcmContext dc;
    manager.PrepareDC(&dc, true);

    // An 8-bit palette picture: its colour table changes, its index bytes do not.
    BITMAPINFOHEADER palette{};
    palette.biSize = sizeof palette;
    palette.biWidth = 4;
    palette.biHeight = 1;
    palette.biBitCount = 8;
    palette.biClrUsed = 2;
    RGBQUAD colors[2] = {{0, 0, 255, 7}, {255, 255, 255, 9}};
    BYTE indexes[4] = {0, 1, 0, 1};
    ASSERT_TRUE(ColorMatchDib(&dc, palette, colors, indexes));
    EXPECT_LT(colors[0].rgbRed, 240);
    EXPECT_EQ(colors[0].rgbReserved, 7);
    EXPECT_EQ(colors[1].rgbRed, 255);
    EXPECT_EQ(colors[1].rgbReserved, 9);
    EXPECT_EQ(indexes[1], 1);

    // 32-bit pixels keep their fourth byte; 48-bit pixels are converted at 16 bits.
    BITMAPINFOHEADER wide{};
    wide.biSize = sizeof wide;
    wide.biWidth = 1;
    wide.biHeight = -1;
    wide.biBitCount = 32;
    BYTE bgra[4] = {0, 0, 255, 0x33};
    ASSERT_TRUE(ColorMatchDib(&dc, wide, nullptr, bgra));
    EXPECT_LT(bgra[2], 240);
    EXPECT_EQ(bgra[3], 0x33);
    wide.biBitCount = 48;
    wide.biCompression = 1001;
    WORD bgr16[4] = {0, 0, 65535, 0};
    ASSERT_TRUE(ColorMatchDib(&dc, wide, nullptr, bgr16));
    EXPECT_LT(bgr16[2], 62000);

    // Layouts the manager does not convert stay as they are.
    wide.biBitCount = 16;
    wide.biCompression = BI_RGB;
    WORD rgb555[2] = {0x7C00, 0};
    EXPECT_FALSE(ColorMatchDib(&dc, wide, nullptr, rgb555));
    EXPECT_EQ(rgb555[0], 0x7C00);
}

// ---- Switches of a paint and the colour space --------------------------------------------

TEST_F(ColorManager, PrepareSwitchesIcmByOptionsAndCaller)
{
    struct Case {
        bool bound;
        int enabled;
        bool enable;
        bool on;
    };
    const Case kCases[] = {
        {false, 1, true, false},
        {true, 0, true, false},  // Enabled clear wins over the caller
        {true, 1, false, false},
        {true, 1, true, true},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.bound << test.enabled << test.enable);
        COptions set(kOptionsKeyPath);
        SetOptions(set, [&](CColorMgtOptions& o) { o.enabled = test.enabled; });
        CLumvexColorManager manager;
        manager.Init(test.bound ? &set : nullptr, nullptr);
        icm::IcmContext dc;
        dc.SetICMMode(icm::ICM_ON);
        manager.PrepareDC(&dc, test.enable);
        EXPECT_EQ(dc.IsICMOn(), test.on);
    }
}

TEST_F(ColorManager, OptionsDecideSwitchesNamesAndIntent)
{
    {
        CLumvexColorManager unbound;
        unbound.Init(nullptr, nullptr);
        EXPECT_FALSE(unbound.IsEnabled());
        EXPECT_FALSE(unbound.IsProofing());
        EXPECT_EQ(unbound.CreateColorSpace(nullptr), nullptr);
        std::string name = "x";
        unbound.GetMonitorProfile(&name);
        EXPECT_EQ(name, "") << "the fallback profile";
    }
    COptions set(kOptionsKeyPath);
    SetOptions(set, [&](CColorMgtOptions& o) {
        o.enabled = 1;
        o.enabledPreview = 1;
        o.enabledViewer = 0;
        o.monitorProfile = "mon.icc";
        o.proofProfile = "proof.icc";
        o.printerProfile = "printer.icc";
        o.basicIntent = 3;
        o.proof = 1;
    });
    CLumvexColorManager manager;
    manager.Init(&set, nullptr);
    EXPECT_TRUE(manager.IsEnabledForPreview());
    EXPECT_FALSE(manager.IsEnabledForViewer());
    EXPECT_TRUE(manager.IsEnabledForEditor());
    EXPECT_TRUE(manager.IsProofing());
    std::string name;
    manager.GetMonitorProfile(&name);
    EXPECT_EQ(name, "mon.icc");
    manager.GetProofProfile(&name);
    EXPECT_EQ(name, "proof.icc");
    manager.GetPrinterProfile(&name);
    EXPECT_EQ(name, "printer.icc");
    ASSERT_NE(manager.GetColorSpace(), nullptr);
    EXPECT_EQ(manager.GetColorSpaceRecord().lcsIntent, icm::LCS_GM_GRAPHICS) << "ProofIntent 1 under Proof";
    EXPECT_EQ(manager.GetColorSpaceRecord().lcsSize, 328u);
    SetOptions(set, [&](CColorMgtOptions& o) {
        o.proof = 0;
        o.basicIntent = 7;
    });
    manager.CreateColorSpace(nullptr);
    EXPECT_EQ(manager.GetColorSpaceRecord().lcsIntent, 0) << "an unknown intent stays 0";
}

// ---- The profile cache -------------------------------------------------------------------

TEST_F(ColorManager, SameNamedPicturesInDifferentFoldersKeepTheirOwnProfiles)
{
    fs::create_directories(dir_.file("a"));
    fs::create_directories(dir_.file("b"));
    std::string pathA = dir_.file("a/IMG_0001.JPG"), pathB = dir_.file("b/IMG_0001.JPG");
    std::ofstream(pathA) << "picture a";
    std::ofstream(pathB) << "picture b";
    // Same size, same modification time: only the folder tells them apart.
    fs::last_write_time(pathB, fs::last_write_time(pathA));
    FakePicture a(pathA, ProfileBytes(AdobeLike(L"Profile of A")));
    FakePicture b(pathB, ProfileBytes(NarrowGamut(L"Profile of B")));

    COptions set(kOptionsKeyPath);
    SetOptions(set, [&](CColorMgtOptions& o) {
        o.enabled = 1;
        o.useEmbedded = 1;
    });
    CLumvexColorManager manager;
    manager.Init(&set, nullptr);
    EXPECT_EQ(manager.GetCacheFolder(), CacheFolder());

    auto description = [&](ColorProfileSource* picture) {
        std::unique_ptr<char[]> file(manager.GetEmbeddedProfileFile(picture));
        char text[260] = "unset";
        if (!file || !CLumvexColorManager::GetProfileDescription(file.get(), text))
            return std::string("none");
        return std::string(text);
    };
    EXPECT_EQ(description(&a), "Profile of A");
    EXPECT_EQ(description(&b), "Profile of B");
    EXPECT_EQ(description(&a), "Profile of A");
    EXPECT_EQ(description(&b), "Profile of B");
    EXPECT_EQ(a.extractions, 1) << "taken from the cache the second time";
    EXPECT_EQ(b.extractions, 1);
    EXPECT_EQ(CacheFileCount(), 2);

    // The colour space of a picture names its cache file.
    manager.CreateColorSpace(&b);
    char text[260];
    ASSERT_TRUE(CLumvexColorManager::GetProfileDescription(manager.GetColorSpaceRecord().lcsFilename, text));
    EXPECT_STREQ(text, "Profile of B");

    // A new version of a file is a new key: its profile is extracted again.
    std::ofstream(pathA) << "picture a, rewritten";
    EXPECT_EQ(description(&a), "Profile of A");
    EXPECT_EQ(a.extractions, 2);

    // A cache file whose key is another picture's is not believed (as after a hash clash).
    std::unique_ptr<char[]> fileA(manager.GetEmbeddedProfileFile(&a));
    std::unique_ptr<char[]> fileB(manager.GetEmbeddedProfileFile(&b));
    fs::copy_file(fileA.get(), fileB.get(), fs::copy_options::overwrite_existing);
    EXPECT_EQ(description(&b), "Profile of B");
    EXPECT_EQ(b.extractions, 2);
}

struct BrokenProfile {
    const char* what;
    std::vector<BYTE> (*make)();
};

std::vector<BYTE> SRGB()
{
    return ProfileBytes(icm::Profile::SRGB());
}

const BrokenProfile kBrokenProfiles[] = {
    {"empty file", [] { return std::vector<BYTE>{}; }},
    {"a few bytes", [] { return std::vector<BYTE>{'d', 'e', 's', 'c', 0, 0, 0, 9}; }},
    {"truncated",
     [] {
         auto b = SRGB();
         b.resize(b.size() - 40);
         return b;
     }},
    {"declared larger than the data",
     [] {
         auto b = SRGB();
         b[0] = 0x01;  // about 16 MiB
         return b;
     }},
    {"tag offsets out of range",
     [] {
         auto b = SRGB();
         for (std::size_t i = 132 + 4; i + 4 <= 132 + 12 * 4; i += 12)
             b[i] = 0x7F;
         return b;
     }},
    {"garbage tag data",
     [] {
         auto b = SRGB();
         std::size_t count = (std::size_t(b[128]) << 24) | (std::size_t(b[129]) << 16) | (b[130] << 8) | b[131];
         for (std::size_t i = 132 + 12 * count; i < b.size(); ++i)
             b[i] = static_cast<BYTE>(i * 37);
         return b;
     }},
    {"a grey-less Lab profile that cannot take RGB pixels",
     [] {
         cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
         cmsUInt32Number size = 0;
         cmsSaveProfileToMem(lab, nullptr, &size);
         std::vector<BYTE> b(size);
         cmsSaveProfileToMem(lab, b.data(), &size);
         cmsCloseProfile(lab);
         return b;
     }},
};

TEST_F(ColorManager, BrokenEmbeddedProfilesAreRefused)
{
    COptions set(kOptionsKeyPath);
    SetOptions(set, [&](CColorMgtOptions& o) {
        o.enabled = 1;
        o.useEmbedded = 1;
        o.inputProfile = "";
    });
    CLumvexColorManager manager;
    manager.Init(&set, nullptr);
    int n = 0;
    for (const BrokenProfile& broken : kBrokenProfiles) {
        SCOPED_TRACE(broken.what);
        std::string path = dir_.file("broken" + std::to_string(n++) + ".jpg");
        std::ofstream(path) << "picture";
        FakePicture picture(path, broken.make());
        picture.HasColorProfile();
        EXPECT_EQ(manager.GetEmbeddedProfileFile(&picture), nullptr);
        EXPECT_EQ(picture.loads, 1) << "the page information was read first";
        EXPECT_EQ(CacheFileCount(), 0) << "nothing of it is kept";
        // Listed now: not opened again.
        EXPECT_EQ(manager.GetEmbeddedProfileFile(&picture), nullptr);
        EXPECT_LE(picture.extractions, 1);
        // The colour space falls back to the input profile (sRGB).
        ASSERT_NE(manager.CreateColorSpace(&picture), nullptr);
        EXPECT_STREQ(manager.GetColorSpaceRecord().lcsFilename, "");
    }
    EXPECT_EQ(manager.GetNoProfileImages().GetCount(), n);
}

TEST_F(ColorManager, TheNoProfileListIsBounded)
{
    CLumvexColorManager manager;
    manager.Init(nullptr, nullptr);
    const int limit = CLumvexColorManager::kNoProfileSearchLimit;
    for (int i = 0; i < limit + 1; ++i) {
        FakePicture picture("/no/such/folder/p" + std::to_string(i), {});
        ASSERT_EQ(manager.GetEmbeddedProfileFile(&picture), nullptr);
    }
    EXPECT_EQ(manager.GetNoProfileImages().GetCount(), limit + 1);
    FakePicture last("/no/such/folder/last", {});
    manager.GetEmbeddedProfileFile(&last);
    ASSERT_EQ(manager.GetNoProfileImages().GetCount(), 1);
    EXPECT_STREQ(manager.GetNoProfileImages()[0], "/no/such/folder/last");

    EXPECT_TRUE(manager.ForgetNoProfileImage("/no/such/folder/last", false));
    EXPECT_FALSE(manager.ForgetNoProfileImage("/no/such/folder/last", false));
    EXPECT_EQ(manager.GetNoProfileImages().GetCount(), 0);
}

TEST_F(ColorManager, CacheFilesAreDeletedOnlyInTheCacheFolder)
{
    std::string picture = dir_.file("pic.jpg");
    std::ofstream(picture) << "picture";
    FakePicture withProfile(picture, SRGB());
    CLumvexColorManager manager;
    manager.Init(nullptr, nullptr);
    std::unique_ptr<char[]> file(manager.GetEmbeddedProfileFile(&withProfile));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fs::path(file.get()).parent_path(), fs::path(CacheFolder()));

    // A path elsewhere names the file of that name in the cache folder, never itself.
    std::string outside = dir_.file(fs::path(file.get()).filename());
    std::ofstream(outside) << "keep me";
    EXPECT_TRUE(manager.DeleteCachedProfile(outside.c_str()));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(file.get()));
    EXPECT_FALSE(manager.DeleteCachedProfile(outside.c_str())) << "already gone";

    file.reset(manager.GetEmbeddedProfileFile(&withProfile));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(manager.ForgetNoProfileImage(picture.c_str(), true));
    EXPECT_FALSE(fs::exists(file.get()));
}

TEST_F(ColorManager, TheCacheIsEmptiedAtAThousandFiles)
{
    struct Case {
        int files;
        bool bound;
        bool emptied;
    };
    for (const Case& test : {Case{999, true, false}, Case{1000, true, true}, Case{1000, false, false}}) {
        SCOPED_TRACE(testing::Message() << test.files << " files, bound " << test.bound);
        fs::remove_all(CacheFolder());
        COptions set(kOptionsKeyPath);
        {
            CLumvexColorManager manager;
            manager.Init(test.bound ? &set : nullptr, nullptr);
            for (int i = 0; i < test.files; ++i)
                std::ofstream(CacheFolder() + "/" + std::to_string(i) + ".icm") << "x";
            std::ofstream(CacheFolder() + "/.hidden") << "x";
            fs::create_directories(CacheFolder() + "/sub");
        }
        EXPECT_EQ(CacheFileCount(), test.emptied ? 1 : test.files + 1);
        EXPECT_TRUE(fs::exists(CacheFolder() + "/.hidden"));
        EXPECT_TRUE(fs::exists(CacheFolder() + "/sub"));
    }
}

// ---- Descriptions ----------------------------------------------------------------------

TEST_F(ColorManager, DescriptionsAreReadThroughLittleCms)
{
    auto utf8 = [](int count, const char* character) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += character;
        return text;
    };
    struct Case {
        const char* what;
        std::wstring text;
        double version;
        std::string expected;
        bool ok;
    };
    const Case kCases[] = {
        {"200 characters, old form", std::wstring(200, L'd'), 2.1, std::string(200, 'd'), true},
        {"5000 characters, cut to 259", std::wstring(5000, L'e'), 4.3, std::string(259, 'e'), true},
        {"cut on a character boundary", L"ab" + std::wstring(200, L'\u4e2d'), 4.3, "ab" + utf8(85, "\u4e2d"), true},
        {"no description", L"", 4.3, "", false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        icm::Profile profile = icm::Profile::SRGB();
        cmsSetProfileVersion(profile.Handle(), test.version);
        if (test.text.empty()) {
            cmsWriteTag(profile.Handle(), cmsSigProfileDescriptionTag, nullptr);
        } else {
            cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
            cmsMLUsetWide(mlu, "en", "US", test.text.c_str());
            cmsWriteTag(profile.Handle(), cmsSigProfileDescriptionTag, mlu);
            cmsMLUfree(mlu);
        }
        ASSERT_TRUE(profile.SaveToFile(dir_.file("p.icc")));
        char text[261];
        std::memset(text, 'Z', sizeof text);
        EXPECT_EQ(CLumvexColorManager::GetProfileDescription(dir_.file("p.icc").c_str(), text), test.ok);
        EXPECT_EQ(text[260], 'Z') << "never beyond the 260 bytes";
        EXPECT_EQ(std::string(text), test.expected);
    }

    // Files that are not profiles, the small ones included.
    char text[260] = "stale";
    for (std::size_t size : {0, 4, 8, 131, 300}) {
        std::vector<BYTE> bytes(size, 'd');
        if (size >= 8)
            std::memcpy(bytes.data(), "desc\xff\xff\xff\xff", 8);
        WriteBytes(dir_.file("small.icc"), bytes);
        EXPECT_FALSE(CLumvexColorManager::GetProfileDescription(dir_.file("small.icc").c_str(), text)) << size;
        EXPECT_STREQ(text, "");
    }
    EXPECT_FALSE(CLumvexColorManager::GetProfileDescription(dir_.file("missing.icc").c_str(), text));
}

}  // namespace
