#include "printlayout/papersheet/formdata/PffDocument.h"

#include "printlayout/papersheet/formdata/PffContentLexer.h"

#include <cstring>

namespace {

const char* const kErrorTexts[kPffErrorCount] = {
    "no error",
    "in a file",
    "not in a file",
    "in the header",
    "not in the header",
    "there is already a header in this file",
    "in the section list",
    "not in the section list",
    "there is already a section list in this file",
    "in a section",
    "not in a section",
    "not a recognized section id",
    "in a definition",
    "not in a definition",
    "there is already a definition in the current section",
    "in a block list",
    "not in a block list",
    "there is already a block list in the current section",
    "in a block",
    "not in a block",
    "not a recognized block id",
    "in a reference",
    "not in a reference",
    "the reference is resursive",
    "cannot reference outside definitions, blocks, or inserts",
    "a reference found in the file was invalid",
    "in an insert",
    "not in an insert",
    "an insert found in the file was invalid",
    "invalid argument(s)",
    "the name is invalid",
    "in a tag",
    "not in a tag",
    "tags can only be in headers, definitions, blocks, or inserts",
    "cannot close a tag before closing all contained inserts and references",
    "failed to write data",
    "failed to write a real",
    "failed to write an integer",
    "failed to write a boolean",
    "failed to write text",
    "failed to write a transform",
    "the file was not a valid PFF file",
    "data found in a definiton, block, or insert, is not valid PFF data",
    "cannot insert the new node into the current state of the tree",
};

} // namespace

const char* PffErrorText(int code)
{
    return code >= 0 && code < kPffErrorCount ? kErrorTexts[code] : "";
}

CPffTreeNode* CPffTreeHolder::SetRoot(CPffTreeNode* root)
{
    CPffTreeNode* previous = root_;
    root_ = root;
    return previous;
}

void CPffTreeHolder::DeleteRoot()
{
    delete root_;
    root_ = nullptr;
}

CPffDocument::~CPffDocument()
{
    CloseFile();
    sectionIds_.Clear();
    blockIds_.Clear();
}

void CPffDocument::ClearCursor()
{
    currentFile_ = nullptr;
    header_ = sectionList_ = definition_ = blockList_ = nullptr;
    section_ = block_ = nullptr;
    reference_ = nullptr;
    insert_ = nullptr;
    tag_ = nullptr;
    container_ = nullptr;
    headerCount_ = sectionListCount_ = definitionCount_ = blockListCount_ = 0;
    referenceDepth_ = insertDepth_ = tagDepth_ = 0;
}

CPffTreeNode* CPffDocument::SetRoot(CPffTreeNode* root)
{
    ClearCursor();
    sectionIds_.Clear();
    blockIds_.Clear();
    return CPffTreeHolder::SetRoot(root);
}

int CPffDocument::Reset()
{
    DeleteRoot();
    ClearCursor();
    sectionIds_.Clear();
    blockIds_.Clear();
    return Result(PFF_OK);
}

bool CPffDocument::CanHoldContent() const
{
    const bool place = (InFile() && header_) || InDefinition() || InBlock() || (InReference() && insert_);
    return place && container_;
}

int CPffDocument::Place(CPffTreeNode* parent, std::unique_ptr<CPffTreeNode> node, CPffTreeNode* after)
{
    const int placed = after ? parent->InsertChildAfter(node.get(), after) : parent->AppendChild(node.get());
    if (!placed)
        return PFF_CANNOT_INSERT;
    node.release();
    return PFF_OK;
}

std::size_t PffIdTable::Hash::operator()(const PffGuid& id) const
{
    std::uint64_t halves[2];
    std::memcpy(halves, id.bytes.data(), sizeof halves);
    return std::hash<std::uint64_t>()(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ULL));
}

void PffIdTable::Enter(const PffGuid& id, CPffIdNode* node)
{
    entries_.push_back({id, node});
    first_.emplace(id, node);
}

CPffIdNode* PffIdTable::Find(const PffGuid& id) const
{
    const auto found = first_.find(id);
    return found == first_.end() ? nullptr : found->second;
}

void PffIdTable::Clear()
{
    entries_.clear();
    first_.clear();
}

CPffIdNode* CPffDocument::FindSection(const PffGuid& id) const
{
    return sectionIds_.Find(id);
}

CPffIdNode* CPffDocument::FindBlock(const PffGuid& id) const
{
    return blockIds_.Find(id);
}

