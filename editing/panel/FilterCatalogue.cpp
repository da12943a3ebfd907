#include "editing/panel/FilterCatalogue.h"

#include "platform/ui/ImageResources.h"

#include <QPixmap>

#include <cstring>

namespace {

enum : int { kRgb24 = 40, kGrey8 = 72 };

// One row of a category's table. The name id -1 stands for an entry without a name.
struct EntryRow {
    int nameId;
    int iconId;
    bool grey; // accepts 8-bit grey beside 24-bit colour
    bool photoEditorOnly;
    bool direct; // applied without a settings page
};

struct CategoryRow {
    const char* key;
    UINT nameId;
    const EntryRow* entries;
    int count;
};

constexpr EntryRow Page(int nameId, int iconId = 0)
{
    return {nameId, iconId, false, false, false};
}
constexpr EntryRow GreyPage(int nameId)
{
    return {nameId, 0, true, false, false};
}
// Offered only with the photo editor installed.
constexpr EntryRow EditorPage(int nameId, int iconId)
{
    return {nameId, iconId, false, true, false};
}
constexpr EntryRow Direct(int nameId, int iconId)
{
    return {nameId, iconId, false, false, true};
}

const EntryRow kColor[] = {Page(26635), Page(26634), Page(26636), Page(26637)};
const EntryRow kExposure[] = {Page(26633), GreyPage(26632), Page(26631)};
const EntryRow kSharpness[] = {Page(26626), Page(26630), Page(26639)};
const EntryRow kNoise[] = {Page(26650), Page(26629)};
const EntryRow kEffects[] = {Page(-1)};
const EntryRow kRotate[] = {Page(26628), Page(26647)};
const EntryRow kResize[] = {Page(26627)};
const EntryRow kRedEye[] = {Page(26621)};
const EntryRow kCrop[] = {Page(26623)};
const EntryRow kBubbleText[] = {Page(26651)};
const EntryRow kDistort[] = {
    EditorPage(26726, 26135), EditorPage(26744, 26137), EditorPage(26775, 26139), EditorPage(26840, 26138),
    EditorPage(26852, 26136), EditorPage(26861, 26140), EditorPage(26821, 26134),
};
const EntryRow kArtistic[] = {
    EditorPage(26781, 26143), EditorPage(26788, 26144), EditorPage(26830, 26141), EditorPage(26748, 26145),
    Page(26738, 26153),       EditorPage(26766, 26146), Page(26836, 26147),       EditorPage(26845, 26148),
    EditorPage(26730, 26142), EditorPage(26856, 26149), EditorPage(26826, 26150), EditorPage(26752, 26151),
    Direct(26808, 26154),     Direct(26809, 26152),
};
const EntryRow kEdges[] = {Direct(26804, 26156)};
const EntryRow kUserDefined[] = {EditorPage(26764, 26155)};
const EntryRow kEffectsColor[] = {
    EditorPage(26728, 26157),
    EditorPage(26862, 26160),
    Direct(26806, 26158),
    Direct(26807, 26159),
};
const EntryRow kLight[] = {EditorPage(26734, 26161)};

template <std::size_t N> constexpr CategoryRow Category(const char* key, UINT nameId, const EntryRow (&entries)[N])
{
    return {key, nameId, entries, static_cast<int>(N)};
}

const CategoryRow kCategories[kFilterCategoryCount] = {
    Category("COLOR", 26625, kColor),
    Category("EXPOSURE", 26620, kExposure),
    Category("SHARPNESS", 26626, kSharpness),
    Category("NOISE", 26622, kNoise),
    Category("EFFECTS", 26624, kEffects),
    Category("ROTATE", 26628, kRotate),
    Category("RESIZE", 26627, kResize),
    Category("REDEYE", 26621, kRedEye),
    Category("CROP", 26623, kCrop),
    Category("BUBBLETEXT", 26651, kBubbleText),
    Category("DISTORT", 26791, kDistort),
    Category("ARTISTIC", 26794, kArtistic),
    Category("EDGES", 26802, kEdges),
    Category("USER_DEFINED", 26803, kUserDefined),
    Category("EFFECTS_COLOR", 26805, kEffectsColor),
    Category("LIGHT", 26810, kLight),
};

std::string ModuleString(HINSTANCE module, int id)
{
    const char* text = id < 0 ? nullptr : FindResourceString(module, static_cast<UINT>(id));
    return text ? text : "";
}

unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Names compared blind to the case of A-Z, whatever the process's locale.
bool EqualIgnoringCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

FilterEntry MakeEntry(const EntryRow& row, int id, const std::string& categoryName, HINSTANCE module)
{
    FilterEntry entry;
    entry.id = id;
    entry.iconId = row.iconId;
    entry.formats = row.grey ? std::vector<int>{kRgb24, kGrey8} : std::vector<int>{kRgb24};
    entry.name = ModuleString(module, row.nameId);
    entry.categoryName = categoryName;
    entry.opensSheet = row.direct ? 0 : 1;
    entry.photoEditorOnly = row.photoEditorOnly ? 1 : 0;
    return entry;
}

} // namespace

QIcon FilterEntry::GetIcon()
{
    if (iconId != 0 && icon.isNull())
        for (const QImage& image : IconGroupImages(FilterCatalogueInstance(), static_cast<UINT>(iconId)))
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

void FilterCategory::Init(int newType, HINSTANCE module)
{
    entries.clear();
    type = newType;
    name.clear();
    if (newType < 0 || newType >= kFilterCategoryCount)
        return;
    const CategoryRow& row = kCategories[newType];
    name = ModuleString(module, static_cast<int>(row.nameId));
    for (int i = 0; i < row.count; ++i)
        entries.push_back(MakeEntry(row.entries[i], i, name, module));
}

FilterEntry* FilterCategory::FindEntry(const char* wanted)
{
    if (!wanted)
        return nullptr;
    for (FilterEntry& entry : entries)
        if (entry.name == wanted)
            return &entry;
    return nullptr;
}

int FilterCategory::CountOffered(int n, BOOL photoEditorInstalled) const
{
    int offered = 0;
    for (int i = 0; i < n && i < Count(); ++i)
        if (photoEditorInstalled || !entries[static_cast<std::size_t>(i)].photoEditorOnly)
            ++offered;
    return offered;
}

void FilterCatalogue::Build()
{
    for (int type = 0; type < kFilterCategoryCount; ++type)
        categories_[static_cast<std::size_t>(type)].Init(type, module_);
}

FilterCategory* FilterCatalogue::GetCategory(int index)
{
    if (index < 0 || index >= kFilterCategoryCount)
        return nullptr;
    return &categories_[static_cast<std::size_t>(index)];
}

FilterCategory* FilterCatalogue::FindCategoryByName(const char* name)
{
    if (!name)
        return nullptr;
    for (FilterCategory& category : categories_)
        if (EqualIgnoringCase(category.name, name))
            return &category;
    return nullptr;
}

FilterEntry* FilterCatalogue::FindEntry(const char* name)
{
    for (FilterCategory& category : categories_)
        if (FilterEntry* entry = category.FindEntry(name))
            return entry;
    return nullptr;
}

const char* CategoryKey(int type)
{
    return type >= 0 && type < kFilterCategoryCount ? kCategories[type].key : nullptr;
}
