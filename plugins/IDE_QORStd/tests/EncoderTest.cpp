// IDE_QORStd.zpm's encoders, called through the plug-in manager as the programs call them:
// the files they write are read back by independent tools (identify, pngcheck, tiffinfo,
// exiftool) without complaint and decode, with netpbm's readers, to the very pixels written
// (JPEG: close to them); several pages make one TIFF or GIF; EXIF items given with a picture
// or set afterwards read back in exiftool; and bad requests get the family's codes.

#include "imaging/Dib.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"
#include "plugins/decoders/testing/PnmTestSupport.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <lcms2.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunTool;

// ---- Pictures ---------------------------------------------------------------------------

enum class Kind { Rgb24, Rgb48, Grey8, Grey16, Grey4, Grey1, Palette8, Palette4, WhiteBlack1 };

const char* KindName(Kind kind)
{
    static const char* const kNames[] = {"rgb24", "rgb48",    "grey8",    "grey16",     "grey4",
                                         "grey1", "palette8", "palette4", "whiteblack1"};
    return kNames[static_cast<int>(kind)];
}

using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

// Every pixel's red, green and blue at maxValue, top-down.
struct Samples {
    int width = 0;
    int height = 0;
    unsigned maxValue = 255;
    std::vector<unsigned> rgb;
};

void SetIndex(Dib& dib, int x, int y, int bits, int index)
{
    BYTE* row = dib.Row(y);
    if (bits == 8) {
        row[x] = static_cast<BYTE>(index);
    } else if (bits == 4) {
        row[x / 2] = static_cast<BYTE>((x & 1) ? (row[x / 2] & 0xF0) | index : (row[x / 2] & 0x0F) | index << 4);
    } else if (index) {
        row[x / 8] = static_cast<BYTE>(row[x / 8] | 0x80 >> (x & 7));
    }
}

// A picture of the kind with a pattern that uses its whole range, and its samples.
DibPtr MakePicture(Kind kind, int width, int height, int seed, Samples* samples)
{
    samples->width = width;
    samples->height = height;
    samples->rgb.clear();
    samples->maxValue = kind == Kind::Rgb48 || kind == Kind::Grey16 ? 65535 : 255;
    const bool deep = kind == Kind::Rgb48;
    const int bits = kind == Kind::Rgb24                             ? 24
                     : deep                                          ? 64
                     : kind == Kind::Grey16                          ? 16
                     : kind == Kind::Grey8 || kind == Kind::Palette8 ? 8
                     : kind == Kind::Grey4 || kind == Kind::Palette4 ? 4
                                                                     : 1;
    const int colours = bits <= 8 ? 1 << bits : 0;
    std::vector<RGBQUAD> table(colours);
    for (int i = 0; i < colours; ++i) {
        const BYTE level = static_cast<BYTE>(i * 255 / (colours - 1));
        if (kind == Kind::Palette8 || kind == Kind::Palette4)
            table[i] =
                RGBQUAD{static_cast<BYTE>(37 * i + seed), static_cast<BYTE>(255 - 3 * i), static_cast<BYTE>(i * 11), 0};
        else if (kind == Kind::WhiteBlack1)
            table[i] = i == 0 ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
        else
            table[i] = RGBQUAD{level, level, level, 0};
    }
    DibPtr dib(NewDib(width, height, static_cast<WORD>(bits), static_cast<DWORD>(colours),
                      colours ? table.data() : nullptr, nullptr, kind == Kind::Grey16),
               &DeleteDib);
    if (!dib)
        return dib;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned r = (x * 53 + y * 7 + seed) % 256, g = (y * 31 + seed * 3) % 256, b = (x * y + 11) % 256;
            BYTE* row = dib->Row(y);
            if (kind == Kind::Rgb24) {
                row[3 * x] = static_cast<BYTE>(b);
                row[3 * x + 1] = static_cast<BYTE>(g);
                row[3 * x + 2] = static_cast<BYTE>(r);
                samples->rgb.insert(samples->rgb.end(), {r, g, b});
            } else if (deep) {
                const unsigned v[3] = {r * 255 + x, g * 251 + y, b * 199 + 5};
                for (int c = 0; c < 3; ++c) {
                    row[8 * x + 2 * c] = static_cast<BYTE>(v[c] & 0xFF);
                    row[8 * x + 2 * c + 1] = static_cast<BYTE>(v[c] >> 8);
                }
                row[8 * x + 6] = row[8 * x + 7] = 0xFF;
                samples->rgb.insert(samples->rgb.end(), {v[0], v[1], v[2]});
            } else if (kind == Kind::Grey16) {
                const unsigned v = (x * 1021 + y * 977 + seed) % 65536;
                row[2 * x] = static_cast<BYTE>(v & 0xFF);
                row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                samples->rgb.insert(samples->rgb.end(), {v, v, v});
            } else {
                const int index = static_cast<int>((x * 5 + y * 3 + seed) % colours);
                SetIndex(*dib, x, y, bits, index);
                samples->rgb.insert(samples->rgb.end(),
                                    {table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue});
            }
        }
    return dib;
}

PixelFormat FormatOf(Kind kind)
{
    switch (kind) {
    case Kind::Rgb24:
        return PF_RGB24;
    case Kind::Rgb48:
        return PF_RGB48;
    case Kind::Grey8:
        return PF_GREY8;
    case Kind::Grey16:
        return PF_GREY16;
    case Kind::Grey4:
        return PF_GREY4;
    case Kind::Grey1:
        return PF_GREY1;
    case Kind::Palette8:
        return PF_PALETTE8;
    case Kind::Palette4:
        return PF_PALETTE4;
    case Kind::WhiteBlack1:
        return PF_GREY1;
    }
    return PF_NONE;
}

// A plain anymap (P1, P2 or P3) as samples.
Samples ReadPlainAnymap(const std::string& text)
{
    std::istringstream in(text);
    std::string magic;
    Samples s;
    in >> magic >> s.width >> s.height;
    if (magic != "P1")
        in >> s.maxValue;
    else
        s.maxValue = 1;
    for (long i = 0; i < static_cast<long>(s.width) * s.height; ++i) {
        unsigned v[3] = {};
        if (magic == "P3") {
            in >> v[0] >> v[1] >> v[2];
        } else if (magic == "P2") {
            in >> v[0];
            v[1] = v[2] = v[0];
        } else {
            char c = 0;
            in >> c;
            v[0] = v[1] = v[2] = c == '1' ? 0 : 1;
        }
        s.rgb.insert(s.rgb.end(), {v[0], v[1], v[2]});
    }
    return s;
}

// The largest difference between two pictures at the expected picture's scale; -1 when the
// sizes differ.
double LargestDifference(const Samples& expected, const Samples& actual, double* mean = nullptr)
{
    if (expected.width != actual.width || expected.height != actual.height || expected.rgb.size() != actual.rgb.size())
        return -1;
    double largest = 0, sum = 0;
    for (std::size_t i = 0; i < expected.rgb.size(); ++i) {
        const double scaled = actual.rgb[i] * static_cast<double>(expected.maxValue) / actual.maxValue;
        const double difference = std::fabs(scaled - expected.rgb[i]);
        largest = std::max(largest, difference);
        sum += difference;
    }
    if (mean)
        *mean = expected.rgb.empty() ? 0 : sum / expected.rgb.size();
    return largest;
}

// ---- Tools ------------------------------------------------------------------------------

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A tool with its output and its complaints (standard error) kept apart.
ToolRun RunChecked(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string out = folder + "/tool.out", err = folder + "/tool.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    ToolRun run;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

// ---- Metadata -----------------------------------------------------------------------------

// Items built for a test, owning their data.
class TestMetadata {
public:
    void Ascii(std::uint16_t tag, const std::string& text)
    {
        Add(tag, 2, static_cast<std::uint32_t>(text.size() + 1), text.c_str(), text.size() + 1);
    }
    void Short(std::uint16_t tag, std::uint16_t value) { Add(tag, 3, 1, &value, 2); }
    void Long(std::uint16_t tag, std::uint32_t value) { Add(tag, 4, 1, &value, 4); }
    void Rationals(std::uint16_t tag, std::vector<std::uint32_t> parts)
    {
        Add(tag, 5, static_cast<std::uint32_t>(parts.size() / 2), parts.data(), parts.size() * 4);
    }
    void Undefined(std::uint16_t tag, const std::string& bytes)
    {
        Add(tag, 7, static_cast<std::uint32_t>(bytes.size()), bytes.data(), bytes.size());
    }

    const IdpMetadataItem* Head()
    {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            items_[i].value = data_[i].data();
            items_[i].next = i + 1 < items_.size() ? &items_[i + 1] : nullptr;
        }
        return items_.empty() ? nullptr : &items_[0];
    }

private:
    void Add(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const void* bytes, std::size_t size)
    {
        items_.push_back(IdpMetadataItem{tag, static_cast<uint32_t>(size), nullptr, nullptr, type, 0, count});
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        data_.emplace_back(b, b + size);
    }

    std::vector<IdpMetadataItem> items_;
    std::vector<std::vector<std::uint8_t>> data_;
};

