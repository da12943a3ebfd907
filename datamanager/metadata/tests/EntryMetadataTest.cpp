// A picture's metadata read into its entry and written back into the file, checked against
// exiftool: pictures made with ImageMagick, tagged with exiftool, decoded through the standard
// picture plug-in.

#include "core/MetadataValue.h"
#include "datamanager/metadata/ExifMetadata.h"
#include "datamanager/metadata/MetadataTables.h"
#include "datamanager/metadata/tests/MakerNoteFixtures.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using DataManager::CMetadataManager;

// How an entry's value is compared with exiftool's numeric (-n) answer.
enum class Kind { Text, Number, Date, Lookup, ApexTime, ApexAperture, Version, Components, Spaced };

struct Row {
    const char* exiftoolName;
    const char* assignment; // handed to exiftool: "-Name=value" or "-Name#=number"
    int group;
    int tag;
    int fieldType;
    Kind kind;
};

// Fields of the camera (7), image (8), GPS (9), file (6) and other (12) groups, each with the
// value type the catalogue gives it.
const Row kRows[] = {
    {"Make", "-Make=Canon", 7, 39, 6, Kind::Text},
    {"Model", "-Model=PowerShot S40", 7, 40, 6, Kind::Text},
    {"Orientation", "-Orientation#=6", 7, 41, 8, Kind::Lookup},
    {"XResolution", "-XResolution=300", 7, 42, 10, Kind::Number},
    {"YResolution", "-YResolution=150", 7, 43, 10, Kind::Number},
    {"ResolutionUnit", "-ResolutionUnit#=3", 7, 44, 8, Kind::Lookup},
    {"Software", "-Software=Lumvex test", 7, 45, 6, Kind::Text},
    {"ModifyDate", "-ModifyDate=2023:04:05 06:07:08", 7, 46, 4, Kind::Date},
    {"YCbCrPositioning", "-YCbCrPositioning#=2", 7, 51, 8, Kind::Lookup},
    {"ImageDescription", "-ImageDescription=A red square", 8, 38, 6, Kind::Text},
    {"Artist", "-Artist=Qor Tester", 8, 47, 6, Kind::Text},
    {"Copyright", "-Copyright=(c) Qor", 8, 53, 6, Kind::Text},
    {"ExposureTime", "-ExposureTime=1/60", 8, 54, 10, Kind::Number},
    {"FNumber", "-FNumber=2.8", 8, 55, 10, Kind::Number},
    {"ExposureProgram", "-ExposureProgram#=2", 8, 56, 8, Kind::Lookup},
    {"ISO", "-ISO=200", 8, 58, 0, Kind::Number},
    {"DateTimeOriginal", "-DateTimeOriginal=2022:12:31 23:59:58", 8, 61, 4, Kind::Date},
    {"CreateDate", "-CreateDate=2022:01:02 03:04:05", 8, 62, 4, Kind::Date},
    {"ComponentsConfiguration", "-ComponentsConfiguration#=1 2 3 0", 8, 63, 5, Kind::Components},
    {"ShutterSpeedValue", "-ShutterSpeedValue=1/64", 8, 65, 10, Kind::ApexTime},
    {"ApertureValue", "-ApertureValue=4", 8, 66, 10, Kind::ApexAperture},
    {"BrightnessValue", "-BrightnessValue=-1.5", 8, 67, 10, Kind::Number},
    {"ExposureCompensation", "-ExposureCompensation=-1/3", 8, 68, 10, Kind::Number},
    {"SubjectDistance", "-SubjectDistance=3.5", 8, 70, 10, Kind::Number},
    {"MeteringMode", "-MeteringMode#=5", 8, 71, 8, Kind::Lookup},
    {"LightSource", "-LightSource#=21", 8, 72, 8, Kind::Lookup},
    {"Flash", "-Flash#=25", 8, 73, 8, Kind::Lookup},
    {"FocalLength", "-FocalLength=5.4", 8, 74, 10, Kind::Number},
    {"UserComment", "-UserComment=hello there", 8, 76, 6, Kind::Text},
    {"SubSecTime", "-SubSecTime=250", 8, 77, 6, Kind::Text},
    {"ColorSpace", "-ColorSpace#=1", 8, 81, 8, Kind::Lookup},
    {"ExifImageWidth", "-ExifImageWidth=16", 8, 82, 0, Kind::Number},
    {"ExifImageHeight", "-ExifImageHeight=12", 8, 83, 0, Kind::Number},
    {"FocalPlaneXResolution", "-FocalPlaneXResolution=2000", 8, 88, 10, Kind::Number},
    {"FocalPlaneResolutionUnit", "-FocalPlaneResolutionUnit#=2", 8, 90, 8, Kind::Lookup},
    {"SensingMethod", "-SensingMethod#=2", 8, 93, 8, Kind::Lookup},
    {"SceneType", "-SceneType#=1", 8, 95, 8, Kind::Lookup},
    {"CustomRendered", "-CustomRendered#=1", 8, 98, 8, Kind::Lookup},
    {"ExposureMode", "-ExposureMode#=1", 8, 99, 8, Kind::Lookup},
    {"WhiteBalance", "-WhiteBalance#=1", 8, 100, 8, Kind::Lookup},
    {"DigitalZoomRatio", "-DigitalZoomRatio=1.5", 8, 101, 10, Kind::Number},
    {"FocalLengthIn35mmFormat", "-FocalLengthIn35mmFormat=35", 8, 102, 0, Kind::Number},
    {"SceneCaptureType", "-SceneCaptureType#=2", 8, 103, 8, Kind::Lookup},
    {"GainControl", "-GainControl#=1", 8, 104, 8, Kind::Lookup},
    {"Contrast", "-Contrast#=2", 8, 105, 8, Kind::Lookup},
    {"Saturation", "-Saturation#=1", 8, 106, 8, Kind::Lookup},
    {"Sharpness", "-Sharpness#=2", 8, 107, 8, Kind::Lookup},
    {"SubjectDistanceRange", "-SubjectDistanceRange#=3", 8, 109, 8, Kind::Lookup},
    {"ImageUniqueID", "-ImageUniqueID=0123456789abcdef", 8, 110, 6, Kind::Text},
    {"GPSVersionID", "-GPSVersionID=2.3.0.0", 9, 111, 6, Kind::Spaced},
    {"GPSLatitudeRef", "-GPSLatitudeRef=N", 9, 112, 8, Kind::Lookup},
    {"GPSAltitudeRef", "-GPSAltitudeRef#=1", 9, 116, 8, Kind::Lookup},
    {"GPSAltitude", "-GPSAltitude=120.5", 9, 117, 10, Kind::Number},
    {"GPSSpeedRef", "-GPSSpeedRef=km/h", 9, 123, 8, Kind::Lookup},
    {"GPSSpeed", "-GPSSpeed=42", 9, 124, 10, Kind::Number},
    {"GPSMapDatum", "-GPSMapDatum=WGS-84", 9, 129, 6, Kind::Text},
    {"ExifVersion", "-ExifVersion=0230", 12, 60, 6, Kind::Version},
    {"FlashpixVersion", "-FlashpixVersion=0100", 12, 80, 6, Kind::Version},
    {"FileSource", "-FileSource#=3", 12, 94, 8, Kind::Lookup},
    {"Comment", "-Comment=a JPEG comment", 6, 37, 6, Kind::Text},
};

