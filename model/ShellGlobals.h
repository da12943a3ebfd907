#pragma once
// The shell places that folders and entries measure themselves against, and the table of the
// extensions that titles hide.
//
// The special shell folders: the Desktop, the top of the namespace (the empty ID list), whose
// file-system folder is the user's desktop folder; Computer and Network, the virtual roots
// that list the user's drives and network mounts; and Documents, the user's documents folder.
// Each has its absolute ID list, its address-bar name (the name shown) and its parsing name
// (its folder's path where it has one, else the root's name). The table is filled when the
// folder model starts (InitShellGlobals, from InitializeFolderModel) and emptied when it
// ends; while it is empty every question answers no.
//
// Threads: any. Readers take a snapshot of the table; the extension table has its own lock,
// which may be taken while an entry's main lock is held.

#include "model/ItemIDListHolder.h"

#include <memory>
#include <mutex>
#include <string>

enum class SpecialShellFolder { Desktop, MyComputer, Network, MyDocuments };

// Fills the special shell folders and reads the show-extensions setting; ReleaseShellGlobals
// empties both.
void InitShellGlobals();
void ReleaseShellGlobals();

// A copy of the folder's ID list; false (out empty) before the model starts.
bool GetSpecialFolderIDList(SpecialShellFolder which, ItemIDListHolder& out);
// The list names that special folder.
bool IsSpecialFolderIDList(SpecialShellFolder which, LPCITEMIDLIST list);
// The folder's address-bar and parsing names; either may be null.
void GetSpecialFolderNames(SpecialShellFolder which, std::string* addressBarName, std::string* parsingName);
// When the name equals (ASCII case aside) the address-bar name of a special folder: its
// parsing name and, when asked, a copy of its ID list.
bool MapSpecialFolderName(const std::string& name, std::string* parsingName, ItemIDListHolder* idList);

// The path is the folder or lies below it: "/x/a" holds "/x/a/b", not "/x/ab".
bool IsPathAtOrBelow(const std::string& path, const std::string& folder);

// Which extensions a title hides. The switch comes from the user's setting "HideFileExt"
// (DWORD under "Software\Qor Systems\Lumvex\70"; missing or 0 shows every extension), read
// when the folder model starts. A hidden extension is one that the MIME database knows;
// "exe" and "dll" always show. Answers are kept per extension.
class ExtensionTable {
public:
    explicit ExtensionTable(bool showExtensions);
    ~ExtensionTable();
    ExtensionTable(const ExtensionTable&) = delete;
    ExtensionTable& operator=(const ExtensionTable&) = delete;

    bool IsExtensionHidden(const std::string& path);
    bool ShowsExtensions() const { return showExtensions_; }

    // The model's table; one that shows every extension while the model is not started.
    static std::shared_ptr<ExtensionTable> Get();

private:
    static constexpr unsigned kBuckets = 199;
    struct Ext {
        std::string text;
        std::int32_t registered;
        Ext* next;
    };

    static unsigned Bucket(const std::string& text);

    const bool showExtensions_;
    Ext* buckets_[kBuckets] = {};
    std::mutex lock_;
};
