#include "ModelTestSupport.h"

#include "model/EntryTree.h"

#include <string>
#include <vector>

namespace {

// A node that counts its destructions and carries a name.
class NamedNode : public CTree::Node {
public:
    NamedNode(std::string name, int* destroyed) : name(std::move(name)), destroyed_(destroyed) {}
    ~NamedNode() override { ++*destroyed_; }
    std::string name;

private:
    int* destroyed_;
};

std::string NameOf(CTree::Node* node)
{
    return node ? static_cast<NamedNode*>(node)->name : "-";
}

// The children by the forward chain, then "|", then by the backward chain.
std::string Links(CTree::Node* parent)
{
    std::string text;
    for (CTree::Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
        text += NameOf(child);
        EXPECT_EQ(child->GetParent(), parent);
    }
    text += "|";
    for (CTree::Node* child = parent->GetLastChild(); child; child = child->GetPrevSibling())
        text += NameOf(child);
    return text;
}

class TreeFixture : public ::testing::Test {
protected:
    NamedNode* Make(const std::string& name) { return new NamedNode(name, &destroyed); }
    int destroyed = 0;
};

} // namespace

using Tree = TreeFixture;

TEST_F(Tree, RemovingTheFirstMiddleAndLastChildRelinksTheChain)
{
    const struct {
        const char* removed;
        const char* left;
    } cases[] = {{"A", "BC|CB"}, {"B", "AC|CA"}, {"C", "AB|BA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        destroyed = 0;
        {
            CTree tree(Make("root"));
            std::vector<CTree::Node*> nodes;
            for (const char* name : {"A", "B", "C"}) {
                nodes.push_back(Make(name));
                tree.AddChild(tree.GetRoot(), nodes.back());
            }
            EXPECT_EQ(Links(tree.GetRoot()), "ABC|CBA");
            tree.AddChild(nodes[c.removed[0] - 'A'], Make("grandchild"));
            tree.RemoveNode(nodes[c.removed[0] - 'A']);
            EXPECT_EQ(destroyed, 2) << "the node and its subtree";
            EXPECT_EQ(Links(tree.GetRoot()), c.left);
        }
        EXPECT_EQ(destroyed, 5) << "every node once";
    }
}

TEST_F(Tree, RemovingTheOnlyChildEmptiesTheParentAndTheRootStays)
{
    CTree tree(Make("root"));
    CTree::Node* only = Make("only");
    tree.AddChild(tree.GetRoot(), only);
    tree.RemoveNode(only);
    EXPECT_EQ(tree.GetRoot()->GetFirstChild(), nullptr);
    EXPECT_EQ(tree.GetRoot()->GetLastChild(), nullptr);
    tree.RemoveNode(tree.GetRoot());
    EXPECT_EQ(destroyed, 1) << "the root is never removed";
}

TEST_F(Tree, MovingANodeTakesItsSubtreeAndMakesItTheLastChild)
{
    CTree tree(Make("root"));
    CTree::Node* a = Make("A");
    CTree::Node* b = Make("B");
    CTree::Node* c = Make("C");
    CTree::Node* x = Make("X");
    for (CTree::Node* node : {a, b, c})
        tree.AddChild(tree.GetRoot(), node);
    tree.AddChild(c, x);
    tree.AddChild(a, Make("a1"));

    tree.MoveNode(c, a);
    EXPECT_EQ(Links(tree.GetRoot()), "BC|CB");
    EXPECT_EQ(Links(c), "XA|AX");
    EXPECT_EQ(NameOf(a->GetFirstChild()), "a1") << "the subtree moves along";

    tree.MoveNode(c, x);
    EXPECT_EQ(Links(c), "AX|XA") << "moved within its own parent it becomes the last";

    tree.MoveNode(a, c);
    EXPECT_EQ(Links(c), "AX|XA") << "a move below itself is refused";
    EXPECT_EQ(c->GetParent(), tree.GetRoot());

    tree.DeleteChildren(c);
    EXPECT_EQ(Links(c), "|");
    EXPECT_EQ(destroyed, 3);
}

namespace {

// The folder tree model's operations, recording which one the hints reached.
class RecordingEntryTree : public CDirEntryTree {
public:
    using CDirEntryTree::CDirEntryTree;

    CTree::Node* AddEntryNode(CTree::Node*, DirEntryRefCountPtr, int, int) override { return nullptr; }
    void QueueExpand(CTree::Node*) override {}
    void QueueChildrenProbe(CTree::Node*) override {}
    void UpdateEntries(CDirRefTable* entries, std::intptr_t word) override
    {
        calls.push_back("update " + std::to_string(entries ? entries->GetCount() : -1) + " " + std::to_string(word));
    }
    void LocateEntry(DirEntryRefCountPtr, std::int32_t) override {}
    void AddChildEntries(DirEntryRefCountPtr folder, CDirRefTable* entries) override
    {
        calls.push_back("add " + (folder ? folder->GetName() : std::string("-")) + " " +
                        std::to_string(entries->GetCount()));
    }
    int RemovePaths(StringTable* paths) override
    {
        calls.push_back("remove " + std::to_string(paths->GetCount()));
        return paths->GetCount();
    }
    void RefreshEntries(CDirRefTable* entries) override
    {
        calls.push_back("refresh " + std::to_string(entries->GetCount()));
    }

    std::vector<std::string> calls;
};

class NoticeRecorder : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        auto* notice = static_cast<CDirEntryTree::TreeNotice*>(hint);
        codes.push_back(notice->code);
        windows.push_back(notice->window);
        counts.push_back(notice->nodes.GetCount());
        return true;
    }
    std::vector<int> codes;
    std::vector<HWND> windows;
    std::vector<int> counts;
};

} // namespace

