#pragma once
// FilterCatalogue: the sixteen adjustment and effect categories of the editing mode and the
// filters each holds, with their display names, icons, accepted pixel formats and two flags.
// Category sheets ask it whether a page may be shown, the effects browser lists its effects, and
// the choosers open sheets by the category keys. Built once when the editing manager is attached,
// from tables compiled in; names come from the editing module's string table, icons from its
// icon groups.
//
// Threads: the user-interface thread (icons are made on first use).

#include "platform/resources/Resources.h"

#include <QIcon>

#include <array>
#include <string>
#include <vector>

// The editing module's string table and icon groups, registered on first use.
HINSTANCE FilterCatalogueInstance();

enum : int { kFilterCategoryCount = 16 };

struct FilterEntry {
    int id = 0;               // its page position among all pages of the category sheet
    int iconId = 0;           // icon group of the editing module, 0 for none
    QIcon icon;               // null until first asked for
    std::vector<int> formats; // pixel-format codes the filter accepts
    std::string name;
    std::string categoryName;
    int opensSheet = 1;      // 0: a direct effect applied without a settings page
    int photoEditorOnly = 0; // 1: offered only when the photo editor is installed

    int FormatCount() const { return static_cast<int>(formats.size()); }
    // The entry's icon, loaded on first call; null for entries without one.
    QIcon GetIcon();
};

struct FilterCategory {
    int type = 0;
    std::vector<FilterEntry> entries;
    std::string name;

    int Count() const { return static_cast<int>(entries.size()); }
    // Replaces the entries with those of the type (0..15; none for another type), names read
    // from the module's string table.
    void Init(int type, HINSTANCE module = FilterCatalogueInstance());
    // The first entry whose display name equals name exactly, or null.
    FilterEntry* FindEntry(const char* name);
    // Among the first n entries, those offered: all of them with the photo editor installed,
    // else those not marked photo-editor-only. Turns an entry id into a sheet's page index.
    int CountOffered(int n, BOOL photoEditorInstalled) const;
};

class FilterCatalogue {
public:
    // Names are read from module; the categories stay empty until Build.
    explicit FilterCatalogue(HINSTANCE module = FilterCatalogueInstance()) : module_(module) {}

    void Build();
    // The category of that type, null outside 0..15.
    FilterCategory* GetCategory(int index);
    // The first category whose display name equals name ignoring case, or null.
    FilterCategory* FindCategoryByName(const char* name);
    // The first entry of that exact display name, categories 0 to 15 in order, or null.
    FilterEntry* FindEntry(const char* name);

private:
    HINSTANCE module_;
    std::array<FilterCategory, kFilterCategoryCount> categories_;
};

// "COLOR" ... "LIGHT" for types 0..15, null for any other type.
const char* CategoryKey(int type);
