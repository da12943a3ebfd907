#include "printlayout/papersheet/formdata/PffDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using Step = std::function<int(CPffDocument&)>;

int OpenBlockPath(CPffDocument& doc, PffGuid* section = nullptr, PffGuid* block = nullptr)
{
    for (int code : {doc.OpenFile(), doc.OpenSectionList(), doc.OpenSection(section, 1), doc.OpenBlockList(),
                     doc.OpenBlock(block, 1)}) {
        if (code)
            return code;
    }
    return PFF_OK;
}

int OpenDefinitionPath(CPffDocument& doc)
{
    for (int code : {doc.OpenFile(), doc.OpenSectionList(), doc.OpenSection(nullptr, 1), doc.OpenDefinition()}) {
        if (code)
            return code;
    }
    return PFF_OK;
}

// A block of an earlier section to refer to, then a definition open in a second section.
int OpenDefinitionWithTarget(CPffDocument& doc, PffGuid* target)
{
    for (int code : {OpenBlockPath(doc, nullptr, target), doc.CloseBlock(), doc.CloseBlockList(), doc.CloseSection(),
                     doc.OpenSection(nullptr, 1), doc.OpenDefinition()}) {
        if (code)
            return code;
    }
    return PFF_OK;
}

struct RefusalCase {
    const char* name;
    Step setup;
    Step step;
    int expected;
};