// A picture's EXIF items as a camera would give them, with three the file must not take: two
// of the program's own fields (61440, and the comment 11) and the image width of another
// picture (256).
void CameraItems(TestMetadata* items)
{
    items->Ascii(271, "Qor Test Camera");
    items->Ascii(272, "Model 7");
    items->Short(274, 1);
    items->Rationals(33434, {1, 60});
    items->Rationals(33437, {28, 10});
    items->Short(34855, 200);
    items->Ascii(36867, "2026:12:14 10:20:30");
    items->Undefined(37510, std::string("ASCII\0\0\0hello there", 19));
    items->Ascii(0xB001, "N");
    items->Rationals(0xB002, {48, 1, 51, 1, 2400, 100});
    items->Long(61440, 2);
    items->Ascii(11, "a comment of the catalogue");
    items->Long(256, 9999);
}

// What exiftool reads of those items (numbers as numbers), "-" for a missing one.
std::vector<std::string> ExifToolReads(const std::string& path, const std::string& folder)
{
    ToolRun run = RunChecked({"exiftool", "-s3", "-f", "-n", "-Make", "-Model", "-Orientation", "-ExposureTime",
                              "-FNumber", "-ISO", "-DateTimeOriginal", "-UserComment", "-GPSLatitudeRef",
                              "-GPSLatitude", "-ImageWidth", "-ProcessingSoftware", path},
                             folder);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// ---- Fixture ----------------------------------------------------------------------------

class QorStdEncoders : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {LUMVEX_QORSTD_MODULE, LUMVEX_QORSTD_DIALOGS});
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_ENCODER), 1);
    }

    void TearDown() override { manager_.reset(); }

    IE_PlugIn* Encoder(std::uint32_t code)
    {
        IE_PlugIn* encoder = manager_->FindEncoderByFormat(code, nullptr);
        EXPECT_NE(encoder, nullptr);
        return encoder;
    }

    static IepImageRecord Record(const Dib& dib, PixelFormat format, const IdpMetadataItem* metadata = nullptr)
    {
        IepImageRecord record{};
        record.header = dib.header;
        record.bits = dib.bits;
        record.pixelFormat = format;
        record.metadata = metadata;
        record.bareBitmap = -1;
        return record;
    }

    // One picture through IEP_ImageEncode, after asking which pixel formats the encoder takes.
    LONG Encode(std::uint32_t code, const Dib& dib, PixelFormat format, const std::string& path,
                const void* params = nullptr, const IdpMetadataItem* metadata = nullptr,
                const IepProgress* progress = nullptr)
    {
        IE_PlugIn* encoder = Encoder(code);
        if (!encoder)
            return -1;
        int32_t formats[30];
        int32_t count = 30;
        EXPECT_EQ(encoder->GetValidPixelFormats(code, params, &count, formats), 0);
        IepDestination destination{0, code, path.c_str()};
        IepEncodeOptions options{0, 1};
        IepImageRecord record = Record(dib, format, metadata);
        return encoder->ImageEncode(&destination, params, &options, &record, progress);
    }

    // What a netpbm reader (and pnmtoplainpnm) makes of a file.
    Samples Decode(const std::vector<std::string>& reader, const std::string& path)
    {
        std::vector<std::string> arguments = reader;
        arguments.push_back(path);
        const std::string raw = work_.file("decoded.pnm");
        RunTool(arguments, "", raw);
        return ReadPlainAnymap(RunTool({"pnmtoplainpnm"}, raw, work_.file("decoded-plain.pnm")));
    }

    // identify reads every page without a word on its error output; pngcheck and tiffinfo
    // check their formats, and exiftool finds nothing to warn about.
    void ExpectToolsReadCleanly(const std::string& path, std::uint32_t code, int pages = 1)
    {
        ToolRun run = RunChecked({"identify", path}, work_.path());
        EXPECT_EQ(run.status, 0) << path << ": " << run.err;
        EXPECT_EQ(run.err, "") << path;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), pages) << run.out;
        if (code == QORSTD_FORMAT_PNG) {
            ToolRun check = RunChecked({"pngcheck", path}, work_.path());
            EXPECT_EQ(check.status, 0) << check.out;
        }
        if (code == QORSTD_FORMAT_TIFF) {
            ToolRun info = RunChecked({"tiffinfo", path}, work_.path());
            EXPECT_EQ(info.status, 0);
            EXPECT_EQ(info.err, "");
            EXPECT_EQ(CountOf(info.out, "=== TIFF directory"), pages) << info.out;
        }
        ToolRun warnings = RunChecked({"exiftool", "-s3", "-Warning", "-Error", path}, work_.path());
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.out, "") << path;
    }

    // exiftool's validation finds nothing missing or misplaced in the file's EXIF.
    void ExpectValidExif(const std::string& path)
    {
        ToolRun run = RunChecked({"exiftool", "-validate", "-warning", "-a", "-s3", path}, work_.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "OK\n") << path;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(QorStdEncoders, DescribesTheFiveFormatsWithTheirFlags)
{
    Table<IE_PlugIn> encoders;
    manager_->GetEncoders(encoders);
    ASSERT_EQ(encoders.GetCount(), 1);
    char text[64] = {};
    PlugInListText names{3, text, sizeof(text)};
    encoders[0]->GetListText(names);
    EXPECT_STREQ(text, "JPG PNG TIFF BMP GIF");
    PlugInListText description{2, text, sizeof(text)};
    encoders[0]->GetListText(description);
    EXPECT_STREQ(text, "QOR Standard Image Formats");
    int index = -1;
    EXPECT_EQ(manager_->FindEncoderByExtension("TIF", &index), encoders[0]);
    EXPECT_TRUE(encoders[0]->IsMultiPageFormat(index));
    EXPECT_EQ(manager_->FindEncoderByExtension("jpg", &index), encoders[0]);
    EXPECT_FALSE(encoders[0]->IsMultiPageFormat(index));

    struct Block {
        std::uint32_t code;
        std::uint32_t size;
    } blocks[] = {{QORSTD_FORMAT_JPEG, sizeof(QorStdJpegParams)},
                  {QORSTD_FORMAT_PNG, sizeof(QorStdPngParams)},
                  {QORSTD_FORMAT_TIFF, sizeof(QorStdTiffParams)},
                  {QORSTD_FORMAT_BMP, 0},
                  {QORSTD_FORMAT_GIF, 0}};
    for (const Block& b : blocks) {
        uint32_t size = 99;
        EXPECT_EQ(encoders[0]->GetDefaultEncodeParams(b.code, &size, nullptr), 0);
        EXPECT_EQ(size, b.size);
    }
    QorStdJpegParams jpeg{};
    uint32_t size = sizeof(jpeg);
    ASSERT_EQ(encoders[0]->GetDefaultEncodeParams(QORSTD_FORMAT_JPEG, &size, &jpeg), 0);
    EXPECT_EQ(jpeg.head.size, sizeof(jpeg));
    EXPECT_EQ(jpeg.quality, 85);
}

// ---- Lossless formats: every depth decodes to the very pixels written -------------------

struct LosslessCase {
    const char* name;
    std::uint32_t code;
    Kind kind;
    std::vector<std::string> reader;
    std::int32_t option; // PNG: interlace + 2 x level; TIFF: compression; -1 defaults
};

const LosslessCase kLossless[] = {
    {"a.png", QORSTD_FORMAT_PNG, Kind::Rgb24, {"pngtopnm"}, -1},
    {"b.png", QORSTD_FORMAT_PNG, Kind::Rgb48, {"pngtopnm"}, 1 + 2 * 9},
    {"c.png", QORSTD_FORMAT_PNG, Kind::Grey8, {"pngtopnm"}, 0},
    {"d.png", QORSTD_FORMAT_PNG, Kind::Grey16, {"pngtopnm"}, 1 + 2 * 6},
    {"e.png", QORSTD_FORMAT_PNG, Kind::Grey4, {"pngtopnm"}, -1},
    {"f.png", QORSTD_FORMAT_PNG, Kind::Grey1, {"pngtopnm"}, 1},
    {"g.png", QORSTD_FORMAT_PNG, Kind::Palette8, {"pngtopnm"}, -1},
    {"h.png", QORSTD_FORMAT_PNG, Kind::Palette4, {"pngtopnm"}, 1 + 2 * 3},
    {"i.png", QORSTD_FORMAT_PNG, Kind::WhiteBlack1, {"pngtopnm"}, -1},
    {"a.tif", QORSTD_FORMAT_TIFF, Kind::Rgb24, {"tifftopnm", "-byrow"}, QORSTD_TIFF_LZW},
    {"b.tif", QORSTD_FORMAT_TIFF, Kind::Rgb48, {"tifftopnm", "-byrow"}, QORSTD_TIFF_DEFLATE},
    {"c.tif", QORSTD_FORMAT_TIFF, Kind::Grey8, {"tifftopnm", "-byrow"}, QORSTD_TIFF_PACKBITS},
    {"d.tif", QORSTD_FORMAT_TIFF, Kind::Grey16, {"tifftopnm", "-byrow"}, QORSTD_TIFF_NONE},
    {"e.tif", QORSTD_FORMAT_TIFF, Kind::Palette8, {"tifftopnm", "-byrow"}, QORSTD_TIFF_LZW},
    {"f.tif", QORSTD_FORMAT_TIFF, Kind::Palette4, {"tifftopnm", "-byrow"}, QORSTD_TIFF_DEFLATE},
    {"g.tif", QORSTD_FORMAT_TIFF, Kind::Grey1, {"tifftopnm", "-byrow"}, QORSTD_TIFF_CCITT_G4},
    {"h.tif", QORSTD_FORMAT_TIFF, Kind::WhiteBlack1, {"tifftopnm", "-byrow"}, QORSTD_TIFF_CCITT_G4},
    {"i.tif", QORSTD_FORMAT_TIFF, Kind::Grey4, {"tifftopnm", "-byrow"}, QORSTD_TIFF_PACKBITS},
    {"a.bmp", QORSTD_FORMAT_BMP, Kind::Rgb24, {"bmptopnm"}, -1},
    {"b.bmp", QORSTD_FORMAT_BMP, Kind::Palette8, {"bmptopnm"}, -1},
    {"c.bmp", QORSTD_FORMAT_BMP, Kind::Palette4, {"bmptopnm"}, -1},
    {"d.bmp", QORSTD_FORMAT_BMP, Kind::Grey1, {"bmptopnm"}, -1},
    {"e.bmp", QORSTD_FORMAT_BMP, Kind::Grey8, {"bmptopnm"}, -1},
    {"a.gif", QORSTD_FORMAT_GIF, Kind::Palette8, {"giftopnm"}, -1},
    {"b.gif", QORSTD_FORMAT_GIF, Kind::Palette4, {"giftopnm"}, -1},
    {"c.gif", QORSTD_FORMAT_GIF, Kind::Grey1, {"giftopnm"}, -1},
    {"d.gif", QORSTD_FORMAT_GIF, Kind::Grey8, {"giftopnm"}, -1},
};

TEST_F(QorStdEncoders, LosslessFormatsDecodeToThePixelsWrittenAndToolsReadThemCleanly)
{
    for (const LosslessCase& c : kLossless) {
        SCOPED_TRACE(std::string(c.name) + " " + KindName(c.kind));
        Samples expected;
        DibPtr dib = MakePicture(c.kind, 37, 23, 5, &expected);
        ASSERT_NE(dib, nullptr);
        QorStdPngParams png{{sizeof(png), 0}, c.option & 1, c.option >> 1};
        QorStdTiffParams tiff{{sizeof(tiff), 0}, c.option, 85};
        const void* params = c.option < 0 ? nullptr : c.code == QORSTD_FORMAT_PNG ? static_cast<const void*>(&png) : &tiff;
        const std::string path = work_.file(c.name);
        ASSERT_EQ(Encode(c.code, *dib, FormatOf(c.kind), path, params), 0);
        EXPECT_EQ(LargestDifference(expected, Decode(c.reader, path)), 0);
        ExpectToolsReadCleanly(path, c.code);
    }
}

// ---- JPEG -------------------------------------------------------------------------------

TEST_F(QorStdEncoders, JpegFollowsItsBlockAndStaysCloseToTheSource)
{
    struct Case {
        const char* name;
        Kind kind;
        QorStdJpegParams params;
        const char* sampling; // what identify reports
        bool progressive;
    } cases[] = {
        {"q95-444.jpg", Kind::Rgb24, {{sizeof(QorStdJpegParams), 0}, 95, 0, QORSTD_JPEG_SUBSAMPLE_444}, "1x1,1x1,1x1", false},
        {"q90-422p.jpg", Kind::Rgb24, {{sizeof(QorStdJpegParams), 0}, 90, 1, QORSTD_JPEG_SUBSAMPLE_422}, "2x1,1x1,1x1", true},
        {"q85-420.jpg", Kind::Rgb24, {{sizeof(QorStdJpegParams), 0}, 85, 0, QORSTD_JPEG_SUBSAMPLE_420}, "2x2,1x1,1x1", false},
        {"grey.jpg", Kind::Grey8, {{sizeof(QorStdJpegParams), 0}, 95, 1, QORSTD_JPEG_SUBSAMPLE_420}, "1x1", true},
    };
    // A smooth picture: JPEG is made for those.
    auto smooth = [](Kind kind, Samples* expected) {
        DibPtr dib = MakePicture(kind, 64, 48, 0, expected);
        for (int y = 0; dib && y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const unsigned r = x * 4, g = y * 5, b = (x + y) * 2;
                BYTE* row = dib->Row(y);
                const std::size_t at = 3 * static_cast<std::size_t>(64 * y + x);
                if (kind == Kind::Rgb24) {
                    row[3 * x] = static_cast<BYTE>(b), row[3 * x + 1] = static_cast<BYTE>(g),
                            row[3 * x + 2] = static_cast<BYTE>(r);
                    expected->rgb[at] = r, expected->rgb[at + 1] = g, expected->rgb[at + 2] = b;
                } else {
                    row[x] = static_cast<BYTE>(r);
                    expected->rgb[at] = expected->rgb[at + 1] = expected->rgb[at + 2] = r;
                }
            }
        return dib;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Samples expected;
        DibPtr dib = smooth(c.kind, &expected);
        ASSERT_NE(dib, nullptr);
        const std::string path = work_.file(c.name);
        ASSERT_EQ(Encode(QORSTD_FORMAT_JPEG, *dib, FormatOf(c.kind), path, &c.params), 0);
        ExpectToolsReadCleanly(path, QORSTD_FORMAT_JPEG);
        double mean = 0;
        const double largest = LargestDifference(expected, Decode({"djpeg"}, path), &mean);
        EXPECT_GE(largest, 0);
        EXPECT_LT(largest, 24);
        EXPECT_LT(mean, 2.0);
        ToolRun format =
            RunChecked({"identify", "-format", "%[jpeg:sampling-factor] %[interlace]", path}, work_.path());
        EXPECT_EQ(format.err, "");
        EXPECT_EQ(format.out, std::string(c.sampling) + (c.progressive ? " JPEG" : " None"));
    }

    // The same pictures in TIFF's JPEG compression.
    for (Kind kind : {Kind::Rgb24, Kind::Grey8}) {
        SCOPED_TRACE(KindName(kind));
        Samples expected;
        DibPtr dib = smooth(kind, &expected);
        ASSERT_NE(dib, nullptr);
        QorStdTiffParams params{{sizeof(QorStdTiffParams), 0}, QORSTD_TIFF_JPEG, 90};
        const std::string path = work_.file(std::string("jpeg-") + KindName(kind) + ".tif");
        ASSERT_EQ(Encode(QORSTD_FORMAT_TIFF, *dib, FormatOf(kind), path, &params), 0);
        ExpectToolsReadCleanly(path, QORSTD_FORMAT_TIFF);
        double mean = 0;
        const double largest = LargestDifference(expected, Decode({"tifftopnm", "-byrow"}, path), &mean);
        EXPECT_GE(largest, 0);
        EXPECT_LT(largest, 24);
        EXPECT_LT(mean, 2.0);
        EXPECT_NE(RunChecked({"tiffinfo", path}, work_.path()).out.find("Compression Scheme: JPEG"), std::string::npos);
    }
}

// ---- Several pages ----------------------------------------------------------------------

TEST_F(QorStdEncoders, SeveralPagesMakeOneTiffOrGifWithEveryPage)
{
    const Kind kinds[] = {Kind::Rgb24, Kind::Palette8, Kind::Grey16};
    for (std::uint32_t code : {QORSTD_FORMAT_TIFF, QORSTD_FORMAT_GIF}) {
        const bool tiff = code == QORSTD_FORMAT_TIFF;
        SCOPED_TRACE(tiff ? "TIFF" : "GIF");
        IE_PlugIn* encoder = Encoder(code);
        ASSERT_NE(encoder, nullptr);
        const std::string path = work_.file(tiff ? "pages.tif" : "pages.gif");
        IepDestination destination{0, code, path.c_str()};
        IepEncodeOptions options{0, 1};
        LvxEncodeHandle handle = nullptr;
        ASSERT_EQ(encoder->ImageEncodeStart(1, &destination, &options, &handle), 0);
        std::vector<Samples> expected(3);
        std::vector<DibPtr> pictures;
        for (int page = 0; page < 3; ++page) {
            Kind kind = tiff ? kinds[page] : Kind::Palette8;
            pictures.push_back(MakePicture(kind, 20 + 3 * page, 10 + page, page, &expected[page]));
            IepImageRecord record = Record(*pictures.back(), FormatOf(kind));
            record.bareBitmap = 0;
            ASSERT_EQ(encoder->ImageEncodePage(handle, page, nullptr, &record, nullptr), 0);
        }
        EXPECT_FALSE(fs::exists(path)) << "the target appears only when complete";
        ASSERT_EQ(encoder->ImageEncodeFinish(handle, nullptr), 0);
        ExpectToolsReadCleanly(path, code, 3);
        if (tiff) {
            const std::string prefix = work_.file("page-");
            RunTool({"tiffsplit", path, prefix}, "", work_.file("split.out"));
            const char* const pages[] = {"aaa.tif", "aab.tif", "aac.tif"};
            for (int page = 0; page < 3; ++page)
                EXPECT_EQ(LargestDifference(expected[page], Decode({"tifftopnm", "-byrow"}, prefix + pages[page])), 0)
                    << page;
        } else {
            for (int page = 0; page < 3; ++page)
                EXPECT_EQ(
                    LargestDifference(expected[page], Decode({"giftopnm", "-image=" + std::to_string(page + 1)}, path)),
                    0)
                    << page;
        }
    }
}

TEST_F(QorStdEncoders, ATrueColourGifPageIsReducedToItsPalette)
{
    // Fewer than 256 colours: the median cut keeps every one of them.
    Samples expected;
    DibPtr dib = MakePicture(Kind::Rgb24, 16, 12, 0, &expected);
    ASSERT_NE(dib, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const unsigned level = (x / 4) * 80, blue = (y / 3) * 60;
            BYTE* row = dib->Row(y);
            row[3 * x] = static_cast<BYTE>(blue), row[3 * x + 1] = static_cast<BYTE>(level), row[3 * x + 2] = 200;
            const std::size_t at = 3 * static_cast<std::size_t>(16 * y + x);
            expected.rgb[at] = 200, expected.rgb[at + 1] = level, expected.rgb[at + 2] = blue;
        }
    const std::string path = work_.file("true.gif");
    ASSERT_EQ(Encode(QORSTD_FORMAT_GIF, *dib, PF_RGB24, path), 0);
    ExpectToolsReadCleanly(path, QORSTD_FORMAT_GIF);
    EXPECT_LE(LargestDifference(expected, Decode({"giftopnm"}, path)), 8);
}

// ---- Metadata ---------------------------------------------------------------------------

TEST_F(QorStdEncoders, ExifItemsGivenWithThePictureOrSetLaterReadBackInExifTool)
{
    const std::vector<std::string> wanted = {"Qor Test Camera",     "Model 7",     "1", "0.01666666667", "2.8", "200",
                                             "2026:12:14 10:20:30", "hello there", "N"};
    struct Case {
        const char* name;
        std::uint32_t code;
        std::vector<std::string> reader; // empty: lossy
    } cases[] = {{"meta.jpg", QORSTD_FORMAT_JPEG, {}},
                 {"meta.png", QORSTD_FORMAT_PNG, {"pngtopnm"}},
                 {"meta.tif", QORSTD_FORMAT_TIFF, {"tifftopnm", "-byrow"}}};
    TestMetadata items;
    CameraItems(&items);
    for (const Case& c : cases) {
        for (bool later : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (later ? " set later" : " given with the picture"));
            Samples expected;
            DibPtr dib = MakePicture(Kind::Rgb24, 30, 20, 1, &expected);
            ASSERT_NE(dib, nullptr);
            const std::string path = work_.file(c.name);
            ASSERT_EQ(Encode(c.code, *dib, PF_RGB24, path, nullptr, later ? nullptr : items.Head()), 0);
            if (later) {
                EXPECT_EQ(ExifToolReads(path, work_.path())[0], "-") << "no metadata before";
                ASSERT_EQ(Encoder(c.code)->SetMetadata(path.c_str(), 0, items.Head(), nullptr), 0);
            }
            std::vector<std::string> read = ExifToolReads(path, work_.path());
            ASSERT_EQ(read.size(), 12u);
            for (std::size_t i = 0; i < wanted.size(); ++i)
                EXPECT_EQ(read[i], wanted[i]) << i;
            EXPECT_EQ(read[9].substr(0, 9), "48.856666");
            EXPECT_EQ(read[10], "30") << "the file keeps its own width";
            EXPECT_EQ(read[11], "-") << "the program's own fields stay out of the file";
            ExpectToolsReadCleanly(path, c.code);
            ExpectValidExif(path);
            if (!c.reader.empty()) {
                EXPECT_EQ(LargestDifference(expected, Decode(c.reader, path)), 0);
            }
        }
    }
}

