// A metadata reference in the template over real JPEG files whose original dates exiftool
// set, read through the standard picture plug-in as a scan reads them: the date comes in with
// '-' in place of the '/' and ':' that names may not hold.

#include "batch/rename/RenameJob.h"

#include "datamanager/metadata/MetadataUtility.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kImageGroup = 8;
constexpr int kDateTaken = 61;

TEST(RenameMetadata, DateTakenGivesNamesWithDashes)
{
    testsupport::TempDir plugInFolder("rename-md-plugins"), journal("rename-md-journal"), files("rename-md-files");
    std::unique_ptr<PlugInManager> plugIns =
        plugintest::StartPlugInManager(plugInFolder.path(), journal.path(), {LUMVEX_QORSTD_MODULE});
    ASSERT_TRUE(plugIns);
    plugIns->ScanFolders(PlugInManager::kAllFamilies);
    dmtest::MetadataContext metadata;
    dmtest::AddGroups(metadata.catalogue);
    metadata.catalogue.SetField(28, 5028, 8, 900);
    metadata.catalogue.SetField(kDateTaken, 1000 + kDateTaken, 4);
    metadata.plugIns.decoders.push_back({"IDE_QORStd.zpm", true, {dmtest::Format("JPG", "JPEG Image", "JPG")}});

    // One exiftool run for the three files (it is slow to start).
    const char* dates[] = {"2021:03:04 05:06:07", "2021:03:04 05:06:08", "2022:12:31 23:59:58"};
    std::vector<std::string> paths, exiftool = {"exiftool"};
    for (int i = 0; i < 3; ++i) {
        paths.push_back(files.file("DSC0" + std::to_string(i) + ".jpg"));
        ASSERT_EQ(testsupport::RunToolAnswer(
                      i == 0 ? std::vector<std::string>{"convert", "-size", "8x8", "xc:#336699", paths[0]}
                             : std::vector<std::string>{"cp", paths[0], paths.back()})
                      .status,
                  0);
        if (i > 0)
            exiftool.push_back("-execute");
        exiftool.insert(exiftool.end(), {std::string("-DateTimeOriginal=") + dates[i], paths.back()});
    }
    exiftool.insert(exiftool.end(), {"-common_args", "-q", "-overwrite_original"});
    const testsupport::ToolAnswer tagged = testsupport::RunToolAnswer(exiftool);
    ASSERT_EQ(tagged.status, 0) << tagged.output;
    std::vector<DirEntryRefCountPtr> entries;
    for (const std::string& path : paths) {
        DirEntryRefCountPtr entry = metadata.context.GetEntry(path);
        Image image(*plugIns, path.c_str());
        entry->SetImageType(image.GetFormatCode(), kSetCacheOnly);
        ASSERT_TRUE(metadata.context.ReadImageMetadata(&image, entry)) << path;
        entries.push_back(entry);
    }

    RenameJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.Context = &metadata.context;
    const std::string reference =
        DataManager::CMetadataUtility::FormatFieldToken(metadata.Manager(), kImageGroup, kDateTaken);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const std::string shown = metadata.context.GetFieldText(entries[static_cast<std::size_t>(i)], reference);
        ASSERT_NE(shown.find(':'), std::string::npos) << "the date shows its time: " << shown;
        std::string expected = shown;
        std::replace(expected.begin(), expected.end(), '/', '-');
        std::replace(expected.begin(), expected.end(), ':', '-');
        const std::string made = job.MakeNewName("DSC0" + std::to_string(i) + ".jpg", reference + "_###", i + 1, 0,
                                                 true, false, entries[static_cast<std::size_t>(i)]);
        EXPECT_EQ(made, expected + "_00" + std::to_string(i + 1) + ".jpg");
        EXPECT_EQ(made.find_first_of("/:"), std::string::npos) << made;
        names.push_back(made);
    }
    EXPECT_NE(names[0].substr(0, names[0].size() - 8), names[1].substr(0, names[1].size() - 8))
        << "a second apart shows";
    EXPECT_NE(names[2].find("2022"), std::string::npos) << names[2];
    // A reference the entry has no value for gives nothing.
    EXPECT_EQ(job.MakeNewName("a.jpg", "<Nowhere:Nothing>x", 1, 0, true, false, entries[0]), "x.jpg");
}

} // namespace
