// The selection summary of entries as their folders answer it.

#include "model/tests/ModelTestSupport.h"

#include "model/EntrySelection.h"

#include <filesystem>

namespace {

class EntrySelection : public ModelTest {
protected:
    CDirRefTable Entries(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(Context().GetEntry(path));
        return table;
    }
};

TEST_F(EntrySelection, TheSummaryFollowsWhatTheEntriesAreAndWhatTheirFoldersAllow)
{
    const std::string picture = WriteFile("a.jpg"), text = WriteFile("notes.txt"), movie = WriteFile("m.avi");
    std::filesystem::create_directories(Path("album"));
    const std::string album = Path("album");
    const std::string gone = WriteFile("gone.jpg");
    const CDirRefTable goneEntry = Entries({gone});
    std::filesystem::remove(gone);

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        int count, copy, fileSystem, file, container, everyPicture, somePicture;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 1, 0, 0, 0, 1, 0},
        {"a picture", {picture}, 1, 1, 1, 1, 0, 1, 1},
        {"a picture and a text", {picture, text}, 2, 1, 1, 1, 0, 0, 1},
        {"a movie is no still picture", {movie}, 1, 1, 1, 1, 0, 0, 0},
        {"a folder", {album}, 1, 1, 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        CSelectionProperties summary(1);
        EXPECT_EQ(ComputeEntrySelection(summary, Entries(c.paths)), c.count) << c.what;
        EXPECT_EQ(summary.itemCount, c.count) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(summary.everyCanCopy, c.copy) << c.what;
        }
        EXPECT_EQ(summary.someIsFileSystemItem, c.fileSystem) << c.what;
        EXPECT_EQ(summary.someIsFile, c.file) << c.what;
        EXPECT_EQ(summary.someIsContainer, c.container) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(summary.everyIsPlainPicture, c.everyPicture) << c.what;
        }
        EXPECT_EQ(summary.someIsPlainPicture, c.somePicture) << c.what;
    }

    // A file that left the disk grants nothing any more.
    CDirRefTable mixed = Entries({picture});
    mixed.Add(goneEntry[0]);
    CSelectionProperties summary(1);
    ComputeEntrySelection(summary, mixed);
    EXPECT_EQ(summary.everyCanCopy, 0);
    EXPECT_EQ(summary.everyCanDelete, 0);
    EXPECT_FALSE(AnyEntryExcluded(mixed));
}

} // namespace
