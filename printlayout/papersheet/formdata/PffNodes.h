#pragma once
// The nodes of a form-data tree. A node owns its children and destroys them, first to last,
// when it is destroyed; every node writes itself as text (Serialize), in two passes: one that
// only counts the bytes (no buffer) and one that fills a buffer of exactly that size.
//
// Written texts escape what would end them early ("&", "<", ">" and, in attribute values, the
// double quote), so that ids, texts and tag attributes holding those characters read back;
// data runs are length-prefixed and written raw.
//
// A tree is used by one thread at a time.

#include "printlayout/papersheet/formdata/PffGuid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The element names, which are the node kinds' identity.
namespace pffname {
inline constexpr const char* kRoot = "PFF";
inline constexpr const char* kHeader = "Header";
inline constexpr const char* kSectionList = "SectionList";
inline constexpr const char* kSection = "Section";
inline constexpr const char* kDefinition = "Definition";
inline constexpr const char* kBlockList = "BlockList";
inline constexpr const char* kBlock = "Block";
inline constexpr const char* kReference = "Reference";
inline constexpr const char* kInsert = "Insert";
inline constexpr const char* kReal = "Real";
inline constexpr const char* kInteger = "Integer";
inline constexpr const char* kBoolean = "Boolean";
inline constexpr const char* kText = "Text";
inline constexpr const char* kTransform = "Transform";
inline constexpr const char* kData = "DATANODE";
} // namespace pffname

class CPffTreeNode {
public:
    CPffTreeNode() = default;
    CPffTreeNode(const CPffTreeNode&) = delete;
    CPffTreeNode& operator=(const CPffTreeNode&) = delete;
    virtual ~CPffTreeNode();

    virtual int GetChildCount() const { return childCount_; }
    virtual CPffTreeNode* GetParent() const { return parent_; }
    virtual CPffTreeNode* GetFirstChild() const { return firstChild_; }
    virtual CPffTreeNode* GetLastChild() const { return lastChild_; }
    virtual CPffTreeNode* GetNextSibling() const { return next_; }
    virtual CPffTreeNode* GetPreviousSibling() const { return previous_; }
    // 1 on success, 0 (nothing changed) for none, a node that already has a parent, or, for
    // InsertChildAfter, an after that is not a child of this node.
    virtual int AppendChild(CPffTreeNode* node);
    virtual int InsertChildAfter(CPffTreeNode* node, CPffTreeNode* after);
    // Unlinks a child without destroying it (the caller owns it then).
    virtual int RemoveChild(CPffTreeNode* node);
    // Writes the node's text at buffer + length (when there is a buffer) and adds its size to
    // length.
    virtual void Serialize(char* buffer, std::int64_t& length) const = 0;

private:
    int childCount_ = 0;
    CPffTreeNode* parent_ = nullptr;
    CPffTreeNode* previous_ = nullptr;
    CPffTreeNode* next_ = nullptr;
    CPffTreeNode* firstChild_ = nullptr;
    CPffTreeNode* lastChild_ = nullptr;
};

// A named element: Header, SectionList, Definition, BlockList.
class CPffNode : public CPffTreeNode {
public:
    explicit CPffNode(const char* elementName) : elementName_(elementName) {}

    // Not owned; "" for tags.
    const char* GetElementName() const { return elementName_; }
    bool Is(const char* elementName) const { return std::string_view(elementName_) == elementName; }

    void Serialize(char* buffer, std::int64_t& length) const override;
    // The end tag; for a node without children the opening tag just written becomes an
    // empty-element tag instead.
    virtual void WriteEnd(char* buffer, std::int64_t& length, int hasChildren) const;

protected:
    // The children, first to last, then the end.
    void SerializeContent(char* buffer, std::int64_t& length) const;
    // The name that ends the element.
    virtual std::string_view EndName() const { return elementName_; }

private:
    const char* elementName_;
};

// The element name of a node of a tree, "" for none.
const char* PffElementName(const CPffTreeNode* node);

class CPffRootNode : public CPffNode {
public:
    CPffRootNode() : CPffNode(pffname::kRoot) {}
    void Serialize(char* buffer, std::int64_t& length) const override;

    int transformed = 0;
};

// A section or a block.
class CPffIdNode : public CPffNode {
public:
    explicit CPffIdNode(const char* elementName) : CPffNode(elementName) {}
    void Serialize(char* buffer, std::int64_t& length) const override;

    PffGuid id;
};

class CPffReferenceNode : public CPffNode {
public:
    CPffReferenceNode() : CPffNode(pffname::kReference) {}
    void Serialize(char* buffer, std::int64_t& length) const override;

    // None when the reference names the section that holds it.
    CPffIdNode* section = nullptr;
    CPffIdNode* block = nullptr;
    // The cursor's stack of open references.
    CPffReferenceNode* previousOpen = nullptr;
};

class CPffInsertNode : public CPffNode {
public:
    explicit CPffInsertNode(std::string insertId) : CPffNode(pffname::kInsert), id(std::move(insertId)) {}
    void Serialize(char* buffer, std::int64_t& length) const override;

    std::string id;
    CPffInsertNode* previousOpen = nullptr;
};

class CPffTagNode : public CPffNode {
public:
    CPffTagNode(std::string tagName, std::string attributeText)
        : CPffNode(""), name(std::move(tagName)), attributes(std::move(attributeText))
    {
    }
    void Serialize(char* buffer, std::int64_t& length) const override;

    std::string name;
    // Written after the name as it is, apart from the escapes.
    std::string attributes;
    // The cursor's insert depth when the tag was opened.
    int insertDepth = 0;
    CPffTagNode* previousOpen = nullptr;

protected:
    std::string_view EndName() const override { return name; }
};

// Real, Integer, Boolean, Text or Transform, by its element name; holds no children.
class CPffValueNode : public CPffNode {
public:
    CPffValueNode(const char* elementName, std::string valueId) : CPffNode(elementName), id(std::move(valueId)) {}
    int AppendChild(CPffTreeNode*) override { return 0; }
    int InsertChildAfter(CPffTreeNode*, CPffTreeNode*) override { return 0; }
    int RemoveChild(CPffTreeNode*) override { return 0; }
    void Serialize(char* buffer, std::int64_t& length) const override;

    std::string id;
    double real = 0;
    // Integer, Transform, and Boolean (0 or 1).
    std::int32_t integer = 0;
    std::string text;
};

// A raw byte run; holds no children.
class CPffDataNode : public CPffNode {
public:
    // length > 0; the bytes are copied.
    CPffDataNode(const void* bytes, std::int32_t length);
    int AppendChild(CPffTreeNode*) override { return 0; }
    int InsertChildAfter(CPffTreeNode*, CPffTreeNode*) override { return 0; }
    int RemoveChild(CPffTreeNode*) override { return 0; }
    void Serialize(char* buffer, std::int64_t& length) const override;

    // Followed by four zero bytes, so a run holding text reads as a zero-terminated string.
    const char* GetBytes() const { return bytes_.get(); }
    std::int32_t GetLength() const { return length_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::int32_t length_;
};