TEST(PffModelTest, CursorRefusesWrongNestingWithItsCode)
{
    static PffGuid target;
    const RefusalCase cases[] = {
        {"second OpenFile", [](CPffDocument& d) { return d.OpenFile(); }, [](CPffDocument& d) { return d.OpenFile(); },
         PFF_IN_FILE},
        {"CloseFile in section list", [](CPffDocument& d) { return d.OpenFile() | d.OpenSectionList(); },
         [](CPffDocument& d) { return d.CloseFile(); }, PFF_IN_SECTION_LIST},
        {"second definition after the first closed",
         [](CPffDocument& d) { return OpenDefinitionPath(d) | d.CloseDefinition(); },
         [](CPffDocument& d) { return d.OpenDefinition(); }, PFF_DEFINITION_EXISTS},
        {"block list while the definition is open", OpenDefinitionPath,
         [](CPffDocument& d) { return d.OpenBlockList(); }, PFF_IN_DEFINITION},
        {"definition while the block list is open",
         [](CPffDocument& d) {
             return d.OpenFile() | d.OpenSectionList() | d.OpenSection(nullptr, 1) | d.OpenBlockList();
         },
         [](CPffDocument& d) { return d.OpenDefinition(); }, PFF_IN_BLOCK_LIST},
        {"reference to the open block", [](CPffDocument& d) { return OpenBlockPath(d, nullptr, &target); },
         [](CPffDocument& d) { return d.OpenReference(&target, nullptr); }, PFF_RECURSIVE_REFERENCE},
        {"reference to a block opened without a new id",
         [](CPffDocument& d) {
             return d.OpenFile() | d.OpenSectionList() | d.OpenSection(nullptr, 1) | d.OpenBlockList() |
                    d.OpenBlock(nullptr, 0) | d.CloseBlock() | d.OpenBlock(nullptr, 1);
         },
         [](CPffDocument& d) {
             PffGuid zero;
             return d.OpenReference(&zero, nullptr);
         },
         PFF_UNKNOWN_BLOCK},
        {"reference without a block id", OpenDefinitionPath,
         [](CPffDocument& d) { return d.OpenReference(nullptr, nullptr); }, PFF_UNKNOWN_BLOCK},
        {"reference to an unknown section", [](CPffDocument& d) { return OpenDefinitionWithTarget(d, &target); },
         [](CPffDocument& d) {
             PffGuid unknown = PffNewGuid();
             return d.OpenReference(&target, &unknown);
         },
         PFF_UNKNOWN_SECTION},
        {"value straight inside a reference",
         [](CPffDocument& d) { return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr); },
         [](CPffDocument& d) { return d.WriteReal("r", 1.0); }, PFF_IN_REFERENCE},
        {"reference straight inside a reference",
         [](CPffDocument& d) { return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr); },
         [](CPffDocument& d) { return d.OpenReference(&target, nullptr); }, PFF_IN_REFERENCE},
        {"CloseReference with an insert open",
         [](CPffDocument& d) {
             return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr) | d.OpenInsert("i");
         },
         [](CPffDocument& d) { return d.CloseReference(); }, PFF_IN_INSERT},
        {"CloseInsert with a reference open inside it",
         [](CPffDocument& d) {
             return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr) | d.OpenInsert("i") |
                    d.OpenReference(&target, nullptr);
         },
         [](CPffDocument& d) { return d.CloseInsert(); }, PFF_IN_REFERENCE},
        {"CloseDefinition with a reference open",
         [](CPffDocument& d) { return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr); },
         [](CPffDocument& d) { return d.CloseDefinition(); }, PFF_IN_REFERENCE},
        {"CloseTag before the insert inside it closed",
         [](CPffDocument& d) {
             return OpenDefinitionWithTarget(d, &target) | d.OpenTag("t", "") | d.OpenReference(&target, nullptr) |
                    d.OpenInsert("i");
         },
         [](CPffDocument& d) { return d.CloseTag(); }, PFF_TAG_HOLDS_OPEN},
        {"CloseTag with the reference open inside it",
         [](CPffDocument& d) {
             return OpenDefinitionWithTarget(d, &target) | d.OpenTag("t", "") | d.OpenReference(&target, nullptr);
         },
         [](CPffDocument& d) { return d.CloseTag(); }, PFF_IN_REFERENCE},
        {"Boolean 2", OpenDefinitionPath, [](CPffDocument& d) { return d.WriteBoolean("b", 2); }, PFF_INVALID_ARGUMENT},
        {"data of length 0", OpenDefinitionPath, [](CPffDocument& d) { return d.WriteData("x", 0); },
         PFF_INVALID_ARGUMENT},
        {"data without bytes", OpenDefinitionPath, [](CPffDocument& d) { return d.WriteData(nullptr, 3); },
         PFF_INVALID_ARGUMENT},
        {"Real with an empty id", OpenDefinitionPath, [](CPffDocument& d) { return d.WriteReal("", 1.0); },
         PFF_INVALID_NAME},
        {"insert with an empty id",
         [](CPffDocument& d) { return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr); },
         [](CPffDocument& d) { return d.OpenInsert(""); }, PFF_INVALID_NAME},
        {"tag with an empty name", OpenDefinitionPath, [](CPffDocument& d) { return d.OpenTag("", "a"); },
         PFF_INVALID_NAME},
        {"Transform in the header", [](CPffDocument& d) { return d.OpenFile() | d.OpenHeader(); },
         [](CPffDocument& d) { return d.WriteTransform("t", 1); }, PFF_IN_HEADER},
        {"data in the header", [](CPffDocument& d) { return d.OpenFile() | d.OpenHeader(); },
         [](CPffDocument& d) { return d.WriteData("x", 1); }, PFF_IN_HEADER},
        {"tag in the header", [](CPffDocument& d) { return d.OpenFile() | d.OpenHeader(); },
         [](CPffDocument& d) { return d.OpenTag("t", ""); }, PFF_IN_HEADER},
        {"second header", [](CPffDocument& d) { return d.OpenFile() | d.OpenHeader() | d.CloseHeader(); },
         [](CPffDocument& d) { return d.OpenHeader(); }, PFF_HEADER_EXISTS},
        {"section list in the header", [](CPffDocument& d) { return d.OpenFile() | d.OpenHeader(); },
         [](CPffDocument& d) { return d.OpenSectionList(); }, PFF_IN_HEADER},
        {"value in a section list", [](CPffDocument& d) { return d.OpenFile() | d.OpenSectionList(); },
         [](CPffDocument& d) { return d.WriteInteger("i", 1); }, PFF_INTEGER_FAILED},
        {"tag outside content", [](CPffDocument& d) { return d.OpenFile(); },
         [](CPffDocument& d) { return d.OpenTag("t", ""); }, PFF_TAG_OUTSIDE_CONTENT},
        {"reference outside content", [](CPffDocument& d) { return d.OpenFile(); },
         [](CPffDocument& d) { return d.OpenReference(&target, nullptr); }, PFF_REFERENCE_OUTSIDE_CONTENT},
        {"CloseTag without a tag", OpenDefinitionPath, [](CPffDocument& d) { return d.CloseTag(); }, PFF_NOT_IN_TAG},
        {"CloseBlock outside a block", OpenDefinitionPath, [](CPffDocument& d) { return d.CloseBlock(); },
         PFF_NOT_IN_BLOCK},
        {"CloseSection with the definition open", OpenDefinitionPath, [](CPffDocument& d) { return d.CloseSection(); },
         PFF_IN_DEFINITION},
        {"CloseSectionList with a section open",
         [](CPffDocument& d) { return d.OpenFile() | d.OpenSectionList() | d.OpenSection(nullptr, 0); },
         [](CPffDocument& d) { return d.CloseSectionList(); }, PFF_IN_SECTION},
        {"CloseDefinition with a tag open", [](CPffDocument& d) { return OpenDefinitionPath(d) | d.OpenTag("t", ""); },
         [](CPffDocument& d) { return d.CloseDefinition(); }, PFF_IN_TAG},
        {"CloseBlock with a tag open", [](CPffDocument& d) { return OpenBlockPath(d) | d.OpenTag("t", ""); },
         [](CPffDocument& d) { return d.CloseBlock(); }, PFF_IN_TAG},
        {"CloseInsert with a tag open inside it",
         [](CPffDocument& d) {
             return OpenDefinitionWithTarget(d, &target) | d.OpenReference(&target, nullptr) | d.OpenInsert("i") |
                    d.OpenTag("t", "");
         },
         [](CPffDocument& d) { return d.CloseInsert(); }, PFF_IN_TAG},
        {"CloseHeader without a header", [](CPffDocument& d) { return d.OpenFile(); },
         [](CPffDocument& d) { return d.CloseHeader(); }, PFF_NOT_IN_HEADER},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPffDocument doc;
        ASSERT_EQ(c.setup(doc), PFF_OK);
        const std::string before = doc.SaveToText();
        EXPECT_EQ(c.step(doc), c.expected);
        EXPECT_EQ(doc.GetLastError(), c.expected);
        // A refusal leaves the tree as it was.
        EXPECT_EQ(doc.SaveToText(), before);
    }
}

