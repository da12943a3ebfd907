#include "core/FileVersionInfo.h"
#include "platform/locale/Locale.h"
#include "platform/modules/ModuleNotes.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class VersionInfo : public ::testing::Test {
protected:
    void SetUp() override { SetUserLocaleForTesting("zh_TW"); }
    void TearDown() override { SetUserLocaleForTesting(nullptr); }
};

// The bytes that readelf -n prints as the note's description.
std::string ReadelfDescription(const std::string& path)
{
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"readelf", "-n", "-W", path});
    EXPECT_EQ(answer.status, 0) << answer.output;
    EXPECT_NE(answer.output.find(".note.lumvex.version"), std::string::npos) << answer.output;
    EXPECT_NE(answer.output.find("Lumvex"), std::string::npos) << answer.output;
    const std::size_t at = answer.output.find("description data:");
    if (at == std::string::npos)
        return {};
    std::istringstream hex(answer.output.substr(at + 17, answer.output.find('\n', at) - at - 17));
    std::string bytes;
    for (unsigned value = 0; hex >> std::hex >> value;)
        bytes += static_cast<char>(value);
    return bytes;
}

}  // namespace

TEST_F(VersionInfo, TheModulesNoteReadsAsReadelfShowsIt)
{
    std::string note;
    ASSERT_EQ(modules::ReadModuleNote(LUMVEX_VERSIONED_MODULE, modules::kVersionNoteSection, modules::kNoteOwner,
                                      modules::kVersionNoteType, &note),
              modules::NoteResult::Found);
    EXPECT_EQ(note, ReadelfDescription(LUMVEX_VERSIONED_MODULE));

    FileVersionInfo info{std::string(LUMVEX_VERSIONED_MODULE)};
    int v[4] = {};
    EXPECT_EQ(info.GetFileVersion(&v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{7, 1, 230, 4}));
    EXPECT_EQ(info.GetProductVersion(&v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{7, 0, 0, 1}));

    // (user language, other code page) scores 6 against 3 for (neutral, the system's code page).
    char text[64] = {};
    const std::string name = "Lumvex 圖片 \"7\"";
    EXPECT_EQ(info.GetProductName(nullptr, 0), static_cast<int>(name.size()));
    EXPECT_EQ(info.GetLanguage(), 0x0404);
    EXPECT_EQ(info.GetCodePage(), 950);
    EXPECT_EQ(info.GetProductName(text, sizeof(text)), static_cast<int>(name.size()));
    EXPECT_EQ(std::string(text), name);
    std::fill(std::begin(text), std::end(text), 'x');
    EXPECT_EQ(info.GetFileDescription(text, 6), 6) << "a short buffer gets that many bytes";
    EXPECT_EQ(std::string(text, 7), "A longx") << "and no terminating zero";
    EXPECT_EQ(info.GetCompanyName(text, sizeof(text)), 11);
    EXPECT_EQ(info.GetError(), 0);
    EXPECT_EQ(info.GetProductVersionText(text, sizeof(text)), 0) << "no such string";
    EXPECT_EQ(info.GetError(), 5);
    EXPECT_EQ(info.GetProductName(text, sizeof(text)), 0) << "the first error stays";
}

TEST_F(VersionInfo, ANeutralUserFallsBackToTheSystemCodePage)
{
    SetUserLocaleForTesting("de_DE");
    FileVersionInfo info{std::string(LUMVEX_VERSIONED_MODULE)};
    char text[64] = {};
    EXPECT_EQ(info.GetProductName(text, sizeof(text)), 12);
    EXPECT_STREQ(text, "Neutral Name");
    EXPECT_EQ(info.GetLanguage(), 0);
}

TEST_F(VersionInfo, FilesWithoutANoteAndDamagedBlocksAnswerTheirErrors)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("plain.txt")) << "no ELF file";
    for (const std::string& path : {dir.file("plain.txt"), dir.file("missing"), std::string("/bin/true")}) {
        FileVersionInfo info(path);
        EXPECT_EQ(info.GetError(), 3) << path;
        int v[4] = {};
        EXPECT_EQ(info.GetFileVersion(&v[0], &v[1], &v[2], &v[3]), 1);
        char text[8];
        EXPECT_EQ(info.GetProductName(text, sizeof(text)), 0);
    }

    // The running program's file (the test program carries no note).
    EXPECT_EQ(FileVersionInfo(modules::ModuleHandle(nullptr)).GetError(), 3);

    // A note whose section runs past the end of the file.
    std::string bytes = testsupport::ReadFile(LUMVEX_VERSIONED_MODULE);
    std::string note;
    ASSERT_EQ(modules::ReadModuleNote(LUMVEX_VERSIONED_MODULE, modules::kVersionNoteSection, modules::kNoteOwner,
                                      modules::kVersionNoteType, &note),
              modules::NoteResult::Found);
    const std::size_t at = bytes.find(note);
    ASSERT_NE(at, std::string::npos);
    bytes[at - 16] = '\x7F';  // the description size
    bytes[at - 15] = '\x7F';
    std::ofstream(dir.file("damaged.so"), std::ios::binary) << bytes;
    EXPECT_EQ(FileVersionInfo(dir.file("damaged.so")).GetError(), 4);

    // Blocks: no translation; a translation count beyond the block; a block too short.
    std::string empty(20, '\0');
    FileVersionInfo none = FileVersionInfo::FromBlock(empty);
    char text[8];
    EXPECT_EQ(none.GetProductName(text, sizeof(text)), 0);
    EXPECT_EQ(none.GetError(), 1);
    empty[16] = 9;
    FileVersionInfo beyond = FileVersionInfo::FromBlock(empty);
    EXPECT_EQ(beyond.GetProductName(text, sizeof(text)), 0);
    EXPECT_EQ(beyond.GetError(), 5);
    FileVersionInfo shortBlock = FileVersionInfo::FromBlock(std::string(6, '\0'));
    int v[4];
    EXPECT_EQ(shortBlock.GetFileVersion(&v[0], &v[1], &v[2], &v[3]), 5);
}
