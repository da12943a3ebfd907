#pragma once
// The small runtime under the generated XML element classes of the print-layout files, the
// online-services documents and the archive plug-in: a growing text buffer that holds a
// document being read and receives a document being written, the parse context with its
// cursor and its single error slot, the reading primitives with their fixed English error
// texts, and the escaping used when elements write themselves.
//
// Reading never reads outside the text: the byte at any position past the end is 0. Errors
// never stop a routine by themselves; the first one is kept (text and position) and callers
// test the flag after each element.
//
// A buffer or a context, and the elements read from it, are used by one thread at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A growing NUL-terminated byte string, with 32-bit lengths. The block is allocated on the
// first growth; the capacity then grows in steps of 2048 bytes, the block holding capacity
// + 1 bytes so that the text is always followed by a NUL.
class XmlTextBuffer {
public:
    XmlTextBuffer() = default;
    XmlTextBuffer(const XmlTextBuffer&) = delete;
    XmlTextBuffer& operator=(const XmlTextBuffer&) = delete;

    // Both answer false, with nothing changed, when the text would pass the 32-bit limit or
    // memory runs out; a document written past a refused append has a gap in it, so writers
    // of large documents check the answers before using the text.
    virtual bool AppendString(const char* text);
    virtual bool AppendChar(char c);
    virtual ~XmlTextBuffer() { Release(); }
    // The same for bytes that may hold NULs.
    bool AppendBytes(const char* bytes, std::size_t n);
    // Makes the text n bytes longer and answers where those bytes are, for the caller to fill
    // (a file read straight into the buffer); null, with nothing changed, as for AppendBytes.
    char* AppendSpace(std::size_t n);
    // Cuts the text to length bytes when it is longer.
    void Truncate(std::size_t length);

    // Frees the block and empties the buffer.
    void Release();

    // "" before the first growth.
    const char* GetData() const { return data_ ? data_ : ""; }
    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }

private:
    char* data_ = nullptr;
    int capacity_ = 0;
    int length_ = 0;
    int spare_ = 0;
};

// White space is every byte up to the space; bytes from 0x80 up belong to UTF-8 characters
// and are ordinary text.
constexpr bool XmlIsWhitespace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// The state of one document being read.
class XmlParseContext {
public:
    static constexpr int kMessageArea = 512;
    static constexpr int kMessageLimit = 200;
    // Elements read themselves recursively; a document from outside may not nest deeper.
    static constexpr int kMaxNesting = 256;

    XmlParseContext();
    XmlParseContext(const XmlParseContext&) = delete;
    XmlParseContext& operator=(const XmlParseContext&) = delete;

    // Copies the text into the context and starts reading at its beginning, with no error.
    // False when the text is too long to hold (the context then holds no text).
    bool Load(const char* text);
    // The same for bytes that may hold NULs (raw runs inside a document read from a file).
    bool Load(const char* bytes, std::size_t length);
    // The same for a text of up to length bytes that fill(block, length) writes into the
    // context's own block, answering how many it wrote: a file is read without a copy.
    template <class Fill> bool LoadFilled(std::size_t length, Fill fill)
    {
        char* block = StartText(length);
        if (!block)
            return false;
        text_.Truncate(fill(block, length));
        return true;
    }

    const XmlTextBuffer& GetText() const { return text_; }
    int HasError() const { return error_; }
    int GetPosition() const { return position_; }
    // Clamped to the text.
    void SetPosition(int position);
    // -1 before any error.
    int GetErrorPosition() const { return errorPosition_; }
    const char* GetErrorMessage() const { return message_; }

    // Documents of the online-services server know only the references amp, lt, gt, quot and
    // nbsp; with this set, any other reference in a text (apos and character references
    // included) is "Other character expected (142)". Load keeps the choice.
    void SetShortReferenceSet(bool shortSet) { shortReferences_ = shortSet; }

    // The byte at the position, or 0 at the end.
    char Peek() const { return At(position_); }
    // Records the first error only: its text (cut to 200 bytes on a character boundary)
    // and the position.
    void SetError(const char* text);
    // Moves one byte on; reaching the end records "Unexpected end of file".
    void Advance();

