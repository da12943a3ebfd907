#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Trash.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Points XDG_DATA_HOME at a private folder for one test.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        saved_ = old ? old : "";
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", saved_.c_str(), 1); }

    testsupport::TempDir data_;
    testsupport::TempDir work_;
    std::string saved_;
};

}  // namespace

TEST(TrashPaths, PercentEncodingRoundTrip)
{
    const std::string path = "/home/u/My Photos/100%/\xE5\x9C\x96 #1?.jpg";
    std::string encoded = files::PercentEncodePath(path);
    EXPECT_EQ(encoded, "/home/u/My%20Photos/100%25/%E5%9C%96%20%231%3F.jpg");
    std::string decoded;
    ASSERT_TRUE(files::PercentDecode(encoded, &decoded));
    EXPECT_EQ(decoded, path);
    EXPECT_FALSE(files::PercentDecode("/a%2", &decoded));
    EXPECT_FALSE(files::PercentDecode("/a%zz", &decoded));
    EXPECT_FALSE(files::PercentDecode("/home/a%00/../../etc/x", &decoded));
}

TEST_F(TrashTest, RoundTripWithUniqueNames)
{
    std::string a = work_.file("photo 1.jpg");
    ASSERT_EQ(files::AtomicWriteFile(a, "first"), ERROR_SUCCESS);
    std::string nameA;
    ASSERT_EQ(files::MoveToTrash(a, &nameA), ERROR_SUCCESS);
    EXPECT_FALSE(files::Exists(a));
    EXPECT_EQ(nameA, "photo 1.jpg");

    std::string info;
    ASSERT_EQ(files::ReadWholeFile(data_.file("Trash/info/photo 1.jpg.trashinfo"), &info), ERROR_SUCCESS);
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + files::PercentEncodePath(a) + "\nDeletionDate=", 0), 0u) << info;

    // A second file of the same name gets another name in the trash.
    ASSERT_EQ(files::AtomicWriteFile(a, "second"), ERROR_SUCCESS);
    std::string nameB;
    ASSERT_EQ(files::MoveToTrash(a, &nameB), ERROR_SUCCESS);
    EXPECT_NE(nameA, nameB);

    std::vector<files::TrashEntry> entries;
    ASSERT_EQ(files::ListTrash(&entries), ERROR_SUCCESS);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.originalPath, a);
        EXPECT_EQ(e.deletionDate.size(), 19u);
    }

    ASSERT_EQ(files::RestoreFromTrash(nameB), ERROR_SUCCESS);
    std::string text;
    ASSERT_EQ(files::ReadWholeFile(a, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "second");
    EXPECT_EQ(files::RestoreFromTrash(nameA), ERROR_FILE_EXISTS) << "a restored file never overwrites";
    ASSERT_EQ(files::ListTrash(&entries), ERROR_SUCCESS);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(files::RestoreFromTrash("../../etc"), ERROR_INVALID_NAME);
}

TEST_F(TrashTest, FoldersGoToTheTrashWhole)
{
    std::string folder = work_.file("album");
    ASSERT_EQ(files::CreateFolders(folder + "/sub"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(folder + "/sub/a.jpg", "x"), ERROR_SUCCESS);
    std::string name;
    ASSERT_EQ(files::MoveToTrash(folder, &name), ERROR_SUCCESS);
    EXPECT_TRUE(files::Exists(data_.file("Trash/files/album/sub/a.jpg")));
    EXPECT_EQ(files::MoveToTrash(folder), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(files::Exists(data_.file("Trash/info/album.2.trashinfo"))) << "a failed move leaves no info file";

    ASSERT_EQ(files::RemoveFolderTree(work_.path()), ERROR_SUCCESS);
    ASSERT_EQ(files::RestoreFromTrash(name), ERROR_SUCCESS) << "the folder it came from is made again";
    EXPECT_TRUE(files::Exists(folder + "/sub/a.jpg"));
}

TEST_F(TrashTest, LongNamesGetAShorterPlaceAndKeepTheirPath)
{
    // 84 three-byte characters: 252 bytes, too long with ".trashinfo" added.
    std::string name;
    for (int i = 0; i < 84; ++i)
        name += "\xE5\x9C\x96";
    std::string path = work_.file(name);
    ASSERT_EQ(files::AtomicWriteFile(path, "x"), ERROR_SUCCESS);
    std::string trashName;
    ASSERT_EQ(files::MoveToTrash(path, &trashName), ERROR_SUCCESS);
    EXPECT_LT(trashName.size(), name.size());
    EXPECT_EQ(trashName.size() % 3, 0u) << "cut between characters";
    ASSERT_EQ(files::RestoreFromTrash(trashName), ERROR_SUCCESS);
    EXPECT_TRUE(files::Exists(path));
}

TEST_F(TrashTest, AKeptVersionRestoresToItsOriginalPlace)
{
    const std::string original = work_.file("photo.jpg");
    const std::string kept = work_.file(".photo.jpg.old");
    ASSERT_EQ(files::AtomicWriteFile(kept, "old version"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(original, "new version"), ERROR_SUCCESS);
    std::string name;
    ASSERT_EQ(files::MoveToTrashAs(kept, original, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "photo.jpg");
    EXPECT_FALSE(files::Exists(kept));
    std::vector<files::TrashEntry> entries;
    ASSERT_EQ(files::ListTrash(&entries), ERROR_SUCCESS);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].originalPath, original);
    // The new file stands where the entry would go back to.
    EXPECT_EQ(files::RestoreFromTrash(name), ERROR_FILE_EXISTS);
}

TEST_F(TrashTest, ACopyGoesToTheTrashAndTheFileStays)
{
    const std::string path = work_.file("photo.jpg");
    ASSERT_EQ(files::AtomicWriteFile(path, "old version"), ERROR_SUCCESS);
    std::string name;
    ASSERT_EQ(files::CopyToTrash(path, &name), ERROR_SUCCESS);
    std::string left, trashed;
    ASSERT_EQ(files::ReadWholeFile(path, &left), ERROR_SUCCESS);
    EXPECT_EQ(left, "old version");
    ASSERT_EQ(files::ReadWholeFile(data_.file("Trash/files/" + name), &trashed), ERROR_SUCCESS);
    EXPECT_EQ(trashed, "old version");
    std::vector<files::TrashEntry> entries;
    ASSERT_EQ(files::ListTrash(&entries), ERROR_SUCCESS);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].originalPath, path);
    EXPECT_EQ(files::CopyToTrash(work_.file("missing.jpg")), ERROR_FILE_NOT_FOUND);
}
