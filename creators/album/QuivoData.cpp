#include "creators/album/QuivoData.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ReadInt32(std::FILE* file, std::int32_t* value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    *value = static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                       std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
    return true;
}

bool WriteInt32(std::FILE* file, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return std::fwrite(bytes, 1, 4, file) == 4;
}

bool ReadText(std::FILE* file, std::int64_t length, std::string* out)
{
    out->assign(static_cast<std::size_t>(length), '\0');
    return length == 0 || std::fread(out->data(), 1, out->size(), file) == out->size();
}

bool WriteText(std::FILE* file, const std::string& text)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

} // namespace

std::vector<QuivoRecord> ReadQuivoData(const std::string& path)
{
    std::vector<QuivoRecord> records;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return records;
    const std::int64_t size = ftello(file.get());
    std::int32_t mark = 0;
    if (size < 4 || std::fseek(file.get(), 0, SEEK_SET) != 0 || !ReadInt32(file.get(), &mark) ||
        mark != kQuivoFormatMark)
        return records;
    std::int64_t position = 4;
    while (position < size) {
        std::int32_t lengths[3];
        if (size - position < 12 || !ReadInt32(file.get(), &lengths[0]) || !ReadInt32(file.get(), &lengths[1]) ||
            !ReadInt32(file.get(), &lengths[2]))
            break;
        position += 12;
        // The lengths are the file's word: each must fit in what remains before it is read.
        std::int64_t remaining = size - position;
        bool fits = true;
        for (std::int32_t length : lengths) {
            if (length < 0 || length > remaining) {
                fits = false;
                break;
            }
            remaining -= length;
        }
        QuivoRecord record;
        if (!fits || !ReadText(file.get(), lengths[0], &record.path) ||
            !ReadText(file.get(), lengths[1], &record.header) || !ReadText(file.get(), lengths[2], &record.footer))
            break;
        position += std::int64_t(lengths[0]) + lengths[1] + lengths[2];
        records.push_back(std::move(record));
    }
    return records;
}

bool WriteQuivoData(const std::string& path, const std::vector<QuivoRecord>& records)
{
    const std::string temporary = path + ".new";
    bool written = false;
    {
        FilePtr file(std::fopen(temporary.c_str(), "wb"));
        if (!file)
            return false;
        written = WriteInt32(file.get(), kQuivoFormatMark);
        for (const QuivoRecord& record : records) {
            if (!written)
                break;
            written = WriteInt32(file.get(), static_cast<std::int32_t>(record.path.size())) &&
                      WriteInt32(file.get(), static_cast<std::int32_t>(record.header.size())) &&
                      WriteInt32(file.get(), static_cast<std::int32_t>(record.footer.size())) &&
                      WriteText(file.get(), record.path) && WriteText(file.get(), record.header) &&
                      WriteText(file.get(), record.footer);
        }
        written = written && std::fflush(file.get()) == 0;
        written = (std::fclose(file.release()) == 0) && written;
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