int CPffDocument::OpenFile()
{
    if (InFile())
        return Result(PFF_IN_FILE);
    Reset();
    auto* root = new CPffRootNode;
    SetRoot(root);
    currentFile_ = root;
    return Result(PFF_OK);
}

int CPffDocument::CloseFile()
{
    if (!InFile())
        return Result(PFF_NOT_IN_FILE);
    if (header_)
        return Result(PFF_IN_HEADER);
    if (sectionList_)
        return Result(PFF_IN_SECTION_LIST);
    currentFile_ = nullptr;
    return Result(PFF_OK);
}

int CPffDocument::OpenHeader()
{
    if (!InFile())
        return Result(PFF_NOT_IN_FILE);
    if (header_)
        return Result(PFF_IN_HEADER);
    if (sectionList_)
        return Result(PFF_IN_SECTION_LIST);
    if (headerCount_ >= 1)
        return Result(PFF_HEADER_EXISTS);
    auto* header = new CPffNode(pffname::kHeader);
    currentFile_->AppendChild(header);
    header_ = header;
    container_ = header;
    ++headerCount_;
    return Result(PFF_OK);
}

int CPffDocument::CloseHeader()
{
    if (!InFile() || !header_)
        return Result(PFF_NOT_IN_HEADER);
    if (tag_)
        return Result(PFF_IN_TAG);
    header_ = nullptr;
    container_ = nullptr;
    return Result(PFF_OK);
}

int CPffDocument::OpenSectionList()
{
    if (!InFile())
        return Result(PFF_NOT_IN_FILE);
    if (sectionList_)
        return Result(PFF_IN_SECTION_LIST);
    if (header_)
        return Result(PFF_IN_HEADER);
    if (sectionListCount_ >= 1)
        return Result(PFF_SECTION_LIST_EXISTS);
    auto* list = new CPffNode(pffname::kSectionList);
    currentFile_->AppendChild(list);
    sectionList_ = list;
    ++sectionListCount_;
    return Result(PFF_OK);
}

int CPffDocument::CloseSectionList()
{
    if (!InFile() || !sectionList_)
        return Result(PFF_NOT_IN_SECTION_LIST);
    if (section_)
        return Result(PFF_IN_SECTION);
    sectionList_ = nullptr;
    return Result(PFF_OK);
}

int CPffDocument::OpenIdNode(const char* name, CPffTreeNode* parent, PffIdTable& table, PffGuid* id, int newId,
                             CPffIdNode** opened)
{
    auto* node = new CPffIdNode(name);
    parent->AppendChild(node);
    if (newId == 1) {
        node->id = PffNewGuid();
        if (id)
            *id = node->id;
        table.Enter(node->id, node);
    }
    *opened = node;
    return Result(PFF_OK);
}

int CPffDocument::OpenSection(PffGuid* id, int newId)
{
    if (!InFile() || !sectionList_)
        return Result(PFF_NOT_IN_SECTION_LIST);
    if (section_)
        return Result(PFF_IN_SECTION);
    return OpenIdNode(pffname::kSection, sectionList_, sectionIds_, id, newId, &section_);
}

int CPffDocument::CloseSection()
{
    if (!InSection())
        return Result(PFF_NOT_IN_SECTION);
    if (definition_)
        return Result(PFF_IN_DEFINITION);
    if (blockList_)
        return Result(PFF_IN_BLOCK_LIST);
    section_ = nullptr;
    definitionCount_ = blockListCount_ = 0;
    return Result(PFF_OK);
}

int CPffDocument::OpenDefinition()
{
    if (!InSection())
        return Result(PFF_NOT_IN_SECTION);
    if (definition_)
        return Result(PFF_IN_DEFINITION);
    if (blockList_)
        return Result(PFF_IN_BLOCK_LIST);
    if (definitionCount_ >= 1)
        return Result(PFF_DEFINITION_EXISTS);
    auto* definition = new CPffNode(pffname::kDefinition);
    section_->AppendChild(definition);
    definition_ = definition;
    container_ = definition;
    ++definitionCount_;
    return Result(PFF_OK);
}

int CPffDocument::CloseDefinition()
{
    if (!InDefinition())
        return Result(PFF_NOT_IN_DEFINITION);
    if (InReference())
        return Result(PFF_IN_REFERENCE);
    if (tag_)
        return Result(PFF_IN_TAG);
    definition_ = nullptr;
    container_ = nullptr;
    return Result(PFF_OK);
}

