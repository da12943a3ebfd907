#pragma once
// The XML binding layer: element classes that read and write themselves over a parse
// context, with the output buffers they write to, and the elements, factory and reader of
// the command-state document "LumvexStates.xml".
//
// Readers never end the process: every failure (a malformed document, a file that cannot
// be read) records the first error, with its text and position, in the context, and the
// reader returns no document. Input is read through three 16 KB pages that move down the
// file as reading goes on.
//
// A context, its buffers and the elements it reads are used by one thread at a time.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// ---- output buffers ----

class xmlBOutputBuffer {
public:
    virtual void Append(const char* text) = 0;
    virtual void AppendChar(char c) = 0;
    virtual ~xmlBOutputBuffer() = default;
};

// Text in a block from the C allocator, grown 2048 bytes at a time, always terminated.
class xmlBStringBuffer : public xmlBOutputBuffer {
public:
    static constexpr int kGrowth = 2048;

    xmlBStringBuffer() = default;
    xmlBStringBuffer(const xmlBStringBuffer&) = delete;
    xmlBStringBuffer& operator=(const xmlBStringBuffer&) = delete;
    ~xmlBStringBuffer() override { Clear(); }

    void Append(const char* text) override;
    void AppendChar(char c) override;
    void DropLast();
    void Clear();

    const char* GetData() const { return data_ ? data_ : ""; }
    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }
    // Hands the block (from the C allocator) to the caller and empties the buffer.
    char* Release();

protected:
    // False, with nothing changed, when the block cannot grow to hold extra more bytes.
    bool Grow(std::size_t extra);
    void AppendBytes(const char* bytes, std::size_t n);

    char* data_ = nullptr;
    int capacity_ = 0;
    int length_ = 0;
    int spare_ = 0;
};

// The same buffer for readers that want the new length from each append.
class xmlBCountingStringBuffer : public xmlBStringBuffer {
public:
    int AppendCounted(const char* text)
    {
        Append(text);
        return length_;
    }
};

// Writes to an open C stream that the caller owns; with no stream it writes nothing.
class xmlBFileBuffer : public xmlBOutputBuffer {
public:
    explicit xmlBFileBuffer(std::FILE* stream) : stream_(stream) {}
    void Append(const char* text) override;
    void AppendChar(char c) override;

private:
    std::FILE* stream_;
};

// ---- parse context ----

class xmlBContext {
public:
    static constexpr int kErrorTextSize = 256;

    xmlBContext();
    xmlBContext(const xmlBContext&) = delete;
    xmlBContext& operator=(const xmlBContext&) = delete;
    virtual ~xmlBContext() = default;

    // Non-zero when the current position holds data; else records "Unexpected end of file".
    virtual int Check();
    virtual void Advance() = 0;
    virtual void MoveBack(int n) = 0;
    virtual int SkipTo(char c) = 0;
    virtual int Match2(char c1, char c2) = 0;
    virtual int Match3(char c1, char c2, char c3) = 0;
    // Consumes text and returns 1, or leaves the position and returns 0.
    virtual int MatchString(const char* text) = 0;
    virtual void Reset() = 0;
    virtual int Open(const char* path) = 0;
    // 0 outside the data.
    virtual char CharAt(int position) = 0;
    virtual char Peek() = 0;
    virtual void SetPosition(int position) = 0;
    virtual int GetPosition() const = 0;
    virtual int IsInside(int position) = 0;
    // A copy of n characters from the C allocator, or null when they are not all available.
    virtual char* Substring(int position, int n) = 0;
    virtual int Query() = 0;
    virtual int WriteString(const char* text) = 0;