using EntryTree = ModelTest;

TEST_F(EntryTree, BrowserHintsReachTheirOperationsAndOtherCodesAnswerNo)
{
    RecordingEntryTree tree(new CDirEntryTree::CDirEntryTreeNode(Context().GetEntry(kRootFolderPath)));
    CDirRefTable entries;
    entries.Add(Context().GetEntry(WriteFile("one.jpg")));
    entries.Add(Context().GetEntry(WriteFile("two.jpg")));
    StringTable paths;
    paths.SetOwnsItems(true);
    paths.Add(NewStringCopy("/gone"));

    EXPECT_FALSE(tree.Update(nullptr, nullptr));
    for (int code = 13; code <= 22; ++code) {
        BrowserNotification hint;
        hint.code = code;
        hint.entry2 = Context().GetEntry(dir_.path());
        hint.entries = &entries;
        hint.value = code == 15 ? reinterpret_cast<std::intptr_t>(&paths) : 7;
        EXPECT_EQ(tree.Update(nullptr, &hint), code >= 14 && code <= 21 && code != 19 && code != 20) << code;
    }
    EXPECT_EQ(tree.calls, (std::vector<std::string>{"add " + std::string(files::FileName(dir_.path())) + " 2",
                                                    "remove 1", "refresh 2", "refresh 2", "update 2 0", "update 2 7"}));
}

TEST_F(EntryTree, NoticesCarryTheirCodesAndTheNotifyWindowOnlyWhereTheyShould)
{
    auto* root = new CDirEntryTree::CDirEntryTreeNode(Context().GetEntry(kRootFolderPath));
    RecordingEntryTree tree(root);
    NoticeRecorder recorder;
    tree.GetObservable().Attach(&recorder);
    HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    EXPECT_EQ(tree.SetNotifyWindow(window), nullptr);

    auto* child = new CDirEntryTree::CDirEntryTreeNode(Context().GetEntry(WriteFile("a.jpg")));
    tree.AddChild(root, child);
    Table<CTree::Node> nodes;
    nodes.Add(child);
    tree.NotifyNodeAdded(child, root);
    tree.NotifyChildrenAdded(root, nodes);
    tree.NotifySelect(child);
    tree.NotifyNodeState(child, 3);
    tree.NotifyNodesChanged(nodes);
    tree.RemoveNode(child);
    tree.GetObservable().Detach(&recorder);

    EXPECT_EQ(recorder.codes, (std::vector<int>{1, 2, 3, 5, 9, 4}));
    EXPECT_EQ(recorder.windows, (std::vector<HWND>{nullptr, nullptr, window, window, nullptr, nullptr}));
    EXPECT_EQ(recorder.counts, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(root->GetFirstChild(), nullptr);
    EXPECT_FALSE(tree.GetNodeEntry(nullptr));
    EXPECT_EQ(tree.GetNodeText(nullptr), "");
    EXPECT_TRUE(tree.CanCopyItem(root) && tree.CanCutItem(root));
}

TEST_F(EntryTree, NodeTextIsTheFolderNameOfAContainerAndTheDisplayTextOfAFile)
{
    auto* root = new CDirEntryTree::CDirEntryTreeNode(Context().GetEntry(dir_.path()));
    RecordingEntryTree tree(root);
    auto* file = new CDirEntryTree::CDirEntryTreeNode(Context().GetEntry(WriteFile("b.jpg")));
    tree.AddChild(root, file);
    EXPECT_EQ(tree.GetNodeText(root), std::string(files::FileName(dir_.path())));
    EXPECT_EQ(tree.GetNodeText(file), Path("b.jpg"));
    EXPECT_TRUE(tree.IsFileSystemFolderItem(root));
    EXPECT_FALSE(tree.IsFileSystemFolderItem(file));
    EXPECT_TRUE(tree.CanDeleteItem(file));
    EXPECT_TRUE(tree.CanRenameItem(file));
}