int CPffDocument::OpenBlockList()
{
    if (!InSection())
        return Result(PFF_NOT_IN_SECTION);
    if (blockList_)
        return Result(PFF_IN_BLOCK_LIST);
    if (definition_)
        return Result(PFF_IN_DEFINITION);
    if (blockListCount_ >= 1)
        return Result(PFF_BLOCK_LIST_EXISTS);
    auto* list = new CPffNode(pffname::kBlockList);
    section_->AppendChild(list);
    blockList_ = list;
    ++blockListCount_;
    return Result(PFF_OK);
}

int CPffDocument::CloseBlockList()
{
    if (!InSection() || !blockList_)
        return Result(PFF_NOT_IN_BLOCK_LIST);
    if (block_)
        return Result(PFF_IN_BLOCK);
    blockList_ = nullptr;
    return Result(PFF_OK);
}

int CPffDocument::OpenBlock(PffGuid* id, int newId)
{
    if (!InSection() || !blockList_)
        return Result(PFF_NOT_IN_BLOCK_LIST);
    if (block_)
        return Result(PFF_IN_BLOCK);
    OpenIdNode(pffname::kBlock, blockList_, blockIds_, id, newId, &block_);
    container_ = block_;
    return Result(PFF_OK);
}

int CPffDocument::CloseBlock()
{
    if (!InBlock())
        return Result(PFF_NOT_IN_BLOCK);
    if (InReference())
        return Result(PFF_IN_REFERENCE);
    if (tag_)
        return Result(PFF_IN_TAG);
    block_ = nullptr;
    container_ = nullptr;
    return Result(PFF_OK);
}

int CPffDocument::OpenReference(const PffGuid* block, const PffGuid* section, CPffTreeNode* after)
{
    if (!CanHoldContent())
        return Result(PFF_REFERENCE_OUTSIDE_CONTENT);
    if (header_)
        return Result(PFF_IN_HEADER);
    if (InnermostIsReference())
        return Result(PFF_IN_REFERENCE);
    CPffIdNode* blockNode = block ? FindBlock(*block) : nullptr;
    if (!blockNode)
        return Result(PFF_UNKNOWN_BLOCK);
    if (blockNode == block_)
        return Result(PFF_RECURSIVE_REFERENCE);
    CPffIdNode* sectionNode = section ? FindSection(*section) : nullptr;
    if (section && !sectionNode)
        return Result(PFF_UNKNOWN_SECTION);
    auto reference = std::make_unique<CPffReferenceNode>();
    reference->section = sectionNode == section_ ? nullptr : sectionNode;
    reference->block = blockNode;
    CPffReferenceNode* node = reference.get();
    if (int placed = Place(container_, std::move(reference), after))
        return Result(placed);
    node->previousOpen = reference_;
    reference_ = node;
    ++referenceDepth_;
    return Result(PFF_OK);
}

int CPffDocument::CloseReference()
{
    if (!InReference())
        return Result(PFF_NOT_IN_REFERENCE);
    if (referenceDepth_ == insertDepth_)
        return Result(PFF_IN_INSERT);
    reference_ = reference_->previousOpen;
    --referenceDepth_;
    return Result(PFF_OK);
}

int CPffDocument::OpenInsert(const std::string& id, CPffTreeNode* after)
{
    if (!InReference())
        return Result(PFF_NOT_IN_REFERENCE);
    if (referenceDepth_ == insertDepth_)
        return Result(PFF_IN_INSERT);
    if (id.empty())
        return Result(PFF_INVALID_NAME);
    auto insert = std::make_unique<CPffInsertNode>(id);
    CPffInsertNode* node = insert.get();
    if (int placed = Place(reference_, std::move(insert), after))
        return Result(placed);
    node->previousOpen = insert_;
    insert_ = node;
    container_ = node;
    ++insertDepth_;
    return Result(PFF_OK);
}

int CPffDocument::CloseInsert()
{
    if (!InReference() || !insert_)
        return Result(PFF_NOT_IN_INSERT);
    if (InnermostIsReference())
        return Result(PFF_IN_REFERENCE);
    if (tag_ && tag_->insertDepth == insertDepth_)
        return Result(PFF_IN_TAG);
    container_ = insert_->GetParent()->GetParent();
    insert_ = insert_->previousOpen;
    --insertDepth_;
    return Result(PFF_OK);
}