// Names the content parser would read as something else, or not as one name, are refused.
TEST(PffModelTest, TagNamesMustReadBackAsTags)
{
    for (const char* refused : {"", "Text", "real", "INSERT", "Reference", "transform", "two words", "a/b", "a>b",
                                "line\nbreak", "!--", "?pi"}) {
        CPffDocument doc;
        ASSERT_EQ(OpenDefinitionPath(doc), PFF_OK);
        EXPECT_EQ(doc.OpenTag(refused, ""), PFF_INVALID_NAME) << refused;
    }
    for (const char* accepted : {"frame", "Texts", "x:y", "a<b", "\xE4\xB8\xAD", "Block"}) {
        CPffDocument doc;
        ASSERT_EQ(OpenDefinitionPath(doc), PFF_OK);
        EXPECT_EQ(doc.OpenTag(accepted, ""), PFF_OK) << accepted;
    }
    CPffDocument doc;
    ASSERT_EQ(OpenDefinitionPath(doc), PFF_OK);
    EXPECT_EQ(doc.OpenTag(std::string(1023, 'n'), ""), PFF_OK);
    EXPECT_EQ(doc.OpenTag(std::string(1024, 'n'), ""), PFF_INVALID_NAME);
}

TEST(PffModelTest, ErrorTextsAreTheFixedOnes)
{
    EXPECT_STREQ(PffErrorText(0), "no error");
    EXPECT_STREQ(PffErrorText(23), "the reference is resursive");
    EXPECT_STREQ(PffErrorText(42), "data found in a definiton, block, or insert, is not valid PFF data");
    EXPECT_STREQ(PffErrorText(43), "cannot insert the new node into the current state of the tree");
    EXPECT_STREQ(PffErrorText(44), "");
    EXPECT_STREQ(PffErrorText(-1), "");
}

TEST(PffModelTest, OpenFileTwiceKeepsTheFirstTreeAndCloseFileKeepsItAsRoot)
{
    CPffDocument doc;
    ASSERT_EQ(doc.OpenFile(), PFF_OK);
    CPffTreeNode* root = doc.GetRoot();
    EXPECT_EQ(doc.OpenFile(), PFF_IN_FILE);
    EXPECT_EQ(doc.GetRoot(), root);
    ASSERT_EQ(doc.OpenSectionList(), PFF_OK);
    EXPECT_EQ(doc.CloseFile(), PFF_IN_SECTION_LIST);
    ASSERT_EQ(doc.CloseSectionList(), PFF_OK);
    ASSERT_EQ(doc.CloseFile(), PFF_OK);
    ASSERT_EQ(doc.GetRoot(), root);
    EXPECT_STREQ(PffElementName(root->GetFirstChild()), pffname::kSectionList);
    EXPECT_EQ(doc.CloseFile(), PFF_NOT_IN_FILE);
}

