#include "printlayout/engine/PageFactory.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/XMLTree.h"

#include <cstring>
#include <fstream>
#include <string>

CXMLTreeNode* CPageFactory::CreateXMLTreeNode(const char* path) const
{
    if (!path)
        return nullptr;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxPageFileSize)
        return nullptr;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size))
        return nullptr;
    return CreateXMLTreeNodeFromBuffer(text.data(), text.size());
}

CXMLTreeNode* CPageFactory::CreateXMLTreeNodeFromBuffer(const char* text) const
{
    return text ? CreateXMLTreeNodeFromBuffer(text, std::strlen(text)) : nullptr;
}

CXMLTreeNode* CPageFactory::CreateXMLTreeNodeFromBuffer(const char* bytes, std::size_t length) const
{
    if (!bytes)
        return nullptr;
    return ParseXMLTreeNode(std::string_view(bytes, length)).release();
}

CXMLTreeNode* CPageFactory::CreateXMLTreeNodeFromClipboard() const
{
    const std::string text = GetGlobalPageManager()->GetClipboardText();
    return text.empty() ? nullptr : CreateXMLTreeNodeFromBuffer(text.data(), text.size());
}