int CPffDocument::OpenTag(const std::string& name, const std::string& attributes, CPffTreeNode* after)
{
    if (!CanHoldContent())
        return Result(PFF_TAG_OUTSIDE_CONTENT);
    if (header_)
        return Result(PFF_IN_HEADER);
    if (InnermostIsReference())
        return Result(PFF_IN_REFERENCE);
    // A tag the content parser would read as something else is refused, so every tree that can
    // be built can be written and read back.
    if (!PffIsTagName(name))
        return Result(PFF_INVALID_NAME);
    auto tag = std::make_unique<CPffTagNode>(name, attributes);
    CPffTagNode* node = tag.get();
    if (int placed = Place(container_, std::move(tag), after))
        return Result(placed);
    node->insertDepth = insertDepth_;
    node->previousOpen = tag_;
    tag_ = node;
    container_ = node;
    ++tagDepth_;
    return Result(PFF_OK);
}

int CPffDocument::CloseTag()
{
    if (!CanHoldContent() || !tag_)
        return Result(PFF_NOT_IN_TAG);
    if (InnermostIsReference())
        return Result(PFF_IN_REFERENCE);
    if (insertDepth_ != tag_->insertDepth)
        return Result(PFF_TAG_HOLDS_OPEN);
    container_ = tag_->GetParent();
    tag_ = tag_->previousOpen;
    --tagDepth_;
    return Result(PFF_OK);
}

int CPffDocument::WriteData(const void* bytes, std::int32_t length, CPffTreeNode* after)
{
    if (!CanHoldContent())
        return Result(PFF_DATA_FAILED);
    if (header_)
        return Result(PFF_IN_HEADER);
    if (InnermostIsReference())
        return Result(PFF_IN_REFERENCE);
    if (!bytes || length <= 0)
        return Result(PFF_INVALID_ARGUMENT);
    return Result(Place(container_, std::make_unique<CPffDataNode>(bytes, length), after));
}

int CPffDocument::CheckValue(int failure, const std::string& id, bool headerRefused) const
{
    if (!CanHoldContent())
        return failure;
    if (headerRefused && header_)
        return PFF_IN_HEADER;
    if (InnermostIsReference())
        return PFF_IN_REFERENCE;
    if (id.empty())
        return PFF_INVALID_NAME;
    return PFF_OK;
}

int CPffDocument::PlaceValue(const char* name, const std::string& id, CPffTreeNode* after, CPffValueNode** made)
{
    auto value = std::make_unique<CPffValueNode>(name, id);
    *made = value.get();
    return Result(Place(container_, std::move(value), after));
}

int CPffDocument::WriteReal(const std::string& id, double value, CPffTreeNode* after)
{
    if (int refused = CheckValue(PFF_REAL_FAILED, id, false))
        return Result(refused);
    CPffValueNode* node = nullptr;
    if (int placed = PlaceValue(pffname::kReal, id, after, &node))
        return placed;
    node->real = value;
    return PFF_OK;
}

int CPffDocument::WriteInteger(const std::string& id, std::int32_t value, CPffTreeNode* after)
{
    if (int refused = CheckValue(PFF_INTEGER_FAILED, id, false))
        return Result(refused);
    CPffValueNode* node = nullptr;
    if (int placed = PlaceValue(pffname::kInteger, id, after, &node))
        return placed;
    node->integer = value;
    return PFF_OK;
}

int CPffDocument::WriteBoolean(const std::string& id, std::int32_t value, CPffTreeNode* after)
{
    if (int refused = CheckValue(PFF_BOOLEAN_FAILED, id, false))
        return Result(refused);
    if (value != 0 && value != 1)
        return Result(PFF_INVALID_ARGUMENT);
    CPffValueNode* node = nullptr;
    if (int placed = PlaceValue(pffname::kBoolean, id, after, &node))
        return placed;
    node->integer = value;
    return PFF_OK;
}

int CPffDocument::WriteText(const std::string& id, const std::string& text, CPffTreeNode* after)
{
    if (int refused = CheckValue(PFF_TEXT_FAILED, id, false))
        return Result(refused);
    CPffValueNode* node = nullptr;
    if (int placed = PlaceValue(pffname::kText, id, after, &node))
        return placed;
    node->text = text;
    return PFF_OK;
}

int CPffDocument::WriteTransform(const std::string& id, std::int32_t value, CPffTreeNode* after)
{
    if (int refused = CheckValue(PFF_TRANSFORM_FAILED, id, true))
        return Result(refused);
    CPffValueNode* node = nullptr;
    if (int placed = PlaceValue(pffname::kTransform, id, after, &node))
        return placed;
    node->integer = value;
    return PFF_OK;
}
