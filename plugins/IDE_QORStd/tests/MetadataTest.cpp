// The standard picture plug-in's metadata: EXIF items against what exiftool reports, embedded
// blocks and colour profiles against what the tools embedded, the "ExifRotate" switch against
// ImageMagick's auto-orientation, the lossless transform against jpegtran, and damaged metadata
// blocks read without harm.

#include "plugins/decoders/testing/PnmTestSupport.h"
#include "plugins/IDE_QORStd/JpegDecoder.h"
#include "plugins/IDE_QORStd/JpegTransform.h"
#include "plugins/IDE_QORStd/MetadataDecoder.h"
#include "plugins/IDE_QORStd/Orientation.h"
#include "plugins/IDE_QORStd/PictureData.h"
#include "plugins/IDE_QORStd/PictureMetadata.h"

#include "core/RegKey.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace metadata_test {

namespace {

namespace fs = std::filesystem;
using namespace pnmtest;
using namespace qorstd;
using testsupport::ReadFile;
using testsupport::RunTool;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Str(const ByteBlock& block)
{
    return std::string(block.begin(), block.end());
}

PictureBytes BytesOf(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), {}};
}

// An sRGB profile made by LittleCMS, so the tests need no profile file of the system.
std::string MakeProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

void SetExifRotate(DWORD value)
{
    RegKey key;
    key.CreateWriteKey(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns\\IDE_QORStd");
    key.WriteDword("ExifRotate", value);
    ReloadExifRotateSetting();
}

class QorStdMetadata : public ::testing::Test {
protected:
    void TearDown() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
        ReloadExifRotateSetting();
    }

    // A cjpeg file of a pattern of coloured poles (many colours, smooth and sharp edges).
    std::string MakeJpeg(const std::string& name, int width, int height, std::vector<std::string> options = {})
    {
        const std::string made = work_.file(name + ".ppm");
        RunTool({"ppmpat", "-poles", "-randomseed=5", std::to_string(width), std::to_string(height)}, "", made);
        options.insert(options.begin(), "cjpeg");
        const std::string jpeg = work_.file(name);
        RunTool(options, made, jpeg);
        return jpeg;
    }

    void Exiftool(std::vector<std::string> arguments, const std::string& file)
    {
        arguments.insert(arguments.begin(), {"exiftool", "-q", "-q", "-overwrite_original"});
        arguments.push_back(file);
        RunTool(arguments, "", work_.file("exiftool.out"));
    }

    Plain Djpeg(const std::string& jpeg)
    {
        const std::string raw = work_.file("djpeg.pnm");
        RunTool({"djpeg", "-pnm", jpeg}, "", raw);
        return ReadPlain(RunTool({"pnmtoplainpnm"}, raw, work_.file("djpeg-plain.pnm")));
    }

    // Decodes a picture with the plug-in's JPEG decoder class, metadata and turning included.
    Page Decode(const std::string& bytes, IdpImageInfo* info = nullptr, IdpPageInfo* page = nullptr)
    {
        MemoryPicture picture("picture.jpg", bytes);
        WithPictureMetadata<JpegDecoder> decoder(picture.record);
        IdpImageInfo imageInfo{};
        if (decoder.GetImageInfo(&imageInfo) != 0)
            return {};
        if (info)
            *info = imageInfo;
        if (page)
            decoder.GetPageInfo(0, page);
        DecoderCalls calls{[&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder.PageDecode(p, o); },
                           [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder.PageDecodeStart(p, i); },
                           [&](IdpDecodeStep* s) { return decoder.PageDecodeStep(s); },
                           [&]() { return decoder.PageDecodeStop(); }};
        return DecodeWhole(calls);
    }

    testsupport::TempDir work_;
};

// Compares the pixels only (the rows' padding is not the decoder's promise).
std::string ComparePixels(Page page, const Plain& plain)
{
    if (page.bits <= 0 || page.width <= 0)
        return "no page (result " + std::to_string(page.result) + ")";
    const std::size_t used = (static_cast<std::size_t>(page.width) * page.bits + 7) / 8;
    for (int y = 0; y < page.height; ++y)
        std::memset(page.rows.data() + y * page.stride + used, 255, page.stride - used);
    return Compare(page, plain);
}

// ---- EXIF items --------------------------------------------------------------------------

// How exiftool -n shows an item: the text, the numbers, or GPS degrees from three ratios.
enum class Shown { kText, kNumbers, kDegrees, kComment };

struct TagCase {
    const char* assignment; // exiftool argument
    const char* name;       // exiftool's tag name
    std::uint32_t tag;      // the item's tag
    std::uint16_t type;
    Shown shown;
};

const TagCase kTags[] = {
    {"-Make=QorCam", "Make", 271, 2, Shown::kText},
    {"-Artist=Lin Mei", "Artist", 315, 2, Shown::kText},
    {"-DateTimeOriginal=2024:05:06 07:08:09", "DateTimeOriginal", 36867, 2, Shown::kText},
    {"-Orientation#=6", "Orientation", 274, 3, Shown::kNumbers},
    {"-ISO=400", "ISO", 34855, 3, Shown::kNumbers},
    {"-StandardOutputSensitivity=200", "StandardOutputSensitivity", 34865, 4, Shown::kNumbers},
    {"-ExposureTime=1/60", "ExposureTime", 33434, 5, Shown::kNumbers},
    {"-FNumber=2.8", "FNumber", 33437, 5, Shown::kNumbers},
    {"-ExposureCompensation=-0.5", "ExposureCompensation", 37380, 10, Shown::kNumbers},
    {"-TimeZoneOffset=-5", "TimeZoneOffset", 34858, 8, Shown::kNumbers},
    {"-ExifVersion=0231", "ExifVersion", 36864, 7, Shown::kText},
    {"-UserComment=hello there", "UserComment", 37510, 7, Shown::kComment},
    {"-GPSVersionID=2.3.0.0", "GPSVersionID", 0xB000, 1, Shown::kNumbers},
    {"-GPSLatitudeRef=S", "GPSLatitudeRef", 0xB001, 2, Shown::kText},
    {"-GPSLatitude=12.5", "GPSLatitude", 0xB002, 5, Shown::kDegrees},
    {"-GPSAltitude=123.25", "GPSAltitude", 0xB006, 5, Shown::kNumbers},
};

