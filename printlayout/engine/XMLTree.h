#pragma once
// The engine's XML trees: pages, templates, the page hand-over and the clipboard are trees of
// `CXMLTreeNode`s, written to UTF-8 text by `CXMLTree::GetXML` and read back by
// `ParseXMLTreeNode`.
//
// A node has a name, attributes (name and value pairs, shown to callers as the attribute
// text `id="Width"`), a content text and child nodes, which it owns. Typed value nodes carry
// one value under an id: "String" (the text), "Bool" ("TRUE" or "FALSE"), "Int" (decimal) and
// "Float" (shortest text that reads back the same double); callers find a value node by its
// attribute text alone.
//
// The text form: each element on a line of its own, indented by its depth; an element
// without content or children is written empty ("<Page/>"). Names must be XML names; text
// and attribute values are escaped ("&amp;", "&lt;", "&gt;", "&quot;", and character
// references for white space where it would be lost: carriage returns everywhere, tabs and
// line breaks in attributes, and every white space character in the content of an element
// that has children, whose literal white space is layout). So every tree reads back exactly.
//
// Text that an XML document cannot hold (bytes that are not UTF-8, control characters other
// than tab, line break and carriage return) is refused when a node is made; the reader
// refuses it too, with everything else that is not well-formed, and nests at most
// kMaxXMLTreeDepth elements deep.
//
// A tree is used by one thread at a time.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kMaxXMLTreeDepth = 256;

class CXMLTreeNode {
public:
    using Attribute = std::pair<std::string, std::string>;

    // Use the NewNode family: they check the texts.
    CXMLTreeNode(std::string name, std::vector<Attribute> attributes, std::string content);
    CXMLTreeNode(const CXMLTreeNode&) = delete;
    CXMLTreeNode& operator=(const CXMLTreeNode&) = delete;
    ~CXMLTreeNode();

    const std::string& GetName() const { return name_; }
    const std::string& GetContent() const { return content_; }
    // False, with nothing changed, for text a document cannot hold.
    bool SetContent(std::string content);
    // The attributes as written in a tag, values unescaped: `id="Width"`; "" without any.
    std::string GetAttributes() const;
    const std::vector<Attribute>& GetAttributeList() const { return attributes_; }
    // The value of the named attribute; "" when there is none.
    std::string GetAttribute(std::string_view name) const;

    CXMLTreeNode* GetParent() const { return parent_; }
    int GetNumChildren() const { return static_cast<int>(children_.size()); }
    // Null outside 0 .. GetNumChildren() - 1.
    CXMLTreeNode* GetChild(int index) const;
    // The node takes the child, which has no parent (a child of another node is taken out
    // of it first with RemoveChild).
    void AddChild(std::unique_ptr<CXMLTreeNode> child);
    // Takes the child out and gives it to the caller; null when it is not a child.
    std::unique_ptr<CXMLTreeNode> RemoveChild(CXMLTreeNode* child);

    // The first child with that name, or with exactly that attribute text; null when none.
    CXMLTreeNode* FindChild(std::string_view name) const;
    CXMLTreeNode* FindChildByAttributes(std::string_view attributes) const;
    // The first value node under this one with that id, of any type.
    CXMLTreeNode* FindValue(std::string_view id) const;

    // The values of typed nodes; fallback when the content does not read as the type.
    bool GetBoolValue(bool fallback) const;
    int GetIntValue(int fallback) const;
    double GetFloatValue(double fallback) const;

    // The node's text (no top tag) and its length in bytes.
    std::string ToXML() const;
    std::size_t GetNeededFileSize() const;
    // Writes the text and a terminating zero into buffer; false when size cannot hold both.
    bool GetXML(char* buffer, std::size_t size) const;

    // Writes the element at the given depth of indentation.
    void Write(std::string& out, int depth) const;

private:
    std::string name_;
    std::vector<Attribute> attributes_;
    std::string content_;
    std::vector<std::unique_ptr<CXMLTreeNode>> children_;
    CXMLTreeNode* parent_ = nullptr;
};

// A tree: a root node, which it owns, and a top tag written before it (the XML declaration
// by default; the clipboard sets it empty).
class CXMLTree {
public:
    static constexpr const char* kDefaultTopTag = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    explicit CXMLTree(CXMLTreeNode* root = nullptr) : root_(root) {}
    explicit CXMLTree(std::unique_ptr<CXMLTreeNode> root) : root_(std::move(root)) {}

    CXMLTreeNode* GetRoot() const { return root_.get(); }
    // Deletes the old root.
    void SetRoot(std::unique_ptr<CXMLTreeNode> root) { root_ = std::move(root); }
    // Gives the root to the caller; the tree is then empty.
    std::unique_ptr<CXMLTreeNode> DetachRoot() { return std::move(root_); }
    void SetTopTag(std::string topTag) { topTag_ = std::move(topTag); }
    const std::string& GetTopTag() const { return topTag_; }

    // The whole text with a terminating zero; null without a root.
    std::unique_ptr<char[]> GetXML() const;
    // The same as a string ("" without a root).
    std::string ToXML() const;

private:
    std::unique_ptr<CXMLTreeNode> root_;
    std::string topTag_ = kDefaultTopTag;
};

// The NewNode family. Each makes a node and, with a parent, hands it to the parent (which
// then owns it); without one the caller owns it. Null, with nothing made, when the name is
// not an XML name or a text cannot be held in a document; NewNode's attribute text is
// `name="value"` pairs separated by white space (values unescaped), and null too when it does
// not read so.
CXMLTreeNode* NewNode(std::string_view name, std::string_view attributes, std::string_view content,
                      CXMLTreeNode* parent);
CXMLTreeNode* NewStringNode(std::string_view id, std::string_view value, CXMLTreeNode* parent);
CXMLTreeNode* NewBoolNode(std::string_view id, bool value, CXMLTreeNode* parent);
CXMLTreeNode* NewIntNode(std::string_view id, int value, CXMLTreeNode* parent);
CXMLTreeNode* NewFloatNode(std::string_view id, double value, CXMLTreeNode* parent);

// The attribute text of a value node with that id: `id="Width"`.
std::string ValueAttributes(std::string_view id);
// 1 for Y, T, YES, TRUE, 1; 0 for N, F, NO, FALSE, 0 (case ignored); -1 for anything else.
int ParseTruthWord(std::string_view text);

// Reads a document's text into a tree: an optional declaration, comments and processing
// instructions, one root element, nothing else. Null for anything that is not well-formed,
// text a document cannot hold, or nesting past kMaxXMLTreeDepth.
std::unique_ptr<CXMLTreeNode> ParseXMLTreeNode(std::string_view text);

namespace engine::xml {
// True when the text is UTF-8 with no character XML 1.0 refuses.
bool IsDocumentText(std::string_view text);
bool IsName(std::string_view name);
} // namespace engine::xml