TEST(PffModelTest, HandingTheTreeOverLeavesNoCursorIntoIt)
{
    CPffDocument doc;
    PffGuid section;
    ASSERT_EQ(doc.OpenFile() | doc.OpenSectionList() | doc.OpenSection(&section, 1), PFF_OK);
    std::unique_ptr<CPffTreeNode> taken(doc.SetRoot(nullptr));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(doc.FindSection(section), nullptr);
    EXPECT_EQ(doc.CloseSection(), PFF_NOT_IN_SECTION);
    // A new file starts without touching the tree that was handed over.
    ASSERT_EQ(doc.OpenFile(), PFF_OK);
    EXPECT_NE(doc.GetRoot(), taken.get());
    EXPECT_EQ(taken->GetFirstChild()->GetFirstChild()->GetChildCount(), 0);
}

TEST(PffModelTest, DefinitionCountsAgainAfterANewSection)
{
    CPffDocument doc;
    ASSERT_EQ(OpenDefinitionPath(doc), PFF_OK);
    ASSERT_EQ(doc.CloseDefinition(), PFF_OK);
    ASSERT_EQ(doc.OpenDefinition(), PFF_DEFINITION_EXISTS);
    ASSERT_EQ(doc.CloseSection(), PFF_OK);
    ASSERT_EQ(doc.OpenSection(nullptr, 0), PFF_OK);
    EXPECT_EQ(doc.OpenDefinition(), PFF_OK);
}

TEST(PffModelTest, ReferencesNestThroughInsertsAndKeepOnlyAForeignSection)
{
    CPffDocument doc;
    PffGuid firstSection, earlierBlock;
    ASSERT_EQ(OpenBlockPath(doc, &firstSection, &earlierBlock), PFF_OK);
    ASSERT_EQ(doc.CloseBlock(), PFF_OK);
    PffGuid ownBlock;
    ASSERT_EQ(doc.OpenBlock(&ownBlock, 1), PFF_OK);
    // Naming the current section stores none; naming the block's own section elsewhere stores it.
    ASSERT_EQ(doc.OpenReference(&earlierBlock, &firstSection), PFF_OK);
    auto* own = dynamic_cast<CPffReferenceNode*>(
        doc.GetRoot()->GetLastChild()->GetLastChild()->GetLastChild()->GetLastChild()->GetLastChild());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->section, nullptr);
    EXPECT_EQ(own->block, doc.FindBlock(earlierBlock));
    ASSERT_EQ(doc.OpenInsert("slot"), PFF_OK);
    ASSERT_EQ(doc.WriteReal("r", 2.5), PFF_OK);
    ASSERT_EQ(doc.OpenReference(&earlierBlock, nullptr), PFF_OK);
    ASSERT_EQ(doc.OpenInsert("inner"), PFF_OK);
    ASSERT_EQ(doc.CloseInsert(), PFF_OK);
    ASSERT_EQ(doc.CloseReference(), PFF_OK);
    ASSERT_EQ(doc.CloseInsert(), PFF_OK);
    ASSERT_EQ(doc.CloseReference(), PFF_OK);
    // Back in the block: values land there again.
    ASSERT_EQ(doc.WriteInteger("after", 7), PFF_OK);
    CPffTreeNode* block = doc.FindBlock(ownBlock);
    ASSERT_EQ(block->GetChildCount(), 2);
    EXPECT_EQ(block->GetFirstChild()->GetChildCount(), 1);
    EXPECT_EQ(block->GetFirstChild()->GetFirstChild()->GetChildCount(), 2);
    EXPECT_STREQ(PffElementName(block->GetLastChild()), pffname::kInteger);
    EXPECT_EQ(doc.CloseBlock(), PFF_OK);
}

TEST(PffModelTest, ForeignSectionIsKeptInTheReference)
{
    CPffDocument doc;
    PffGuid section, block;
    ASSERT_EQ(OpenDefinitionWithTarget(doc, &block), PFF_OK);
    auto* first = dynamic_cast<CPffIdNode*>(doc.GetRoot()->GetFirstChild()->GetFirstChild());
    ASSERT_NE(first, nullptr);
    section = first->id;
    ASSERT_EQ(doc.OpenReference(&block, &section), PFF_OK);
    auto* reference = dynamic_cast<CPffReferenceNode*>(
        doc.GetRoot()->GetFirstChild()->GetLastChild()->GetFirstChild()->GetFirstChild());
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->section, first);
}

