#include "discs/wizard/DiscLayout.h"

#include "discs/wizard/tests/WizardFixture.h"
#include "platform/disc/FileSystem.h"

#include <unistd.h>

using wizardtest::WizardTest;

namespace {

std::unique_ptr<DiscNode> FileNode(const std::string& name)
{
    auto node = std::make_unique<DiscNode>();
    node->kind = kDiscNodeContent;
    node->discName = node->sourceName = name;
    return node;
}

class DiscLayoutTest : public WizardTest {
protected:
    void FromFileList(std::vector<std::string> paths)
    {
        choices_.fromFileList = 1;
        sources_.selections[0] = std::move(paths);
    }
};

} // namespace

// The wizard cuts names to what the burner writes whole (103 Joliet characters), so that the
// names it makes unique stay unique on the disc.
TEST(DiscNames, LongNamesAreCutOnCharacterBoundariesKeepingTheExtension)
{
    const std::string a99(99, 'a');
    const std::string two = "\xC3\xA9"; // one character, two bytes
    const struct {
        std::string name;
        std::string disc;
    } cases[] = {
        {std::string(103, 'n'), std::string(103, 'n')},
        {a99 + "xx.jpg", a99 + ".jpg"},                 // 105 characters with an extension
        {std::string(106, 'n'), std::string(103, 'n')}, // without a dot
        // A two-byte character is one character, never split.
        {std::string(102, 'n') + two + "z", std::string(102, 'n') + two},
        {std::string(98, 'n') + two + "xx.jpg", std::string(98, 'n') + two + ".jpg"},
        // An extension that leaves no room for a base is cut like a name without one.
        {"a." + std::string(110, 'e'), "a." + std::string(101, 'e')},
    };
    for (const auto& c : cases) {
        const std::string cut = CutDiscName(c.name);
        EXPECT_EQ(cut, c.disc) << c.name;
        EXPECT_EQ(disc::PlainDiscName(cut), cut) << "the burner keeps it whole";
    }
}

TEST_F(DiscLayoutTest, CollidingNamesChangeTheEarlierOnesIgnoringCase)
{
    const struct {
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"a.jpg", "A.JPG"}, {"a_1.jpg", "A.JPG"}},
        {{"x.jpg", "x.jpg", "x.jpg"}, {"x_1.jpg", "x_2.jpg", "x.jpg"}},
        {{"readme", "README"}, {"readme_1", "README"}},
        {{"x.jpg", "x_1.jpg", "x.jpg"}, {"x_2.jpg", "x_1.jpg", "x.jpg"}},
        // A cut name meets the names of the nodes before it as they were resolved; at the limit
        // the number stays and the base gives way.
        {{std::string(99, 'a') + "xx.jpg", std::string(99, 'a') + "yy.jpg"},
         {std::string(99, 'a') + ".jpg", std::string(97, 'a') + "_1.jpg"}},
        // Names that share their first 64 characters are two names on the disc.
        {{std::string(64, 'x') + "1.jpg", std::string(64, 'x') + "2.jpg"},
         {std::string(64, 'x') + "1.jpg", std::string(64, 'x') + "2.jpg"}},
    };
    for (const auto& c : cases) {
        DiscNodeList list;
        for (const std::string& name : c.in)
            list.push_back(FileNode(name));
        ASSERT_TRUE(layout_.ResolveNameConflicts(list));
        EXPECT_EQ(Names(list), c.out);
    }
}

