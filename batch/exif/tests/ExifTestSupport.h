#pragma once
// What the EXIF tools' tests share: real JPEG files in a private folder, EXIF written and read
// back with exiftool, and the data manager over an in-memory catalogue that reads and writes
// the pictures through the standard picture plug-in, with its keyword list.

#include "batch/tests/BatchTestSupport.h"

#include "core/MetadataValue.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "plugins/host/Image.h"

#include <sstream>

namespace exiftest {

constexpr std::int64_t kKeywordList = 700;

class ExifRun : public batchtest::PictureRun {
protected:
    explicit ExifRun(const char* keyPath) : PictureRun(keyPath) {}

    void SetUp() override
    {
        PictureRun::SetUp();
        metadata_ = std::make_unique<dmtest::MetadataContext>();
        dmtest::AddGroups(metadata_->catalogue);
        metadata_->catalogue.SetField(28, 5028, 8, 900);
        metadata_->catalogue.SetField(22, 1022, 9, kKeywordList);
        // Every field the tools touch has its own catalogue field and type, as in a real
        // catalogue.
        for (auto [tag, type] : {std::pair{17, 5}, {18, 4}, {19, 5}, {20, 6}, {21, 0}})
            metadata_->catalogue.SetField(tag, 1000 + tag, type);
        for (int tag : {38, 39, 40, 47, 53, 76})
            metadata_->catalogue.SetField(tag, 1000 + tag, 5);
        for (int tag : {46, 61, 62})
            metadata_->catalogue.SetField(tag, 1000 + tag, 4);
        for (int tag : {82, 83})
            metadata_->catalogue.SetField(tag, 1000 + tag, 0);
        metadata_->plugIns.decoders.push_back({"IDE_QORStd.zpm", true, {dmtest::Format("JPG", "JPEG Image", "JPG")}});
    }
    void TearDown() override
    {
        selection_ = CDirRefTable();
        metadata_.reset();
        PictureRun::TearDown();
    }

    DataManager::CDataManagerContext& Context() { return metadata_->context; }
    const MetadataField* Field(int tag) { return Context().GetMetadataField(2, tag); }

    // Pictures made by one convert and copies; their EXIF tags set in one exiftool run
    // (each file's list of "-Tag=value" arguments).
    std::vector<std::string> MakePictures(const std::vector<std::vector<std::string>>& tags)
    {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            paths.push_back(dir_.file("p" + std::to_string(i) + ".jpg"));
            if (i == 0)
                Must({"convert", "-size", "8x8", "xc:#336699", paths[0]});
            else
                Must({"cp", paths[0], paths[i]});
        }
        std::vector<std::string> arguments = {"exiftool"};
        bool first = true;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].empty())
                continue;
            if (!first)
                arguments.push_back("-execute");
            first = false;
            arguments.insert(arguments.end(), tags[i].begin(), tags[i].end());
            arguments.push_back(paths[i]);
        }
        arguments.insert(arguments.end(), {"-common_args", "-q", "-overwrite_original"});
        if (!first)
            Must(arguments);
        return paths;
    }
    // A file's tags as exiftool reads them, one per line ("-" for none), in one run per file.
    static std::vector<std::string> Tags(const std::string& path, const std::vector<std::string>& names)
    {
        std::vector<std::string> arguments = {"exiftool", "-f", "-s3"};
        for (const std::string& name : names)
            arguments.push_back("-" + name);
        arguments.push_back(path);
        std::vector<std::string> values;
        std::istringstream lines(Must(arguments));
        for (std::string line; std::getline(lines, line);)
            values.push_back(line);
        return values;
    }
    DirEntryRefCountPtr SelectPicture(const std::string& path)
    {
        DirEntryRefCountPtr entry = Context().GetEntry(path);
        Image image(*manager_, path.c_str());
        entry->SetImageType(image.GetFormatCode(), kSetCacheOnly);
        selection_.Add(entry);
        return entry;
    }

    std::unique_ptr<dmtest::MetadataContext> metadata_;
};

} // namespace exiftest
