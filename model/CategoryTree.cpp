#include "model/Category.h"

#include "model/DataManagerContext.h"

#include <strings.h>

#include <cstdio>

CCategoryTree::CCategoryTree(CCategoryTreeNode* root, CDataManagerContext* context)
    : CTree(root), manager(context ? context->GetCategoryManager() : nullptr)
{
}

CCategory* CCategoryTree::GetNodeCategory(Node* node)
{
    return node ? static_cast<CCategoryTreeNode*>(node)->category : nullptr;
}

std::string CCategoryTree::GetNodeName(Node* node) const
{
    CCategory* category = GetNodeCategory(node);
    return category ? category->GetName() : std::string();
}

namespace {

bool HasID(CTree::Node* node, std::int64_t id)
{
    CCategory* category = CCategoryTree::GetNodeCategory(node);
    return category && category->GetID() == id;
}

CTree::Node* FindInSubtree(CTree::Node* node, std::int64_t id)
{
    if (!node)
        return nullptr;
    if (HasID(node, id))
        return node;
    for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (CTree::Node* found = FindInSubtree(child, id))
            return found;
    }
    return nullptr;
}

} // namespace

CTree::Node* CCategoryTree::FindNodeByID(Node* start, std::int64_t id, bool recursive) const
{
    if (recursive)
        return FindInSubtree(start, id);
    for (Node* child = GetFirstChild(start); child; child = child->GetNextSibling()) {
        if (HasID(child, id))
            return child;
    }
    return nullptr;
}

CTree::Node* CCategoryTree::FindChildByName(Node* parent, const std::string& name) const
{
    for (Node* child = GetFirstChild(parent ? parent : GetRoot()); child; child = child->GetNextSibling()) {
        CCategory* category = GetNodeCategory(child);
        if (category && strcasecmp(category->GetName().c_str(), name.c_str()) == 0)
            return child;
    }
    return nullptr;
}

void CCategoryTree::MakeUniqueChildName(Node* parent, std::string& name) const
{
    std::string candidate = name;
    for (int i = 2; FindChildByName(parent, candidate); ++i) {
        char number[16];
        std::snprintf(number, sizeof(number), " (%d)", i);
        candidate = name + number;
    }
    name = candidate;
}

CTree::Node* CCategoryTree::FindTopLevelWithFlags(std::int32_t mask) const
{
    for (Node* child = GetRoot()->GetFirstChild(); child; child = child->GetNextSibling()) {
        CCategory* category = GetNodeCategory(child);
        if (category && (category->GetAttributes() & mask) == mask)
            return child;
    }
    return nullptr;
}

bool CCategoryTree::CanEdit(Node* node)
{
    CCategory* category = GetNodeCategory(node);
    return category && !(category->GetAttributes() & kCategoryBuiltIn);
}

void CCategoryTree::AddChildNode(Node* parent, Node* node)
{
    AddChild(parent ? parent : GetRoot(), node);
}

CTree::Node* CCategoryTree::AddCategory(Node* parent, const std::string& name, std::int32_t iconID)
{
    Node* node = nullptr;
    if (!manager)
        return nullptr;
    manager->CreateCategory(parent, name, &node, iconID);
    if (!node)
        return nullptr;
    if (!parent)
        SetRootIconEntry(GetNodeCategory(node)->GetRootID(), iconID);
    AddChildNode(parent, node);
    return node;
}

// The pane shows the tree as the catalogue has it, so a change that the catalogue did not
// store is not shown either.
int CCategoryTree::RenameNode(Node* node, const std::string& name)
{
    CCategory* category = GetNodeCategory(node);
    if (!category || !manager)
        return 0;
    int status = IsTopLevel(node) ? manager->RenameCategory(category->GetRootID(), name, 1)
                                  : manager->RenameCategory(category->GetID(), name, 0);
    if (status != kFacadeSuccess)
        return 0;
    category->SetName(name);
    return 1;
}

