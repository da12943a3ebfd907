#include "PaperSheetFixture.h"

#include "printlayout/engine/Units.h"
#include "printlayout/papersheet/PaperSheetStrings.h"
#include "printlayout/papersheet/formdata/PffDocument.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace papersheettest {
namespace {

struct Entry {
    std::string name;
    std::optional<std::string> units;
    double width;
    double height;
};

class PaperTypes : public PaperSheetCase {
protected:
    // Writes a catalogue of these sections (a section of an empty name gets no definition).
    void WriteCatalogue(const std::vector<Entry>& entries)
    {
        CPffDocument document;
        ASSERT_EQ(document.OpenFile(), PFF_OK);
        ASSERT_EQ(document.OpenSectionList(), PFF_OK);
        for (const Entry& e : entries) {
            PffGuid id;
            ASSERT_EQ(document.OpenSection(&id, 1), PFF_OK);
            if (!e.name.empty()) {
                ASSERT_EQ(document.OpenDefinition(), PFF_OK);
                document.WriteData(e.name.data(), static_cast<std::int32_t>(e.name.size()));
                document.WriteText(e.units ? "Units" : "Unit", e.units.value_or("in"));
                document.WriteReal("Width", e.width);
                document.WriteReal("Height", e.height);
                ASSERT_EQ(document.CloseDefinition(), PFF_OK);
            }
            ASSERT_EQ(document.CloseSection(), PFF_OK);
        }
        ASSERT_EQ(document.CloseSectionList(), PFF_OK);
        ASSERT_EQ(document.CloseFile(), PFF_OK);
        ASSERT_EQ(document.Save(CataloguePath()), 1);
    }

    std::unique_ptr<CPaperSheetPage> LoadedPage()
    {
        auto page = std::make_unique<CPaperSheetPage>();
        EXPECT_EQ(LoadPaperTypes(*page), 1);
        return page;
    }

    std::vector<std::string> Names(const CPaperSheetPage& page) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < page.GetNumPaperTypes(); ++i)
            names.push_back(page.GetPaperTypeName(i));
        return names;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const std::string warning = papersheet::Text(papersheet::IDS_INVALID_CATALOGUE);
};

TEST_F(PaperTypes, SectionsLoadInOrderAndAMissingUnitTakesThePreviousOne)
{
    WriteCatalogue(
        {{"Letter", "in", 8.5, 11}, {"A4", "mm", 210, 297}, {"A5", std::nullopt, 148, 210}, {"Odd", "ru", 1, 2}});
    auto page = LoadedPage();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Names(*page), (std::vector<std::string>{"Letter", "A4", "A5", "Odd"}));
    EXPECT_EQ(page->GetPaperTypeUnit(0), 1);
    EXPECT_EQ(page->GetPaperTypeUnit(2), 2);
    EXPECT_EQ(page->GetPaperTypeUnit(3), 2) << "real units are never a paper unit";
    EXPECT_EQ(page->GetPaperTypeHeight(2), 210.0);

    WriteCatalogue({{"First", std::nullopt, 1, 1}});
    EXPECT_EQ(LoadedPage()->GetPaperTypeUnit(0), 0);
}