// exiftool's -n values of a file, by tag name.
std::map<std::string, std::string> ExiftoolValues(const std::string& path)
{
    // The EXIF tags by their group: a JPEG file's JFIF segment has resolution tags of its own.
    std::vector<std::string> arguments = {"exiftool", "-s", "-s", "-n"};
    for (const Row& row : kRows)
        arguments.push_back(std::string(row.group == 6 ? "-" : "-EXIF:") + row.exiftoolName);
    arguments.push_back(path);
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(arguments);
    std::map<std::string, std::string> values;
    std::istringstream lines(answer.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            values.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return values;
}

class EntryMetadata : public ::testing::Test {
protected:
    EntryMetadata()
    {
        plugIns_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        plugIns_->ScanFolders(PlugInManager::kAllFamilies);
        dmtest::AddGroups(metadata_.catalogue);
        // The image types of the formats, so that entries know their pictures carry EXIF data.
        metadata_.catalogue.SetField(28, 5028, 8, 900);
        metadata_.plugIns.decoders.push_back(
            {"IDE_QORStd.zpm", true, {dmtest::Format("JPG", "JPEG Image", "JPG"), dmtest::Format("TIFF", "TIFF Image", "TIF")}});
        for (const Row& row : kRows) {
            const std::int64_t list = row.fieldType == 8 ? 5000 + row.tag : 0;
            metadata_.catalogue.SetField(row.tag, 1000 + row.tag, row.fieldType, list);
            if (list)
                for (const char* key : {"0", "1", "2", "3", "5", "6", "21", "25", "K", "N"})
                    metadata_.catalogue.AddLookupItem(list, key, std::string("item ") + key);
        }
        for (int tag = 166; tag <= 235; ++tag)
            metadata_.catalogue.SetField(tag, 1000 + tag, 6);
        manager_ = &metadata_.Manager();
    }

    // A small picture made by ImageMagick, tagged by exiftool.
    std::string Picture(const std::string& name, const std::vector<std::string>& tags, const char* format = "jpg")
    {
        const std::string path = files_.file(name + "." + format);
        std::vector<std::string> convert = {"convert", "-size", "16x12", "xc:#3366cc"};
        if (std::string(format) == "tif")
            convert.insert(convert.end(), {"-define", "tiff:endian=msb", "-compress", "none"});
        convert.push_back(path);
        EXPECT_EQ(testsupport::RunToolAnswer(convert).status, 0);
        if (!tags.empty()) {
            std::vector<std::string> exiftool = {"exiftool", "-q", "-overwrite_original"};
            exiftool.insert(exiftool.end(), tags.begin(), tags.end());
            exiftool.push_back(path);
            const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(exiftool);
            EXPECT_EQ(answer.status, 0) << answer.output;
        }
        return path;
    }

    // A picture whose maker note exiftool put in as tag 37500, with the make.
    std::string PictureWithNote(const std::string& name, const dmtest::MakerNoteFixture& fixture)
    {
        const std::string note = files_.file(name + ".note");
        {
            std::ofstream out(note, std::ios::binary);
            out.write(reinterpret_cast<const char*>(fixture.note.data()), static_cast<std::streamsize>(fixture.note.size()));
        }
        return Picture(name, {"-Make=" + fixture.make, "-MakerNotes<=" + note});
    }

    DirEntryRefCountPtr Read(const std::string& path, int group = -1, int tag = -1, int kind = 1)
    {
        DirEntryRefCountPtr entry = metadata_.context.GetEntry(path);
        Image image(*plugIns_, path.c_str());
        // As a scan does: the entry learns its picture's format first.
        entry->SetImageType(image.GetFormatCode(), kSetCacheOnly);
        DataManager::ImageMetadataRequest request;
        request.image = &image;
        request.entry = entry;
        request.group = group;
        request.tag = tag;
        request.manager = manager_;
        request.kind = kind;
        EXPECT_TRUE(DataManager::ReadImageMetadata(request)) << path;
        return entry;
    }

    // The entry's value as exiftool -n would write it.
    std::string Shown(const DirEntryRefCountPtr& entry, const Row& row)
    {
        MetadataValue value;
        if (!entry->GetPropertyValue(row.group, row.tag, &value, kLoadCacheOnly) || !value.IsValid())
            return "(none)";
        std::string text;
        std::int32_t integer = 0;
        Rational ratio;
        FILETIME date{};
        LookupItemList items;
        char buffer[64];
        switch (row.kind) {
        case Kind::Text:
        case Kind::Version:
        case Kind::Components:
        case Kind::Spaced:
            value.GetText(&text);
            return text;
        case Kind::Number:
            if (value.GetInteger(&integer))
                return std::to_string(integer);
            if (!value.GetRational(&ratio) || ratio.denominator == 0)
                return "(no ratio)";
            return Number(static_cast<double>(ratio.numerator) / ratio.denominator);
        case Kind::ApexTime:
        case Kind::ApexAperture:
            if (!value.GetRational(&ratio) || ratio.denominator == 0)
                return "(no ratio)";
            return Number(row.kind == Kind::ApexTime ? std::pow(2.0, -static_cast<double>(ratio.numerator) / ratio.denominator)
                                                     : std::pow(2.0, static_cast<double>(ratio.numerator) / ratio.denominator / 2));
        case Kind::Date: {
            SYSTEMTIME time{};
            if (!value.GetDateTime(&date) || !FileTimeToSystemTime(&date, &time))
                return "(no date)";
            std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                          time.wHour, time.wMinute, time.wSecond);
            return buffer;
        }
        case Kind::Lookup: {
            if (!value.GetBuffer(&items) || items.empty())
                return "(no item)";
            const CDBLookupListItemRec* item = manager_->GetField(row.tag)->FindLookupItemById(items.front().itemId);
            return item ? item->key : "(unknown item)";
        }
        }
        return {};
    }

    // exiftool's -n text in the form the entry shows it.
    static std::string Expected(const Row& row, const std::string& exiftool)
    {
        switch (row.kind) {
        case Kind::Number:
        case Kind::ApexTime:
        case Kind::ApexAperture:
            return Number(std::stod(exiftool));
        case Kind::Version:
            return exiftool.substr(exiftool[0] == '0' ? 1 : 0, 1 + (exiftool[0] != '0')) + "." + exiftool.substr(2, 1) +
                   (exiftool[3] == '0' ? "" : exiftool.substr(3, 1));
        case Kind::Components:
            return exiftool == "1 2 3 0" ? "YCbCr" : exiftool;
        case Kind::Spaced: {
            std::string text = "(" + exiftool + ")";
            std::replace(text.begin(), text.end(), ' ', ',');
            return text;
        }
        default:
            return exiftool;
        }
    }

    static std::string Number(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.5g", value);
        return buffer;
    }

    testsupport::TempDir plugInFolder_{"exif-plugins"};
    testsupport::TempDir journal_{"exif-journal"};
    testsupport::TempDir files_{"exif-files"};
    std::unique_ptr<PlugInManager> plugIns_;
    dmtest::MetadataContext metadata_;
    CMetadataManager* manager_ = nullptr;
};