// What the EXIF standard requires and a list lacks comes from the file itself (its resolution,
// its size) or from what other writers put; what the list gives stays.
TEST_F(QorStdEncoders, RequiredExifItemsComeFromTheFileWhereTheListLacksThem)
{
    struct Case {
        const char* name;
        std::vector<std::string> make; // ImageMagick's options for a file given its items later;
                                       // empty: our encoder writes the file with its items
        std::uint32_t code;
        bool gps;
        std::vector<std::string> expected; // exiftool -n: the tags below
    };
    const std::vector<std::string> tags = {"-ExifVersion",       "-FlashpixVersion", "-ColorSpace",
                                           "-XResolution",       "-YResolution",     "-ResolutionUnit",
                                           "-YCbCrPositioning",  "-ComponentsConfiguration",
                                           "-ExifImageWidth",    "-GPSVersionID",    "-GPSProcessingMethod"};
    const Case cases[] = {
        {"ours.jpg", {}, QORSTD_FORMAT_JPEG, false,
         {"0232", "0100", "1", "72", "72", "2", "1", "1 2 3 0", "30", "-", "-"}},
        {"ours.tif", {}, QORSTD_FORMAT_TIFF, true, {"0232", "0100", "1", "72", "72", "2", "-", "-", "-", "2 3 0 0", "GPS"}},
        {"300dpi.jpg", {"-density", "300", "-units", "PixelsPerInch"}, QORSTD_FORMAT_JPEG, true,
         {"0221", "0100", "1", "300", "300", "2", "1", "1 2 3 0", "30", "2 3 0 0", "-"}},
        {"150dpi.tif", {"-density", "150", "-units", "PixelsPerInch"}, QORSTD_FORMAT_TIFF, false,
         {"0221", "0100", "1", "150", "150", "2", "-", "-", "-", "-", "-"}},
        // (without ImageMagick's time stamps, which it writes after the pixels)
        {"100dpcm.png", {"-density", "100", "-units", "PixelsPerCentimeter", "-define", "png:exclude-chunk=date,time"},
         QORSTD_FORMAT_PNG, true,
         {"0221", "0100", "1", "100", "100", "3", "-", "-", "-", "2 3 0 0", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMetadata items;
        items.Ascii(271, "Qor Test Camera");
        if (!c.make.empty())
            items.Undefined(0x9000, "0221"); // the list's own version stays
        if (c.gps)
            items.Ascii(0xB001, "N");
        const std::string path = work_.file(c.name);
        if (c.make.empty()) {
            Samples samples;
            DibPtr dib = MakePicture(Kind::Rgb24, 30, 20, 1, &samples);
            ASSERT_NE(dib, nullptr);
            ASSERT_EQ(Encode(c.code, *dib, PF_RGB24, path, nullptr, items.Head()), 0);
        } else {
            std::vector<std::string> convert = {"convert", "-size", "30x20", "gradient:"};
            convert.insert(convert.end(), c.make.begin(), c.make.end());
            convert.push_back(path);
            RunTool(convert, "", work_.file("convert.out"));
            ASSERT_EQ(Encoder(c.code)->SetMetadata(path.c_str(), 0, items.Head(), nullptr), 0);
        }
        std::vector<std::string> exiftool = {"exiftool", "-n", "-s3", "-f"};
        exiftool.insert(exiftool.end(), tags.begin(), tags.end());
        exiftool.push_back(path);
        std::istringstream read(RunChecked(exiftool, work_.path()).out);
        std::vector<std::string> values;
        for (std::string line; std::getline(read, line);)
            values.push_back(line);
        EXPECT_EQ(values, c.expected);
        ExpectValidExif(path);
    }
}

TEST_F(QorStdEncoders, SettingMetadataKeepsEveryPageOfATiffAndNullRemovesIt)
{
    IE_PlugIn* encoder = Encoder(QORSTD_FORMAT_TIFF);
    ASSERT_NE(encoder, nullptr);
    const std::string path = work_.file("pages-meta.tif");
    IepDestination destination{0, QORSTD_FORMAT_TIFF, path.c_str()};
    IepEncodeOptions options{0, 1};
    LvxEncodeHandle handle = nullptr;
    ASSERT_EQ(encoder->ImageEncodeStart(1, &destination, &options, &handle), 0);
    std::vector<Samples> expected(5);
    for (int page = 0; page < 5; ++page) {
        DibPtr dib = MakePicture(Kind::Palette8, 12, 9 + page, page, &expected[page]);
        IepImageRecord record = Record(*dib, PF_PALETTE8);
        ASSERT_EQ(encoder->ImageEncodePage(handle, page, nullptr, &record, nullptr), 0);
    }
    ASSERT_EQ(encoder->ImageEncodeFinish(handle, nullptr), 0);
    TestMetadata items;
    CameraItems(&items);
    ASSERT_EQ(encoder->SetMetadata(path.c_str(), 0, items.Head(), nullptr), 0);
    ExpectToolsReadCleanly(path, QORSTD_FORMAT_TIFF, 5);
    EXPECT_EQ(ExifToolReads(path, work_.path())[0], "Qor Test Camera");
    const std::string prefix = work_.file("meta-page-");
    RunTool({"tiffsplit", path, prefix}, "", work_.file("split.out"));
    const char* const pages[] = {"aaa.tif", "aab.tif", "aac.tif", "aad.tif", "aae.tif"};
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(LargestDifference(expected[page], Decode({"tifftopnm", "-byrow"}, prefix + pages[page])), 0) << page;

    ASSERT_EQ(encoder->SetMetadata(path.c_str(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(ExifToolReads(path, work_.path())[0], "-");
    ExpectToolsReadCleanly(path, QORSTD_FORMAT_TIFF, 5);
}

// ---- Errors -----------------------------------------------------------------------------

TEST_F(QorStdEncoders, BadRequestsGetTheFamilysCodesAndLeaveNoFile)
{
    Samples samples;
    DibPtr rgb = MakePicture(Kind::Rgb24, 8, 8, 0, &samples);
    DibPtr deep = MakePicture(Kind::Rgb48, 8, 8, 0, &samples);
    DibPtr grey16 = MakePicture(Kind::Grey16, 8, 8, 0, &samples);
    ASSERT_TRUE(rgb && deep && grey16);
    QorStdJpegParams quality0{{sizeof(QorStdJpegParams), 0}, 0, 0, 0};
    QorStdJpegParams short_{{12, 0}, 85, 0, 0};
    QorStdPngParams level12{{sizeof(QorStdPngParams), 0}, 0, 12};
    QorStdTiffParams g4{{sizeof(QorStdTiffParams), 0}, QORSTD_TIFF_CCITT_G4, 85};
    QorStdTiffParams unknown{{sizeof(QorStdTiffParams), 0}, 9, 85};
    const std::string missingFolder = work_.file("no-such-folder/out.jpg");
    const std::string folderTarget = work_.file("a-folder");
    fs::create_directory(folderTarget);
    struct Case {
        const char* what;
        std::uint32_t code;
        const Dib* dib;
        PixelFormat format;
        std::string path;
        const void* params;
        LONG expected;
    } cases[] = {
        {"folder missing", QORSTD_FORMAT_JPEG, rgb.get(), PF_RGB24, missingFolder, nullptr, LVX_IEP_WRITE_FAILED},
        {"target is a folder", QORSTD_FORMAT_PNG, rgb.get(), PF_RGB24, folderTarget, nullptr, LVX_IEP_WRITE_FAILED},
        {"quality 0", QORSTD_FORMAT_JPEG, rgb.get(), PF_RGB24, work_.file("q0.jpg"), &quality0, LVX_IEP_BAD_PARAMETER},
        {"short block", QORSTD_FORMAT_JPEG, rgb.get(), PF_RGB24, work_.file("short.jpg"), &short_, LVX_IEP_BAD_PARAMS_SIZE},
        {"level 12", QORSTD_FORMAT_PNG, rgb.get(), PF_RGB24, work_.file("l12.png"), &level12, LVX_IEP_BAD_PARAMETER},
        {"unknown compression", QORSTD_FORMAT_TIFF, rgb.get(), PF_RGB24, work_.file("c9.tif"), &unknown, LVX_IEP_BAD_PARAMETER},
        {"48-bit JPEG", QORSTD_FORMAT_JPEG, deep.get(), PF_RGB48, work_.file("deep.jpg"), nullptr, LVX_IEP_BAD_PIXEL_FORMAT},
        {"16-bit grey GIF", QORSTD_FORMAT_GIF, grey16.get(), PF_GREY16, work_.file("g16.gif"), nullptr,
         LVX_IEP_BAD_PIXEL_FORMAT},
        {"colour G4", QORSTD_FORMAT_TIFF, rgb.get(), PF_RGB24, work_.file("g4.tif"), &g4, LVX_IEP_BAD_PIXEL_FORMAT},
        {"48-bit BMP", QORSTD_FORMAT_BMP, deep.get(), PF_RGB48, work_.file("deep.bmp"), nullptr, LVX_IEP_BAD_PIXEL_FORMAT},
        {"header says 24", QORSTD_FORMAT_PNG, rgb.get(), PF_GREY8, work_.file("lie.png"), nullptr, LVX_IEP_BAD_PIXEL_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IE_PlugIn* encoder = Encoder(c.code);
        ASSERT_NE(encoder, nullptr);
        IepDestination destination{0, c.code, c.path.c_str()};
        IepEncodeOptions options{0, 1};
        IepImageRecord record = Record(*c.dib, c.format);
        EXPECT_EQ(encoder->ImageEncode(&destination, c.params, &options, &record, nullptr), c.expected);
        if (c.path != folderTarget) {
            EXPECT_FALSE(fs::exists(c.path));
        }
    }
    for (const auto& entry : fs::directory_iterator(work_.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left behind: " << entry.path();

    IE_PlugIn* encoder = Encoder(QORSTD_FORMAT_JPEG);
    int32_t formats[30];
    int32_t count = 30;
    EXPECT_EQ(encoder->GetValidPixelFormats(QORSTD_FORMAT_TIFF, &g4, &count, formats), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(formats[0], PF_GREY1);
    count = 30;
    EXPECT_EQ(encoder->GetValidPixelFormats(QORSTD_FORMAT_WEBP, nullptr, &count, formats),
              LVX_IEP_UNKNOWN_FORMAT);
    TestMetadata items;
    CameraItems(&items);
    EXPECT_EQ(encoder->SetMetadata(work_.file("absent.jpg").c_str(), 0, items.Head(), nullptr), LVX_IEP_WRITE_FAILED);
    const std::string bmp = work_.file("plain.bmp");
    ASSERT_EQ(Encode(QORSTD_FORMAT_BMP, *rgb, PF_RGB24, bmp), 0);
    const std::string before = ReadFile(bmp);
    EXPECT_EQ(encoder->SetMetadata(bmp.c_str(), 0, items.Head(), nullptr), LVX_IEP_UNKNOWN_FORMAT);
    EXPECT_EQ(ReadFile(bmp), before);
}

TEST_F(QorStdEncoders, APageThatFailsHalfWayKeepsTheMultiPageFileFromReplacingTheTarget)
{
    Samples samples;
    DibPtr picture = MakePicture(Kind::Rgb24, 12, 40, 0, &samples);
    ASSERT_NE(picture, nullptr);
    for (std::uint32_t code : {QORSTD_FORMAT_TIFF, QORSTD_FORMAT_GIF}) {
        SCOPED_TRACE(code);
        IE_PlugIn* encoder = Encoder(code);
        const std::string path = work_.file("half-" + std::to_string(code));
        std::ofstream(path) << "the old file";
        IepDestination destination{0, code, path.c_str()};
        IepEncodeOptions options{0, 1};
        LvxEncodeHandle handle = nullptr;
        ASSERT_EQ(encoder->ImageEncodeStart(1, &destination, &options, &handle), 0);
        IepImageRecord record = Record(*picture, PF_RGB24);
        ASSERT_EQ(encoder->ImageEncodePage(handle, 0, nullptr, &record, nullptr), 0);
        EXPECT_EQ(encoder->ImageEncodePage(handle, 1, nullptr, &record, nullptr), 0);
        EXPECT_EQ(encoder->ImageEncodePage(handle, 5, nullptr, &record, nullptr), LVX_IEP_BAD_PARAMETER)
            << "a page out of order is refused before anything is written";
        int calls = 0;
        IepProgress stop{[](void* user, int32_t, int32_t) -> int32_t { return ++*static_cast<int*>(user) < 10; },
                         &calls};
        EXPECT_EQ(encoder->ImageEncodePage(handle, 2, nullptr, &record, &stop), LVX_IEP_CANCELLED);
        EXPECT_EQ(encoder->ImageEncodePage(handle, 3, nullptr, &record, nullptr), LVX_IEP_CANCELLED);
        EXPECT_EQ(encoder->ImageEncodeFinish(handle, nullptr), LVX_IEP_CANCELLED);
        EXPECT_EQ(ReadFile(path), "the old file");
    }
    for (const auto& entry : fs::directory_iterator(work_.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("half-", 0), 0u) << "left behind: " << entry.path();
}

// A new file gets the mode of any new file; a replaced one keeps its own. The umask is only
// read, never changed, since other threads may be creating files at the same time.
TEST_F(QorStdEncoders, ANewFileTakesTheUmaskAndAReplacedOneKeepsItsMode)
{
    Samples samples;
    DibPtr dib = MakePicture(Kind::Rgb24, 10, 10, 0, &samples);
    ASSERT_TRUE(dib);
    const mode_t saved = umask(027);
    const std::string fresh = work_.file("fresh.png");
    const LONG created = Encode(QORSTD_FORMAT_PNG, *dib, PF_RGB24, fresh);
    const mode_t during = umask(saved);
    ASSERT_EQ(created, 0);
    EXPECT_EQ(during, 027u) << "the umask was left changed";
    struct stat facts {};
    ASSERT_EQ(stat(fresh.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0640u);
    ASSERT_EQ(chmod(fresh.c_str(), 0604), 0);
    ASSERT_EQ(Encode(QORSTD_FORMAT_PNG, *dib, PF_RGB24, fresh), 0);
    ASSERT_EQ(stat(fresh.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0604u);
}

TEST_F(QorStdEncoders, ACancelledWriteLeavesTheOldFileAsItWas)
{
    Samples samples;
    DibPtr first = MakePicture(Kind::Rgb24, 10, 10, 0, &samples);
    DibPtr second = MakePicture(Kind::Rgb24, 40, 30, 3, &samples);
    ASSERT_TRUE(first && second);
    for (std::uint32_t code : {QORSTD_FORMAT_JPEG, QORSTD_FORMAT_PNG, QORSTD_FORMAT_TIFF, QORSTD_FORMAT_BMP, QORSTD_FORMAT_GIF}) {
        const std::string path = work_.file("keep-" + std::to_string(code));
        ASSERT_EQ(Encode(code, *first, PF_RGB24, path), 0);
        const std::string before = ReadFile(path);
        int calls = 0;
        IepProgress stop{[](void* user, int32_t, int32_t) -> int32_t { return ++*static_cast<int*>(user) < 3; },
                         &calls};
        EXPECT_EQ(Encode(code, *second, PF_RGB24, path, nullptr, nullptr, &stop), LVX_IEP_CANCELLED) << code;
        EXPECT_EQ(ReadFile(path), before) << code;
    }
    for (const auto& entry : fs::directory_iterator(work_.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left behind: " << entry.path();
}

// ---- Colour profiles ----------------------------------------------------------------------

TEST_F(QorStdEncoders, AColourProfileGivenWithThePictureIsEmbeddedWhole)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    ASSERT_NE(srgb, nullptr);
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
    std::string profile(size, '\0');
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, profile.data(), &size));
    cmsCloseProfile(srgb);
    const std::string profilePath = work_.file("profile.icc");
    std::ofstream(profilePath, std::ios::binary) << profile;

    Samples samples;
    DibPtr dib = MakePicture(Kind::Rgb24, 16, 16, 2, &samples);
    ASSERT_NE(dib, nullptr);
    TestMetadata items;
    items.Ascii(271, "Qor Test Camera");
    for (std::uint32_t code : {QORSTD_FORMAT_JPEG, QORSTD_FORMAT_PNG, QORSTD_FORMAT_TIFF}) {
        SCOPED_TRACE(code);
        IE_PlugIn* encoder = Encoder(code);
        ASSERT_NE(encoder, nullptr);
        const std::string path = work_.file("profiled-" + std::to_string(code));
        IepDestination destination{0, code, path.c_str()};
        IepEncodeOptions options{0, 1};
        IepImageRecord record = Record(*dib, PF_RGB24, items.Head());
        record.flags = 4;
        record.profilePath = profilePath.c_str();
        ASSERT_EQ(encoder->ImageEncode(&destination, nullptr, &options, &record, nullptr), 0);
        ToolRun extracted = RunChecked({"exiftool", "-b", "-ICC_Profile", path}, work_.path());
        EXPECT_EQ(extracted.out, profile);
        ExpectToolsReadCleanly(path, code);
        ExpectValidExif(path);
        EXPECT_EQ(RunChecked({"exiftool", "-n", "-s3", "-ColorSpace", path}, work_.path()).out, "65535\n")
            << "beside a profile the colours are uncalibrated";

        const std::string missing = work_.file("no-profile.icc");
        record.profilePath = missing.c_str();
        EXPECT_EQ(encoder->ImageEncode(&destination, nullptr, &options, &record, nullptr), LVX_IEP_BAD_PARAMETER);
    }
}

// ---- The page the host hands over -----------------------------------------------------------

TEST_F(QorStdEncoders, AHeaderThatDoesNotHoldItsPixelsIsRefused)
{
    Samples expected;
    DibPtr dib = MakePicture(Kind::Rgb24, 9, 7, 4, &expected);
    ASSERT_NE(dib, nullptr);
    struct Case {
        const char* what;
        std::int32_t offset;
        std::int32_t value;
        int width; // of the field: 2 or 4 bytes
        LONG expected;
    } cases[] = {
        {"short header", 0, 12, 4, LVX_IEP_BAD_PARAMETER}, {"two planes", 12, 2, 2, LVX_IEP_BAD_PARAMETER},
        {"no width", 4, 0, 4, LVX_IEP_BAD_PARAMETER},      {"negative width", 4, -9, 4, LVX_IEP_BAD_PARAMETER},
        {"no height", 8, 0, 4, LVX_IEP_BAD_PARAMETER},     {"lowest height", 8, INT32_MIN, 4, LVX_IEP_BAD_PARAMETER},
        {"too wide", 4, 1 << 30, 4, LVX_IEP_TOO_LARGE},    {"too tall", 8, -(1 << 30), 4, LVX_IEP_TOO_LARGE},
        {"8 bits", 14, 8, 2, LVX_IEP_BAD_PIXEL_FORMAT},    {"grey16 mark", 16, 1000, 4, LVX_IEP_BAD_PIXEL_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BITMAPINFOHEADER header = *dib->header;
        std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + c.offset, &c.value, c.width);
        IE_PlugIn* encoder = Encoder(QORSTD_FORMAT_PNG);
        const std::string path = work_.file("refused.png");
        IepDestination destination{0, QORSTD_FORMAT_PNG, path.c_str()};
        IepEncodeOptions options{0, 1};
        IepImageRecord record = Record(*dib, PF_RGB24);
        record.header = &header;
        EXPECT_EQ(encoder->ImageEncode(&destination, nullptr, &options, &record, nullptr), c.expected);
        EXPECT_FALSE(fs::exists(path));
    }

    // A negative height says the rows run top-down.
    std::vector<BYTE> topDown(dib->GetImageSize());
    for (int y = 0; y < 7; ++y)
        std::memcpy(topDown.data() + dib->GetStride() * y, dib->Row(y), dib->GetStride());
    BITMAPINFOHEADER header = *dib->header;
    header.biHeight = -7;
    IepImageRecord record = Record(*dib, PF_RGB24);
    record.header = &header;
    record.bits = topDown.data();
    const std::string path = work_.file("top-down.png");
    IepDestination destination{0, QORSTD_FORMAT_PNG, path.c_str()};
    IepEncodeOptions options{0, 1};
    ASSERT_EQ(Encoder(QORSTD_FORMAT_PNG)->ImageEncode(&destination, nullptr, &options, &record, nullptr), 0);
    EXPECT_EQ(LargestDifference(expected, Decode({"pngtopnm"}, path)), 0);
}

// ---- Damaged TIFF files given to IEP_SetMetadata ----------------------------------------------

int MutationCount()
{
    const char* wanted = std::getenv("LUMVEX_MUTATIONS");
    return wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : 300;
}

TEST_F(QorStdEncoders, DamagedTiffFilesGetACodeAndStayAsTheyWere)
{
    Samples samples;
    DibPtr dib = MakePicture(Kind::Palette4, 11, 6, 1, &samples);
    ASSERT_NE(dib, nullptr);
    const std::string good = work_.file("good.tif");
    ASSERT_EQ(Encode(QORSTD_FORMAT_TIFF, *dib, PF_PALETTE4, good), 0);
    const std::string original = ReadFile(good);
    TestMetadata items;
    CameraItems(&items);
    IE_PlugIn* encoder = Encoder(QORSTD_FORMAT_TIFF);
    const std::string path = work_.file("damaged.tif");
    auto attempt = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        LONG result = encoder->SetMetadata(path.c_str(), 0, items.Head(), nullptr);
        if (result != 0) {
            EXPECT_EQ(ReadFile(path), bytes) << "a refused file is left alone";
        }
        return result;
    };

    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
    } cases[] = {
        {"first directory past the end", 4, std::string("\xff\xff\x00\x00", 4)},
        {"first directory at the header", 4, std::string("\x02\x00\x00\x00", 4)},
        {"big TIFF", 2, std::string("\x2b\x00", 2)},
        {"not TIFF", 0, "XX"},
    };
    for (const Case& c : cases) {
        std::string bytes = original;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        EXPECT_EQ(attempt(bytes), LVX_IEP_UNKNOWN_FORMAT) << c.what;
    }
    EXPECT_EQ(attempt(original.substr(0, 8)), LVX_IEP_UNKNOWN_FORMAT) << "header alone";

    std::mt19937 random(20261214);
    const int count = MutationCount();
    for (int i = 0; i < count; ++i) {
        std::string bytes = original;
        switch (i % 3) {
        case 0:
            for (int n = 0; n < 4; ++n)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            break;
        case 1:
            bytes.resize(random() % bytes.size());
            break;
        default:
            bytes[random() % std::min<std::size_t>(16, bytes.size())] = static_cast<char>(random());
            break;
        }
        const LONG result = attempt(bytes);
        EXPECT_TRUE(result == 0 || result == LVX_IEP_UNKNOWN_FORMAT || result == LVX_IEP_WRITE_FAILED) << result;
    }
}

// ---- The options dialog ---------------------------------------------------------------------

// Acts on the next modal dialog once it is up, as a user would, then accepts or rejects it.
void AnswerNextDialog(std::function<void(QDialog&)> edit, bool accept)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, edit, accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        edit(*dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    poll->start();
}

// The plug-in links the picture libraries and no user-interface library; its options dialogs
// are a module of their own, loaded when a host asks for one.
TEST_F(QorStdEncoders, ThePlugInLinksNoUserInterfaceLibrary)
{
    ToolRun linked = RunChecked({"ldd", LUMVEX_QORSTD_MODULE}, work_.path());
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_NE(linked.out.find("libtiff"), std::string::npos) << linked.out;
    for (const char* library : {"libQt6Widgets", "libQt6Gui", "libQt6DBus", "libX11", "libGL"})
        EXPECT_EQ(linked.out.find(library), std::string::npos) << library;
    ToolRun dialogs = RunChecked({"ldd", LUMVEX_QORSTD_DIALOGS}, work_.path());
    EXPECT_NE(dialogs.out.find("libQt6Widgets"), std::string::npos) << dialogs.out;
}

TEST_F(QorStdEncoders, TheOptionsDialogChangesTheBlockOnlyWhenConfirmed)
{
    uitest::TestApplication();
    IE_PlugIn* encoder = Encoder(QORSTD_FORMAT_JPEG);
    ASSERT_NE(encoder, nullptr);
    QorStdJpegParams jpeg{};
    uint32_t size = sizeof(jpeg);
    ASSERT_EQ(encoder->GetDefaultEncodeParams(QORSTD_FORMAT_JPEG, &size, &jpeg), 0);
    AnswerNextDialog(
        [](QDialog& dialog) {
            dialog.findChild<QSpinBox*>("quality")->setValue(40);
            dialog.findChild<QComboBox*>("subsampling")->setCurrentIndex(QORSTD_JPEG_SUBSAMPLE_444);
            dialog.findChild<QCheckBox*>("progressive")->setChecked(true);
        },
        true);
    ASSERT_EQ(encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_JPEG, nullptr, &jpeg), 0);
    EXPECT_EQ(jpeg.head.flags & 1, 1u) << "the host keeps a confirmed block";
    EXPECT_EQ(jpeg.quality, 40);
    EXPECT_EQ(jpeg.subsampling, QORSTD_JPEG_SUBSAMPLE_444);
    EXPECT_EQ(jpeg.progressive, 1);

    AnswerNextDialog([](QDialog& dialog) { dialog.findChild<QSpinBox*>("quality")->setValue(99); }, false);
    ASSERT_EQ(encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_JPEG, nullptr, &jpeg), 0);
    EXPECT_EQ(jpeg.head.flags & 1, 0u) << "a cancelled dialog stores nothing";
    EXPECT_EQ(jpeg.quality, 40);

    QorStdTiffParams tiff{};
    size = sizeof(tiff);
    ASSERT_EQ(encoder->GetDefaultEncodeParams(QORSTD_FORMAT_TIFF, &size, &tiff), 0);
    tiff.jpegQuality = 0; // out of range: the dialog starts from the defaults
    AnswerNextDialog(
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QSpinBox*>("quality")->value(), 85);
            dialog.findChild<QComboBox*>("compression")->setCurrentIndex(QORSTD_TIFF_CCITT_G4);
        },
        true);
    ASSERT_EQ(encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_TIFF, nullptr, &tiff), 0);
    EXPECT_EQ(tiff.compression, QORSTD_TIFF_CCITT_G4);
    EXPECT_EQ(tiff.jpegQuality, 85);
    int32_t formats[30];
    int32_t count = 30;
    ASSERT_EQ(encoder->GetValidPixelFormats(QORSTD_FORMAT_TIFF, &tiff, &count, formats), 0);
    EXPECT_EQ(count, 1) << "the edited block steers the pixel formats";

    QorStdPngParams png{};
    size = sizeof(png);
    ASSERT_EQ(encoder->GetDefaultEncodeParams(QORSTD_FORMAT_PNG, &size, &png), 0);
    AnswerNextDialog([](QDialog& dialog) { dialog.findChild<QCheckBox*>("interlace")->setChecked(true); }, true);
    ASSERT_EQ(encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_PNG, nullptr, &png), 0);
    EXPECT_EQ(png.interlace, 1);

    EXPECT_EQ(encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_BMP, nullptr, &png), LVX_IEP_NOT_IMPLEMENTED);
    QorStdJpegParams wrongSize = jpeg;
    wrongSize.head.size = 8;
    EXPECT_EQ(encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_JPEG, nullptr, &wrongSize), LVX_IEP_BAD_PARAMS_SIZE);
    LONG elsewhere = 0;
    std::thread([&] { elsewhere = encoder->ShowEncodeParamsDialog(QORSTD_FORMAT_JPEG, nullptr, &jpeg); }).join();
    EXPECT_EQ(elsewhere, LVX_IEP_NOT_NOW) << "dialogs belong to the user-interface thread";
}

// The options dialogs of the dialogs module keep their controls whole and apart at every text
// scale.
TEST_F(QorStdEncoders, TheOptionsDialogsFitAtEveryTextScale)
{
    uitest::TestApplication();
    uitest::CodeBuiltLayoutCheck check("IDE_QORStdDialogs");
    const auto options = [this](uint32_t format, auto params) {
        return [this, format, params](const std::function<void(QWidget*)>& look) mutable {
            IE_PlugIn* encoder = Encoder(format);
            ASSERT_NE(encoder, nullptr);
            uint32_t size = sizeof(params);
            ASSERT_EQ(encoder->GetDefaultEncodeParams(format, &size, &params), 0);
            AnswerNextDialog([&look](QDialog& dialog) { look(&dialog); }, false);
            EXPECT_EQ(encoder->ShowEncodeParamsDialog(format, nullptr, &params), 0);
        };
    };
    check.ExpectOpened("JPEG options", options(QORSTD_FORMAT_JPEG, QorStdJpegParams{}));
    check.ExpectOpened("PNG options", options(QORSTD_FORMAT_PNG, QorStdPngParams{}));
    check.ExpectOpened("TIFF options", options(QORSTD_FORMAT_TIFF, QorStdTiffParams{}));
}

// ---- Written, then read by the plug-in's own decoders -------------------------------------

// An item as a decoder hands it out: type, count and bytes.
struct ReadItem {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string bytes;
    bool operator==(const ReadItem& other) const
    {
        return type == other.type && count == other.count && bytes == other.bytes;
    }
};

std::map<std::uint32_t, ReadItem> ItemsOf(const IdpMetadataItem* head)
{
    std::map<std::uint32_t, ReadItem> items;
    for (const IdpMetadataItem* item = head; item; item = item->next)
        items[item->tag] = ReadItem{item->type, item->count,
                                    std::string(static_cast<const char*>(item->value), item->size)};
    return items;
}

// The way exiv2 0.27 stores a PNG file's EXIF: a "Raw profile type exif" zTXt chunk.
void CopyExifWithExiv2(const std::string& from, const std::string& to)
{
    auto source = Exiv2::ImageFactory::open(from);
    source->readMetadata();
    auto target = Exiv2::ImageFactory::open(to);
    target->readMetadata();
    target->setExifData(source->exifData());
    target->writeMetadata();
}

TEST_F(QorStdEncoders, ItemsWrittenComeBackFromThePlugInsOwnDecoders)
{
    ASSERT_EQ(manager_->AddPlugInFile(LVX_FAMILY_DECODER, plugIns_.file("IDE_QORStd.zpm")), 1);
    TestMetadata items;
    CameraItems(&items);
    std::map<std::uint32_t, ReadItem> wanted = ItemsOf(items.Head());
    for (std::uint32_t own : {11u, 256u, 61440u}) // the program's own and the file's structure
        wanted.erase(own);
    Samples samples;
    DibPtr dib = MakePicture(Kind::Rgb24, 16, 16, 3, &samples);
    ASSERT_NE(dib, nullptr);
    const std::string camera = work_.file("camera.jpg");
    ASSERT_EQ(Encode(QORSTD_FORMAT_JPEG, *dib, PF_RGB24, camera, nullptr, items.Head()), 0);
    const std::string exifProfile = work_.file("camera.exif");
    RunTool({"convert", camera, exifProfile}, "", work_.file("profile.out"));

    // How each file gets its items after it was written bare (or with them).
    enum class How { Given, SetLater, Exiv2, ImageMagickApp1 };
    struct Case {
        const char* name;
        std::uint32_t code;
        How how;
    } cases[] = {{"given.jpg", QORSTD_FORMAT_JPEG, How::Given},          {"given.png", QORSTD_FORMAT_PNG, How::Given},
                 {"set.png", QORSTD_FORMAT_PNG, How::SetLater},          {"exiv2.png", QORSTD_FORMAT_PNG, How::Exiv2},
                 {"magick.png", QORSTD_FORMAT_PNG, How::ImageMagickApp1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bare = work_.file(std::string("bare-") + c.name);
        const std::string path = work_.file(c.name);
        ASSERT_EQ(Encode(c.code, *dib, PF_RGB24, c.how == How::ImageMagickApp1 ? bare : path, nullptr,
                         c.how == How::Given ? items.Head() : nullptr),
                  0);
        if (c.how == How::SetLater) {
            ASSERT_EQ(Encoder(c.code)->SetMetadata(path.c_str(), 0, items.Head(), nullptr), 0);
            ExpectToolsReadCleanly(path, c.code);
        } else if (c.how == How::Exiv2) {
            CopyExifWithExiv2(camera, path);
            ASSERT_NE(ReadFile(path).find("Raw profile type exif"), std::string::npos);
            ASSERT_EQ(ReadFile(path).find("eXIf"), std::string::npos);
        } else if (c.how == How::ImageMagickApp1) {
            RunTool({"convert", bare, "-profile", "APP1:" + exifProfile, path}, "", work_.file("magick.out"));
            ASSERT_NE(ReadFile(path).find("Raw profile type app1"), std::string::npos);
            ASSERT_EQ(ReadFile(path).find("eXIf"), std::string::npos);
        }
        pnmtest::MemoryPicture picture(path, ReadFile(path));
        LvxImageHandle image = nullptr;
        ID_PlugIn* decoder = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 0);
        if (!decoder) {
            ADD_FAILURE() << "no decoder takes the file";
            continue;
        }
        void* list = nullptr;
        ASSERT_EQ(decoder->GetMetadata(image, 0, &list), 0);
        const std::map<std::uint32_t, ReadItem> read = ItemsOf(static_cast<const IdpMetadataItem*>(list));
        decoder->FreeMetadata(list);
        decoder->CloseImage(image);
        for (const auto& [tag, item] : wanted) {
            auto found = read.find(tag);
            ASSERT_NE(found, read.end()) << tag;
            EXPECT_TRUE(found->second == item) << tag << ": type " << found->second.type << " count "
                                               << found->second.count;
        }
        EXPECT_EQ(read.count(61440), 0u);
    }
}

TEST_F(QorStdEncoders, SettingPngMetadataTwiceKeepsOneExifChunkAndNullRemovesIt)
{
    TestMetadata first;
    first.Ascii(271, "First Camera");
    TestMetadata second;
    second.Ascii(271, "Second");
    Samples samples;
    DibPtr dib = MakePicture(Kind::Rgb24, 8, 8, 1, &samples);
    const std::string path = work_.file("twice.png");
    ASSERT_EQ(Encode(QORSTD_FORMAT_PNG, *dib, PF_RGB24, path, nullptr, first.Head()), 0);
    ASSERT_EQ(Encoder(QORSTD_FORMAT_PNG)->SetMetadata(path.c_str(), 0, second.Head(), nullptr), 0);
    ExpectToolsReadCleanly(path, QORSTD_FORMAT_PNG);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(CountOf(bytes, "eXIf"), 1);
    EXPECT_LT(bytes.find("eXIf"), bytes.find("IDAT"));
    EXPECT_EQ(ExifToolReads(path, work_.path())[0], "Second");
    EXPECT_EQ(LargestDifference(samples, Decode({"pngtopnm"}, path)), 0);

    ASSERT_EQ(Encoder(QORSTD_FORMAT_PNG)->SetMetadata(path.c_str(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(CountOf(ReadFile(path), "eXIf"), 0);
    EXPECT_EQ(ExifToolReads(path, work_.path())[0], "-");
    ExpectToolsReadCleanly(path, QORSTD_FORMAT_PNG);
}

} // namespace
