#pragma once
// Page trees from outside: template files, the page hand-over's text and the clipboard. Each
// answers a tree the caller owns, or null when there is no text or it is not a well-formed
// page document (XMLTree.h); a file larger than kMaxPageFileSize is not read.
//
// Used on the user-interface thread (the clipboard) or any one thread at a time (files,
// buffers).

#include <cstddef>
#include <cstdint>

class CXMLTreeNode;

class CPageFactory {
public:
    static constexpr std::uint64_t kMaxPageFileSize = 64u << 20;

    CXMLTreeNode* CreateXMLTreeNode(const char* path) const;
    // text up to its first NUL.
    CXMLTreeNode* CreateXMLTreeNodeFromBuffer(const char* text) const;
    CXMLTreeNode* CreateXMLTreeNodeFromBuffer(const char* bytes, std::size_t length) const;
    // The clipboard's text in the page manager's format.
    CXMLTreeNode* CreateXMLTreeNodeFromClipboard() const;
};