// Folders are resolved too: two folders that differ only in case would meet on the disc.
TEST_F(DiscLayoutTest, FoldersWithContentsAreResolvedAfterTheirContents)
{
    DiscNodeList list;
    for (const char* name : {"Trip", "trip"}) {
        auto folder = FileNode(name);
        folder->folder = true;
        folder->children.push_back(FileNode("a.jpg"));
        folder->children.push_back(FileNode("A.jpg"));
        list.push_back(std::move(folder));
    }
    ASSERT_TRUE(layout_.ResolveNameConflicts(list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Trip_1", "trip"}));
    EXPECT_EQ(Names(list[1]->children), (std::vector<std::string>{"a_1.jpg", "A.jpg"}));

    choices_.cancel = 1;
    EXPECT_FALSE(layout_.ResolveNameConflicts(list));
}

TEST_F(DiscLayoutTest, TheFileListSelectionKeepsItsFoldersUnlessFlat)
{
    Make("A/x.jpg");
    Make("A/sub/y.jpg");
    Make("B/x.jpg");
    FromFileList({dir_.file("A"), dir_.file("B")});

    ASSERT_TRUE(layout_.BuildContentTree(false));
    ASSERT_TRUE(layout_.ResolveNames());
    EXPECT_EQ(Names(layout_.ActiveRootList()), (std::vector<std::string>{"A", "B"}));
    std::vector<DiscLayout::CNode> files;
    layout_.CollectFiles(files, layout_.ActiveRootList(), true, "");
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"A\\sub\\y.jpg", "A\\x.jpg", "B\\x.jpg"}));
    EXPECT_EQ(layout_.SumSourceSizes(layout_.ActiveRootList()), 12u);

    ASSERT_TRUE(layout_.BuildContentTree(true));
    ASSERT_TRUE(layout_.ResolveNames());
    EXPECT_EQ(Names(layout_.ActiveRootList()), (std::vector<std::string>{"y.jpg", "x_1.jpg", "x.jpg"}));
    EXPECT_EQ(layout_.ActiveRootList()[1]->source, dir_.file("A/x.jpg"));
    EXPECT_EQ(layout_.ActiveRootList()[2]->source, dir_.file("B/x.jpg"));
    EXPECT_EQ(layout_.SumSourceSizes(layout_.ActiveRootList()), 12u);
}

TEST_F(DiscLayoutTest, ExtrasPutTheContentUnderData)
{
    Make("pics/a.jpg");
    FromFileList({dir_.file("pics/a.jpg")});
    const struct {
        const char* what;
        int BurnChoices::*option;
        int standard;
        bool flat;
    } cases[] = {
        {"MPV disc", &BurnChoices::mpv, 0, false},
        {"HighMAT disc", &BurnChoices::highMat, 0, true},
        {"catalogue", &BurnChoices::addCatalogue, 1, false},
        {"slide show", &BurnChoices::addSlideshow, 1, true},
    };
    for (const auto& c : cases) {
        BurnChoices& choices = choices_;
        choices.mpv = choices.highMat = choices.addCatalogue = choices.addSlideshow = 0;
        choices.standardDisc = c.standard;
        choices.*c.option = 1;
        ASSERT_TRUE(layout_.BuildContentTree(c.flat)) << c.what;
        ASSERT_EQ(Names(layout_.ActiveRootList()), std::vector<std::string>{"Data"}) << c.what;
        EXPECT_EQ(Names(layout_.ActiveRootList()[0]->children), std::vector<std::string>{"a.jpg"}) << c.what;
    }
    choices_.addSlideshow = 0;
    ASSERT_TRUE(layout_.BuildContentTree(false));
    EXPECT_EQ(Names(layout_.ActiveRootList()), std::vector<std::string>{"a.jpg"}) << "a standard disc alone";
}

TEST_F(DiscLayoutTest, SourcesThatCannotGoOnTheDiscFailWithTheirCode)
{
    Folder("empty");
    const struct {
        const char* what;
        std::vector<std::string> selection;
        int code;
        std::string path;
    } cases[] = {
        {"a whole drive", {"/"}, kBuildErrorInvalidName, "/"},
        {"a missing file", {dir_.file("gone.jpg")}, kBuildErrorFileNotFound, dir_.file("gone.jpg")},
        {"a missing folder", {dir_.file("nowhere/gone.jpg")}, kBuildErrorPathNotFound, dir_.file("nowhere/gone.jpg")},
        {"nothing chosen", {}, kBuildErrorNoEntries, ""},
    };
    for (const auto& c : cases) {
        layout_.errorCode = kBuildErrorNone;
        layout_.errorPath.clear();
        FromFileList(c.selection);
        EXPECT_FALSE(layout_.BuildContentTree(false)) << c.what;
        EXPECT_EQ(layout_.errorCode, c.code) << c.what;
        EXPECT_EQ(layout_.errorPath, c.path) << c.what;
    }
}