    // The parse operations; each does nothing and fails once an error is recorded.
    void SetError(const char* text);
    int TakeChar(char c);
    // Takes text only when a blank, a control character, "/", "<" or ">" follows it.
    int TakeKeyword(const char* text);
    // A start-tag name: "<Asset" does not match the start of "<AssetList".
    int TryTag(const char* text) { return TakeKeyword(text); }
    int ExpectChar(char c);
    int ExpectString2(char c1, char c2);
    int ExpectString3(char c1, char c2, char c3);
    int ExpectString(const char* text);
    int IsAlphaNumeric();
    // The quote character taken, or a blank after recording "Quote expected".
    char ReadQuote();
    int ReadInteger();
    double ReadDouble();
    int ReadBool();
    // The text up to c (not taken); when maximum is above 0 a longer text is recorded as an
    // error and still returned.
    std::string ReadUntilChar(int maximum, char c);
    // Advances past text; with want, returns what was skipped (false when nothing was).
    bool ReadUntilString(const char* text, bool want, std::string* skipped = nullptr);
    // Skips blanks, control characters, comments and "<?" / "<!" constructs; the error flag.
    int SkipWhitespace();
    // Element text up to the next "<" that does not open a CDATA section: entities decoded,
    // CDATA taken verbatim. Empty when there is none.
    std::string ReadElementText();
    // After "&": appends the character of amp, apos, gt, lt, quot or nbsp (a plain space), or
    // records an error for any other entity.
    void DecodeEntity(std::string& text);
    static std::string MakeString(char* text);

    int HasError() const { return error_; }
    int GetErrorPosition() const { return errorPosition_; }
    const char* GetErrorText() const { return errorText_; }

protected:
    void ClearError();
    // XML allows no NUL character: a document holding one is refused, whatever follows it.
    void RefuseNul(const char* data, std::size_t n);

private:
    void SkipBracketedConstruct();

    int error_ = 0;
    int errorPosition_ = -1;
    char errorText_[kErrorTextSize + 1];
};

struct xmlBPage {
    static constexpr int kSize = 16384;
    char data[kSize + 1];
    int count = 0;
    int eof = 1;
};

// Reads a file through a window of three pages.
class xmlBFileContext : public xmlBContext {
public:
    static constexpr int kPathSize = 256;

    xmlBFileContext();
    ~xmlBFileContext() override;

    void Advance() override { ++position_; }
    void MoveBack(int n) override;
    int SkipTo(char c) override;
    int Match2(char c1, char c2) override;
    int Match3(char c1, char c2, char c3) override;
    int MatchString(const char* text) override;
    void Reset() override;
    // 0 when the file cannot be opened or read.
    int Open(const char* path) override;
    char CharAt(int position) override;
    char Peek() override { return CharAt(position_); }
    void SetPosition(int position) override { position_ = position < 0 ? 0 : position; }
    int GetPosition() const override { return position_; }
    int IsInside(int position) override;
    char* Substring(int position, int n) override;
    int Query() override { return 0; }
    int WriteString(const char* text) override;

    int GetWindowStart() const { return windowStart_; }
    const char* GetPath() const { return path_; }

private:
    xmlBPage& Page(int k) { return pages_[(first_ + k) % 3]; }
    void LoadPage(xmlBPage& page);
    void CloseStream();
    // Moves the window down until it holds position or the file has no more pages.
    void Reach(int position);

    int position_ = 0;
    int windowStart_ = 0;
    char path_[kPathSize];
    std::FILE* stream_ = nullptr;
    xmlBPage pages_[3];
    int first_ = 0;
};

// Reads a text held in memory (a copy).
class xmlBStringContext : public xmlBContext {
public:
    explicit xmlBStringContext(std::string text = {}) : text_(std::move(text))
    {
        RefuseNul(text_.data(), text_.size());
    }

    void Advance() override { ++position_; }
    void MoveBack(int n) override { position_ = n > position_ ? 0 : position_ - n; }
    int SkipTo(char c) override;
    int Match2(char c1, char c2) override;
    int Match3(char c1, char c2, char c3) override;
    int MatchString(const char* text) override;
    void Reset() override;
    // Reads the whole file into memory; 0 when it cannot be read.
    int Open(const char* path) override;
    char CharAt(int position) override { return IsInside(position) ? text_[static_cast<std::size_t>(position)] : '\0'; }
    char Peek() override { return CharAt(position_); }
    void SetPosition(int position) override { position_ = position < 0 ? 0 : position; }
    int GetPosition() const override { return position_; }
    int IsInside(int position) override { return position >= 0 && static_cast<std::size_t>(position) < text_.size(); }
    char* Substring(int position, int n) override;
    int Query() override { return 0; }
    int WriteString(const char*) override { return 1; }

private:
    std::string text_;
    int position_ = 0;
};

// ---- elements ----

