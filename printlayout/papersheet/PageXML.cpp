// The page's XML: the tree of a template (kind 0), a page content (1) or the full page (2),
// and its readers.
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PaperTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// The number of "_n" suffixes tried when a template's paper name is taken.
constexpr int kMaxNameSuffix = 97;

std::string LengthText(double value, int unit)
{
    char text[512];
    std::snprintf(text, sizeof text, "%lf%s", value, GetUnitName(unit));
    return text;
}

// The value node of the id under parent, of the given element name; null when none.
const CXMLTreeNode* ValueOf(const CXMLTreeNode& parent, const char* name, std::string_view id)
{
    const std::string attributes = ValueAttributes(id);
    for (int i = 0; i < parent.GetNumChildren(); ++i) {
        const CXMLTreeNode* child = parent.GetChild(i);
        if (child->GetName() == name && child->GetAttributes() == attributes)
            return child;
    }
    return nullptr;
}

void ReadTruth(const CXMLTreeNode& parent, std::string_view id, int& member)
{
    if (const CXMLTreeNode* node = ValueOf(parent, "Bool", id)) {
        const int truth = ParseTruthWord(node->GetContent());
        if (truth == 0 || truth == 1)
            member = truth;
    }
}

void ReadColour(const CXMLTreeNode& parent, std::string_view id, std::uint32_t& member)
{
    if (const CXMLTreeNode* node = ValueOf(parent, "Int", id))
        member = static_cast<std::uint32_t>(std::strtoll(node->GetContent().c_str(), nullptr, 10));
}

// The Properties element; false when a node could not be made.
bool BuildProperties(CXMLTreeNode& properties, const CPageDim& dim, int portrait, int autoRotate, int autoFill)
{
    return NewStringNode("Author", "", &properties) &&
           NewStringNode("Width", LengthText(dim.GetWidth(), dim.GetUnitType()), &properties) &&
           NewStringNode("Height", LengthText(dim.GetHeight(), dim.GetUnitType()), &properties) &&
           NewStringNode("Orientation", portrait == 1 ? "Portrait" : "Landscape", &properties) &&
           NewBoolNode("AutoRotate", autoRotate != 0, &properties) &&
           NewBoolNode("AutoFill", autoFill != 0, &properties);
}

} // namespace

double ParseLengthWithUnit(std::string_view text, int& unit)
{
    const double value = std::atof(std::string(text).c_str());
    if (text.size() >= 2) {
        const std::string_view tail = text.substr(text.size() - 2);
        for (int u = 0; u < engine::kUnitTypeCount; ++u) {
            const char* name = GetUnitName(u);
            if (std::string_view(name).size() == 2 && ::strncasecmp(tail.data(), name, 2) == 0) {
                unit = u;
                break;
            }
        }
    }
    return value;
}

CXMLTreeNode* CPaperSheetPage::BuildXMLTreeNode(int kind)
{
    std::unique_ptr<CXMLTreeNode> root(NewNode(kind == 1 ? "PageContent" : "Template", "", "", nullptr));
    if (!root || !NewNode("Version", "", "3.0", root.get()))
        return nullptr;
    CXMLTreeNode* page = NewNode("Page", "", "", root.get());
    char name[512] = {};
    if (!page || !NewNode("Name", "", GetStyleName(name, sizeof name), page))
        return nullptr;
    if (kind == 0 || kind == 2) {
        author_.clear();
        std::unique_ptr<CXMLTreeNode> properties(NewNode("Properties", "", "", nullptr));
        if (properties && BuildProperties(*properties, GetPageDim(), portrait_, autoRotate_, autoFill_))
            page->AddChild(std::move(properties));
    }
    if (kind == 1 || kind == 2) {
        std::unique_ptr<CXMLTreeNode> content(NewNode("Content", "", "", nullptr));
        if (content && NewBoolNode("UseBGColor", useBGColor_ != 0, content.get()) &&
            NewIntNode("BGColor", static_cast<int>(bgColor_), content.get()))
            page->AddChild(std::move(content));
    }
    // The engine writes the tool list: each ring once, at its first member in page order.
    std::unique_ptr<CXMLTreeNode> tools(CPage::BuildXMLTreeNode(kind));
    CXMLTreeNode* toolList = tools ? tools->FindChild("ToolList") : nullptr;
    if (!toolList)
        return nullptr;
    root->AddChild(tools->RemoveChild(toolList));
    return root.release();
}

int CPaperSheetPage::LoadFromXMLTreeNode(const CXMLTreeNode* tree, QWidget* parent)
{
    if (!tree)
        return 0;
    DeleteAllTools();
    int read = 0;
    if (tree->GetName() == "Template")
        read = ReadTemplate(*tree);
    else if (tree->GetName() == "PageContent")
        read = ReadPageContent(*tree);
    if (!read)
        return 0;
    if (parent && !Create(parent))
        return 0;
    ReadTools(*tree);
    SaveUndoState();
    return 1;
}