std::int64_t Signed(std::uint64_t value, unsigned bytes)
{
    const unsigned bits = bytes * 8;
    return bits < 64 && (value >> (bits - 1)) ? static_cast<std::int64_t>(value) - (std::int64_t(1) << bits)
                                              : static_cast<std::int64_t>(value);
}

// The item's elements as numbers (a rational as its quotient).
std::vector<double> Numbers(const MetadataEntry& item)
{
    const unsigned size = TiffTypeSize(item.type);
    auto get = [&](std::size_t at, unsigned n) {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(item.bytes[at + i]) << (8 * i);
        return v;
    };
    const bool isSigned = item.type == 6 || item.type == 8 || item.type == 9 || item.type == 10;
    std::vector<double> numbers;
    for (std::uint32_t i = 0; i < item.count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * size;
        if (item.type == 5 || item.type == 10) {
            const double n = isSigned ? double(Signed(get(at, 4), 4)) : double(get(at, 4));
            const double d = isSigned ? double(Signed(get(at + 4, 4), 4)) : double(get(at + 4, 4));
            numbers.push_back(n / d);
        } else {
            numbers.push_back(isSigned ? double(Signed(get(at, size), size)) : double(get(at, size)));
        }
    }
    return numbers;
}

const MetadataEntry* FindItem(const PictureMetadata& metadata, std::uint32_t tag)
{
    for (const MetadataEntry& item : metadata.items)
        if (item.tag == tag)
            return &item;
    return nullptr;
}

std::map<std::string, std::string> ExiftoolValues(const std::string& output)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    std::string line;
    // "[group] name: value"; the composite tags repeat some names with other values.
    while (std::getline(lines, line)) {
        const std::size_t close = line.find("] ");
        const std::size_t colon = line.find(": ");
        if (close == std::string::npos || colon == std::string::npos || line.compare(0, 11, "[Composite]") == 0)
            continue;
        values.emplace(line.substr(close + 2, colon - close - 2), line.substr(colon + 2));
    }
    return values;
}

TEST_F(QorStdMetadata, ExifItemsOfEveryTypeEqualWhatExiftoolReports)
{
    const std::string jpeg = MakeJpeg("tags.jpg", 48, 32);
    std::vector<std::string> assignments;
    for (const TagCase& c : kTags)
        assignments.push_back(c.assignment);
    Exiftool(assignments, jpeg);
    const auto reported = ExiftoolValues(RunTool({"exiftool", "-n", "-s", "-s", "-a", "-G1", jpeg}, "", work_.file("n.txt")));
    const std::string bytes = ReadFile(jpeg);
    PictureMetadata metadata;
    ASSERT_TRUE(ReadPictureMetadata(BytesOf(bytes), PictureFormat::kJpeg, &metadata));
    for (const TagCase& c : kTags) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(reported.count(c.name), 1u);
        const std::string& expected = reported.at(c.name);
        const MetadataEntry* item = FindItem(metadata, c.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, c.type);
        ASSERT_EQ(item->bytes.size(), item->count * TiffTypeSize(item->type));
        if (c.shown == Shown::kText) {
            std::string text = Str(item->bytes);
            if (!text.empty() && text.back() == '\0')
                text.pop_back();
            EXPECT_EQ(text, expected);
        } else if (c.shown == Shown::kComment) {
            ASSERT_GE(item->bytes.size(), 8u);
            EXPECT_EQ(Str(item->bytes).substr(0, 8), std::string("ASCII\0\0\0", 8));
            EXPECT_EQ(Str(item->bytes).substr(8), expected);
        } else {
            std::vector<double> numbers = Numbers(*item);
            if (c.shown == Shown::kDegrees) {
                ASSERT_EQ(numbers.size(), 3u);
                numbers = {numbers[0] + numbers[1] / 60 + numbers[2] / 3600};
            }
            std::istringstream words(expected);
            std::vector<double> shown;
            for (double v; words >> v;)
                shown.push_back(v);
            ASSERT_EQ(numbers.size(), shown.size()) << expected;
            for (std::size_t i = 0; i < shown.size(); ++i)
                EXPECT_NEAR(numbers[i], shown[i], 1e-9 * std::max(1.0, std::fabs(shown[i])));
        }
    }
    // Directory pointers mean nothing outside the file.
    EXPECT_EQ(FindItem(metadata, 34665), nullptr);
    EXPECT_EQ(FindItem(metadata, 34853), nullptr);
}

TEST_F(QorStdMetadata, TitleKeywordsAndCommentBecomeTheFileFields)
{
    const std::string jpeg = MakeJpeg("fields.jpg", 16, 16);
    Exiftool({"-IPTC:ObjectName=Harbour", "-IPTC:Keywords=sea", "-IPTC:Keywords=sky", "-Comment=first light"}, jpeg);
    PictureMetadata metadata;
    ASSERT_TRUE(ReadPictureMetadata(BytesOf(ReadFile(jpeg)), PictureFormat::kJpeg, &metadata));
    const std::pair<std::uint32_t, std::string> expected[] = {
        {kTitleTag, "Harbour"}, {kKeywordsTag, "sea; sky"}, {kCommentTag, "first light"}};
    for (const auto& [tag, text] : expected) {
        const MetadataEntry* item = FindItem(metadata, tag);
        ASSERT_NE(item, nullptr) << tag;
        EXPECT_EQ(item->type, 2);
        EXPECT_EQ(Str(item->bytes), text + std::string(1, '\0'));
        EXPECT_EQ(item->count, text.size() + 1);
    }
}