// An element of a bound document. Children are owned, kept in document order, and also
// linked newest first through the head and next pointers.
class xmlBBase {
public:
    explicit xmlBBase(int typeId) : typeId_(typeId) {}
    xmlBBase(const xmlBBase&) = delete;
    xmlBBase& operator=(const xmlBBase&) = delete;
    virtual ~xmlBBase() = default;

    virtual void Write(xmlBOutputBuffer& out) const = 0;
    // Reads the attributes and the content that follow the element's name.
    virtual void Read(xmlBContext& ctx) = 0;
    virtual void ReadContent(xmlBContext& ctx) {}
    virtual void WriteChildren(xmlBOutputBuffer& out) const;

    void AddChild(xmlBBase* child);
    int GetTypeId() const { return typeId_; }
    xmlBBase* GetParent() const { return parent_; }
    xmlBBase* GetNext() const { return next_; }
    xmlBBase* GetNewestChild() const { return childHead_; }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    xmlBBase* GetChild(int index) const;

private:
    xmlBBase* chain_ = nullptr;
    xmlBBase* parent_ = nullptr;
    xmlBBase* next_ = nullptr;
    xmlBBase* childHead_ = nullptr;
    int typeId_;
    std::vector<std::unique_ptr<xmlBBase>> children_;
};

class LumvexStatesAcceptor_;
class xmlState;
class xmlCommand;

class xmlStateCollection : public xmlBBase {
public:
    static constexpr int kTypeId = 7801;
    xmlStateCollection() : xmlBBase(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;

    void SetAcceptor(LumvexStatesAcceptor_* acceptor) { acceptor_ = acceptor; }
    double Version = 0.0;
    int GetStateCount() const { return GetChildCount(); }
    xmlState* GetState(int index) const;

private:
    LumvexStatesAcceptor_* acceptor_ = nullptr;
};

class xmlState : public xmlBBase {
public:
    static constexpr int kTypeId = 7802;
    xmlState() : xmlBBase(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;

    void SetAcceptor(LumvexStatesAcceptor_* acceptor) { acceptor_ = acceptor; }
    std::unique_ptr<std::string> Name;
    std::unique_ptr<std::string> Dialog; // may be absent
    int GetCommandCount() const { return GetChildCount(); }
    xmlCommand* GetCommand(int index) const;

private:
    LumvexStatesAcceptor_* acceptor_ = nullptr;
};

class xmlCommand : public xmlBBase {
public:
    static constexpr int kTypeId = 7803;
    xmlCommand() : xmlBBase(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;

    std::unique_ptr<std::string> Name;
    int Visible = 0;
};

class LumvexStatesFactory {
public:
    virtual xmlStateCollection* CreateStateCollection() { return new xmlStateCollection; }
    virtual xmlState* CreateState() { return new xmlState; }
    virtual xmlCommand* CreateCommand() { return new xmlCommand; }
    virtual ~LumvexStatesFactory() = default;
};

// Reads a command-state document. Each create-and-read deletes what it made and returns
// null when the context holds an error afterwards.
class LumvexStatesAcceptor_ {
public:
    // Takes the factory (a plain one when null).
    explicit LumvexStatesAcceptor_(LumvexStatesFactory* factory = nullptr);
    LumvexStatesAcceptor_(const LumvexStatesAcceptor_&) = delete;
    LumvexStatesAcceptor_& operator=(const LumvexStatesAcceptor_&) = delete;
    virtual ~LumvexStatesAcceptor_() = default;

    virtual xmlStateCollection* ReadDocument(xmlBContext& ctx) { return ReadDocumentFromContext(ctx); }
    virtual xmlStateCollection* ReadDocumentFromContext(xmlBContext& ctx);
    virtual xmlStateCollection* CreateAndReadStateCollection(xmlBContext& ctx);
    virtual xmlState* CreateAndReadState(xmlBContext& ctx);
    virtual xmlCommand* CreateAndReadCommand(xmlBContext& ctx);

private:
    std::unique_ptr<LumvexStatesFactory> factory_;
};

// The program's one acceptor.
LumvexStatesAcceptor_& TheLumvexStatesAcceptor();

// Reads a command-state file: the collection, or null when the file cannot be read or is
// malformed (the context then tells why: an error text, or none for a file not opened).
xmlStateCollection* ReadLumvexStatesFile(const char* path, xmlBFileContext& ctx);

// Writes a collection in the document's written form.
std::string WriteLumvexStates(const xmlStateCollection& collection);
