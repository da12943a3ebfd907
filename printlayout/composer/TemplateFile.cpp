#include "printlayout/composer/TemplateFile.h"

#include "platform/files/AtomicFile.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/XMLTree.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

std::string TemplateDeclaration()
{
    return ComposerString(IDS_TC_XML_DECLARATION);
}

namespace {

std::unique_ptr<CXMLTreeNode> PageTree(CPage* page)
{
    return page ? std::unique_ptr<CXMLTreeNode>(page->BuildXMLTreeNode(2)) : nullptr;
}

} // namespace

std::string TemplateDocumentText(CPage* page)
{
    auto root = PageTree(page);
    if (!root)
        return {};
    CXMLTree tree(std::move(root));
    tree.SetTopTag(TemplateDeclaration());
    return tree.ToXML();
}

std::string HandOverPageText(CPage* page)
{
    auto root = PageTree(page);
    return root ? root->ToXML() : std::string();
}

std::string TemplateNameWithExtension(const std::string& name)
{
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == ".xml")
            return name;
    }
    return name + ".xml";
}

bool HasForbiddenNameCharacter(const std::string& name)
{
    return name.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

SaveTarget CheckSaveTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return SaveTarget::Missing;
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & writable) == fs::perms::none ? SaveTarget::ReadOnly : SaveTarget::Writable;
}

bool WriteTemplateFile(const std::string& path, const std::string& text)
{
    return files::AtomicWriteFile(path, text) == ERROR_SUCCESS;
}
