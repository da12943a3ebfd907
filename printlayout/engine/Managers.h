#pragma once
// The process-wide page and tool managers and the loading of their libraries.
//
// Page and tool libraries are shared objects ("*.so") in the Layout folder beside the programs,
// loaded once per process in file-name order. A page library exports
//   CPage* NewPage(); void DeletePage(CPage*);
// a tool library
//   int GetNumToolTypes(); const char* GetToolTypeName(int type);
//   CTool* NewTool(int type); void DeleteTool(CTool*);
// (C linkage). A module that exports neither family whole is refused and unloaded. The host's
// query object is told the folder (QUERY_LOAD_LIBRARIES) and each library loaded or refused,
// and every page made gets it as its query object.
//
// Page library 0 makes the pages built from XML first. Every index a caller passes (library,
// style, tool type) is checked: out of range answers null, 0 or -1, never an exception.
//
// The managers and the libraries are used on the user-interface thread only; libraries stay
// loaded until the process ends.

#include "printlayout/engine/Page.h"

#include <string>
#include <vector>

class CQuery;
class CTool;
class CToolManager;
class CXMLTreeNode;

class CPageManager {
public:
    // The clipboard format of page tools, offered beside plain text.
    static constexpr const char* kClipboardFormat = "application/x-lumvex-page-tools";

    CPageManager();
    CPageManager(const CPageManager&) = delete;
    CPageManager& operator=(const CPageManager&) = delete;
    ~CPageManager();

    int GetNumLibs() const;
    // Copies the library's name (its file name without ".so") into buffer; 0 for an index
    // outside the libraries or no room.
    int GetLibName(int lib, char* buffer, int size) const;
    // The styles of a library's page type; -1 for an index outside the libraries.
    int GetPageNumStyles(int lib) const;
    int GetPageStyleName(int lib, int style, char* buffer, int size) const;

    // A page of library lib in style; null for an index outside the libraries or styles.
    CPage* New(int lib, int style, QWidget* parent);
    // A page of the first library with a style of that name, in that style; null when none.
    CPage* New(const char* styleName, QWidget* parent);
    // A page read from an XML tree by the first library whose page reads it; null when none.
    CPage* New(const CXMLTreeNode* tree, QWidget* parent);
    // Destroys a page this manager made; 0 for any other pointer.
    int Delete(CPage* page);
    int GetNumPages() const { return static_cast<int>(pages_.size()); }
    CPage* GetPageAt(int index) const;

    CToolManager* GetToolManager() const;
    CLayoutSettings& GetSettings() { return settings_; }

    // The clipboard: the format's name, whether the clipboard holds it, and offering text
    // under the format and as plain text.
    const char* GetClipboardFormat() const { return kClipboardFormat; }
    bool IsDataAvailable() const;
    void PutOnClipboard(const std::string& text) const;
    // The text under the format; empty when the clipboard holds none.
    std::string GetClipboardText() const;

    void SetQueryObject(CQuery* query) { query_ = query; }
    CQuery* GetQueryObject() const { return query_; }

    // Set by a host started with -A; the engine keeps it for the page types.
    int GetAFlag() const { return aFlag_; }
    void SetAFlag(int flag) { aFlag_ = flag; }

private:
    CPage* Adopt(CPage* page, int lib, QWidget* parent);

    struct Made {
        CPage* page;
        int lib;
    };
    std::vector<Made> pages_;
    CLayoutSettings settings_;
    CQuery* query_ = nullptr;
    int aFlag_ = 0;
};

class CToolManager {
public:
    CToolManager() = default;
    CToolManager(const CToolManager&) = delete;
    CToolManager& operator=(const CToolManager&) = delete;

    int GetNumLibs() const;
    // Tool types of all libraries, numbered in library order.
    int GetNumToolTypes() const;
    // "" for an index outside the types.
    std::string GetToolTypeName(int type) const;
    // -1 when no library makes that type.
    int FindToolType(const char* name) const;

    // Null for a type outside the types.
    CTool* New(int type);
    CTool* New(const char* name);
    // A tool of the element's type, read from it; null when no library makes the type or the
    // element does not read.
    CTool* New(const CXMLTreeNode* element);
    // Takes the tool off its page and destroys it; 0 for a null tool.
    int Delete(CTool* tool);
};

CPageManager* GetGlobalPageManager();
CToolManager* GetGlobalToolManager();

// Loads the libraries of the Layout folder beside the program, once per process; non-zero when
// page or tool libraries were loaded. Later calls answer the first call's result.
int LoadPageAndToolPlugins(CQuery* query);
int PlpLoadPageAndToolPlugins(CQuery* query);
// The same from the folders given, in order (tests and hosts with their own folders).
int LoadPageAndToolPluginsFrom(const std::vector<std::string>& folders, CQuery* query);