TEST_F(QorStdMetadata, PngTiffAndWebpFilesGiveTheirOwnBlocksMetadata)
{
    RunTool({"ppmpat", "-poles", "-randomseed=3", "12", "9"}, "", work_.file("p.ppm"));
    const std::string png = work_.file("p.png");
    const std::string tiff = work_.file("p.tif");
    RunTool({"pnmtopng"}, work_.file("p.ppm"), png);
    RunTool({"pnmtotiff"}, work_.file("p.ppm"), tiff);
    const std::string webp = work_.file("p.webp");
    RunTool({"cwebp", "-quiet", "-lossless", png, "-o", webp}, "", work_.file("c.out"));
    Exiftool({"-EXIF:Make=QorCam", "-EXIF:Orientation#=5", "-PNG:Comment=caf\xc3\xa9"}, png);
    Exiftool({"-Make=QorCam", "-Orientation#=5", "-IPTC:Keywords=dock", "-ExposureTime=1/8"}, tiff);
    Exiftool({"-Make=QorCam", "-Orientation#=5", "-Artist=Lin"}, webp);
    struct Case {
        std::string path;
        PictureFormat format;
        std::uint32_t tag;
        std::string text;
    };
    const Case cases[] = {{png, PictureFormat::kPng, kCommentTag, "caf\xc3\xa9"},
                          {tiff, PictureFormat::kTiff, kKeywordsTag, "dock"},
                          {webp, PictureFormat::kWebp, 315, "Lin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string bytes = ReadFile(c.path);
        ASSERT_EQ(SniffFormat(BytesOf(bytes)), c.format);
        EXPECT_EQ(ReadOrientation(BytesOf(bytes), c.format), 5);
        const PictureSummary summary = SummarisePicture(BytesOf(bytes), c.format);
        EXPECT_TRUE(summary.metadata && summary.exif);
        PictureMetadata metadata;
        ASSERT_TRUE(ReadPictureMetadata(BytesOf(bytes), c.format, &metadata));
        const MetadataEntry* make = FindItem(metadata, 271);
        ASSERT_NE(make, nullptr);
        EXPECT_EQ(Str(make->bytes), std::string("QorCam\0", 7));
        const MetadataEntry* text = FindItem(metadata, c.tag);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Str(text->bytes), c.text + std::string(1, '\0'));
    }
    // The TIFF file's own structure is not handed out as a block, nor are its strip offsets.
    PictureMetadata metadata;
    ASSERT_TRUE(ReadPictureMetadata(BytesOf(ReadFile(tiff)), PictureFormat::kTiff, &metadata));
    EXPECT_EQ(FindItem(metadata, 273), nullptr);
    EXPECT_NE(FindItem(metadata, 33434), nullptr);
    for (const EmbeddedBlock& block : metadata.blocks)
        EXPECT_NE(block.name, "Exif");
}

TEST_F(QorStdMetadata, TheChainCarriesTypesCountsAndValuesAndComesBackThroughFree)
{
    const std::string jpeg = MakeJpeg("chain.jpg", 16, 16);
    Exiftool({"-Make=QorCam", "-ExposureTime=1/60", "-ThumbnailImage<=" + MakeJpeg("thumb.jpg", 8, 8)}, jpeg);
    const std::string bytes = ReadFile(jpeg);
    MemoryPicture picture("chain.jpg", bytes);
    WithPictureMetadata<JpegDecoder> decoder(picture.record);
    IdpPageInfo page{};
    ASSERT_EQ(decoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.flags & 0x520u, 0x120u) << "metadata and embedded data, no profile";

    IdpMetadataItem* list = nullptr;
    ASSERT_EQ(decoder.GetMetadata(0, &list), 0);
    std::map<std::uint32_t, const IdpMetadataItem*> byTag;
    for (const IdpMetadataItem* item = list; item; item = item->next)
        byTag[item->tag] = item;
    ASSERT_TRUE(byTag.count(271) && byTag.count(33434));
    EXPECT_EQ(byTag[271]->type, 2);
    EXPECT_EQ(std::string(static_cast<const char*>(byTag[271]->value), byTag[271]->size), std::string("QorCam\0", 7));
    EXPECT_EQ(byTag[33434]->type, 5);
    EXPECT_EQ(byTag[33434]->count, 1u);
    const std::uint8_t oneSixtieth[8] = {1, 0, 0, 0, 60, 0, 0, 0};
    EXPECT_EQ(std::memcmp(byTag[33434]->value, oneSixtieth, 8), 0);
    FreeMetadataChain(list);

    IdpEmbeddedDataItem* blocks = nullptr;
    ASSERT_EQ(decoder.GetEmbeddedData(0, &blocks), 0);
    std::map<std::string, std::string> byName;
    for (const IdpEmbeddedDataItem* item = blocks; item; item = item->next)
        byName[item->name] = std::string(static_cast<const char*>(item->data), item->size);
    EXPECT_EQ(byName["Exif"], RunTool({"exiftool", "-b", "-EXIF", jpeg}, "", work_.file("exif.bin")));
    EXPECT_EQ(byName["ExifThumbnail"], ReadFile(work_.file("thumb.jpg")));
    FreeEmbeddedDataChain(blocks);

    // Later pages and pictures without metadata answer empty lists.
    EXPECT_EQ(decoder.GetMetadata(1, &list), 0);
    EXPECT_EQ(list, nullptr);
    const std::string plain = ReadFile(MakeJpeg("plain.jpg", 8, 8));
    MemoryPicture bare("plain.jpg", plain);
    WithPictureMetadata<JpegDecoder> bareDecoder(bare.record);
    ASSERT_EQ(bareDecoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.flags & 0x520u, 0u);
    EXPECT_EQ(bareDecoder.GetMetadata(0, &list), 0);
    EXPECT_EQ(list, nullptr);
}

