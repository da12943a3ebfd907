#include "model/Tree.h"

CTree::~CTree()
{
    DeleteChildren(root);
    delete root;
}

void CTree::AddChild(Node* parent, Node* node)
{
    node->parent = parent;
    node->prevSibling = parent->lastChild;
    if (parent->lastChild)
        parent->lastChild->nextSibling = node;
    else
        parent->firstChild = node;
    parent->lastChild = node;
    node->nextSibling = nullptr;
}

void CTree::DeleteChildren(Node* node)
{
    Node* child = node->firstChild;
    while (child) {
        Node* next = child->nextSibling;
        DeleteChildren(child);
        delete child;
        child = next;
    }
    node->firstChild = nullptr;
    node->lastChild = nullptr;
}

void CTree::Unlink(Node* node)
{
    Node* parent = node->parent;
    if (node->prevSibling)
        node->prevSibling->nextSibling = node->nextSibling;
    else if (parent)
        parent->firstChild = node->nextSibling;
    if (node->nextSibling)
        node->nextSibling->prevSibling = node->prevSibling;
    else if (parent)
        parent->lastChild = node->prevSibling;
    node->parent = nullptr;
    node->prevSibling = nullptr;
    node->nextSibling = nullptr;
}

void CTree::RemoveNode(Node* node)
{
    if (!node || node == root)
        return;
    DeleteChildren(node);
    Unlink(node);
    delete node;
}

void CTree::MoveNode(Node* newParent, Node* node)
{
    if (!node || !newParent || node == root)
        return;
    for (Node* above = newParent; above; above = above->parent)
        if (above == node)
            return;
    Unlink(node);
    AddChild(newParent, node);
}
