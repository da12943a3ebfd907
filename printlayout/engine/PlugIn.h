#pragma once
// The base of the engine's pages and tools: named data, the host's query object and the
// editor flag, and the host query interface itself.
//
// Named data are blocks of bytes under a key: SetData copies them, GetData answers a pointer
// into the object's own copy (valid until the next SetData of that key) and its size. Page
// types and tools answer their own keys first and pass the others here.
//
// Used on the user-interface thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFrame;
class CPlugIn;
class CXMLTreeNode;

// One entry a plug-in adds to its context menu: the text, what choosing it runs (given the
// plug-in) and two numbers the menu's owner keeps with it.
struct ContextMenuEntry {
    std::string text;
    std::function<void(CPlugIn*)> run;
    int a = 0;
    int b = 0;
};

// The host's query object: the engine asks it numbered questions (Query codes below) and it
// answers an int. A host derives from it and hands it to LoadPageAndToolPlugins; the engine
// keeps the pointer and owns nothing of it.
class CQuery {
public:
    virtual ~CQuery() = default;
    virtual int Query(int code, void* data) = 0;
};

// The engine's query codes; the engine tells the host and takes no answer from these.
enum EngineQuery : int {
    // The selection of a page changed: the host shows where the page's selection lies.
    QUERY_STATUS_REFRESH = 8,
    // data: const char* a folder the libraries are about to be loaded from.
    QUERY_LOAD_LIBRARIES = 100,
    // data: const char* the path of a library that was loaded.
    QUERY_LIBRARY_LOADED = 101,
    // data: const char* the path of a library that could not be loaded or exports nothing usable.
    QUERY_LIBRARY_REFUSED = 102,
};

class CPlugIn {
public:
    CPlugIn();
    CPlugIn(const CPlugIn&) = delete;
    CPlugIn& operator=(const CPlugIn&) = delete;
    virtual ~CPlugIn() = default;

    // The bytes stored under the key and their size; null (size untouched) when none.
    virtual void* GetData(const char* key, int* size = nullptr);
    // Stores an int under the key (the common case of the page types' keys); 1.
    virtual int SetData(const char* key, void* value);
    // Stores size bytes; 0 for a null key or value or a negative size.
    int SetDataBytes(const char* key, const void* value, int size);

    // Plug-ins made after this call start in (1) or outside (0) the template editor; the
    // template composer sets it when it starts.
    static void SetNewPlugInsInEditor(int inEditor);
    virtual int IsInEditor() const { return inEditor_; }
    virtual void SetIsInEditor(int inEditor) { inEditor_ = inEditor; }
    virtual int IsInEditorOverride() const { return 0; }

    virtual void SetQueryObject(CQuery* query) { query_ = query; }
    CQuery* GetQueryObject() const { return query_; }
    // The host's answer to a question; 0 without a query object.
    virtual int Query(int code, void* data);

    // Appends the plug-in's context-menu entries; the base has none.
    virtual void FillContextMenuStrings(std::vector<ContextMenuEntry>& entries) {}

    // A plug-in's command; 0 when it has none of that code.
    virtual int DoCommand(int code, void* data) { return 0; }
    // The frame of a picture tool; null for everything else.
    virtual CFrame* GetFrame() { return nullptr; }

    // The XML of the plug-in (kind 0 template, 1 page content, 2 full); the caller owns it.
    virtual CXMLTreeNode* BuildXMLTreeNode(int kind) = 0;

private:
    std::map<std::string, std::vector<unsigned char>> data_;
    CQuery* query_ = nullptr;
    int inEditor_;
};