    // The Match operations answer 1 and move past what matched, or answer 0 and leave the
    // position where it was; they record no error.
    int MatchChar(char c);
    // An empty text matches.
    int MatchString(const char* s);
    // The text must be followed by the end, white space, '/', '<' or '>'.
    int MatchKeyword(const char* s);

    // The Expect operations answer 1, or record an error and answer 0.
    int ExpectString(const char* s);
    int ExpectChars(char c1, char c2);
    int ExpectChars(char c1, char c2, char c3);
    int ExpectChar(char c);

    // The quote taken (double quote or apostrophe), or a space after "Quote expected".
    char ReadQuote();
    // An optional sign and decimal digits; 0 for no digits; values beyond the 32-bit range
    // are held at its ends. Nothing is read once an error is recorded.
    int ReadInteger();
    // 1 for 1, true, yes, on in their spellings; 0 for 0, false, no, off.
    int ReadBoolean();
    // The part of a reference after the ampersand: amp, apos, gt, lt, nbsp (a space), quot,
    // or a decimal or hexadecimal character reference naming a character that a document
    // may hold. The code point, or 0 after an error.
    unsigned long ReadEntity();
    // A quoted attribute value: the quote, the text up to the same quote with its references
    // replaced, and the closing quote. An ampersand that starts no reference is kept as it
    // stands, as earlier writers left them in values.
    std::string ReadQuotedValue();
    // The text up to (not including) the next byte c; the position stops at c.
    std::string ReadUntil(char c);
    void SkipUntil(char c);
    // Moves past the next occurrence of s; with keep, answers the text before it.
    std::optional<std::string> ReadUntilString(const char* s, bool keep);
    // Skips white space, comments, processing instructions and declarations.
    void SkipMisc();
    // An element's character data up to the next markup, references replaced and CDATA
    // sections taken as they stand; none when there was no text or after an error.
    std::optional<std::string> ReadText();

    // Elements call EnterElement before reading themselves and LeaveElement after; beyond
    // kMaxNesting levels EnterElement records "Elements nested too deeply" and answers 0.
    int EnterElement();
    void LeaveElement();

    // The message, a line break, the 80 bytes around the error position with "^" before the
    // byte at it (bytes outside the text shown as 0), and a line break.
    std::string ErrorReport() const;
    // Writes the report to the standard output.
    void PrintErrorReport() const;

private:
    // Empties the context and gives it a text of length unset bytes; null when too long.
    char* StartText(std::size_t length);
    char At(long position) const;
    bool AtEnd() const { return position_ >= text_.GetLength(); }
    int MatchBytes(const char* bytes, std::size_t n);
    // The length of the reference (without the ampersand) at position, with its code point,
    // or 0 when none starts there.
    int MatchReference(int position, unsigned long* codePoint) const;
    void SetReferenceError();

    int error_ = 0;
    int position_ = 0;
    int errorPosition_ = -1;
    char message_[kMessageArea];
    XmlTextBuffer text_;
    int depth_ = 0;
    bool shortReferences_ = false;
};

// The factory contract of generated element classes: makes an element with create(), lets
// it read itself (its name already matched), and answers none, deleting it, when the
// context holds an error afterwards.
template <class Element, class Create> std::unique_ptr<Element> XmlCreateAndRead(XmlParseContext& ctx, Create create)
{
    if (!ctx.EnterElement())
        return nullptr;
    std::unique_ptr<Element> element(create());
    if (element)
        element->Read(ctx);
    ctx.LeaveElement();
    if (ctx.HasError())
        return nullptr;
    return element;
}

// Element text: "&amp;", "&lt;" and "&gt;" in place of those bytes, everything else as it is.
void WriteEscaped(XmlTextBuffer& sink, std::string_view text);
// An attribute value (without its quotes): the same, and "&quot;" for a double quote.
void WriteEscapedAttribute(XmlTextBuffer& sink, std::string_view text);
// Text with its references replaced as in a quoted value: the named entities, nbsp (a space)
// and character references; an ampersand that starts no reference is kept as it stands.
std::string XmlDecodeReferences(std::string_view text);
