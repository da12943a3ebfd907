#pragma once
// The external photo editors of a browser or viewer window: the program itself (its own
// editing mode) first, then the maker's editors installed under App Paths, then the user's own
// editors from "Software\Qor Systems\Lumvex\70\Editors" (one value per editor, named after the
// editor, holding its program path; the key's default value names the default editor). An
// editor is a program file or a desktop entry (".desktop"); a program's version is the
// "major.minor.build" line of a "<program>.version" file beside it, a desktop entry's its
// "X-AppVersion" key.
//
// Threads: one thread at a time uses a table (each window owns its own).

#include "core/Table.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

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

    // The file title without extension, or the desktop entry's name, with " major.minor"
    // when the version can be read.
    static std::string MakeDisplayName(const std::string& path);
    // Whether the editor reads "/FileList" and a list file: never the program itself; else
    // the maker's editors from version 3.0.3 on (the version is read once and kept).
    bool SupportsFileList();
};

// Whether a path names something that can be started as an editor: an executable regular file
// or a readable desktop entry with a command.
bool IsUsableEditorProgram(const std::string& path);
// The argument vector that starts the editor with the files: the program and the files, or a
// desktop entry's command as its Exec= line places them; empty when it cannot be started so.
std::vector<std::string> EditorCommand(const PhotoEditor& editor, const std::vector<std::string>& files);
// A desktop entry's key of its [Desktop Entry] group; "" when absent.
std::string DesktopEntryValue(const std::string& path, const std::string& key);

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
    void SetDefaultIndex(std::int32_t index) { defaultIndex_ = index; }
    // The editor of command kFirstEditorCommand + index; null outside the table.
    PhotoEditor* GetByCommandId(UINT id) const;
    std::int32_t IndexOf(const PhotoEditor* editor) const;
    // Writes the user's editors, the multiple-files marks and the default's name to the key.
    void Save() const;
    // Takes the record (false, leaving it to the caller, when its path is listed already); the
    // only record becomes the default.
    bool AddEditor(PhotoEditor* editor);
    // Removes and deletes a user's editor (false for a built-in one). Removing the default
    // makes the last built-in editor the default; otherwise the default stays the same editor.
    bool RemoveEditor(PhotoEditor* editor);

private:
    std::string keyPath_;
    std::int32_t defaultIndex_ = -1;
};