// ---- Colour profiles ---------------------------------------------------------------------

TEST_F(QorStdMetadata, TheEmbeddedProfileIsExtractedFromJpegPngAndTiff)
{
    const std::string profile = MakeProfile();
    const std::string profilePath = work_.file("srgb.icc");
    WriteFile(profilePath, profile);
    // A profile too large for one APP2 segment is spread over several.
    std::string large = profile + std::string(150000, 'x');
    for (int i = 0; i < 4; ++i)
        large[static_cast<std::size_t>(i)] = static_cast<char>(large.size() >> (24 - 8 * i));
    const std::string largePath = work_.file("large.icc");
    WriteFile(largePath, large);

    const std::string oneChunk = MakeJpeg("one.jpg", 24, 16);
    Exiftool({"-ICC_Profile<=" + profilePath}, oneChunk);
    const std::string chunks = MakeJpeg("many.jpg", 24, 16);
    Exiftool({"-ICC_Profile<=" + largePath}, chunks);
    RunTool({"ppmpat", "-poles", "-randomseed=2", "24", "16"}, "", work_.file("p.ppm"));
    const std::string png = work_.file("p.png");
    const std::string tiff = work_.file("p.tif");
    RunTool({"convert", work_.file("p.ppm"), "-profile", profilePath, png}, "", work_.file("c.out"));
    RunTool({"convert", work_.file("p.ppm"), "-profile", profilePath, tiff}, "", work_.file("c.out"));
    const std::string webp = work_.file("p.webp");
    RunTool({"cwebp", "-quiet", "-metadata", "icc", png, "-o", webp}, "", work_.file("c.out"));

    struct Case {
        std::string path;
        PictureFormat format;
        const std::string* expected;
    };
    const Case cases[] = {{oneChunk, PictureFormat::kJpeg, &profile},
                          {chunks, PictureFormat::kJpeg, &large},
                          {png, PictureFormat::kPng, &profile},
                          {tiff, PictureFormat::kTiff, &profile},
                          {webp, PictureFormat::kWebp, &profile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string bytes = ReadFile(c.path);
        ASSERT_EQ(SniffFormat(BytesOf(bytes)), c.format);
        EXPECT_EQ(Str(ExtractColorProfile(BytesOf(bytes), c.format)), *c.expected);
        EXPECT_TRUE(SummarisePicture(BytesOf(bytes), c.format).profile);
    }

    // Through the decoder: the profile file the host asks for, and the flags that announce it.
    const std::string bytes = ReadFile(chunks);
    MemoryPicture picture("many.jpg", bytes);
    WithPictureMetadata<JpegDecoder> decoder(picture.record);
    IdpImageInfo info{};
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    EXPECT_EQ(info.flags & 0x20u, 0x20u);
    const std::string written = work_.file("written.icc");
    IdpProfileRequest request{0, written.c_str(), 0};
    ASSERT_EQ(decoder.GetColorProfile(&request), 0);
    EXPECT_EQ(ReadFile(written), large);
}

// Splits a JPEG file into its segments before the scan and the rest.
std::vector<std::string> JpegSegments(const std::string& bytes, std::string* rest)
{
    std::vector<std::string> segments;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<std::uint8_t>(bytes[at + 1]) != 0xDA) {
        const std::size_t length = static_cast<std::uint8_t>(bytes[at + 2]) << 8 | static_cast<std::uint8_t>(bytes[at + 3]);
        segments.push_back(bytes.substr(at, 2 + length));
        at += 2 + length;
    }
    *rest = bytes.substr(at);
    return segments;
}

TEST_F(QorStdMetadata, ProfileChunksAreJoinedInSequenceOrderAndAMissingChunkSpoilsTheProfile)
{
    std::string large = MakeProfile() + std::string(140000, 'y');
    const std::string largePath = work_.file("large.icc");
    WriteFile(largePath, large);
    const std::string jpeg = MakeJpeg("order.jpg", 16, 16);
    Exiftool({"-ICC_Profile<=" + largePath}, jpeg);
    std::string rest;
    std::vector<std::string> segments = JpegSegments(ReadFile(jpeg), &rest);
    std::vector<std::size_t> icc;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].compare(4, 11, "ICC_PROFILE") == 0)
            icc.push_back(i);
    ASSERT_EQ(icc.size(), 3u);
    auto assemble = [&](const std::vector<std::string>& parts) {
        std::string file = "\xFF\xD8";
        for (const std::string& part : parts)
            file += part;
        return file + rest;
    };
    std::vector<std::string> reversed = segments;
    std::swap(reversed[icc[0]], reversed[icc[2]]);
    const std::string shuffled = assemble(reversed);
    EXPECT_EQ(Str(ExtractColorProfile(BytesOf(shuffled), PictureFormat::kJpeg)), large);

    std::vector<std::string> missing = segments;
    missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(icc[1]));
    EXPECT_TRUE(ExtractColorProfile(BytesOf(assemble(missing)), PictureFormat::kJpeg).empty());
    std::vector<std::string> twice = segments;
    twice[icc[2]] = twice[icc[1]];
    EXPECT_TRUE(ExtractColorProfile(BytesOf(assemble(twice)), PictureFormat::kJpeg).empty());
}