// A link inside a chosen folder may lead back up the tree: the walk does not enter it.
TEST_F(DiscLayoutTest, LinkedFoldersInsideAChosenFolderAreNotEntered)
{
    Make("A/x.jpg");
    ASSERT_EQ(symlink(dir_.file("A").c_str(), dir_.file("A/loop").c_str()), 0);
    FromFileList({dir_.file("A")});
    ASSERT_TRUE(layout_.BuildContentTree(false));
    ASSERT_EQ(Names(layout_.ActiveRootList()), std::vector<std::string>{"A"});
    EXPECT_EQ(Names(layout_.ActiveRootList()[0]->children), std::vector<std::string>{"x.jpg"});
}

TEST_F(DiscLayoutTest, TheBurnCategoryGivesCategoryFoldersOrOneFlatList)
{
    BurnCategory();
    const std::int64_t trip = SubCategory(burnId_, "Trip");
    const std::int64_t beach = SubCategory(trip, "Beach");
    const std::int64_t home = SubCategory(burnId_, "Home");
    Reload();
    sources_.categoryFiles[burnId_] = {Make("p/top.jpg")};
    sources_.categoryFiles[trip] = {Make("p/x.jpg")};
    sources_.categoryFiles[beach] = {Make("q/x.jpg")};
    sources_.categoryFiles[home] = {Make("p/home.jpg")};
    choices_.fromBurnCategory = 1;

    ASSERT_TRUE(layout_.BuildContentTree(false));
    ASSERT_TRUE(layout_.ResolveNames());
    const DiscNodeList& root = layout_.ActiveRootList();
    ASSERT_EQ(Names(root), (std::vector<std::string>{"top.jpg", "Trip", "Home"}));
    EXPECT_FALSE(root[1]->sourceEntry) << "a category folder exists only on the disc";
    EXPECT_EQ(Names(root[1]->children), (std::vector<std::string>{"x.jpg", "Beach"}));
    EXPECT_EQ(Names(root[1]->children[1]->children), std::vector<std::string>{"x.jpg"});
    EXPECT_EQ(Names(root[2]->children), std::vector<std::string>{"home.jpg"});

    ASSERT_TRUE(layout_.BuildContentTree(true));
    ASSERT_TRUE(layout_.ResolveNames());
    EXPECT_EQ(Names(layout_.ActiveRootList()), (std::vector<std::string>{"top.jpg", "x_1.jpg", "x.jpg", "home.jpg"}));

    sources_.failCategories = true;
    EXPECT_FALSE(layout_.BuildContentTree(false));
}

TEST_F(DiscLayoutTest, NodesOfOneKindLeaveBothRootsAndPathsAreAddedToTheActiveRoot)
{
    Make("pics/a.jpg");
    const std::string extra = Make("work/Autorun.inf");
    FromFileList({dir_.file("pics/a.jpg")});
    ASSERT_TRUE(layout_.BuildContentTree(true));
    ASSERT_TRUE(layout_.AddPathToTree(extra, kDiscNodeSlideshow));
    ASSERT_TRUE(layout_.AddPathToTree(dir_.file("work"), kDiscNodeCatalogue));
    EXPECT_EQ(Names(layout_.ActiveRootList()), (std::vector<std::string>{"a.jpg", "Autorun.inf", "work"}));
    layout_.RemoveNodesOfKind(kDiscNodeSlideshow);
    EXPECT_EQ(Names(layout_.ActiveRootList()), (std::vector<std::string>{"a.jpg", "work"}));
    layout_.FreeContentTree();
    EXPECT_TRUE(layout_.ActiveRootList().empty());
    EXPECT_TRUE(layout_.ContentRoot().children.empty());
}
