#include "creators/pdf/PDFWriter.h"

#include <cstring>

namespace {

// Small texts are gathered into blocks of this size; picture data larger than a block goes
// straight to the file.
constexpr std::size_t kBlockSize = std::size_t(1) << 20;

int& ObjectCounter()
{
    static int counter = 0;
    return counter;
}

} // namespace

PDFFile::PDFFile(const std::string& path) : writer_(path) {}

bool PDFFile::Open()
{
    if (writer_.Open() != ERROR_SUCCESS)
        return false;
    buffer_.reserve(kBlockSize);
    return true;
}

void PDFFile::Write(const void* data, std::size_t size)
{
    if (failed_)
        return;
    if (buffer_.size() + size > kBlockSize)
        Flush();
    if (size >= kBlockSize) {
        failed_ = writer_.Write(data, size) != ERROR_SUCCESS;
        return;
    }
    buffer_.append(static_cast<const char*>(data), size);
}

void PDFFile::Flush()
{
    if (!failed_ && !buffer_.empty())
        failed_ = writer_.Write(buffer_.data(), buffer_.size()) != ERROR_SUCCESS;
    buffer_.clear();
}

bool PDFFile::Commit()
{
    Flush();
    if (failed_) {
        writer_.Abort();
        return false;
    }
    return writer_.Commit() == ERROR_SUCCESS;
}

void PDFOutput::Put(std::string_view text)
{
    PutBytes(text.data(), static_cast<long long>(text.size()));
}

void PDFOutput::PutBytes(const void* data, long long length)
{
    if (!data || length <= 0)
        return;
    if (file_)
        file_->Write(data, static_cast<std::size_t>(length));
    if (size_)
        *size_ += static_cast<int>(length);
}

void PDFOutput::PutInt(long long value)
{
    Put(std::to_string(value));
}

void PDFOutput::PutLine(std::string_view text)
{
    Put(text);
    Put("\r\n");
}

PDFObject::PDFObject(int number, int generation)
    : number_(number != 0 ? number : ++ObjectCounter()), generation_(generation)
{
}

void PDFObject::ResetNumbering()
{
    ObjectCounter() = 0;
}

std::string PDFObject::Reference() const
{
    return std::to_string(number_) + " " + std::to_string(generation_) + " R";
}

void PDFObject::Write(PDFFile& file)
{
    output_ = PDFOutput(&size_, &file);
    output_.PutInt(number_);
    output_.Put(" ");
    output_.PutInt(generation_);
    output_.PutLine(" obj");
    output_.PutLine("<<");
    WriteDictionary(output_);
    output_.PutLine(">>");
    WriteStream(output_);
    output_.PutLine("endobj");
    output_.PutLine("");
}

PDFExport::~PDFExport()
{
    Clear();
}

void PDFExport::AddObject(std::unique_ptr<PDFObject> object)
{
    if (object)
        objects_.push_back(std::move(object));
}

void PDFExport::SetCatalog(std::unique_ptr<PDFObject> object)
{
    if (!object)
        return;
    rootReference_ = object->Reference();
    AddObject(std::move(object));
}

void PDFExport::SetInfo(std::unique_ptr<PDFObject> object)
{
    if (!object)
        return;
    infoReference_ = object->Reference();
    AddObject(std::move(object));
}

// The trailer's references go with the objects they name.
void PDFExport::Clear()
{
    objects_.clear();
    xref_.clear();
    rootReference_ = "NULL";
    infoReference_ = "NULL";
}

std::string PDFExport::XrefEntry(long long offset)
{
    if (offset <= 0)
        return "0000000000 65535 f";
    std::string digits = std::to_string(offset);
    if (digits.size() < 10)
        digits.insert(0, 10 - digits.size(), '0');
    return digits + " 00000 n";
}

bool PDFExport::Export(const std::string& path)
{
    const bool written = WriteFile(path);
    PDFObject::ResetNumbering();
    Clear();
    return written;
}

bool PDFExport::WriteFile(const std::string& path)
{
    PDFFile file(path);
    if (!file.Open())
        return false;
    PDFOutput out(nullptr, &file);
    WriteHeader(out);
    long long offset = kHeaderSize;
    for (const auto& object : objects_) {
        object->Write(file);
        if (file.Failed())
            break;
        xref_[object->Number()] = XrefEntry(offset);
        offset += object->WrittenSize();
    }
    WriteXrefAndTrailer(out, offset);
    out.PutLine("%%EOF");
    return file.Commit();
}

void PDFExport::WriteHeader(PDFOutput& out)
{
    static const unsigned char kBinaryMark[] = {0x25, 0x82, 0x96, 0x99, 0xA1, 0x8E, 0x9A};
    out.PutLine("%PDF-1.4");
    out.PutBytes(kBinaryMark, sizeof kBinaryMark);
    out.PutLine("");
    out.PutLine("");
}

void PDFExport::WriteXrefAndTrailer(PDFOutput& out, long long offset)
{
    out.PutLine("xref");
    out.PutLine("0 " + std::to_string(objects_.size() + 1));
    out.PutLine(XrefEntry(0));
    for (const auto& [number, entry] : xref_)
        out.PutLine(entry);
    out.PutLine("trailer");
    out.PutLine("<</Size " + std::to_string(xref_.size() + 1) + " /Info " + infoReference_ + " /Root " +
                rootReference_ + ">>");
    out.PutLine("startxref");
    out.PutLine(std::to_string(offset));
}
