#include "ComposerFixture.h"

#include "printlayout/composer/TemplateFile.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/XMLTree.h"
#include "testsupport/Tools.h"
#include "testsupport/Xmllint.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using composertest::ComposerCase;
using composertest::PageText;

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A normal-mode composer with one template window showing a page of the page type.
class TemplateSave : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        ASSERT_TRUE(Start(""));
        std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromBuffer(PageText().c_str()));
        ASSERT_TRUE(root);
        CXMLTree tree(std::move(root));
        ASSERT_TRUE(app->OpenTemplateWindow(tree, folder.file("first.xml")));
        child = Frame()->ActiveChild();
        ASSERT_NE(child, nullptr);
    }

    CTemplateComposerDoc& Doc() { return child->Document(); }

    CChildFrame* child = nullptr;
};

TEST(TemplateNames, XmlIsAppendedUnlessPresentInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"page", "page.xml"},         {"page.XmL", "page.XmL"}, {"page.XML", "page.XML"},
        {"page.txt", "page.txt.xml"}, {"xml", "xml.xml"},       {".xml", ".xml"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TemplateNameWithExtension(name), expected) << name;
}

TEST_F(TemplateSave, DialogNamesGetTheExtensionAndOverwriteIsAsked)
{
    struct Case {
        const char* name;
        const char* written;
        bool exists;
        int answer;
        bool saved;
    };
    const Case cases[] = {
        {"plain", "plain.xml", false, IDYES, true},
        {"upper.XmL", "upper.XmL", false, IDYES, true},
        {"kept", "kept.xml", true, IDNO, false},
        {"replaced", "replaced.xml", true, IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::string path = folder.file(c.written);
        if (c.exists)
            WriteFile(path, "old");
        answer = c.answer;
        dialogAnswer = {true, folder.path(), c.name};
        EXPECT_EQ(Doc().DoSave("", true), c.saved);
        EXPECT_EQ(messages.size(), c.exists ? 1u : 0u);
        EXPECT_EQ(testsupport::ReadFile(path) != "old", c.saved);
        if (c.saved) {
            EXPECT_EQ(Doc().GetPathName(), path);
            EXPECT_EQ(Frame()->Recent().Entries().front(), path);
        }
    }
}

TEST_F(TemplateSave, ExistingPathNeverAsksButRefusesReadOnly)
{
    const std::string path = folder.file("given.xml");
    WriteFile(path, "old");
    EXPECT_TRUE(Doc().DoSave(path, true));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialogs.empty());

    WriteFile(path, "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(Doc().DoSave(path, true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("given.xml"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(path), "old");
}

TEST_F(TemplateSave, ForbiddenTitleCharacterRefusesWithoutDialog)
{
    Doc().SetPathName("");
    Doc().SetTitle("a:b");
    EXPECT_FALSE(Doc().DoSave("", true));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TemplateSave, FailedOverwriteLeavesTheOldFileWhole)
{
    const std::string old = "<?xml version=\"1.0\"?>\n<Page/>\n";
    const std::string path = folder.file("precious.xml");
    WriteFile(path, old);
    dialogAnswer = {true, folder.path(), "precious"};
    answer = IDYES;

    // The new text cannot be written past a few bytes, so the write fails part-way, as on
    // a full disc.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = Doc().DoSave("", true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::ReadFile(path), old);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"precious.xml"});
}

TEST_F(TemplateSave, WrittenFileIsXmlAndReopensIntoAnEqualPage)
{
    const std::string path = folder.file("round.xml");
    ASSERT_TRUE(Doc().DoSave(path, true));
    const std::string text = testsupport::ReadFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(text.back(), '\0');
    if (xmltest::HaveXmllint()) {
        EXPECT_TRUE(xmltest::XmllintAccepts(text));
    }

    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(path.c_str()));
    ASSERT_TRUE(root);
    CXMLTree tree(std::move(root));
    ASSERT_TRUE(app->OpenTemplateWindow(tree, folder.file("copy.xml")));
    CPage* reopened = Frame()->ActiveChild()->View()->GetPage();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(HandOverPageText(reopened), HandOverPageText(child->View()->GetPage()));
}

TEST_F(TemplateSave, OpeningAnOpenPathBringsItsWindowForward)
{
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromBuffer(PageText().c_str()));
    CXMLTree tree(std::move(root));
    ASSERT_TRUE(app->OpenTemplateWindow(tree, folder.file("second.xml")));
    ASSERT_EQ(Frame()->Children().size(), 2u);
    ASSERT_TRUE(app->OpenTemplateWindow(tree, folder.file("first.xml")));
    EXPECT_EQ(Frame()->Children().size(), 2u);
    EXPECT_EQ(Frame()->ActiveChild(), child);
    // Only the window in front has the page focus.
    for (CChildFrame* window : Frame()->Children())
        EXPECT_EQ(window->View()->GetPage()->HasPageFocus(), window == child);
}

} // namespace
