#include "printlayout/papersheet/formdata/PffContentLexer.h"
#include "printlayout/papersheet/formdata/PffDocument.h"

#include "platform/base/XmlText.h"
#include "platform/files/ReadOnlyFile.h"
#include "xmlruntime/XmlRuntime.h"

#include <optional>

namespace {

// The kinds of the outer elements.
enum PffElementKind {
    kPffFileElement = 7801,
    kPffHeaderElement = 7802,
    kPffRealElement = 7803,
    kPffIntegerElement = 7804,
    kPffBooleanElement = 7805,
    kPffTextElement = 7806,
    kPffSectionListElement = 7807,
    kPffSectionElement = 7808,
    kPffDefinitionElement = 7809,
    kPffBlockListElement = 7810,
    kPffBlockElement = 7811,
};

// Raw content stays in the parse context's text; a record keeps where it is.
struct ContentSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct ValueRecord {
    PffElementKind kind = kPffRealElement;
    std::string id;
    double real = 0;
    int integer = 0;
    std::string text;
};

struct BlockRecord {
    std::string id;
    ContentSpan content;
};

struct SectionRecord {
    std::string id;
    std::optional<std::vector<BlockRecord>> blockList;
    std::optional<ContentSpan> definition;
};

struct FileRecord {
    int transformed = 0;
    std::optional<std::vector<ValueRecord>> header;
    std::optional<std::vector<SectionRecord>> sectionList;
};

// The outer XML of a form-data document, over the runtime's parse context. Every method stops
// at the context's first error; the caller tests it once at the end.
class ElementReader {
public:
    explicit ElementReader(XmlParseContext& ctx)
        : ctx_(ctx), text_(ctx.GetText().GetData(), Size()), walkBudget_(text_.size())
    {
    }

    bool ReadFile(FileRecord& file);

private:
    std::size_t Size() const { return static_cast<std::size_t>(ctx_.GetText().GetLength()); }
    bool Ok() const { return !ctx_.HasError(); }
    void SkipBlanks();
    // After the attributes: true for ">" (content follows), false for "/>" or an error.
    bool OpensContent();
    void ReadIdAttribute(const char* element, std::string& id);
    void ReadHeader(std::vector<ValueRecord>& values);
    bool ReadValue(std::vector<ValueRecord>& values);
    double ReadDecimal();
    void ReadSectionList(std::vector<SectionRecord>& sections);
    void ReadSection(SectionRecord& section);
    void ReadBlockList(std::vector<BlockRecord>& blocks);
    ContentSpan ReadContent(const char* endTag);