// The row's assignment for exiftool, to the EXIF tag itself (exiftool prefers XMP for some).
std::string Assignment(const Row& row)
{
    return row.group == 6 ? row.assignment : "-EXIF:" + std::string(row.assignment + 1);
}

std::vector<std::string> AllAssignments()
{
    std::vector<std::string> tags;
    for (const Row& row : kRows)
        tags.push_back(Assignment(row));
    return tags;
}

TEST_F(EntryMetadata, ReadingAgreesWithExiftool)
{
    const std::string jpeg = Picture("tagged", AllAssignments());
    const std::map<std::string, std::string> exiftool = ExiftoolValues(jpeg);
    const DirEntryRefCountPtr entry = Read(jpeg);
    for (const Row& row : kRows) {
        auto found = exiftool.find(row.exiftoolName);
        ASSERT_NE(found, exiftool.end()) << row.exiftoolName << " was not written";
        EXPECT_EQ(Shown(entry, row), Expected(row, found->second)) << row.exiftoolName;
    }
}

TEST_F(EntryMetadata, BigEndianTiffFilesAgreeWithExiftool)
{
    // A TIFF file has no JPEG comment; its user comment is UTF-16 in the file's byte order.
    std::vector<std::string> tags = {"-UserComment=Grüße aus 台北"};
    std::vector<const Row*> rows;
    for (const Row& row : kRows) {
        rows.push_back(&row);
        if (row.group != 6 && row.tag != 76)
            tags.push_back(Assignment(row));
    }
    const std::string tiff = Picture("motorola", tags, "tif");
    ASSERT_EQ(testsupport::ReadFile(tiff).substr(0, 2), "MM");
    const std::map<std::string, std::string> exiftool = ExiftoolValues(tiff);
    const DirEntryRefCountPtr entry = Read(tiff);
    int compared = 0;
    for (const Row* row : rows) {
        auto found = exiftool.find(row->exiftoolName);
        if (found == exiftool.end())
            continue;
        ++compared;
        EXPECT_EQ(Shown(entry, *row), Expected(*row, found->second)) << row->exiftoolName;
    }
    EXPECT_EQ(exiftool.at("UserComment"), "Grüße aus 台北");
    EXPECT_GE(compared, 50);
}

