#pragma once
// The PDF 1.4 writer: a document (PDFExport) owns a list of objects and writes them, with
// their cross-reference table and trailer, in one forward pass. Every line ends in CR LF and
// every text is 8-bit in the C locale. Offsets are counted while the objects are written,
// never asked of the file, so the file is never sought or read back.
//
// Object numbers come from one process-wide counter: an object made with number 0 takes the
// next one, so a document numbers its objects 1 to N in the order they were made. The
// counter returns to 0 after every export, written or failed, so the next document starts at
// 1 again and its cross-reference table holds.
//
// The file goes to a temporary file beside the target and takes the target's name only when
// it is complete: a failed export leaves no output and never destroys an existing file.
//
// Threads: none of its own; only one document is built and written at a time, on the thread
// of the window that asked for it (the counter is not guarded).

#include "platform/files/AtomicFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The output while it is written: appends gathered into blocks over an atomic replacement of
// the target. The first failure sticks; a failed file is discarded, never committed.
class PDFFile {
public:
    explicit PDFFile(const std::string& path);
    PDFFile(const PDFFile&) = delete;
    PDFFile& operator=(const PDFFile&) = delete;

    bool Open();
    void Write(const void* data, std::size_t size);
    // Marks the file as failed (a picture that could not be copied whole).
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }
    // Flushes, syncs and renames over the target; false (and no output) after any failure.
    bool Commit();

private:
    void Flush();

    files::AtomicFileWriter writer_;
    std::string buffer_;
    bool failed_ = false;
};

// The binding of one object to the file while it is written: every byte passes through here
// and is added to the object's written size, which is what the offsets are counted from.
class PDFOutput {
public:
    PDFOutput() = default;
    PDFOutput(int* size, PDFFile* file) : size_(size), file_(file) {}

    void Put(std::string_view text);
    // Nothing for a null pointer or a length of 0 or less.
    void PutBytes(const void* data, long long length);
    void PutInt(long long value);
    // Text, then CR LF.
    void PutLine(std::string_view text);
    PDFFile* File() const { return file_; }

private:
    int* size_ = nullptr;
    PDFFile* file_ = nullptr;
};

class PDFObject {
public:
    // A number of 0 takes the counter's next value.
    explicit PDFObject(int number = 0, int generation = 0);
    virtual ~PDFObject() = default;
    PDFObject(const PDFObject&) = delete;
    PDFObject& operator=(const PDFObject&) = delete;

    virtual void WriteDictionary(PDFOutput& out) = 0;
    virtual void WriteStream(PDFOutput& out) {}

    // "number generation obj" to "endobj" and an empty line, all counted in WrittenSize().
    void Write(PDFFile& file);
    // "5 0 R" for object 5.
    std::string Reference() const;

    int Number() const { return number_; }
    int Generation() const { return generation_; }
    int WrittenSize() const { return size_; }

    // The next automatic number will be 1 again.
    static void ResetNumbering();

private:
    int number_;
    int generation_;
    int size_ = 0;
    PDFOutput output_;
};

class PDFExport {
public:
    PDFExport() = default;
    virtual ~PDFExport();
    PDFExport(const PDFExport&) = delete;
    PDFExport& operator=(const PDFExport&) = delete;

    // Writes the objects as they stand; true when the whole file was written. Afterwards,
    // whatever the result, the writer holds no objects and numbering starts again at 1.
    virtual bool Export(const std::string& path);

    // Each takes ownership; null is ignored. SetCatalog and SetInfo also make the object the
    // trailer's /Root or /Info.
    void AddObject(std::unique_ptr<PDFObject> object);
    void SetCatalog(std::unique_ptr<PDFObject> object);
    void SetInfo(std::unique_ptr<PDFObject> object);
    void Clear();

    std::size_t ObjectCount() const { return objects_.size(); }

    static constexpr int kHeaderSize = 21;
    // "0000000021 00000 n" for offset 21; the free entry for 0 or less.
    static std::string XrefEntry(long long offset);

private:
    bool WriteFile(const std::string& path);
    static void WriteHeader(PDFOutput& out);
    void WriteXrefAndTrailer(PDFOutput& out, long long offset);

    std::string rootReference_ = "NULL";
    std::string infoReference_ = "NULL";
    std::vector<std::unique_ptr<PDFObject>> objects_;
    std::map<int, std::string> xref_;
};