// ---- Orientation -------------------------------------------------------------------------

TEST_F(QorStdMetadata, ExifRotateTurnsJpegPagesUprightAsImageMagickDoes)
{
    const std::string source = MakeJpeg("turn.jpg", 37, 23, {"-quality", "95"});
    const Plain stored = Djpeg(source);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string jpeg = work_.file("turn" + std::to_string(orientation) + ".jpg");
        fs::copy_file(source, jpeg, fs::copy_options::overwrite_existing);
        Exiftool({"-Orientation#=" + std::to_string(orientation)}, jpeg);
        const std::string bytes = ReadFile(jpeg);
        EXPECT_EQ(ReadOrientation(BytesOf(bytes), PictureFormat::kJpeg), orientation);

        const std::string upright = work_.file("upright.ppm");
        RunTool({"convert", jpeg, "-auto-orient", "-compress", "none", "ppm:" + upright}, "", work_.file("c.out"));
        const Plain expected = ReadPlain(ReadFile(upright));
        SetExifRotate(1);
        IdpImageInfo info{};
        IdpPageInfo page{};
        Page turned = Decode(bytes, &info, &page);
        EXPECT_EQ(ComparePixels(turned, expected), "") << "switch on";
        EXPECT_EQ(info.width, SwapsSides(orientation) ? 23 : 37);
        EXPECT_EQ(page.height, SwapsSides(orientation) ? 37 : 23);

        SetExifRotate(0);
        Page asStored = Decode(bytes, &info, &page);
        EXPECT_EQ(ComparePixels(asStored, stored), "") << "switch off";
        EXPECT_EQ(info.width, 37);
    }
}

// Option 3 hands back the EXIF thumbnail (turned as its page) when there is one, and the page
// itself otherwise; band-by-band decoding is declined only while the thumbnail is asked for.
TEST_F(QorStdMetadata, OptionThreeDecodesTheEmbeddedThumbnailWhenThePictureHasOne)
{
    const std::string plain = MakeJpeg("plain.jpg", 320, 240);
    const std::string tagged = work_.file("tagged.jpg");
    fs::copy_file(plain, tagged);
    const std::string thumb = work_.file("thumb.jpg");
    RunTool({"ppmmake", "rgb:ff/00/00", "160", "120"}, "", work_.file("red.ppm"));
    RunTool({"cjpeg"}, work_.file("red.ppm"), thumb);
    Exiftool({"-Orientation#=6", "-ThumbnailImage<=" + thumb}, tagged);
    struct Case {
        std::string file;
        uint32_t option;
        DWORD rotate;
        int width, height;
        bool red;
    };
    const Case cases[] = {
        {tagged, 3, 0, 160, 120, true},  {tagged, 3, 1, 120, 160, true},  {tagged, 1, 0, 320, 240, false},
        {tagged, 1, 1, 240, 320, false}, {plain, 3, 0, 320, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " option " + std::to_string(c.option) + " rotate " + std::to_string(c.rotate));
        SetExifRotate(c.rotate);
        MemoryPicture picture("picture.jpg", ReadFile(c.file));
        WithPictureMetadata<JpegDecoder> decoder(picture.record);
        IdpDecodeParams params{};
        params.option = c.option;
        params.showWidth = 240;
        params.showHeight = 240;
        IdpDecodeStartInfo start{};
        const int32_t started = decoder.PageDecodeStart(&params, &start);
        EXPECT_EQ(started == kIdpNotSupported, c.red || c.rotate == 1);
        if (started == kIdpOk)
            decoder.PageDecodeStop();
        IdpDecodeOutput output{};
        const int32_t decoded = decoder.PageDecode(&params, &output);
        Page page = PageFromDib(output.dib, decoded);
        std::free(output.dib);
        ASSERT_EQ(page.result, 0);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        const bool red = page.Sample(5, 5, 0) > 230 && page.Sample(5, 5, 1) < 25 && page.Sample(5, 5, 2) < 25;
        EXPECT_EQ(red, c.red);
    }
}

TEST_F(QorStdMetadata, TheSwitchIsOnWhenItsValueIsMissing)
{
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
    ReloadExifRotateSetting();
    EXPECT_TRUE(ExifRotateOn());
    SetExifRotate(0);
    EXPECT_FALSE(ExifRotateOn());
    SetExifRotate(7);
    EXPECT_TRUE(ExifRotateOn());
}

TEST_F(QorStdMetadata, OrientationFromTiffAndTurnsOfSubBytePixels)
{
    RunTool({"ppmpat", "-poles", "-randomseed=4", "5", "3"}, "", work_.file("t.ppm"));
    const std::string tiff = work_.file("t.tif");
    RunTool({"convert", work_.file("t.ppm"), "-orient", "RightTop", tiff}, "", work_.file("c.out"));
    EXPECT_EQ(ReadOrientation(BytesOf(ReadFile(tiff)), PictureFormat::kTiff), 6);

    // A 1-bit 3 x 2 picture (bottom-up DIB): rows top-down 101 / 011.
    std::uint8_t dib[40 + 8 + 8] = {};
    dib[0] = 40;
    dib[4] = 3;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 1;
    dib[48] = 0b01100000; // bottom row: 0 1 1
    dib[52] = 0b10100000; // top row: 1 0 1
    auto* turned = static_cast<std::uint8_t*>(OrientDib(dib, sizeof(dib), 6));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned[4], 2);
    EXPECT_EQ(turned[8], 3);
    // Turned clockwise, top-down: 01 / 10 / 11; bottom-up rows of 4 bytes each.
    EXPECT_EQ(turned[48 + 0] & 0xC0, 0b11000000);
    EXPECT_EQ(turned[48 + 4] & 0xC0, 0b10000000);
    EXPECT_EQ(turned[48 + 8] & 0xC0, 0b01000000);
    std::free(turned);
    EXPECT_EQ(OrientDib(dib, 50, 6), nullptr) << "a block too short for its rows";
}