int CCategoryTree::DeleteNode(Node* node, int write)
{
    CCategory* category = GetNodeCategory(node);
    if (!category || node == GetRoot())
        return 0;
    if (write) {
        if (!manager)
            return 0;
        int status = IsTopLevel(node) ? manager->DeleteCategoryRoot(category->GetRootID())
                                      : manager->DeleteCategory(category->GetID(), 1);
        if (status != kFacadeSuccess)
            return 0;
    }
    CTree::RemoveNode(node);
    return 1;
}

bool CCategoryTree::MoveNode(Node* target, Node* node)
{
    CCategory* category = GetNodeCategory(node);
    CCategory* targetCategory = GetNodeCategory(target);
    if (!category || !targetCategory || !manager)
        return false;
    std::int64_t targetRoot = targetCategory->GetRootID();
    int status = manager->MoveCategory(category->GetID(), &targetRoot, targetCategory->GetID(),
                                       GetRootIconFromCatalogue(node));
    if (status != kFacadeSuccess)
        return false;
    CTree::MoveNode(target, node);
    SetRootIDRecursive(node, targetRoot);
    return true;
}

bool CCategoryTree::CopyNode(Node* target, Node* node, Node** out)
{
    CCategory* category = GetNodeCategory(node);
    if (!category || !manager)
        return false;
    CCategory* targetCategory = GetNodeCategory(target);
    std::int64_t targetRoot = targetCategory ? targetCategory->GetRootID() : 0;
    std::int64_t targetID = targetCategory ? targetCategory->GetID() : 0;
    std::int64_t newID = 0;
    manager->CopyCategory(category->GetID(), &targetRoot, targetID, GetRootIconFromCatalogue(node), &newID);
    if (newID == 0)
        return false;
    if (out)
        *out = FindNodeByID(target, newID, true);
    return true;
}

bool CCategoryTree::MergeNodes(Node* node, Node* into)
{
    CCategory* category = GetNodeCategory(node);
    CCategory* intoCategory = GetNodeCategory(into);
    if (!category || !intoCategory)
        return false;
    if (manager)
        manager->MergeCategories(category->GetID(), intoCategory->GetID());
    return true;
}

void CCategoryTree::AssignEntries(Node* node, CDirRefTable* entries, RefCountPtr<CThreadStore::CQuitThread> quit)
{
    CCategory* category = GetNodeCategory(node);
    if (category && manager)
        manager->AssignEntries(category->GetID(), entries, std::move(quit));
}

void CCategoryTree::RemoveEntries(Node* node, CDirRefTable* entries)
{
    CCategory* category = GetNodeCategory(node);
    if (category && manager)
        manager->RemoveEntriesFromCategory(category->GetID(), entries);
}

void CCategoryTree::SetRootIcon(Node* node, std::int32_t iconID, int write)
{
    CCategory* category = GetNodeCategory(node);
    if (!category)
        return;
    if (write && manager)
        manager->SetRootIcon(category->GetRootID(), iconID);
    SetRootIconEntry(category->GetRootID(), iconID);
}

std::int32_t CCategoryTree::GetRootIconFromCatalogue(Node* node) const
{
    CCategory* category = GetNodeCategory(node);
    return category && manager ? manager->GetRootIcon(category->GetRootID()) : 0;
}

bool CCategoryTree::LookupNodeRootIcon(Node* node, std::int32_t* iconID) const
{
    CCategory* category = GetNodeCategory(node);
    return category && LookupRootIcon(category->GetRootID(), iconID);
}

bool CCategoryTree::LookupRootIcon(std::int64_t rootID, std::int32_t* iconID) const
{
    auto it = rootIcons.find(static_cast<std::uint32_t>(rootID));
    if (it == rootIcons.end())
        return false;
    *iconID = it->second;
    return true;
}

void CCategoryTree::SetRootIconEntry(std::int64_t rootID, std::int32_t iconID)
{
    rootIcons[static_cast<std::uint32_t>(rootID)] = iconID;
}

void CCategoryTree::SetRootIDRecursive(Node* node, std::int64_t rootID)
{
    if (CCategory* category = GetNodeCategory(node))
        category->SetRootID(rootID);
    for (Node* child = GetFirstChild(node); child; child = child->GetNextSibling())
        SetRootIDRecursive(child, rootID);
}
