#pragma once
// The external photo editors of a browser or viewer window: the program itself (its own
// editing mode) first, then the maker's editors installed under App Paths, then the user's own
// editors from "Software\Qor Systems\Lumvex\70\Editors" (one value per editor, named after the
// editor, holding its program path; the key's default value names the default editor).
//
// Threads: one thread at a time uses a table (each window owns its own).

#include "core/Table.h"
#include "platform/base/Types.h"

#include <string>

inline constexpr char kPhotoEditorsKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\Editors";
inline constexpr UINT kFirstEditorCommand = 33000;
// The program's own editing mode is listed under the product's name.
inline constexpr char kSelfEditorName[] = "Lumvex";

struct PhotoEditor {
    std::string path;
    std::string name;
    int builtIn = 0;       // found by the program; never stored
    int self = 0;          // the program's own editing mode
    int multipleFiles = 0; // takes several pictures in one start
    int version = 0;       // major x 100 + minor x 10 + build; 0 while not read
};

class STable_PhotoEditor : public STable<PhotoEditor> {
public:
    STable_PhotoEditor() { SetOwnsItems(true); }
    STable_PhotoEditor(const STable_PhotoEditor&) = delete;
    STable_PhotoEditor& operator=(const STable_PhotoEditor&) = delete;

    // Stores the key and reloads.
    void Load(const char* keyPath);
    // Builds the table again from the program, the App Paths editors and the key.
    void Reload();
    std::int32_t GetDefaultIndex() const { return defaultIndex_; }
    // The editor of command kFirstEditorCommand + index; null outside the table.
    PhotoEditor* GetByCommandId(UINT id) const;

private:
    std::string keyPath_;
    std::int32_t defaultIndex_ = -1;
};