    XmlParseContext& ctx_;
    std::string_view text_;
    // What the walks over contents may still cover (PffContentEnd).
    std::size_t walkBudget_;
};

void ElementReader::SkipBlanks()
{
    while (Ok() && ctx_.GetPosition() < ctx_.GetText().GetLength() && XmlIsWhitespace(ctx_.Peek()))
        ctx_.SetPosition(ctx_.GetPosition() + 1);
}

bool ElementReader::OpensContent()
{
    SkipBlanks();
    if (ctx_.MatchString("/>"))
        return false;
    ctx_.ExpectString(">");
    return Ok();
}

void ElementReader::ReadIdAttribute(const char* element, std::string& id)
{
    bool seen = false;
    for (SkipBlanks(); Ok() && ctx_.MatchString("id="); SkipBlanks()) {
        if (seen) {
            ctx_.SetError("Duplicate attribute: id");
            return;
        }
        seen = true;
        id = ctx_.ReadQuotedValue();
    }
    if (!seen)
        ctx_.SetError((std::string("Mandatory attribute missing: id in ") + element).c_str());
}

bool ElementReader::ReadFile(FileRecord& file)
{
    ctx_.SkipMisc();
    if (!ctx_.MatchKeyword("<PFF")) {
        ctx_.SetError("String expected: <PFF\n");
        return false;
    }
    bool seen = false;
    for (SkipBlanks(); Ok() && ctx_.MatchString("Transformed="); SkipBlanks()) {
        if (seen) {
            ctx_.SetError("Duplicate attribute: Transformed");
            return false;
        }
        seen = true;
        const char quote = ctx_.ReadQuote();
        file.transformed = ctx_.ReadBoolean();
        ctx_.ExpectChar(quote);
    }
    if (!seen)
        ctx_.SetError("Mandatory attribute missing: Transformed in PFF");
    if (!OpensContent())
        return Ok();
    ctx_.SkipMisc();
    if (ctx_.MatchKeyword("<Header"))
        ReadHeader(file.header.emplace());
    ctx_.SkipMisc();
    if (ctx_.MatchKeyword("<SectionList"))
        ReadSectionList(file.sectionList.emplace());
    ctx_.SkipMisc();
    ctx_.ExpectString("</PFF>");
    return Ok();
}

void ElementReader::ReadHeader(std::vector<ValueRecord>& values)
{
    if (!OpensContent())
        return;
    do
        ctx_.SkipMisc();
    while (Ok() && ReadValue(values));
    ctx_.ExpectString("</Header>");
}

bool ElementReader::ReadValue(std::vector<ValueRecord>& values)
{
    static const struct {
        const char* open;
        const char* name;
        PffElementKind kind;
    } kValues[] = {{"<Real", "Real", kPffRealElement},
                   {"<Integer", "Integer", kPffIntegerElement},
                   {"<Boolean", "Boolean", kPffBooleanElement},
                   {"<Text", "Text", kPffTextElement}};
    for (const auto& kind : kValues) {
        if (!ctx_.MatchKeyword(kind.open))
            continue;
        ValueRecord& value = values.emplace_back();
        value.kind = kind.kind;
        ReadIdAttribute(kind.name, value.id);
        if (!OpensContent())
            return Ok();
        if (kind.kind == kPffTextElement) {
            value.text = ctx_.ReadText().value_or(std::string());
        } else {
            SkipBlanks();
            if (kind.kind == kPffRealElement)
                value.real = ReadDecimal();
            else
                value.integer = kind.kind == kPffIntegerElement ? ctx_.ReadInteger() : ctx_.ReadBoolean();
            SkipBlanks();
        }
        ctx_.ExpectString((std::string("</") + kind.name + ">").c_str());
        return Ok();
    }
    return false;
}

// An optional sign, digits, and optionally "." and fraction digits; no exponent. The sign
// applies to both parts, so "-0.5" is minus one half.
double ElementReader::ReadDecimal()
{
    // Fraction digits past these add nothing a double can hold.
    constexpr int kFractionDigits = 18;
    double sign = 1;
    if (ctx_.Peek() == '-' || ctx_.Peek() == '+') {
        sign = ctx_.Peek() == '-' ? -1 : 1;
        ctx_.Advance();
    }
    double whole = 0;
    for (char c = ctx_.Peek(); Ok() && c >= '0' && c <= '9'; c = ctx_.Peek()) {
        whole = whole * 10 + (c - '0');
        ctx_.Advance();
    }
    std::uint64_t fraction = 0;
    double scale = 1;
    if (Ok() && ctx_.MatchChar('.')) {
        int digits = 0;
        for (char c = ctx_.Peek(); Ok() && c >= '0' && c <= '9'; c = ctx_.Peek(), ++digits) {
            if (digits < kFractionDigits) {
                fraction = fraction * 10 + static_cast<std::uint64_t>(c - '0');
                scale *= 10;
            }
            ctx_.Advance();
        }
    }
    return sign * (whole + static_cast<double>(fraction) / scale);
}

void ElementReader::ReadSectionList(std::vector<SectionRecord>& sections)
{
    if (!OpensContent())
        return;
    for (ctx_.SkipMisc(); Ok() && ctx_.MatchKeyword("<Section"); ctx_.SkipMisc())
        ReadSection(sections.emplace_back());
    ctx_.ExpectString("</SectionList>");
}

void ElementReader::ReadSection(SectionRecord& section)
{
    ReadIdAttribute("Section", section.id);
    if (!OpensContent())
        return;
    ctx_.SkipMisc();
    if (ctx_.MatchKeyword("<BlockList"))
        ReadBlockList(section.blockList.emplace());
    ctx_.SkipMisc();
    if (ctx_.MatchKeyword("<Definition")) {
        section.definition.emplace();
        if (OpensContent())
            *section.definition = ReadContent("</Definition>");
    }
    ctx_.SkipMisc();
    ctx_.ExpectString("</Section>");
}

void ElementReader::ReadBlockList(std::vector<BlockRecord>& blocks)
{
    if (!OpensContent())
        return;
    for (ctx_.SkipMisc(); Ok() && ctx_.MatchKeyword("<Block"); ctx_.SkipMisc()) {
        BlockRecord& block = blocks.emplace_back();
        ReadIdAttribute("Block", block.id);
        if (OpensContent())
            block.content = ReadContent("</Block>");
    }
    ctx_.ExpectString("</BlockList>");
}

ContentSpan ElementReader::ReadContent(const char* endTag)
{
    ctx_.SkipMisc();
    if (!Ok())
        return {};
    const std::size_t start = static_cast<std::size_t>(ctx_.GetPosition());
    const std::size_t end = PffContentEnd(text_, start, endTag, &walkBudget_);
    if (end == std::string_view::npos) {
        ctx_.SetPosition(ctx_.GetText().GetLength());
        ctx_.ExpectString(endTag);
        return {};
    }
    ctx_.SetPosition(static_cast<int>(end));
    ctx_.ExpectString(endTag);
    return {start, end - start};
}

} // namespace

