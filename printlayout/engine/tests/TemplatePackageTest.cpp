#include "printlayout/engine/TemplatePackage.h"

#include "testsupport/Allocations.h"
#include "testsupport/SmallFileSystem.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under folder by relative name, with its contents.
std::map<std::string, std::string> Tree(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = Read(entry.path());
    return files;
}

struct Member {
    std::string name;
    std::string text;
    int type = AE_IFREG;
    std::string link;
};

// A ZIP package as another program might have written it.
void WritePackage(const fs::path& path, const std::vector<Member>& members)
{
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
    for (const Member& m : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, m.name.c_str());
        archive_entry_set_filetype(entry, static_cast<unsigned>(m.type));
        archive_entry_set_perm(entry, 0644);
        if (!m.link.empty())
            archive_entry_set_symlink(entry, m.link.c_str());
        archive_entry_set_size(entry, m.type == AE_IFREG ? static_cast<la_int64_t>(m.text.size()) : 0);
        archive_write_header(zip, entry);
        if (m.type == AE_IFREG && !m.text.empty())
            archive_write_data(zip, m.text.data(), m.text.size());
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

class TemplatePackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = fs::path(dir.path()) / "templates";
        Write(source / "Calendar.xml", "<Page>calendar</Page>");
        Write(source / "Cards" / "Birthday.XML", "<Page>birthday</Page>");
        Write(source / "Cards" / "notes.txt", "not a template");
    }

    testsupport::TempDir dir;
    fs::path source;
};

TEST_F(TemplatePackage, AnExportedFolderImportsAsItWas)
{
    const fs::path package = fs::path(dir.path()) / "TPFShare.tpf";
    bool nothing = true;
    ASSERT_EQ(CTemplateImportExport::Export(source.string(), package.string(), true, &nothing), 1);
    EXPECT_FALSE(nothing);
    // Any ZIP reader takes the package.
    EXPECT_EQ(std::system(("unzip -tq '" + package.string() + "' >/dev/null").c_str()), 0);
    const fs::path other = fs::path(dir.path()) / "other";
    fs::create_directories(other);
    EXPECT_EQ(CTemplateImportExport::Import(package.string(), other.string()), 2);
    auto expected = Tree(source);
    expected.erase("Cards/notes.txt");
    EXPECT_EQ(Tree(other), expected);
}

TEST_F(TemplatePackage, WithoutSubFoldersOnlyTheFolderItselfIsPacked)
{
    const fs::path package = fs::path(dir.path()) / "top.tpf";
    ASSERT_EQ(CTemplateImportExport::Export(source.string(), package.string(), false, nullptr), 1);
    const fs::path other = fs::path(dir.path()) / "other";
    EXPECT_EQ(CTemplateImportExport::Import(package.string(), other.string()), 1);
    EXPECT_EQ(Tree(other), (std::map<std::string, std::string>{{"Calendar.xml", "<Page>calendar</Page>"}}));
}

TEST_F(TemplatePackage, AFolderWithoutTemplatesWritesNothingAndSaysSo)
{
    const fs::path empty = fs::path(dir.path()) / "empty";
    Write(empty / "readme.txt", "x");
    const fs::path package = fs::path(dir.path()) / "none.tpf";
    bool nothing = false;
    EXPECT_EQ(CTemplateImportExport::Export(empty.string(), package.string(), true, &nothing), 0);
    EXPECT_TRUE(nothing);
    EXPECT_FALSE(fs::exists(package));
}

TEST_F(TemplatePackage, AFailedExportKeepsTheOlderPackage)
{
    const fs::path package = fs::path(dir.path()) / "TPFShare.tpf";
    Write(package, "older package");
    // The new package cannot be started beside the old one.
    fs::create_directories(package.string() + ".part" + std::to_string(::getpid()));
    bool nothing = true;
    EXPECT_EQ(CTemplateImportExport::Export(source.string(), package.string(), true, &nothing), 0);
    EXPECT_FALSE(nothing);
    EXPECT_EQ(Read(package), "older package");
}

