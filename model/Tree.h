#pragma once
// CTree, the small intrusive tree under the category tree, the entry tree and the folder tree
// model. The tree owns its root; every node owns its descendants and is deleted through its
// virtual destructor, so a derived node frees what it holds. Children keep their order of
// insertion: a new child is always the last one.
//
// Threads: the tree has no lock; a derived tree shared between threads locks around these
// operations itself.

class CTree {
public:
    class Node {
    public:
        Node() = default;
        virtual ~Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        Node* GetParent() const { return parent; }
        Node* GetFirstChild() const { return firstChild; }
        Node* GetLastChild() const { return lastChild; }
        Node* GetPrevSibling() const { return prevSibling; }
        Node* GetNextSibling() const { return nextSibling; }

    private:
        friend class CTree;

        Node* parent = nullptr;
        Node* firstChild = nullptr;
        Node* lastChild = nullptr;
        Node* prevSibling = nullptr;
        Node* nextSibling = nullptr;
    };

    // Takes the root over.
    explicit CTree(Node* root) : root(root) {}
    // Deletes every node, children before their parents.
    virtual ~CTree();
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;

    Node* GetRoot() const { return root; }
    // Appends the node, with any children it has, as the parent's last child.
    void AddChild(Node* parent, Node* node);
    // Deletes all descendants of the node, depth first; the node stays, childless.
    void DeleteChildren(Node* node);
    // Deletes the node with its subtree after unlinking it; the root is refused.
    void RemoveNode(Node* node);
    // Appends the node with its subtree as the new parent's last child. A move below the
    // node itself or one of its descendants would cut the subtree off the tree: refused.
    void MoveNode(Node* newParent, Node* node);

private:
    static void Unlink(Node* node);

    Node* const root;
};