// ---- Lossless transforms -----------------------------------------------------------------

struct Transform {
    int code;
    std::vector<std::string> jpegtran;
};

const Transform kTransforms[] = {
    {0, {}},
    {1, {"-flip", "horizontal"}},
    {2, {"-flip", "vertical"}},
    {3, {"-transpose"}},
    {4, {"-transverse"}},
    {5, {"-rotate", "90"}},
    {6, {"-rotate", "180"}},
    {7, {"-rotate", "270"}},
};

TEST_F(QorStdMetadata, EveryLosslessTransformDecodesAsJpegtransDoes)
{
    SetExifRotate(0);
    struct Source {
        std::string name;
        int width, height;
        std::vector<std::string> options;
        const char* edge; // jpegtran's answer for partial MCU blocks
    };
    const Source sources[] = {{"whole.jpg", 64, 48, {}, "-perfect"},
                              {"partial.jpg", 37, 23, {}, "-trim"},
                              {"grey.jpg", 41, 16, {"-grayscale"}, "-trim"}};
    for (const Source& s : sources) {
        const std::string jpeg = MakeJpeg(s.name, s.width, s.height, s.options);
        Exiftool({"-Make=QorCam"}, jpeg);
        const std::string before = ReadFile(jpeg);
        for (const Transform& t : kTransforms) {
            SCOPED_TRACE(s.name + " code " + std::to_string(t.code));
            const std::string ours = work_.file("ours.jpg");
            char error[kJpegTransErrorTextSize] = {};
            ASSERT_EQ(TransformJpegFile(jpeg.c_str(), ours.c_str(), t.code, nullptr, nullptr, error), 1) << error;
            std::vector<std::string> reference = {"jpegtran", "-copy", "all", s.edge};
            reference.insert(reference.end(), t.jpegtran.begin(), t.jpegtran.end());
            reference.push_back(jpeg);
            const std::string theirs = work_.file("theirs.jpg");
            RunTool(reference, "", theirs);
            const Plain expected = Djpeg(theirs);
            const Plain got = Djpeg(ours);
            EXPECT_EQ(got.width, expected.width);
            EXPECT_EQ(got.height, expected.height);
            EXPECT_EQ(got.samples, expected.samples);
            EXPECT_EQ(RunTool({"exiftool", "-s3", "-Make", ours}, "", work_.file("make.txt")), "QorCam\n");
        }
        EXPECT_EQ(ReadFile(jpeg), before) << "the source is never changed";
    }
}

