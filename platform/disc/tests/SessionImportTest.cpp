#include "platform/disc/FileSystem.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace disc;
using testsupport::RunToolAnswer;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct SessionExtent {
    DWORD start = 0;
    DWORD blocks = 0;
};

// The sessions of an image as xorriso's emulated table of contents lists them.
std::vector<SessionExtent> Sessions(const std::string& iso)
{
    const testsupport::ToolAnswer toc = RunToolAnswer({"xorriso", "-indev", iso, "-toc"});
    std::vector<SessionExtent> out;
    const std::regex line(R"(ISO session\s*:\s*\d+\s*,\s*(\d+)\s*,\s*(\d+)s)");
    for (std::sregex_iterator i(toc.output.begin(), toc.output.end(), line), end; i != end; ++i)
        out.push_back({DWORD(std::stoul((*i)[1])), DWORD(std::stoul((*i)[2]))});
    return out;
}

// Sets a 32-bit both-endian field of every directory record named `name` (ISO 9660 form).
void PatchRecords(const std::string& iso, const std::string& name, std::size_t field, std::uint32_t value)
{
    std::fstream file(iso, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int patched = 0;
    for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
        if (at < 33 || static_cast<unsigned char>(bytes[at - 1]) != name.size())
            continue;
        const std::size_t record = at - 33;
        for (int b = 0; b < 4; ++b) {
            bytes[record + field + b] = static_cast<char>(value >> (8 * b));
            bytes[record + field + 7 - b] = static_cast<char>(value >> (8 * b));
        }
        ++patched;
    }
    ASSERT_GT(patched, 0);
    file.seekp(0);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

TEST(SessionImport, ReadsTheLastSessionWithTheFilesItCarries)
{
    testsupport::TempDir dir;
    WriteText(dir.file("one.txt"), std::string(5000, '1'));
    WriteText(dir.file("two.txt"), "two");
    const std::string iso = dir.file("multi.iso");
    ASSERT_EQ(RunToolAnswer({"xorriso", "-outdev", iso, "-volid", "FIRST", "-map", dir.file("one.txt"), "/Set/one.txt",
                             "-commit"})
                  .status,
              0);
    ASSERT_EQ(
        RunToolAnswer({"xorriso", "-dev", iso, "-volid", "SECOND", "-map", dir.file("two.txt"), "/two.txt", "-commit"})
            .status,
        0);
    const std::vector<SessionExtent> sessions = Sessions(iso);
    ASSERT_EQ(sessions.size(), 2u);
    const SessionExtent last = sessions.back();

    auto root = CCdpFileSysNode::MakeRoot();
    std::string volume;
    ASSERT_TRUE(ImportSession(iso, last.start, last.start + last.blocks, root.get(), &volume));
    EXPECT_EQ(volume, "SECOND");
    CCdpFileSysNode* one = root->SearchFileSystem("\\Set\\one.txt");
    CCdpFileSysNode* two = root->SearchFileSystem("\\two.txt");
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(root->SearchFileSystem("\\Set")->IsFolder());
    EXPECT_EQ(one->size, 5000u);
    EXPECT_EQ(two->size, 3u);
    EXPECT_TRUE(one->Source().empty());
    EXPECT_LT(one->location, sessions.front().start + sessions.front().blocks) << "carried over from the first";
    EXPECT_GE(two->location, last.start);

    auto first = CCdpFileSysNode::MakeRoot();
    ASSERT_TRUE(ImportSession(iso, sessions[0].start, sessions[0].start + sessions[0].blocks, first.get(), &volume));
    EXPECT_EQ(volume, "FIRST");
    EXPECT_FALSE(first->SearchFileSystem("\\two.txt"));
}

TEST(SessionImport, RefusesEntriesOutsideTheSession)
{
    const struct {
        const char* what;
        std::size_t field; // of the directory record: 2 location, 10 size
        std::uint32_t value;
    } cases[] = {
        {"data past the session's end", 2, 0x00FFFFF0},
        {"a size past the session's end", 10, 0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        WriteText(dir.file("one.txt"), std::string(3000, 'x'));
        WriteText(dir.file("a.txt"), "a"); // read before the damaged entry
        const std::string iso = dir.file("one.iso");
        ASSERT_EQ(RunToolAnswer(
                      {"xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", iso, dir.file("a.txt"), dir.file("one.txt")})
                      .status,
                  0);
        const std::vector<SessionExtent> sessions = Sessions(iso);
        ASSERT_EQ(sessions.size(), 1u);
        auto root = CCdpFileSysNode::MakeRoot();
        const DWORD end = sessions[0].start + sessions[0].blocks;
        ASSERT_TRUE(ImportSession(iso, sessions[0].start, end, root.get(), nullptr));
        PatchRecords(iso, "ONE.TXT;1", c.field, c.value);
        auto damaged = CCdpFileSysNode::MakeRoot();
        EXPECT_FALSE(ImportSession(iso, sessions[0].start, end, damaged.get(), nullptr));
        EXPECT_TRUE(damaged->Children().empty()) << "nothing of a refused session is kept";
        EXPECT_FALSE(damaged->imported);
    }
    auto root = CCdpFileSysNode::MakeRoot();
    EXPECT_FALSE(ImportSession("/nonexistent/lumvex.iso", 0, 100, root.get(), nullptr));
}