TEST_F(PaperTypes, InvalidCataloguesWarnAndKeepWhatWasRead)
{
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"same name twice", {{"Letter", "in", 8.5, 11}, {"LETTER", "in", 1, 1}, {"C", "in", 1, 1}}, {"Letter"}},
        {"section list without section", {}, {}},
        {"section without definition", {{"A", "in", 1, 1}, {"", "in", 1, 1}}, {"A"}},
        {"size of zero", {{"A", "in", 0, 1}}, {}},
    };
    for (const Case& c : cases) {
        WriteCatalogue(c.entries);
        messages.clear();
        auto page = LoadedPage();
        EXPECT_EQ(Names(*page), c.names) << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{warning}) << c.what;
    }
    // A file that is no form-data document.
    FILE* file = std::fopen(CataloguePath().c_str(), "w");
    std::fputs("<PFF><SectionList>", file);
    std::fclose(file);
    messages.clear();
    EXPECT_EQ(LoadedPage()->GetNumPaperTypes(), 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PaperTypes, TheEditorAddsThePlaceholderWhichIsNeverWritten)
{
    CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", "");
    CPlugIn::SetNewPlugInsInEditor(1);
    auto page = LoadedPage();
    EXPECT_TRUE(messages.empty()) << "no catalogue is no fault";
    ASSERT_EQ(Names(*page), std::vector<std::string>{"新增類型"});
    EXPECT_EQ(page->GetPaperTypeUnit(0), 1);
    EXPECT_EQ(SavePaperTypes(*page), 0) << "without a page folder";

    UseCatalogueFolder(CataloguePath().substr(0, CataloguePath().size() - 10));
    page->InsertPaperType("Card", 2, 100, 150, 0);
    page->InsertPaperType("名片", 1, 3.5, 2, 1);
    ASSERT_EQ(SavePaperTypes(*page), 1);

    // The written catalogue reads back through the form-data reader.
    CPffDocument document;
    ASSERT_EQ(document.Load(CataloguePath()), PFF_OK);
    const CPffTreeNode* sections = document.GetRoot()->GetFirstChild();
    ASSERT_EQ(sections->GetChildCount(), 2);
    const CPffTreeNode* second = sections->GetFirstChild()->GetNextSibling()->GetFirstChild()->GetFirstChild();
    const auto* name = dynamic_cast<const CPffDataNode*>(second);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->GetBytes(), name->GetLength()), "名片");
    const auto* units = dynamic_cast<const CPffValueNode*>(second->GetNextSibling());
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->id, "Units");
    EXPECT_EQ(units->text, GetUnitName(1));

    auto reread = LoadedPage();
    EXPECT_EQ(Names(*reread), (std::vector<std::string>{"Card", "名片", "新增類型"}));
    EXPECT_EQ(reread->GetPaperTypeWidth(1), 3.5);
    EXPECT_EQ(reread->GetPaperTypeUnit(0), 2);
}