TEST_F(EntryMetadata, AMissingPropertyIsForgottenOnlyWhenAskedFor)
{
    const std::string jpeg = Picture("bare", {"-Make=Canon"});
    DirEntryRefCountPtr entry = metadata_.context.GetEntry(jpeg);
    MetadataValue artist;
    ASSERT_TRUE(artist.SetText("stale", manager_->GetField(47)));
    entry->SetPropertyValue(8, 47, artist, kSetCacheOnly);

    Read(jpeg, 8, 47, 1);
    MetadataValue kept;
    ASSERT_TRUE(entry->GetPropertyValue(8, 47, &kept, kLoadCacheOnly));
    std::string text;
    EXPECT_TRUE(kept.GetText(&text));
    EXPECT_EQ(text, "stale") << "request kind 1 hands over nothing extra";

    Read(jpeg, 8, 47, 0);
    MetadataValue forgotten;
    std::string left;
    if (entry->GetPropertyValue(8, 47, &forgotten, kLoadCacheOnly))
        forgotten.GetText(&left);
    EXPECT_EQ(left, "") << "request kind 0 hands one invalid value";
}

// ---- Writing

MetadataValue TextValue(CMetadataManager& manager, int tag, const std::string& text)
{
    MetadataValue value;
    EXPECT_TRUE(value.SetText(text, manager.GetField(tag)));
    return value;
}

