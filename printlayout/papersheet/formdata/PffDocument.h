#pragma once
// The form-data document: a tree of sections, definitions, blocks, references, inserts, tags,
// values and data runs, built through a cursor that refuses every wrong nesting with a
// numbered code (PffError), written to a one-line "PFF" file (Save) and read back through the
// same cursor (Load), so that every rule of the model also holds for what is read.
//
// Closing the header, a definition, a block or an insert while a tag opened inside it is still
// open is refused with 31: the tag would stay on the cursor's stack, and closing it later would
// send what follows into the element that was closed.
//
// A document and its tree are used by one thread at a time.

#include "printlayout/papersheet/formdata/PffNodes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The results of the cursor operations, 0 for success.
enum PffError : std::int32_t {
    PFF_OK = 0,
    PFF_IN_FILE = 1,
    PFF_NOT_IN_FILE = 2,
    PFF_IN_HEADER = 3,
    PFF_NOT_IN_HEADER = 4,
    PFF_HEADER_EXISTS = 5,
    PFF_IN_SECTION_LIST = 6,
    PFF_NOT_IN_SECTION_LIST = 7,
    PFF_SECTION_LIST_EXISTS = 8,
    PFF_IN_SECTION = 9,
    PFF_NOT_IN_SECTION = 10,
    PFF_UNKNOWN_SECTION = 11,
    PFF_IN_DEFINITION = 12,
    PFF_NOT_IN_DEFINITION = 13,
    PFF_DEFINITION_EXISTS = 14,
    PFF_IN_BLOCK_LIST = 15,
    PFF_NOT_IN_BLOCK_LIST = 16,
    PFF_BLOCK_LIST_EXISTS = 17,
    PFF_IN_BLOCK = 18,
    PFF_NOT_IN_BLOCK = 19,
    PFF_UNKNOWN_BLOCK = 20,
    PFF_IN_REFERENCE = 21,
    PFF_NOT_IN_REFERENCE = 22,
    PFF_RECURSIVE_REFERENCE = 23,
    PFF_REFERENCE_OUTSIDE_CONTENT = 24,
    PFF_BAD_REFERENCE = 25,
    PFF_IN_INSERT = 26,
    PFF_NOT_IN_INSERT = 27,
    PFF_BAD_INSERT = 28,
    PFF_INVALID_ARGUMENT = 29,
    PFF_INVALID_NAME = 30,
    PFF_IN_TAG = 31,
    PFF_NOT_IN_TAG = 32,
    PFF_TAG_OUTSIDE_CONTENT = 33,
    PFF_TAG_HOLDS_OPEN = 34,
    PFF_DATA_FAILED = 35,
    PFF_REAL_FAILED = 36,
    PFF_INTEGER_FAILED = 37,
    PFF_BOOLEAN_FAILED = 38,
    PFF_TEXT_FAILED = 39,
    PFF_TRANSFORM_FAILED = 40,
    PFF_NOT_PFF_FILE = 41,
    PFF_BAD_DATA = 42,
    PFF_CANNOT_INSERT = 43,
};

constexpr int kPffErrorCount = 44;
// The fixed text of a code; "" for a number that is no code.
const char* PffErrorText(int code);

class XmlParseContext;

// Ids entered in order, each with its node; a look-up answers the node entered first with the
// id. The table points into a tree and owns no node. Look-ups go through an index, so that a
// document with many references to many blocks is read in linear time.
class PffIdTable {
public:
    void Enter(const PffGuid& id, CPffIdNode* node);
    CPffIdNode* Find(const PffGuid& id) const;
    void Clear();
    std::size_t GetCount() const { return entries_.size(); }

private:
    struct Entry {
        PffGuid id;
        CPffIdNode* node;
    };
    struct Hash {
        std::size_t operator()(const PffGuid& id) const;
    };
    std::vector<Entry> entries_;
    std::unordered_map<PffGuid, CPffIdNode*, Hash> first_;
};

class CPffTreeHolder {
public:
    CPffTreeHolder() = default;
    CPffTreeHolder(const CPffTreeHolder&) = delete;
    CPffTreeHolder& operator=(const CPffTreeHolder&) = delete;
    virtual ~CPffTreeHolder() { delete root_; }

    CPffTreeNode* GetRoot() const { return root_; }
    // The previous root, which the caller now owns.
    virtual CPffTreeNode* SetRoot(CPffTreeNode* root);

protected:
    void DeleteRoot();

private:
    CPffTreeNode* root_ = nullptr;
};

class CPffDocument : public CPffTreeHolder {
public:
    CPffDocument() = default;
    ~CPffDocument() override;

    // The cursor and the id tables point into the tree they were built on, so handing a tree
    // over empties them: no file is open afterwards and no id is known.
    CPffTreeNode* SetRoot(CPffTreeNode* root) override;

