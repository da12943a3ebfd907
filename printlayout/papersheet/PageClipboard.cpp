// Cut, copy, paste and duplicate of the page's selected tools through the clipboard, under the
// page manager's format and as plain text.
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PaperSheetStrings.h"

#include "platform/ui/Dialogs.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>

namespace {

// The clipboard root's attribute text is `id="n"`, n the content's id: the number between
// the first four characters and the last. Text from another program may hold anything there;
// what is too short to hold a number is a foreign paste (false).
bool ClipboardIdOf(const CXMLTreeNode& root, int& id)
{
    const std::string attributes = root.GetAttributes();
    if (attributes.size() < 5)
        return false;
    id = std::atoi(attributes.substr(4, attributes.size() - 5).c_str());
    return true;
}

} // namespace

std::unique_ptr<CXMLTreeNode> CPaperSheetPage::BuildClipboardTree()
{
    pasteCounter_ = 0;
    clipboardId_ = -1;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!FindSelectedToolsRect(left, top, right, bottom))
        return nullptr;
    // Another program's copy must not pass for this page's own: ids differ between processes.
    const int id = static_cast<int>(QRandomGenerator::global()->bounded(0x7FFFFFFF));
    std::unique_ptr<CXMLTreeNode> root(NewNode("Clipboard", "id=\"" + std::to_string(id) + "\"", "", nullptr));
    // The width and height the selection needs on the page that takes it.
    if (!root || !NewFloatNode("Width", right, root.get()) || !NewFloatNode("Height", bottom, root.get()))
        return nullptr;
    CXMLTreeNode* toolList = NewNode("ToolList", "", "", root.get());
    if (!toolList)
        return nullptr;
    std::vector<CTool*> unwritten;
    for (int i = 0; i < GetNumTools(); ++i)
        unwritten.push_back(GetToolAt(i));
    // Walked from the front-most tool back; a ring starts a group at a selected member and
    // brings only its selected members.
    for (int i = GetNumTools() - 1; i >= 0; --i) {
        CTool* first = GetToolAt(i);
        if (!first->IsSelected() || std::find(unwritten.begin(), unwritten.end(), first) == unwritten.end())
            continue;
        CXMLTreeNode* group = NewNode("Group", "", "", toolList);
        if (!group)
            return nullptr;
        CTool* member = first;
        do {
            if (member->IsSelected() && std::find(unwritten.begin(), unwritten.end(), member) != unwritten.end()) {
                if (CXMLTreeNode* element = member->BuildXMLTreeNode(2))
                    group->AddChild(std::unique_ptr<CXMLTreeNode>(element));
                unwritten.erase(std::remove(unwritten.begin(), unwritten.end(), member), unwritten.end());
            }
            member = member->GetNextInGroup();
        } while (member != first);
    }
    clipboardId_ = id;
    return root;
}

void CPaperSheetPage::OfferOnClipboard(const CXMLTreeNode& tree) const
{
    CPageManager* manager = GetPageManager() ? GetPageManager() : GetGlobalPageManager();
    manager->PutOnClipboard(tree.ToXML());
}

void CPaperSheetPage::CopySelection()
{
    if (std::unique_ptr<CXMLTreeNode> tree = BuildClipboardTree())
        OfferOnClipboard(*tree);
}

void CPaperSheetPage::CutSelection()
{
    std::unique_ptr<CXMLTreeNode> tree = BuildClipboardTree();
    if (!tree)
        return;
    DeleteSelectedTools();
    OfferOnClipboard(*tree);
}

void CPaperSheetPage::DuplicateSelection()
{
    CopySelection();
    PasteSelection();
}

void CPaperSheetPage::PasteSelection()
{
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromClipboard());
    if (!root)
        return;
    int id = -1;
    if (ClipboardIdOf(*root, id) && id == clipboardId_ && id >= 0) {
        ++pasteCounter_;
    } else {
        clipboardId_ = id;
        pasteCounter_ = 0;
    }
    const CXMLTreeNode* width = root->FindChildByAttributes(ValueAttributes("Width"));
    const CXMLTreeNode* height = root->FindChildByAttributes(ValueAttributes("Height"));
    if (!width || !height)
        return;
    if (GetPageDim().GetRealWidth() < width->GetFloatValue(0) ||
        GetPageDim().GetRealHeight() < height->GetFloatValue(0)) {
        ResourceMessageBox(papersheet::Module(), papersheet::IDS_SELECTION_TOO_LARGE, MB_OK);
        return;
    }
    if (RebuildPastedTools(*root))
        PageHasChanged(0);
}

int CPaperSheetPage::RebuildPastedTools(const CXMLTreeNode& root)
{
    const CXMLTreeNode* list = root.FindChild("ToolList");
    CPageManager* manager = GetPageManager() ? GetPageManager() : GetGlobalPageManager();
    if (!list || list->GetNumChildren() == 0)
        return 0;
    std::vector<CTool*> groups;
    for (int g = 0; g < list->GetNumChildren(); ++g) {
        const CXMLTreeNode* group = list->GetChild(g);
        CTool* previous = nullptr;
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            CTool* tool = manager->GetToolManager()->New(group->GetChild(i));
            if (!tool)
                continue;
            CToolDim& dim = tool->GetDim();
            double x = dim.GetRealXPos(), y = dim.GetRealYPos();
            if (pasteCounter_ > 0) {
                x += kPasteOffset * pasteCounter_;
                y += kPasteOffset * pasteCounter_;
                dim.SetRealXPos(x);
                dim.SetRealYPos(y);
            }
            const QPoint point(static_cast<int>(x * GetPixelToUnitWidthRatio()),
                               static_cast<int>(y * GetPixelToUnitHeightRatio()));
            CToolDim placed;
            CalculateCreationPosAndSize(tool, point, placed);
            if (!tool->PlaceOnPage(&placed, this)) {
                manager->GetToolManager()->Delete(tool);
                continue;
            }
            tool->AfterPaste();
            MoveToolToFront(tool);
            tool->LinkToGroup(previous);
            previous = tool;
        }
        if (previous)
            groups.push_back(previous);
    }
    for (CTool* group : groups) {
        CTool* member = group;
        do {
            member->Select(0, 1);
            member = member->GetNextInGroup();
        } while (member != group);
        if (!group->CheckGroup())
            group->RepairGroup();
    }
    return 1;
}
