// The file list as text over a list given as a table: the lines of an empty list, folders in
// brackets, long texts widening a column to 80 screen columns and written whole, line breaks
// as blanks, wide characters aligned by screen columns, Cancel while measuring, and the file
// made owner-only in a private folder and handed to the desktop's opener (a stub on PATH).

#include "batch/BatchResources.h"
#include "batch/filelist/GenerateFileList.h"

#include "batch/tests/BatchTestSupport.h"
#include "platform/files/Paths.h"
#include "platform/locale/TextColumns.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

struct Item {
    std::string title;
    bool folder;
    std::int64_t size;
    std::vector<std::string> texts; // columns 1, 2, ...
};

class TableSource : public FileListSource {
public:
    TableSource(std::vector<std::string> titles, std::vector<Item> items)
        : titles_(std::move(titles)), items_(std::move(items))
    {
    }
    int GetItemCount() override { return static_cast<int>(items_.size()); }
    std::string GetItemTitle(int item) override { return items_[static_cast<std::size_t>(item)].title; }
    bool IsItemContainer(int item) override { return items_[static_cast<std::size_t>(item)].folder; }
    std::int64_t GetItemSize(int item) override { return items_[static_cast<std::size_t>(item)].size; }
    int GetColumnCount() override { return static_cast<int>(titles_.size()); }
    std::string GetColumnTitle(int column) override { return titles_[static_cast<std::size_t>(column)]; }
    bool GetColumnText(int item, int column, std::string* out) override
    {
        if (onText)
            onText();
        const auto& texts = items_[static_cast<std::size_t>(item)].texts;
        if (column < 1 || column > static_cast<int>(texts.size()))
            return false;
        *out = texts[static_cast<std::size_t>(column - 1)];
        return true;
    }
    std::function<void()> onText;

private:
    std::vector<std::string> titles_;
    std::vector<Item> items_;
};