TEST_F(QorStdMetadata, WithTheSwitchOnTheTransformStartsFromTheUprightPicture)
{
    SetExifRotate(1);
    const std::string jpeg = MakeJpeg("oriented.jpg", 64, 32);
    Exiftool({"-Orientation#=6"}, jpeg);
    struct Case {
        int code;
        std::vector<std::string> jpegtran; // the same result from the stored picture
    };
    const Case cases[] = {{0, {"-rotate", "90"}}, {5, {"-rotate", "180"}}, {7, {}}, {1, {"-transpose"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string ours = work_.file("ours.jpg");
        char error[kJpegTransErrorTextSize] = {};
        ASSERT_EQ(TransformJpegFile(jpeg.c_str(), ours.c_str(), c.code, nullptr, nullptr, error), 1) << error;
        std::vector<std::string> reference = {"jpegtran", "-perfect"};
        reference.insert(reference.end(), c.jpegtran.begin(), c.jpegtran.end());
        reference.push_back(jpeg);
        const std::string theirs = work_.file("theirs.jpg");
        RunTool(reference, "", theirs);
        EXPECT_EQ(Djpeg(ours).samples, Djpeg(theirs).samples);
        EXPECT_EQ(RunTool({"exiftool", "-n", "-s3", "-Orientation", ours}, "", work_.file("o.txt")), "1\n");
    }
}

TEST_F(QorStdMetadata, AFailedOrCancelledTransformLeavesNoTargetAndSaysWhy)
{
    SetExifRotate(0);
    const std::string jpeg = MakeJpeg("big.jpg", 256, 256);
    const std::string target = work_.file("target.jpg");
    char error[kJpegTransErrorTextSize] = {};
    int calls = 0;
    auto stopAtOnce = [](void* context, int32_t, int32_t) -> int32_t {
        ++*static_cast<int*>(context);
        return 0;
    };
    EXPECT_EQ(TransformJpegFile(jpeg.c_str(), target.c_str(), 5, stopAtOnce, &calls, error), 0);
    EXPECT_STREQ(error, "取消作業。");
    EXPECT_EQ(calls, 1);
    auto stopLater = [](void* context, int32_t done, int32_t) -> int32_t {
        ++*static_cast<int*>(context);
        return done < 8 ? 1 : 0;
    };
    calls = 0;
    EXPECT_EQ(TransformJpegFile(jpeg.c_str(), target.c_str(), 5, stopLater, &calls, error), 0);
    EXPECT_GT(calls, 1);
    EXPECT_FALSE(fs::exists(target));

    // An existing target stays as it was when the source is not a JPEG file.
    WriteFile(target, "keep");
    const std::string notJpeg = work_.file("not.jpg");
    WriteFile(notJpeg, "\xFF\xD8\xFF\xE0 this is no picture");
    EXPECT_EQ(TransformJpegFile(notJpeg.c_str(), target.c_str(), 5, nullptr, nullptr, error), 0);
    EXPECT_STREQ(error, "來源檔案不是有效的 JPEG 圖像。");
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(TransformJpegFile(work_.file("missing.jpg").c_str(), target.c_str(), 5, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TransformJpegFile(jpeg.c_str(), target.c_str(), 8, nullptr, nullptr, error), 0);
    EXPECT_STREQ(error, "參數無效。");
    EXPECT_EQ(ReadFile(target), "keep");
    for (const auto& entry : fs::directory_iterator(work_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(QorStdMetadata, TheModuleExportsTheTransformAndTheOptionsReload)
{
    void* module = dlopen(LUMVEX_QORSTD_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto transform = reinterpret_cast<LvxJpegTransFn>(dlsym(module, "JPEGTrans"));
    auto reload = reinterpret_cast<LvxReloadOptionsFn>(dlsym(module, "ReloadOptions"));
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(reload, nullptr);
    reload();
    const std::string jpeg = MakeJpeg("module.jpg", 32, 32);
    const std::string target = work_.file("module-out.jpg");
    char error[kJpegTransErrorTextSize] = {};
    EXPECT_NE(transform(jpeg.c_str(), target.c_str(), 6, nullptr, nullptr, error), 0) << error;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(transform(nullptr, target.c_str(), 6, nullptr, nullptr, error), 0);
    dlclose(module);
}

TEST_F(QorStdMetadata, TheHostReadsMetadataAndProfileThroughTheModulesExports)
{
    testsupport::TempDir plugIns;
    testsupport::TempDir journal;
    fs::copy_file(LUMVEX_QORSTD_MODULE, plugIns.file("IDE_QORStd.zpm"));
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", plugIns.path().c_str());
    }
    auto manager = std::make_unique<PlugInManager>();
    manager->SetJournalFolder(journal.path());
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    ASSERT_TRUE(manager->Init(host));
    manager->BeginUnattended();
    ASSERT_EQ(manager->ScanFolders(LVX_FAMILY_DECODER), 1);

    const std::string profilePath = work_.file("srgb.icc");
    WriteFile(profilePath, MakeProfile());
    const std::string jpeg = MakeJpeg("host.jpg", 40, 20);
    Exiftool({"-Make=QorCam", "-Orientation#=8", "-ICC_Profile<=" + profilePath}, jpeg);
    SetExifRotate(1);
    MemoryPicture picture("host.jpg", ReadFile(jpeg));
    LvxImageHandle image = nullptr;
    ID_PlugIn* decoder = manager->OpenWithDecoder(&picture.record, nullptr, &image, 1);
    ASSERT_NE(decoder, nullptr);
    IdpPageInfo page{};
    ASSERT_EQ(decoder->GetPageInfo(image, 0, &page), 0);
    EXPECT_EQ(page.flags & 0x520u, 0x520u);
    EXPECT_EQ(page.width, 20) << "turned upright";
    void* list = nullptr;
    ASSERT_EQ(decoder->GetMetadata(image, 0, &list), 0);
    bool sawOrientation = false;
    for (auto* item = static_cast<IdpMetadataItem*>(list); item; item = item->next)
        if (item->tag == 274 && item->type == 3 && item->count == 1)
            sawOrientation = static_cast<const std::uint8_t*>(item->value)[0] == 8;
    EXPECT_TRUE(sawOrientation) << "the picture's own orientation, which callers read";
    EXPECT_EQ(decoder->FreeMetadata(list), 0);
    ASSERT_EQ(decoder->GetEmbeddedData(image, 0, &list), 0);
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(decoder->FreeEmbeddedData(list), 0);
    const std::string written = work_.file("host.icc");
    IdpProfileRequest request{0, written.c_str(), 0};
    EXPECT_EQ(decoder->GetColorProfile(image, &request), 0);
    EXPECT_EQ(ReadFile(written), ReadFile(profilePath));
    EXPECT_EQ(decoder->CloseImage(image), 0);

    // The PNG decoder carries the same metadata.
    RunTool({"ppmpat", "-poles", "-randomseed=6", "12", "9"}, "", work_.file("h.ppm"));
    const std::string png = work_.file("host.png");
    RunTool({"convert", work_.file("h.ppm"), "-profile", profilePath, png}, "", work_.file("c.out"));
    Exiftool({"-EXIF:Make=QorCam"}, png);
    MemoryPicture pngPicture("host.png", ReadFile(png));
    decoder = manager->OpenWithDecoder(&pngPicture.record, nullptr, &image, 1);
    ASSERT_NE(decoder, nullptr);
    page = {};
    ASSERT_EQ(decoder->GetPageInfo(image, 0, &page), 0);
    EXPECT_EQ(page.flags & 0x520u, 0x520u);
    ASSERT_EQ(decoder->GetMetadata(image, 0, &list), 0);
    bool sawMake = false;
    for (auto* item = static_cast<IdpMetadataItem*>(list); item; item = item->next)
        sawMake = sawMake || (item->tag == 271 && item->type == 2);
    EXPECT_TRUE(sawMake);
    EXPECT_EQ(decoder->FreeMetadata(list), 0);
    EXPECT_EQ(decoder->GetColorProfile(image, &request), 0);
    EXPECT_EQ(ReadFile(written), ReadFile(profilePath));
    EXPECT_EQ(decoder->CloseImage(image), 0);
    manager.reset();
}

// ---- Damaged metadata --------------------------------------------------------------------

int MutationCount()
{
    const char* text = std::getenv("LUMVEX_MUTATIONS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 300;
}

TEST_F(QorStdMetadata, DamagedMetadataBlocksNeverHarmTheReader)
{
    const std::string profilePath = work_.file("srgb.icc");
    WriteFile(profilePath, MakeProfile());
    const std::string jpeg = MakeJpeg("damaged.jpg", 32, 24);
    Exiftool({"-Make=QorCam", "-Orientation#=6", "-GPSLatitude=1.5", "-UserComment=x", "-ICC_Profile<=" + profilePath,
              "-ThumbnailImage<=" + MakeJpeg("t.jpg", 8, 8), "-IPTC:Keywords=k", "-XMP:Title=t"},
             jpeg);
    RunTool({"ppmpat", "-poles", "-randomseed=2", "8", "8"}, "", work_.file("p.ppm"));
    const std::string png = work_.file("d.png");
    const std::string tiff = work_.file("d.tif");
    RunTool({"convert", work_.file("p.ppm"), "-profile", profilePath, png}, "", work_.file("c.out"));
    RunTool({"convert", work_.file("p.ppm"), "-profile", profilePath, tiff}, "", work_.file("c.out"));
    Exiftool({"-Make=QorCam", "-Orientation#=3"}, tiff);
    const std::string webp = work_.file("d.webp");
    RunTool({"cwebp", "-quiet", "-metadata", "icc", png, "-o", webp}, "", work_.file("c.out"));
    Exiftool({"-Make=QorCam", "-GPSLatitude=2.5"}, webp);
    const std::string originals[] = {ReadFile(jpeg), ReadFile(png), ReadFile(tiff), ReadFile(webp)};

    std::mt19937 random(20261214);
    const int count = MutationCount();
    for (int n = 0; n < count; ++n) {
        std::string bytes = originals[n % 4];
        // The metadata lies in the first part of these files; damage lands there mostly.
        const std::size_t span = std::min<std::size_t>(bytes.size(), 4096);
        switch (random() % 3) {
        case 0:
            for (int i = 0, changes = 1 + static_cast<int>(random() % 8); i < changes; ++i)
                bytes[random() % span] = static_cast<char>(random());
            break;
        case 1:
            bytes.resize(random() % bytes.size());
            break;
        default:
            for (int i = 0; i < 4; ++i)
                bytes[random() % std::min<std::size_t>(span, 64)] = static_cast<char>(0xFF);
            break;
        }
        SCOPED_TRACE(n);
        const PictureBytes view = BytesOf(bytes);
        const PictureFormat format = SniffFormat(view);
        SummarisePicture(view, format);
        ExtractColorProfile(view, format);
        ExtractExifBlock(view, format);
        const int orientation = ReadOrientation(view, format);
        EXPECT_TRUE(orientation >= 0 && orientation <= 8);
        PictureMetadata metadata;
        ReadPictureMetadata(view, format, &metadata);
        FreeMetadataChain(MakeMetadataChain(metadata.items));
        FreeEmbeddedDataChain(MakeEmbeddedChain(metadata.blocks));
        for (const MetadataEntry& item : metadata.items)
            EXPECT_EQ(item.bytes.size(), static_cast<std::size_t>(item.count) * TiffTypeSize(item.type));
        if (n % 4 == 0) {
            MemoryPicture picture("damaged.jpg", bytes);
            WithPictureMetadata<JpegDecoder> decoder(picture.record);
            IdpPageInfo page{};
            decoder.GetPageInfo(0, &page);
            IdpMetadataItem* list = nullptr;
            decoder.GetMetadata(0, &list);
            FreeMetadataChain(list);
        }
    }
}

// ---- PNG raw profiles ------------------------------------------------------------------------

// A PNG file of a signature, one text chunk and IEND; the reader checks no CRC.
std::string PngWithTextChunk(const std::string& type, const std::string& data)
{
    auto be32 = [](std::size_t n) {
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(data.size()) + type + data + be32(0) + be32(0) + "IEND" +
           be32(0);
}

TEST(QorStdPngRawProfile, HexProfilesInTextChunksReadAndDamagedOnesReadAsNone)
{
    const std::string tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14); // an empty first directory
    std::string hex;
    for (unsigned char c : std::string("Exif\0\0", 6) + tiff) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    const std::string body = "\nexif\n      20\n" + hex.substr(0, 24) + "\n" + hex.substr(24) + "\n";
    struct Case {
        const char* name;
        std::string type;
        std::string data;
        bool reads;
    } cases[] = {
        {"tEXt", "tEXt", std::string("Raw profile type exif\0", 22) + body, true},
        {"iTXt", "iTXt", std::string("Raw profile type APP1\0\0\0\0\0", 26) + body, true},
        {"another profile", "tEXt", std::string("Raw profile type xmp\0", 21) + body, false},
        {"length beyond the digits", "tEXt",
         std::string("Raw profile type exif\0", 22) + "\nexif\n      21\n" + hex + "\n", false},
        {"no length", "tEXt", std::string("Raw profile type exif\0", 22) + "\nexif\n\n" + hex, false},
        {"huge length", "tEXt", std::string("Raw profile type exif\0", 22) + "\nexif\n99999999999999999999\n" + hex,
         false},
        {"not a digit", "tEXt", std::string("Raw profile type exif\0", 22) + "\nexif\n20\n" + hex.substr(0, 10) + "zz",
         false},
        {"zTXt not compressed", "zTXt", std::string("Raw profile type exif\0\0", 23) + body, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = PngWithTextChunk(c.type, c.data);
        PictureBytes bytes{reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), {}};
        const ByteBlock block = ExtractExifBlock(bytes, PictureFormat::kPng);
        EXPECT_EQ(std::string(block.begin(), block.end()), c.reads ? tiff : "");
    }
}

} // namespace

} // namespace metadata_test