// Replays what the element reader found through the document's cursor, so the model's rules
// hold for what is read; the first refusal ends the load.
class PffLoader {
public:
    PffLoader(CPffDocument& document, const XmlParseContext& ctx) : doc_(document), text_(ctx.GetText().GetData()) {}

    int Apply(const FileRecord& file);

private:
    int ApplyHeader(const std::vector<ValueRecord>& values);
    int ApplySection(const SectionRecord& section);
    int ApplyBlocks(const std::vector<BlockRecord>& blocks);
    int ApplyContent(const ContentSpan& content) { return doc_.ParseContent(text_ + content.offset, content.length); }
    static void EnterId(CPffIdNode* node, const std::string& idText, PffIdTable& table)
    {
        node->id = PffGuidFromString(idText);
        table.Enter(node->id, node);
    }

    CPffDocument& doc_;
    const char* text_;
};

int PffLoader::Apply(const FileRecord& file)
{
    if (int code = doc_.OpenFile())
        return code;
    if (file.transformed != 0 && file.transformed != 1)
        return doc_.Result(PFF_INVALID_ARGUMENT);
    doc_.currentFile_->transformed = file.transformed;
    if (file.header) {
        if (int code = ApplyHeader(*file.header))
            return code;
    }
    if (file.sectionList) {
        if (int code = doc_.OpenSectionList())
            return code;
        for (const SectionRecord& section : *file.sectionList) {
            if (int code = ApplySection(section))
                return code;
        }
        if (int code = doc_.CloseSectionList())
            return code;
    }
    return doc_.CloseFile();
}

int PffLoader::ApplyHeader(const std::vector<ValueRecord>& values)
{
    if (int code = doc_.OpenHeader())
        return code;
    for (const ValueRecord& value : values) {
        int code = PFF_OK;
        switch (value.kind) {
        case kPffRealElement:
            code = doc_.WriteReal(value.id, value.real);
            break;
        case kPffIntegerElement:
            code = doc_.WriteInteger(value.id, value.integer);
            break;
        case kPffBooleanElement:
            code = doc_.WriteBoolean(value.id, value.integer);
            break;
        default:
            code = doc_.WriteText(value.id, value.text);
            break;
        }
        if (code)
            return code;
    }
    return doc_.CloseHeader();
}

int PffLoader::ApplySection(const SectionRecord& section)
{
    if (int code = doc_.OpenSection(nullptr, 0))
        return code;
    EnterId(doc_.section_, section.id, doc_.sectionIds_);
    if (section.blockList) {
        if (int code = ApplyBlocks(*section.blockList))
            return code;
    }
    if (section.definition) {
        if (int code = doc_.OpenDefinition())
            return code;
        if (int code = ApplyContent(*section.definition))
            return code;
        if (int code = doc_.CloseDefinition())
            return code;
    }
    return doc_.CloseSection();
}

int PffLoader::ApplyBlocks(const std::vector<BlockRecord>& blocks)
{
    if (int code = doc_.OpenBlockList())
        return code;
    for (const BlockRecord& block : blocks) {
        if (int code = doc_.OpenBlock(nullptr, 0))
            return code;
        EnterId(doc_.block_, block.id, doc_.blockIds_);
        if (int code = ApplyContent(block.content))
            return code;
        if (int code = doc_.CloseBlock())
            return code;
    }
    return doc_.CloseBlockList();
}

namespace {

// The document's text in a parse context: the file's bytes as they are, NULs and line ends
// included, read straight into the context. An unreadable file gives an empty text.
void LoadFileText(const std::string& path, XmlParseContext& ctx)
{
    ReadOnlyFile file;
    std::uint64_t size = 0;
    const bool readable = file.Open(path) == ERROR_SUCCESS && file.GetSize(&size) && size <= kXmlTextLimit;
    if (!readable || !ctx.LoadFilled(static_cast<std::size_t>(size), [&file](char* block, std::size_t length) {
            const std::int64_t read = file.ReadAt(0, block, length);
            return read > 0 ? static_cast<std::size_t>(read) : std::size_t(0);
        }))
        ctx.Load("", 0);
}

} // namespace

int CPffDocument::Load(const std::string& path)
{
    Reset();
    XmlParseContext ctx;
    LoadFileText(path, ctx);
    return LoadParsed(ctx);
}

int CPffDocument::LoadFromText(const char* text, std::size_t length)
{
    Reset();
    XmlParseContext ctx;
    if (!ctx.Load(text ? text : "", text ? length : 0))
        return Result(PFF_NOT_PFF_FILE);
    return LoadParsed(ctx);
}

int CPffDocument::LoadParsed(XmlParseContext& ctx)
{
    FileRecord file;
    ElementReader reader(ctx);
    if (!reader.ReadFile(file))
        return Result(PFF_NOT_PFF_FILE);
    return PffLoader(*this, ctx).Apply(file);
}