TEST_F(TemplatePackage, APackageWithAnUnsafeMemberImportsNothing)
{
    struct Case {
        const char* label;
        std::vector<Member> members;
    };
    const Case cases[] = {
        {"climbs out", {{"ok.xml", "a", AE_IFREG, ""}, {"../x.xml", "evil", AE_IFREG, ""}}},
        {"climbs out deeper", {{"ok.xml", "a", AE_IFREG, ""}, {"Cards/../../x.xml", "evil", AE_IFREG, ""}}},
        {"absolute", {{"ok.xml", "a", AE_IFREG, ""}, {(fs::path("/") / "tmp" / "lumvex-abs.xml").string(), "evil", AE_IFREG, ""}}},
        {"backslashes", {{"ok.xml", "a", AE_IFREG, ""}, {"..\\x.xml", "evil", AE_IFREG, ""}}},
        {"link", {{"ok.xml", "a", AE_IFREG, ""}, {"link.xml", "", AE_IFLNK, "../x.xml"}}},
        {"twice", {{"ok.xml", "a", AE_IFREG, ""}, {"./ok.xml", "b", AE_IFREG, ""}}},
    };
    for (const Case& c : cases) {
        const fs::path package = fs::path(dir.path()) / "evil.tpf";
        WritePackage(package, c.members);
        const fs::path target = fs::path(dir.path()) / "import" / "templates";
        fs::create_directories(target);
        EXPECT_EQ(CTemplateImportExport::Import(package.string(), target.string()), -1) << c.label;
        EXPECT_TRUE(Tree(target).empty()) << c.label;
        EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "import" / "x.xml")) << c.label;
        fs::remove_all(fs::path(dir.path()) / "import");
    }
    EXPECT_FALSE(fs::exists("/tmp/lumvex-abs.xml"));
}

// A small package may unpack to far more than it holds: members are read one at a time,
// straight into their files, and a package bringing more than the limits is refused whole.
TEST_F(TemplatePackage, LargeMembersAreStreamedAndOversizedPackagesRefused)
{
    const std::string large(40u << 20, ' ');
    const std::string over(CTemplateImportExport::kMaxMemberBytes + 1, ' ');
    struct Case {
        const char* label;
        std::vector<Member> members;
        int answer;
    };
    const Case cases[] = {
        {"a large member", {{"ok.xml", "a", AE_IFREG, ""}, {"Cards/big.xml", large, AE_IFREG, ""}}, 2},
        {"a member above the limit", {{"ok.xml", "a", AE_IFREG, ""}, {"big.xml", over, AE_IFREG, ""}}, -1},
        {"members above the total",
         {{"a.xml", large, AE_IFREG, ""},
          {"b.xml", large, AE_IFREG, ""},
          {"c.xml", large, AE_IFREG, ""},
          {"d.xml", large, AE_IFREG, ""},
          {"e.xml", large, AE_IFREG, ""},
          {"f.xml", large, AE_IFREG, ""},
          {"g.xml", large, AE_IFREG, ""}},
         -1},
    };
    for (const Case& c : cases) {
        const fs::path package = fs::path(dir.path()) / "big.tpf";
        WritePackage(package, c.members);
        ASSERT_LT(fs::file_size(package), 4u << 20) << c.label << ": the package itself is small";
        const fs::path target = fs::path(dir.path()) / "import";
        fs::create_directories(target);
        int answer = 0;
        const testsupport::AllocationRecord record = testsupport::RecordAllocations(
            [&] { answer = CTemplateImportExport::Import(package.string(), target.string()); });
        EXPECT_EQ(answer, c.answer) << c.label;
        if (testsupport::AllocationsAvailable())
            EXPECT_LT(record.largest, 1u << 20) << c.label << ": no member is held whole";
        const auto files = Tree(target);
        if (c.answer < 0)
            EXPECT_TRUE(files.empty()) << c.label;
        else
            EXPECT_EQ(files.at("Cards/big.xml").size(), large.size()) << c.label;
        fs::remove_all(target);
    }
}

// A disc without room for the package takes none of it.
TEST_F(TemplatePackage, APackageLargerThanTheDiscHoldsIsRefused)
{
    const fs::path package = fs::path(dir.path()) / "big.tpf";
    WritePackage(package, {{"big.xml", std::string(8u << 20, ' '), AE_IFREG, ""}});
    const fs::path target = fs::path(dir.path()) / "small";
    fs::create_directories(target);
    const testsupport::SmallFileSystemRun run =
        testsupport::RunOnSmallFileSystem(target.string(), 1u << 20, [&](testsupport::SmallFileSystem& disc) {
            const int answer = CTemplateImportExport::Import(package.string(), disc.Path());
            if (answer != -1)
                return "the import answered " + std::to_string(answer);
            return Tree(disc.Path()).empty() ? std::string() : std::string("files were left");
        });
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.failure, "");
}

TEST_F(TemplatePackage, MemberNamesAreReducedToPlainRelativePaths)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.xml", "a.xml"}, {"./Cards//b.xml", "Cards/b.xml"}, {"Cards\\b.xml", "Cards/b.xml"},
        {"../a.xml", ""},   {"/etc/a.xml", ""},               {"C:\\a.xml", ""},
        {"", ""},           {"a/../../b.xml", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CTemplateImportExport::SafeMemberName(name), expected) << name;
}

} // namespace