// While it lives, the folder takes no new file, from root either where the file system lets
// root mark it immutable; Taken() is false where neither could be had.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path))
    {
        chmod(path_.c_str(), 0555);
        if (Writable()) {
            const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0)
                close(fd);
        }
        taken_ = !Writable();
    }
    ~ReadOnlyFolder()
    {
        if (immutable_) {
            const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                close(fd);
        }
        chmod(path_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Taken() const { return taken_; }

private:
    bool Writable() const
    {
        const std::string probe = path_ + "/.probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        close(fd);
        unlink(probe.c_str());
        return true;
    }
    std::string path_;
    bool immutable_ = false;
    bool taken_ = false;
};

TEST_F(PaperTypes, TypesTheInstalledCatalogueCannotTakeGoIntoTheUsersOwnBesideIt)
{
    WriteCatalogue({{"Letter", "in", 8.5, 11}, {"A4", "mm", 210, 297}});
    const std::string installed = ReadFile(CataloguePath());
    const std::string own = papersheet::OwnCataloguePath();
    ReadOnlyFolder readOnly(std::filesystem::path(CataloguePath()).parent_path().string());
    if (!readOnly.Taken())
        GTEST_SKIP() << "no folder this user cannot write";

    auto page = LoadedPage();
    ASSERT_EQ(page->AddPaperType(2, 100, 150, "Postcard"), 1);
    EXPECT_EQ(SavePaperTypes(*page), 1);
    EXPECT_EQ(ReadFile(CataloguePath()), installed) << "the installed catalogue stays as it was";
    ASSERT_TRUE(std::filesystem::exists(own));
    auto reread = LoadedPage();
    EXPECT_EQ(Names(*reread), (std::vector<std::string>{"Letter", "A4", "Postcard"}));
    EXPECT_EQ(reread->GetPaperTypeWidth(2), 100);

    // The user cannot take an installed type away; their own one they can.
    struct Case {
        const char* removed;
        int saved;
        std::vector<std::string> after;
    } const cases[] = {
        {"A4", 0, {"Letter", "A4", "Postcard"}},
        {"Postcard", 1, {"Letter", "A4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        auto changed = LoadedPage();
        const std::vector<std::string> names = Names(*changed);
        const auto at = std::find(names.begin(), names.end(), c.removed);
        ASSERT_NE(at, names.end());
        ASSERT_TRUE(changed->RemovePaperType(static_cast<int>(at - names.begin())));
        EXPECT_EQ(SavePaperTypes(*changed), c.saved);
        EXPECT_EQ(Names(*LoadedPage()), c.after);
        EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    }
    EXPECT_FALSE(std::filesystem::exists(own)) << "a catalogue of no type of their own is not kept";
}

TEST_F(PaperTypes, AFolderThatCannotBeWrittenKeepsItsFileAndTheNewTypeGoesToTheUsersOwn)
{
    WriteCatalogue({{"Letter", "in", 8.5, 11}});
    auto page = LoadedPage();
    page->AddPaperType(2, 1, 2, "New");
    // A folder that is a file cannot be written, by root either.
    const std::string notAFolder = CataloguePath();
    UseCatalogueFolder(notAFolder + "/");
    EXPECT_EQ(SavePaperTypes(*page), 1);
    UseCatalogueFolder(notAFolder.substr(0, notAFolder.size() - 10));
    EXPECT_EQ(Names(*LoadedPage()), (std::vector<std::string>{"Letter", "New"}));
    // No temporary file is left beside the catalogue.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(notAFolder.substr(0, notAFolder.size() - 11))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(PaperTypes, PageFolderValuesOfTheWrongFormGiveNoCatalogue)
{
    const CPersist machine(papersheet::kTessalineKey, CPersist::MACHINE);
    machine.SetString("PageDir", "/x/");
    EXPECT_EQ(papersheet::CataloguePath(), "/x/Styles.pff");
    machine.SetString("PageDir", "/" + std::string(258, 'a'));
    EXPECT_EQ(papersheet::CataloguePath().size(), 259u + 10u);
    machine.SetString("PageDir", "/" + std::string(259, 'a'));
    EXPECT_EQ(papersheet::CataloguePath(), "");
    machine.SetInt("PageDir", 3);
    EXPECT_EQ(papersheet::CataloguePath(), "");
}

// The catalogue an installation gives, written at build time from its table, reads back
// exactly: every type of the table, in order, with its unit and sizes, and no warning.
TEST_F(PaperTypes, TheShippedCatalogueReadsBackAsItsTable)
{
    std::vector<papersheet::PaperType> table;
    std::ifstream in(LUMVEX_PAPER_SIZES);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::string unit, width, height, name;
        std::getline(fields, unit, '\t');
        std::getline(fields, width, '\t');
        std::getline(fields, height, '\t');
        std::getline(fields, name);
        table.push_back(
            {name, unit == "in" ? engine::UNIT_INCH : engine::UNIT_MILLIMETRE, std::stod(width), std::stod(height)});
    }
    ASSERT_GE(table.size(), 12u);
    const std::string shipped = LUMVEX_PAPER_CATALOGUE;
    UseCatalogueFolder(shipped.substr(0, shipped.rfind('/') + 1));
    auto page = LoadedPage();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(page->GetNumPaperTypes(), static_cast<int>(table.size()));
    for (int i = 0; i < page->GetNumPaperTypes(); ++i) {
        EXPECT_EQ(page->GetPaperTypeName(i), table[i].name);
        EXPECT_EQ(page->GetPaperTypeUnit(i), table[i].unit) << table[i].name;
        EXPECT_EQ(page->GetPaperTypeWidth(i), table[i].width) << table[i].name;
        EXPECT_EQ(page->GetPaperTypeHeight(i), table[i].height) << table[i].name;
    }
}

} // namespace
} // namespace papersheettest
