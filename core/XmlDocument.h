#pragma once
// XmlDocument: the small in-memory XML tree of the command documents and project files.
// A document is written to one string and parsed back from one. It knows elements,
// attributes, one trimmed text per element and the entities &amp; &lt; &gt; &quot;; no
// comments or CDATA. The only character references are the ones it writes for control
// characters (XmlEscapeText). The top node is the declaration node "xml";
// the document element and everything else are its children.
//
// Text in the tree is in the system code page, which is UTF-8 here, so the document's
// UTF-8 flag changes the declaration it writes but no bytes.
//
// A document and its nodes are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An owned attribute pair.
struct XmlAttribute {
    std::string name;
    std::string value;
};

// The result of a query on a node: the matching items in order, with a read cursor. It
// stays valid until the node's next query of the same kind or a change to the node.
template <class T> class XmlSelection {
public:
    std::int32_t GetCount() const { return static_cast<std::int32_t>(items_.size()); }
    T* GetAt(std::int32_t index) const
    {
        return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)] : nullptr;
    }
    T* GetFirst()
    {
        cursor_ = 0;
        return GetAt(0);
    }
    T* GetNext() { return cursor_ < GetCount() ? GetAt(++cursor_) : nullptr; }

    void Fill(std::vector<T*> items)
    {
        items_ = std::move(items);
        cursor_ = 0;
    }

private:
    std::vector<T*> items_;
    std::int32_t cursor_ = 0;
};

class XmlNode {
public:
    explicit XmlNode(const char* name);
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode();

    const std::string& GetName() const { return name_; }
    // Null when the element has no text.
    const char* GetText() const { return hasText_ ? text_.c_str() : nullptr; }
    void SetText(const char* text);
    bool IsDeclaration() const { return declaration_; }
    void SetDeclaration(bool declaration) { declaration_ = declaration; }

    // The node takes ownership of the child; null is ignored.
    void AppendChild(XmlNode* child);
    void AddAttribute(const char* name, const char* value);

    std::int32_t GetChildCount() const { return static_cast<std::int32_t>(children_.size()); }
    XmlNode* GetChild(std::int32_t index) const;
    std::int32_t GetAttributeCount() const { return static_cast<std::int32_t>(attributes_.size()); }
    const XmlAttribute* GetAttributeAt(std::int32_t index) const;

    // Name comparisons are case-sensitive.
    XmlNode* FirstChildNamed(const char* name) const;
    XmlSelection<XmlNode>& FindChild(const char* name);
    XmlSelection<XmlNode>& GetAllChildren();
    XmlSelection<XmlAttribute>& GetAttribute(const char* name);
    // The value of the first attribute of that name, or null.
    const char* GetAttributeValue(const char* name) const;

private:
    std::vector<std::unique_ptr<XmlAttribute>> attributes_;
    std::vector<std::unique_ptr<XmlNode>> children_;
    std::string name_;
    std::string text_;
    bool hasText_ = false;
    bool declaration_ = false;
    XmlSelection<XmlAttribute> attributeSelection_;
    XmlSelection<XmlNode> childSelection_;
};

class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    virtual ~XmlDocument() = default;

    XmlNode* GetRoot() const { return root_.get(); }
    int IsUtf8() const { return utf8_; }

    // Makes the declaration node: version="1.0", and encoding="utf-8" when utf8 is set.
    void CreateRoot(int utf8);
    // Writes node, or the top node when null, with all its descendants, replacing out.
    void Write(std::string& out, const XmlNode* node = nullptr) const;
    // Builds a new tree; 1 on success, 0 on failure (the document keeps its previous tree).
    int Parse(const char* text);
    // The same over a block that need not end with a zero: at most size bytes are read, up to
    // the first zero if one comes earlier.
    int Parse(const char* text, std::size_t size);

protected:
    // A derived document may replace a parsed element text: return true and fill out.
    virtual bool TextHook(const std::string& text, std::string& out);

private:
    int ParseText(const std::string& s);

    std::unique_ptr<XmlNode> root_;
    int utf8_ = 0;
};

// The text with &, <, > (and, for attribute values, ") replaced by entities, and every control
// character (1-31) by a reference: tab, line feed and carriage return as "&#9;", "&#10;" and
// "&#13;", the others, which XML 1.0 cannot carry, as a reference to their private-use
// stand-in U+E000 + code ("&#xE001;" for 1).
std::string XmlEscapeText(const std::string& text);
std::string XmlEscapeAttribute(const std::string& text);
// Replaces &amp; &lt; &gt; &quot; and the control references above in one pass; anything else
// is kept as it stands.
std::string XmlDecodeEntities(const std::string& text);