MetadataValue DateValue(CMetadataManager& manager, int tag, WORD year)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = 7;
    time.wDay = 14;
    time.wHour = 9;
    time.wMinute = 30;
    time.wSecond = 5;
    FILETIME date{};
    SystemTimeToFileTime(&time, &date);
    MetadataValue value;
    EXPECT_TRUE(value.SetDateTime(date, manager.GetField(tag)));
    return value;
}

int Write(CMetadataManager& manager, PlugInManager& plugIns, const std::string& path, std::vector<int> tags,
          const std::vector<MetadataValue>& values)
{
    DataManager::FileMetadataRequest request;
    request.path = path;
    request.group = 8;
    request.tags = tags.data();
    request.values = values.data();
    request.count = static_cast<int>(tags.size());
    request.manager = &manager;
    request.plugIns = &plugIns;
    return DataManager::WriteFileMetadata(request);
}

// exiftool -a -G1 -s -n of the file: "Group:Name" to value.
std::map<std::string, std::string> GroupedValues(const std::string& path)
{
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"exiftool", "-a", "-G1", "-s", "-n", path});
    std::map<std::string, std::string> values;
    std::istringstream lines(answer.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t close = line.find(']'), colon = line.find(" : ");
        if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos)
            continue;
        std::string name = line.substr(close + 1, colon - close - 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        values.emplace(line.substr(1, close - 1) + ":" + name, line.substr(colon + 3));
    }
    return values;
}

// exiftool's warnings about the file's metadata.
std::set<std::string> Validation(const std::string& path)
{
    const std::string output = testsupport::RunToolAnswer({"exiftool", "-validate", "-warning", "-a", "-s", path}).output;
    std::set<std::string> warnings;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Warning", 0) == 0)
            warnings.insert(line);
    return warnings;
}

TEST_F(EntryMetadata, WritingAgreesWithExiftool)
{
    const std::string jpeg = Picture("written", {"-Make=Old", "-Artist=Keep Me", "-ExifVersion=0230"});
    const std::set<std::string> before = Validation(jpeg);
    const std::string pixels = files_.file("before.ppm");
    testsupport::RunTool({"convert", jpeg, pixels}, "", files_.file("convert.out"));
    const std::vector<int> tags = {61, 38, 39, 40, 76};
    const std::vector<MetadataValue> values = {DateValue(*manager_, 61, 2021), TextValue(*manager_, 38, "A description"),
                                               TextValue(*manager_, 39, "Lumvex"), TextValue(*manager_, 40, "Model 7"),
                                               TextValue(*manager_, 76, "Grüße aus 台北")};
    ASSERT_EQ(Write(*manager_, *plugIns_, jpeg, tags, values), 1);

    const std::map<std::string, std::string> read = GroupedValues(jpeg);
    EXPECT_EQ(read.at("ExifIFD:DateTimeOriginal"), "2021:07:14 09:30:05");
    EXPECT_EQ(read.at("IFD0:ImageDescription"), "A description");
    EXPECT_EQ(read.at("IFD0:Make"), "Lumvex");
    EXPECT_EQ(read.at("IFD0:Model"), "Model 7");
    EXPECT_EQ(read.at("ExifIFD:UserComment"), "Grüße aus 台北");
    EXPECT_EQ(read.at("IFD0:Artist"), "Keep Me") << "items the user did not change stay";
    for (const std::string& warning : Validation(jpeg))
        EXPECT_TRUE(before.count(warning)) << "new: " << warning;
    const std::string after = files_.file("after.ppm");
    testsupport::RunTool({"convert", jpeg, after}, "", files_.file("convert2.out"));
    EXPECT_EQ(testsupport::ReadFile(after), testsupport::ReadFile(pixels)) << "the pixels decode unchanged";

    // And the program reads back what it wrote.
    const DirEntryRefCountPtr entry = Read(jpeg);
    EXPECT_EQ(Shown(entry, {"UserComment", "", 8, 76, 6, Kind::Text}), "Grüße aus 台北");
}