// The environment of one case: a private runtime folder and a stub opener on PATH that
// writes the path it is given to a file.
class FileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        Keep("XDG_RUNTIME_DIR", runtime_.path());
        Keep("LUMVEX_OPEN_PROGRAM", "");
        const std::string stub = bin_.file("xdg-open");
        std::ofstream(stub) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened_ << ".part' && mv '" << opened_
                            << ".part' '" << opened_ << "'\n";
        ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        Keep("PATH", bin_.path() + ":" + (path ? path : ""));
    }
    void TearDown() override
    {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            it->second.second ? setenv(it->first.c_str(), it->second.first.c_str(), 1) : unsetenv(it->first.c_str());
    }
    void Keep(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        kept_.emplace_back(name, std::make_pair(old ? std::string(old) : std::string(), old != nullptr));
        setenv(name.c_str(), value.c_str(), 1);
    }
    // Runs the generator; the lines written.
    std::vector<std::string> Generate(TableSource& source, bool expectOpened = true)
    {
        CGenerateFileList list(source, nullptr, "[1 資料夾: a]", false);
        const bool done = list.Run();
        EXPECT_EQ(done, expectOpened);
        written_ = list.OutputPath();
        std::vector<std::string> lines;
        std::ifstream in(written_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Opened()
    {
        EXPECT_TRUE(uitest::RunUntil([&] { return files::Exists(opened_); }, 10000)) << "the opener ran";
        std::ifstream in(opened_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempDir runtime_{"filelist-runtime"};
    testsupport::TempDir bin_{"filelist-bin"};
    std::string opened_ = bin_.file("opened");
    std::string written_;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> kept_;
};

TEST_F(FileListTest, AnEmptyListGivesTheHeadingsOnly)
{
    TableSource source({"名稱", "Size"}, {});
    const std::vector<std::string> lines = Generate(source);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind(BatchString(IDS_LISTING) + " [1 資料夾: a] " + BatchString(IDS_LISTED_AT) + " ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("0 " + BatchString(IDS_FILES) + "    0 " + BatchString(IDS_SUBFOLDERS) + "    0", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "名稱   Size   ");
    EXPECT_EQ(lines[4], "----   ----   ");
    EXPECT_EQ(Opened(), written_);
}

// A folder is written in brackets and counted; a text of 100 characters widens its column to
// 80 only and is written whole; a note's line break is a blank; wide characters take two
// screen columns, so the next column lines up.
TEST_F(FileListTest, RowsAlignByScreenColumns)
{
    const std::string longText(100, 'x');
    TableSource source({"Name", "Notes", "End"}, {
                                                     {"a", true, 0, {"", "|"}},
                                                     {"b.jpg", false, 2048, {"x\r\ny", "|"}},
                                                     {"海灘.jpg", false, 1024, {"日本語", "|"}},
                                                     {"c.jpg", false, 0, {longText, "|"}},
                                                 });
    const std::vector<std::string> lines = Generate(source);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1].rfind("3 " + BatchString(IDS_FILES) + "    1 " + BatchString(IDS_SUBFOLDERS), 0), 0u);
    EXPECT_NE(lines[1].find("072 " + BatchString(IDS_BYTES) + ")"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[3], "Name       Notes" + std::string(75, ' ') + "   End   ");
    EXPECT_EQ(lines[5], "[a]        " + std::string(80, ' ') + "   |     ");
    EXPECT_EQ(lines[6], "b.jpg      x y" + std::string(77, ' ') + "   |     ");
    EXPECT_EQ(lines[7], "海灘.jpg   日本語" + std::string(74, ' ') + "   |     ");
    EXPECT_EQ(lines[8], "c.jpg      " + longText + "   |     ");
    for (int row : {5, 6, 7})
        EXPECT_EQ(DisplayColumns(lines[static_cast<std::size_t>(row)].substr(0, lines[static_cast<std::size_t>(row)].find('|'))),
                  94)
            << "the third column starts at one screen column for every row";
}

TEST_F(FileListTest, CancelWhileMeasuringWritesNothing)
{
    // The dialog is asked every tenth item.
    TableSource source({"Name", "Notes"}, std::vector<Item>(12, Item{"a.jpg", false, 1, {"n"}}));
    CGenerateFileList list(source, nullptr, "", false);
    source.onText = [&] { list.Progress().Cancel(); };
    EXPECT_FALSE(list.Run());
    EXPECT_TRUE(list.OutputPath().empty());
    std::vector<std::string> names;
    files::ListFolder(runtime_.path() + "/lumvex", &names);
    EXPECT_TRUE(names.empty()) << "no folder, no file: " << names.front();
    EXPECT_FALSE(files::Exists(opened_));
}

// The file is its owner's alone, in a folder of its own, made anew each time.
TEST_F(FileListTest, TheFileIsPrivateAndNewEachTime)
{
    TableSource source({"Name"}, {{"a.jpg", false, 1, {}}});
    Generate(source);
    const std::string first = written_;
    EXPECT_EQ(files::FileName(first), "Folder-Contents.txt");
    struct stat file {}, folder {};
    ASSERT_EQ(stat(first.c_str(), &file), 0);
    ASSERT_EQ(stat(files::ParentPath(first).c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(files::ParentPath(files::ParentPath(first)), runtime_.path() + "/lumvex");
    EXPECT_EQ(Opened(), first);
    Generate(source);
    EXPECT_NE(files::ParentPath(written_), files::ParentPath(first));
}

// A runtime folder that cannot be used: the user is told, nothing is opened.
TEST_F(FileListTest, AFileThatCannotBeMadeIsReported)
{
    std::ofstream(runtime_.file("lumvex")) << "not a folder";
    batchtest::MessageBoxes boxes;
    TableSource source({"Name"}, {{"a.jpg", false, 1, {}}});
    Generate(source, false);
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_FALSE(files::Exists(opened_));
}

} // namespace