void CPaperSheetPage::ReadTools(const CXMLTreeNode& root)
{
    const CXMLTreeNode* list = root.FindChild("ToolList");
    if (!list || !GetPageManager())
        return;
    CToolManager* manager = GetPageManager()->GetToolManager();
    for (int g = 0; g < list->GetNumChildren(); ++g) {
        const CXMLTreeNode* group = list->GetChild(g);
        if (group->GetName() != "Group")
            continue;
        CTool* previous = nullptr;
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            CTool* tool = manager->New(group->GetChild(i));
            if (!tool)
                continue;
            if (!tool->PlaceOnPage(nullptr, this)) {
                manager->Delete(tool);
                continue;
            }
            tool->LinkToGroup(previous);
            previous = tool;
        }
    }
}

int CPaperSheetPage::ReadPageContent(const CXMLTreeNode& root)
{
    if (root.FindChild("Page"))
        return ReadTemplate(root);
    const CXMLTreeNode* background = root.FindChild("BackgroundSet");
    if (!background)
        return 1;
    if (background->GetNumChildren() == 0)
        return 0;
    ReadTruth(*background, "UseBGColor", useBGColor_);
    ReadColour(*background, "BGColor", bgColor_);
    return 1;
}

int CPaperSheetPage::ReadTemplate(const CXMLTreeNode& root)
{
    const CXMLTreeNode* page = root.FindChild("Page");
    if (!page)
        return 0;
    const CXMLTreeNode* nameNode = page->FindChild("Name");
    const std::string name = nameNode ? nameNode->GetContent() : std::string();
    const CXMLTreeNode* properties = page->FindChild("Properties");
    if (!properties) {
        ReadContent(*page);
        return 1;
    }
    if (properties->GetNumChildren() == 0)
        return 0;
    double width = 0, height = 0;
    int widthUnit = 0, heightUnit = 0;
    std::string orientation;
    for (int i = 0; i < properties->GetNumChildren(); ++i) {
        const CXMLTreeNode* child = properties->GetChild(i);
        if (child->GetName() != "String")
            continue;
        const std::string attributes = child->GetAttributes();
        if (attributes == ValueAttributes("Width"))
            width = ParseLengthWithUnit(child->GetContent(), widthUnit);
        else if (attributes == ValueAttributes("Height"))
            height = ParseLengthWithUnit(child->GetContent(), heightUnit);
        else if (attributes == ValueAttributes("Orientation"))
            orientation = child->GetContent();
    }
    if (widthUnit == 0 || widthUnit != heightUnit)
        return 0;
    if (!SelectTemplatePaperType(name, width, height, widthUnit, orientation))
        return 0;
    if (const CXMLTreeNode* author = ValueOf(*properties, "String", "Author"))
        author_ = author->GetContent();
    ReadTruth(*properties, "AutoFill", autoFill_);
    ReadTruth(*properties, "AutoRotate", autoRotate_);
    ReadTruth(*properties, "UseBGColor", useBGColor_);
    ReadColour(*properties, "Color", bgColor_);
    ReadContent(*page);
    return 1;
}

int CPaperSheetPage::SelectTemplatePaperType(const std::string& name, double width, double height, int unit,
                                             const std::string& orientation)
{
    const bool portrait = orientation == "Portrait", landscape = orientation == "Landscape";
    if (portrait || landscape) {
        portrait_ = portrait ? 1 : 0;
        for (int i = 0; i < GetNumPaperTypes(); ++i) {
            const double w = GetPaperTypeWidth(i), h = GetPaperTypeHeight(i);
            const bool match = portrait ? (w == width && h == height) : (w == height && h == width);
            if (match && GetPaperTypeUnit(i) == unit && SetCurrentStyle(i))
                return 1;
        }
    }
    // A size not in the catalogue: add it under its name, or the first free "name_n".
    portrait_ = landscape ? 0 : 1;
    if (landscape)
        std::swap(width, height);
    SetPageDim(CPageDim(width, height, unit));
    int index = AddPaperTypeBeforePlaceholder(unit, width, height, name);
    for (int n = 1; index < 0 && n <= kMaxNameSuffix; ++n)
        index = AddPaperTypeBeforePlaceholder(unit, width, height, name + "_" + std::to_string(n));
    if (index < 0)
        return 0; // selecting the last type would put the page on another paper
    SavePaperTypes(*this);
    return SetCurrentStyle(index);
}

void CPaperSheetPage::ReadContent(const CXMLTreeNode& page)
{
    const CXMLTreeNode* content = page.FindChild("Content");
    if (!content)
        return;
    ReadTruth(*content, "UseBGColor", useBGColor_);
    ReadColour(*content, "BGColor", bgColor_);
}