TEST_F(EntryMetadata, APictureWithoutMetadataGetsTheDateItemAlone)
{
    const std::string jpeg = Picture("plain", {});
    ASSERT_EQ(Write(*manager_, *plugIns_, jpeg, {61}, {DateValue(*manager_, 61, 2019)}), 1);
    Image image(*plugIns_, jpeg.c_str());
    const Metadata* metadata = image.GetPageMetadata(-1);
    ASSERT_NE(metadata, nullptr);
    const MetadataItem* date = metadata->Find(36867);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->type, MetadataItem::kText);
    EXPECT_STREQ(reinterpret_cast<const char*>(date->value.data()), "2019:07:14 09:30:05");
}

TEST_F(EntryMetadata, AFileThatCannotBeWrittenKeepsItsBytes)
{
    const std::string jpeg = Picture("locked", {"-Make=Old"});
    const std::string bytes = testsupport::ReadFile(jpeg);
    ASSERT_EQ(chmod(jpeg.c_str(), 0444), 0);
    EXPECT_EQ(Write(*manager_, *plugIns_, jpeg, {39}, {TextValue(*manager_, 39, "New")}), 0) << "read-only";
    EXPECT_EQ(testsupport::ReadFile(jpeg), bytes);
    EXPECT_EQ(Write(*manager_, *plugIns_, files_.file("missing.jpg"), {39}, {TextValue(*manager_, 39, "New")}), 0);
    const std::string text = files_.file("text.jpg");
    testsupport::RunTool({"cp", "/etc/hostname", text}, "", files_.file("cp.out"));
    EXPECT_EQ(Write(*manager_, *plugIns_, text, {39}, {TextValue(*manager_, 39, "New")}), 0) << "not a picture";
}

// Maker notes whose values lie in their entries (or are counted from the note itself) keep
// their meaning wherever exiftool puts them in a picture.
struct MakerNoteRow {
    const char* make;
    dmtest::MakerNoteFixture (*note)();
    const char* exiftoolName;
    UINT name;
    std::map<long, UINT> values; // exiftool's number to the value's string; empty: shown below
};

dmtest::MakerNoteFixture InlineCanonNote()
{
    dmtest::NoteWriter writer(true, 0);
    writer.Add(8, MetadataItem::kLong, {1234567});
    writer.Add(12, MetadataItem::kLong, {0x00120034});
    return {"Canon", writer.Build({})};
}

dmtest::MakerNoteFixture InlineOlympusNote()
{
    dmtest::NoteWriter writer(true, 0);
    writer.Add(513, MetadataItem::kShort, {3});
    return {"OLYMPUS OPTICAL CO.,LTD", writer.Build(dmtest::Header("OLYMP\0\1\0", 8)), 8};
}

dmtest::MakerNoteFixture InlineNikonNote()
{
    dmtest::NoteWriter writer(true, 0);
    writer.Add(3, MetadataItem::kShort, {2});
    writer.Add(7, MetadataItem::kShort, {3});
    return {"NIKON", writer.Build(dmtest::Header("Nikon\0\1\0", 8)), 8};
}

dmtest::MakerNoteFixture FujifilmAt12()
{
    return dmtest::FujifilmNote(12);
}