    // Each returns its PffError and keeps it as the last error. "after" is an optional node of
    // the current container behind which the new node goes (none: at the end).
    int OpenFile();
    int CloseFile();
    int OpenHeader();
    int CloseHeader();
    int OpenSectionList();
    int CloseSectionList();
    // With newId 1 the node gets a new id, entered in the table and copied to *id when given.
    int OpenSection(PffGuid* id, int newId);
    int CloseSection();
    int OpenDefinition();
    int CloseDefinition();
    int OpenBlockList();
    int CloseBlockList();
    int OpenBlock(PffGuid* id, int newId);
    int CloseBlock();
    // section: none for a reference to a block of the current section.
    int OpenReference(const PffGuid* block, const PffGuid* section, CPffTreeNode* after = nullptr);
    int CloseReference();
    int OpenInsert(const std::string& id, CPffTreeNode* after = nullptr);
    int CloseInsert();
    int OpenTag(const std::string& name, const std::string& attributes, CPffTreeNode* after = nullptr);
    int CloseTag();
    int WriteData(const void* bytes, std::int32_t length, CPffTreeNode* after = nullptr);
    int WriteReal(const std::string& id, double value, CPffTreeNode* after = nullptr);
    int WriteInteger(const std::string& id, std::int32_t value, CPffTreeNode* after = nullptr);
    int WriteBoolean(const std::string& id, std::int32_t value, CPffTreeNode* after = nullptr);
    int WriteText(const std::string& id, const std::string& text, CPffTreeNode* after = nullptr);
    int WriteTransform(const std::string& id, std::int32_t value, CPffTreeNode* after = nullptr);
    // Destroys the tree and empties the cursor and the id tables.
    int Reset();

    // The node entered first with the id, or none.
    CPffIdNode* FindSection(const PffGuid& id) const;
    CPffIdNode* FindBlock(const PffGuid& id) const;
    int GetLastError() const { return lastError_; }

    // The whole tree as the text of a form-data file, counted first and then written into a
    // block of exactly that size.
    std::string SaveToText() const;
    // 1 when the file was written (through a temporary file renamed over it when complete),
    // 0 when it could not be. With no tree the file is empty.
    int Save(const std::string& path) const;

    // Starts afresh (the tree of an earlier load or a file left open is discarded) and reads
    // the file: 0, 41 when it is no form-data document (or cannot be read), or the first code
    // a cursor operation or the content gives; the tree read so far then stays.
    int Load(const std::string& path);
    // The same for a document's text.
    int LoadFromText(const char* text, std::size_t length);
    // Turns the content markup of a definition, block or insert into nodes at the cursor,
    // behind after when given (in their order), else at the end. Content from outside may hold
    // references, inserts and tags nested at most XmlParseContext::kMaxNesting deep (42 beyond):
    // trees are written and destroyed recursively.
    int ParseContent(const char* text, std::size_t length, CPffTreeNode* after = nullptr);

private:
    int Result(int code) { return lastError_ = code; }
    void ClearCursor();
    bool InFile() const { return currentFile_ != nullptr; }
    bool InSection() const { return InFile() && sectionList_ && section_; }
    bool InDefinition() const { return InSection() && definition_; }
    bool InBlock() const { return InSection() && blockList_ && block_; }
    bool InReference() const { return (InDefinition() || InBlock()) && reference_; }
    bool CanHoldContent() const;
    bool InnermostIsReference() const { return referenceDepth_ != insertDepth_; }
    // Puts the node into the current container (behind after when given); 43 when it cannot.
    int Place(CPffTreeNode* parent, std::unique_ptr<CPffTreeNode> node, CPffTreeNode* after);
    int OpenIdNode(const char* name, CPffTreeNode* parent, PffIdTable& table, PffGuid* id, int newId,
                   CPffIdNode** opened);
    int CheckValue(int failure, const std::string& id, bool headerRefused) const;
    int PlaceValue(const char* name, const std::string& id, CPffTreeNode* after, CPffValueNode** made);
    static CPffIdNode* Find(const PffIdTable& table, const PffGuid& id);

    int LoadParsed(XmlParseContext& ctx);
    // Rebuilds the tree from the outer elements read from a file, through the cursor.
    friend class PffLoader;
    // Where the content parser stands: nodes it places here go behind its after node.
    struct Level {
        CPffTreeNode* container;
        int referenceDepth;
        int insertDepth;
        bool operator==(const Level&) const = default;
    };
    Level CurrentLevel() const { return {container_, referenceDepth_, insertDepth_}; }
    int ParseItem(const char* text, std::size_t length, std::size_t& at, CPffTreeNode* after);
    // A value element of content: name in any case, the value as its text.
    int WriteValue(std::string_view name, const std::string& id, const std::string& value, CPffTreeNode* after);

    CPffRootNode* currentFile_ = nullptr;
    CPffNode* header_ = nullptr;
    CPffNode* sectionList_ = nullptr;
    CPffIdNode* section_ = nullptr;
    CPffNode* definition_ = nullptr;
    CPffNode* blockList_ = nullptr;
    CPffIdNode* block_ = nullptr;
    CPffReferenceNode* reference_ = nullptr;
    CPffInsertNode* insert_ = nullptr;
    CPffTagNode* tag_ = nullptr;
    CPffTreeNode* container_ = nullptr;
    int headerCount_ = 0;
    int sectionListCount_ = 0;
    int definitionCount_ = 0;
    int blockListCount_ = 0;
    int referenceDepth_ = 0;
    int insertDepth_ = 0;
    int tagDepth_ = 0;
    int lastError_ = PFF_OK;
    PffIdTable sectionIds_;
    PffIdTable blockIds_;
};
