#include "catalogue/tables/ExchangeDocument.h"

#include "core/XmlDocument.h"

#include <cstdlib>

namespace {

template <class T> T* ItemAt(const std::vector<std::unique_ptr<T>>& items, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
}

XmlNode* TextNode(const char* name, const std::string& text)
{
    auto* node = new XmlNode(name);
    node->SetText(text.c_str());
    return node;
}

void AppendText(XmlNode& parent, const char* name, const std::string& text)
{
    parent.AppendChild(TextNode(name, text));
}

void AppendOptional(XmlNode& parent, const char* name, const std::optional<std::string>& text)
{
    if (text)
        AppendText(parent, name, *text);
}

// listName holding one itemName element per text, each with the text as its Name.
void AppendNameList(XmlNode& parent, const char* listName, const char* itemName, const std::vector<std::string>& names)
{
    auto* list = new XmlNode(listName);
    parent.AppendChild(list);
    for (const std::string& name : names) {
        auto* item = new XmlNode(itemName);
        list->AppendChild(item);
        AppendText(*item, "Name", name);
    }
}

XmlNode* AssetNode(const xmlAsset& asset)
{
    auto* node = new XmlNode("Asset");
    AppendText(*node, "Name", asset.name);
    AppendText(*node, "Folder", asset.folder);
    AppendText(*node, "FileType", asset.fileType);
    AppendText(*node, "ImageType", asset.imageType);
    AppendText(*node, "SortOrder", std::to_string(asset.sortOrder));
    AppendText(*node, "CRC", std::to_string(asset.crc));
    AppendOptional(*node, "DBDate", asset.dbDate);
    AppendOptional(*node, "Caption", asset.caption);
    AppendOptional(*node, "Author", asset.author);
    AppendOptional(*node, "Notes", asset.notes);
    AppendText(*node, "Rating", std::to_string(asset.rating));
    AppendNameList(*node, "AssetKeywordList", "AssetKeyword", asset.keywords);
    AppendNameList(*node, "AssetCategoryList", "AssetCategory", asset.categories);
    return node;
}

XmlNode* RootNode(const xmlRemovableRoot& root)
{
    auto* node = new XmlNode("RemovableRoot");
    AppendText(*node, "Name", root.name);
    AppendText(*node, "DiscID", root.discId);
    AppendText(*node, "RootType", root.rootType);
    AppendText(*node, "SysPath", root.systemPath);
    AppendText(*node, "DBRootPath", root.catalogueRootPath);
    return node;
}

XmlNode* CategoryNode(const xmlBCategory& category, int depth)
{
    auto* node = new XmlNode("Category");
    AppendText(*node, "Name", category.name);
    AppendText(*node, "Attributes", std::to_string(category.attributes));
    if (category.iconId != 0)
        AppendText(*node, "IconID", std::to_string(category.iconId));
    AppendOptional(*node, "NewName", category.newName);
    if (category.GetChildCount() > 0 && depth < kCategoryDepthLimit) {
        auto* list = new XmlNode("CategoryList");
        node->AppendChild(list);
        for (std::int32_t i = 0; i < category.GetChildCount(); ++i)
            list->AppendChild(CategoryNode(*category.GetChild(i), depth + 1));
    }
    return node;
}

XmlNode* KeywordNode(const xmlKeyword& keyword)
{
    auto* node = new XmlNode("Keyword");
    AppendText(*node, "Name", keyword.name);
    AppendOptional(*node, "NewName", keyword.newName);
    return node;
}

// ---- reading

std::optional<std::string> OptionalText(const XmlNode& parent, const char* name)
{
    XmlNode* node = parent.FirstChildNamed(name);
    if (!node)
        return std::nullopt;
    return std::string(node->GetText() ? node->GetText() : "");
}

std::string Text(const XmlNode& parent, const char* name)
{
    return OptionalText(parent, name).value_or(std::string());
}

long long Number(const XmlNode& parent, const char* name)
{
    const std::string text = Text(parent, name);
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::vector<std::string> NameList(const XmlNode& parent, const char* listName, const char* itemName)
{
    std::vector<std::string> names;
    XmlNode* list = parent.FirstChildNamed(listName);
    if (!list)
        return names;
    XmlSelection<XmlNode>& items = list->FindChild(itemName);
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        names.push_back(Text(*items.GetAt(i), "Name"));
    return names;
}

std::unique_ptr<xmlAsset> ReadAsset(const XmlNode& node)
{
    auto asset = std::make_unique<xmlAsset>();
    asset->name = Text(node, "Name");
    asset->folder = Text(node, "Folder");
    asset->fileType = Text(node, "FileType");
    asset->imageType = Text(node, "ImageType");
    asset->sortOrder = static_cast<std::int32_t>(Number(node, "SortOrder"));
    asset->crc = static_cast<std::uint32_t>(Number(node, "CRC"));
    asset->rating = static_cast<std::int32_t>(Number(node, "Rating"));
    asset->dbDate = OptionalText(node, "DBDate");
    asset->caption = OptionalText(node, "Caption");
    asset->author = OptionalText(node, "Author");
    asset->notes = OptionalText(node, "Notes");
    asset->keywords = NameList(node, "AssetKeywordList", "AssetKeyword");
    asset->categories = NameList(node, "AssetCategoryList", "AssetCategory");
    return asset;
}

std::unique_ptr<xmlRemovableRoot> ReadRoot(const XmlNode& node)
{
    auto root = std::make_unique<xmlRemovableRoot>();
    root->name = Text(node, "Name");
    root->discId = Text(node, "DiscID");
    root->rootType = Text(node, "RootType");
    root->systemPath = Text(node, "SysPath");
    root->catalogueRootPath = Text(node, "DBRootPath");
    return root;
}

// The category of node with its descendants; null when they nest deeper than the limit.
std::unique_ptr<xmlBCategory> ReadCategory(XmlNode& node, int depth)
{
    if (depth >= kCategoryDepthLimit)
        return nullptr;
    auto category = std::make_unique<xmlBCategory>();
    category->name = Text(node, "Name");
    category->attributes = static_cast<std::int32_t>(Number(node, "Attributes"));
    category->iconId = static_cast<std::int32_t>(Number(node, "IconID"));
    category->newName = OptionalText(node, "NewName");
    if (XmlNode* list = node.FirstChildNamed("CategoryList")) {
        XmlSelection<XmlNode>& children = list->FindChild("Category");
        for (std::int32_t i = 0; i < children.GetCount(); ++i) {
            std::unique_ptr<xmlBCategory> child = ReadCategory(*children.GetAt(i), depth + 1);
            if (!child)
                return nullptr;
            category->AppendChild(child.release());
        }
    }
    return category;
}

} // namespace

void xmlBCategory::AppendChild(xmlBCategory* child)
{
    if (child)
        children_.emplace_back(child);
}

xmlBCategory* xmlBCategory::GetChild(std::int32_t index) const
{
    return ItemAt(children_, index);
}

const xmlKeyword* xmlExchangeDocument::GetKeyword(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < keywords_.size()
               ? &keywords_[static_cast<std::size_t>(index)]
               : nullptr;
}

void xmlExchangeDocument::AddCategory(xmlBCategory* category)
{
    if (category)
        categories_.emplace_back(category);
}

xmlBCategory* xmlExchangeDocument::GetCategory(std::int32_t index) const
{
    return ItemAt(categories_, index);
}

void xmlExchangeDocument::AddAsset(xmlAsset* asset)
{
    if (asset)
        assets_.emplace_back(asset);
}

void xmlExchangeDocument::AddRemovableRoot(xmlRemovableRoot* root)
{
    if (root)
        roots_.emplace_back(root);
}

xmlAsset* xmlExchangeDocument::GetAsset(std::int32_t index) const
{
    return ItemAt(assets_, index);
}

xmlRemovableRoot* xmlExchangeDocument::GetRemovableRoot(std::int32_t index) const
{
    return ItemAt(roots_, index);
}

std::string xmlExchangeDocument::Write() const
{
    XmlDocument document;
    document.CreateRoot(1);
    auto* top = new XmlNode("QORDB");
    document.GetRoot()->AppendChild(top);
    if (!version.empty())
        AppendText(*top, "Version", version);
    if (!keywords_.empty()) {
        auto* list = new XmlNode("KeywordList");
        top->AppendChild(list);
        for (const xmlKeyword& keyword : keywords_)
            list->AppendChild(KeywordNode(keyword));
    }
    if (!categories_.empty()) {
        auto* list = new XmlNode("CategoryList");
        top->AppendChild(list);
        for (const auto& category : categories_)
            list->AppendChild(CategoryNode(*category, 0));
    }
    auto* assets = new XmlNode("AssetList");
    top->AppendChild(assets);
    for (const auto& asset : assets_)
        assets->AppendChild(AssetNode(*asset));
    auto* roots = new XmlNode("RemovableRootList");
    top->AppendChild(roots);
    for (const auto& root : roots_)
        roots->AppendChild(RootNode(*root));
    std::string out;
    document.Write(out);
    return out;
}

std::unique_ptr<xmlExchangeDocument> xmlExchangeDocument::Read(const char* text)
{
    XmlDocument document;
    if (!text || !document.Parse(text))
        return nullptr;
    XmlNode* top = document.GetRoot();
    if (top && top->IsDeclaration())
        top = top->FirstChildNamed("QORDB");
    if (!top || top->GetName() != "QORDB")
        return nullptr;
    auto result = std::make_unique<xmlExchangeDocument>();
    result->version = Text(*top, "Version");
    if (XmlNode* keywords = top->FirstChildNamed("KeywordList")) {
        XmlSelection<XmlNode>& list = keywords->FindChild("Keyword");
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            xmlKeyword keyword;
            keyword.name = Text(*list.GetAt(i), "Name");
            keyword.newName = OptionalText(*list.GetAt(i), "NewName");
            result->AddKeyword(keyword);
        }
    }
    if (XmlNode* categories = top->FirstChildNamed("CategoryList")) {
        XmlSelection<XmlNode>& list = categories->FindChild("Category");
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            std::unique_ptr<xmlBCategory> category = ReadCategory(*list.GetAt(i), 0);
            if (!category)
                return nullptr;
            result->AddCategory(category.release());
        }
    }
    if (XmlNode* assets = top->FirstChildNamed("AssetList")) {
        XmlSelection<XmlNode>& list = assets->FindChild("Asset");
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            result->AddAsset(ReadAsset(*list.GetAt(i)).release());
    }
    if (XmlNode* roots = top->FirstChildNamed("RemovableRootList")) {
        XmlSelection<XmlNode>& list = roots->FindChild("RemovableRoot");
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            result->AddRemovableRoot(ReadRoot(*list.GetAt(i)).release());
    }
    return result;
}