// Code 43: the new node cannot go behind a node that is not in the container; it is discarded
// and the cursor is as it was.
TEST(PffModelTest, FailedInsertionDiscardsTheNodeAndKeepsTheCursor)
{
    CPffDocument doc;
    PffGuid target;
    ASSERT_EQ(OpenDefinitionWithTarget(doc, &target), PFF_OK);
    CPffValueNode stranger(pffname::kReal, "x");
    EXPECT_EQ(doc.OpenTag("t", "", &stranger), PFF_CANNOT_INSERT);
    EXPECT_EQ(doc.CloseTag(), PFF_NOT_IN_TAG);
    EXPECT_EQ(doc.OpenReference(&target, nullptr, &stranger), PFF_CANNOT_INSERT);
    EXPECT_EQ(doc.CloseReference(), PFF_NOT_IN_REFERENCE);
    EXPECT_EQ(doc.WriteReal("r", 1, &stranger), PFF_CANNOT_INSERT);
    ASSERT_EQ(doc.OpenReference(&target, nullptr), PFF_OK);
    EXPECT_EQ(doc.OpenInsert("i", &stranger), PFF_CANNOT_INSERT);
    EXPECT_EQ(doc.CloseInsert(), PFF_NOT_IN_INSERT);
    EXPECT_EQ(doc.CloseReference(), PFF_OK);
    EXPECT_EQ(doc.CloseDefinition(), PFF_OK);
    CPffTreeNode* definition = doc.GetRoot()->GetFirstChild()->GetLastChild()->GetFirstChild();
    EXPECT_EQ(definition->GetChildCount(), 1);
}

TEST(PffModelTest, AfterPlacesTheNewNodeDirectlyBehindIt)
{
    CPffDocument doc;
    ASSERT_EQ(OpenDefinitionPath(doc), PFF_OK);
    ASSERT_EQ(doc.WriteInteger("a", 1) | doc.WriteInteger("c", 3), PFF_OK);
    CPffTreeNode* definition = doc.GetRoot()->GetFirstChild()->GetFirstChild()->GetFirstChild();
    CPffTreeNode* a = definition->GetFirstChild();
    ASSERT_EQ(doc.WriteInteger("b", 2, a), PFF_OK);
    std::string ids;
    for (CPffTreeNode* n = definition->GetFirstChild(); n; n = n->GetNextSibling())
        ids += dynamic_cast<CPffValueNode*>(n)->id;
    EXPECT_EQ(ids, "abc");
    EXPECT_EQ(definition->GetLastChild()->GetPreviousSibling()->GetPreviousSibling(), a);
}

TEST(PffModelTest, TreeNodesLinkAndUnlinkChildren)
{
    CPffNode parent(pffname::kDefinition);
    auto* a = new CPffNode(pffname::kHeader);
    auto* b = new CPffNode(pffname::kHeader);
    auto* c = new CPffNode(pffname::kHeader);
    EXPECT_EQ(parent.InsertChildAfter(a, a), 0) << "no children yet";
    ASSERT_EQ(parent.AppendChild(a), 1);
    EXPECT_EQ(parent.AppendChild(a), 0) << "already placed";
    EXPECT_EQ(parent.AppendChild(nullptr), 0);
    ASSERT_EQ(parent.AppendChild(c), 1);
    ASSERT_EQ(parent.InsertChildAfter(b, a), 1);
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(a->GetNextSibling(), b);
    EXPECT_EQ(c->GetPreviousSibling(), b);
    EXPECT_EQ(b->GetParent(), &parent);

    ASSERT_EQ(parent.RemoveChild(b), 1);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), c);
    EXPECT_EQ(parent.RemoveChild(b), 0);
    ASSERT_EQ(parent.InsertChildAfter(b, c), 1);
    EXPECT_EQ(parent.GetLastChild(), b);
    ASSERT_EQ(parent.RemoveChild(a), 1);
    EXPECT_EQ(parent.GetFirstChild(), c);
    delete a;

    CPffValueNode value(pffname::kText, "t");
    CPffNode child(pffname::kHeader);
    EXPECT_EQ(value.AppendChild(&child), 0);
    EXPECT_EQ(value.GetChildCount(), 0);
}

TEST(PffModelTest, DataNodeCopiesBytesAndEndsThemWithZeros)
{
    const char bytes[] = {'a', '\0', 'b'};
    CPffDataNode data(bytes, 3);
    ASSERT_EQ(data.GetLength(), 3);
    EXPECT_EQ(std::string(data.GetBytes(), 3), std::string(bytes, 3));
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(data.GetBytes()[i], '\0');
}

TEST(PffModelTest, GuidsWriteLowerCaseWithoutBracesAndNonGuidsReadAsZero)
{
    const PffGuid id = PffNewGuid();
    const std::string text = PffGuidToString(id);
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_EQ(text[8], '-');
    EXPECT_EQ(PffGuidFromString(text), id);
    EXPECT_FALSE(id.IsZero());
    EXPECT_TRUE(PffGuidFromString("not a guid").IsZero());
    EXPECT_TRUE(PffGuidFromString("").IsZero());
}

} // namespace
