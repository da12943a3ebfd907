#include "printlayout/papersheet/PaperTypes.h"

#include "printlayout/engine/OwnFolders.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Units.h"
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PaperSheetStrings.h"
#include "printlayout/papersheet/formdata/PffDocument.h"

#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace papersheet {

std::string CataloguePath()
{
    // 260 bytes with the terminating zero, as the folder has always been read.
    const std::string folder = CPersist(kTessalineKey, CPersist::MACHINE).GetString("PageDir", "", 260);
    return folder.empty() ? std::string() : folder + kCatalogueName;
}

std::string OwnCataloguePath()
{
    return engine::OwnPageFolder() + kCatalogueName;
}

} // namespace papersheet

namespace {

using papersheet::PaperType;

// Reads one section's definition into type (whose unit is the previous section's); false
// when the section holds no definition of four children.
bool ReadSection(const CPffTreeNode& section, PaperType& type)
{
    const CPffTreeNode* definition = section.GetFirstChild();
    if (!definition || definition->GetChildCount() != 4)
        return false;
    type.name.clear();
    type.width = type.height = 0.0;
    for (const CPffTreeNode* child = definition->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (const auto* data = dynamic_cast<const CPffDataNode*>(child)) {
            type.name.assign(data->GetBytes(), static_cast<std::size_t>(data->GetLength()));
            continue;
        }
        const auto* value = dynamic_cast<const CPffValueNode*>(child);
        if (!value)
            continue;
        if (value->Is(pffname::kText) && value->id == "Units") {
            for (int unit : {engine::UNIT_INCH, engine::UNIT_MILLIMETRE})
                if (value->text == GetUnitName(unit))
                    type.unit = unit;
        } else if (value->Is(pffname::kReal) && value->id == "Width") {
            type.width = value->real;
        } else if (value->Is(pffname::kReal) && value->id == "Height") {
            type.height = value->real;
        }
    }
    return true;
}

void WarnInvalid()
{
    ResourceMessageBox(papersheet::Module(), papersheet::IDS_INVALID_CATALOGUE, MB_OK | MB_ICONWARNING);
}

// Reads the catalogue's types in order; false (with what was read before the fault) when it
// cannot be read or holds invalid data.
bool ReadTypes(const std::string& path, std::vector<PaperType>& types, bool* loaded = nullptr)
{
    CPffDocument document;
    if (loaded)
        *loaded = false;
    if (document.Load(path) != PFF_OK)
        return false;
    if (loaded)
        *loaded = true;
    const CPffTreeNode* root = document.GetRoot();
    const CPffTreeNode* sections = root ? root->GetFirstChild() : nullptr;
    if (!sections || !sections->GetFirstChild())
        return false;
    PaperType type;
    for (const CPffTreeNode* section = sections->GetFirstChild(); section; section = section->GetNextSibling()) {
        if (!ReadSection(*section, type))
            return false;
        types.push_back(type);
    }
    return true;
}

// Reads the catalogue into the page; false (after the page took what was read before the
// fault) when it holds invalid data.
bool ReadCatalogue(CPaperSheetPage& page, const std::string& path)
{
    std::vector<PaperType> types;
    bool loaded = false;
    const bool whole = ReadTypes(path, types, &loaded);
    if (!loaded)
        return false;
    while (page.GetNumPaperTypes() > 0)
        page.RemovePaperType(page.GetNumPaperTypes() - 1);
    for (const PaperType& type : types)
        if (!page.AddPaperType(type.unit, type.width, type.height, type.name))
            return false;
    return whole;
}

bool SameType(const PaperType& a, const PaperType& b)
{
    return a.name == b.name && a.unit == b.unit && a.width == b.width && a.height == b.height;
}

bool Holds(const std::vector<PaperType>& types, const PaperType& type)
{
    return std::any_of(types.begin(), types.end(), [&](const PaperType& t) { return SameType(t, type); });
}

// The user's own types follow the installed ones; a name the installation has keeps the
// installation's type.
void AddOwnTypes(CPaperSheetPage& page)
{
    const std::string path = papersheet::OwnCataloguePath();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    std::vector<PaperType> types;
    const bool whole = ReadTypes(path, types);
    // The page refuses a name it has already.
    for (const PaperType& type : types)
        page.AddPaperType(type.unit, type.width, type.height, type.name);
    if (!whole)
        WarnInvalid();
}

// Where the installed catalogue cannot be written (root's, in every installation): the types
// it does not hold go into the user's own catalogue. It must still hold every type the
// installation gives, which the user cannot take away; 0 otherwise.
int SaveOwnTypes(const std::vector<PaperType>& types, const std::string& installedPath)
{
    std::vector<PaperType> installed;
    ReadTypes(installedPath, installed);
    for (const PaperType& type : installed)
        if (!Holds(types, type))
            return 0;
    std::vector<PaperType> own;
    for (const PaperType& type : types)
        if (!Holds(installed, type))
            own.push_back(type);
    const std::string path = papersheet::OwnCataloguePath();
    std::error_code error;
    if (own.empty())
        return std::filesystem::remove(path, error) || !std::filesystem::exists(path, error) ? 1 : 0;
    return engine::MakeOwnFolder(engine::OwnPageFolder()) ? papersheet::WriteCatalogue(own, path) : 0;
}

bool BuildCatalogue(const std::vector<PaperType>& types, CPffDocument& document)
{
    if (document.OpenFile() != PFF_OK || document.OpenSectionList() != PFF_OK)
        return false;
    for (const PaperType& type : types) {
        PffGuid id;
        if (document.OpenSection(&id, 1) != PFF_OK || document.OpenDefinition() != PFF_OK ||
            document.WriteData(type.name.data(), static_cast<std::int32_t>(type.name.size())) != PFF_OK ||
            document.WriteText("Units", GetUnitName(type.unit)) != PFF_OK ||
            document.WriteReal("Width", type.width) != PFF_OK || document.WriteReal("Height", type.height) != PFF_OK ||
            document.CloseDefinition() != PFF_OK || document.CloseSection() != PFF_OK)
            return false;
    }
    return document.CloseSectionList() == PFF_OK && document.CloseFile() == PFF_OK;
}

// The page's paper types but the placeholder.
std::vector<PaperType> PaperTypesOf(const CPaperSheetPage& page)
{
    const std::string placeholder = CPaperSheetPage::PlaceholderName();
    std::vector<PaperType> types;
    for (int i = 0; i < page.GetNumPaperTypes(); ++i)
        if (const std::string name = page.GetPaperTypeName(i); name != placeholder)
            types.push_back({name, page.GetPaperTypeUnit(i), page.GetPaperTypeWidth(i), page.GetPaperTypeHeight(i)});
    return types;
}

} // namespace

int papersheet::WriteCatalogue(const std::vector<PaperType>& types, const std::string& path)
{
    CPffDocument document;
    return !path.empty() && BuildCatalogue(types, document) ? document.Save(path) : 0;
}

int LoadPaperTypes(CPaperSheetPage& page)
{
    const std::string path = papersheet::CataloguePath();
    if (!path.empty() && !ReadCatalogue(page, path))
        WarnInvalid();
    if (!path.empty())
        AddOwnTypes(page);
    if (page.IsInEditor() == 1)
        page.AddPaperType(engine::UNIT_INCH, 1.0, 1.0, CPaperSheetPage::PlaceholderName());
    return 1;
}

int SavePaperTypes(const CPaperSheetPage& page)
{
    const std::vector<PaperType> types = PaperTypesOf(page);
    CPffDocument document;
    if (!BuildCatalogue(types, document))
        return 0;
    const std::string path = papersheet::CataloguePath();
    if (path.empty())
        return 0;
    return document.Save(path) ? 1 : SaveOwnTypes(types, path);
}