TEST_F(EntryMetadata, MakerNotesInPicturesAgreeWithExiftool)
{
    const MakerNoteRow rows[] = {
        {"Canon", &InlineCanonNote, "FileNumber", 35402, {}},
        {"Canon", &InlineCanonNote, "SerialNumber", 35357, {}},
        {"Casio", &dmtest::CasioNote, "RecordingMode", 35454, {{1, 35464}, {2, 35444}, {3, 35431}, {4, 35448}, {5, 35416}}},
        {"Casio", &dmtest::CasioNote, "WhiteBalance", 35490, {{1, 35343}, {2, 35483}, {3, 35370}, {4, 35393}, {5, 35460}}},
        {"Casio", &dmtest::CasioNote, "ISO", 35358, {{64, 35434}, {80, 35434}, {100, 35400}, {125, 35311}, {244, 35313}, {250, 35312}}},
        {"Fujifilm", &FujifilmAt12, "Sharpness", 35461, {{1, 35469}, {2, 35469}, {3, 35434}, {4, 35399}, {5, 35399}}},
        {"Fujifilm", &FujifilmAt12, "PictureMode", 35447, {{0, 35343}, {256, 35342}, {512, 35462}, {768, 35423}}},
        {"Olympus", &InlineOlympusNote, "Quality", 35415, {{1, 35474}, {2, 35400}, {3, 35477}}},
        {"Nikon", &InlineNikonNote, "Quality", 35453, {{1, 35486}, {2, 35488}, {3, 35487}}},
        {"Nikon", &InlineNikonNote, "WhiteBalance", 35490, {{0, 35343}, {1, 35450}, {2, 35370}, {3, 35406}}},
    };
    std::map<std::string, std::string> pictures; // one per make
    for (const MakerNoteRow& row : rows) {
        std::string& jpeg = pictures[row.make];
        if (jpeg.empty())
            jpeg = PictureWithNote(row.make, row.note());
        const std::string exiftool =
            testsupport::RunToolAnswer({"exiftool", "-s", "-s", "-s", "-n", "-MakerNotes:" + std::string(row.exiftoolName), jpeg})
                .output;
        ASSERT_FALSE(exiftool.empty()) << row.make << " " << row.exiftoolName;
        const long number = std::stol(exiftool);

        Image image(*plugIns_, jpeg.c_str());
        std::vector<std::string> names, values;
        int group = -1;
        ASSERT_TRUE(DataManager::DecodeMakerNote(image.GetPageMetadata(-1), image.GetPageEmbeddedData(-1), &names, &values,
                                                 nullptr, &group))
            << row.make;
        std::string expected;
        char text[32];
        if (row.name == 35402) {
            std::snprintf(text, sizeof text, "%3.3lu-%4.4lu", number / 1000, number % 1000);
            expected = text;
        } else if (row.name == 35357) {
            std::snprintf(text, sizeof text, "%04X-%05X", static_cast<unsigned>(number & 0xFFFF), static_cast<unsigned>(number >> 16));
            expected = text;
        } else {
            ASSERT_TRUE(row.values.count(number)) << row.exiftoolName << " " << number;
            expected = DataManager::MetadataString(row.values.at(number));
        }
        const std::string name = DataManager::MetadataString(row.name);
        bool found = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                found = true;
                EXPECT_EQ(values[i], expected) << row.make << " " << row.exiftoolName;
            }
        }
        EXPECT_TRUE(found) << row.make << " " << row.exiftoolName;
    }
}

TEST_F(EntryMetadata, MakerNotePairsReachTheMakersFieldsByName)
{
    // The Casio note of a picture through its entry: each pair in the field of its name.
    const DirEntryRefCountPtr entry = Read(PictureWithNote("casio", dmtest::CasioNote()));
    for (const auto& [tag, id] : {std::pair<int, UINT>{187, 35444}, {193, 35483}, {198, 35311}}) {
        MetadataValue value;
        std::string text;
        ASSERT_TRUE(entry->GetPropertyValue(14, tag, &value, kLoadCacheOnly)) << tag;
        EXPECT_TRUE(value.GetText(&text));
        EXPECT_EQ(text, DataManager::MetadataString(id)) << tag;
    }
}

} // namespace
