#include "xmlruntime/XmlRuntime.h"

#include "platform/base/LargeBlock.h"
#include "platform/base/Sanitizer.h"
#include "platform/base/XmlText.h"

#include <cstdlib>
#include <cstring>

// The bytes past the terminating NUL are kept poisoned in sanitized builds, so that a reader
// that strays past the end of a document is reported rather than served stale bytes.

char* XmlTextBuffer::AppendSpace(std::size_t n)
{
    if (n > kXmlTextLimit)
        return nullptr;
    const std::size_t needed = static_cast<std::size_t>(length_) + n;
    const int capacity = XmlTextCapacityFor(capacity_, needed);
    if (capacity < 0)
        return nullptr;
    if (data_)
        UnpoisonUnusedBytes(data_ + length_ + 1, static_cast<std::size_t>(capacity_ - length_));
    if (!data_ || capacity != capacity_) {
        // A document read whole asks for its block in one step: a large one then asks for huge
        // pages. Growth keeps what the first block was.
        const std::size_t bytes = static_cast<std::size_t>(capacity) + 1;
        char* block = static_cast<char*>(data_ ? std::realloc(data_, bytes) : AllocateLargeBlock(bytes));
        if (!block) {
            if (data_)
                PoisonUnusedBytes(data_ + length_ + 1, static_cast<std::size_t>(capacity_ - length_));
            return nullptr;
        }
        data_ = block;
        capacity_ = capacity;
    }
    char* space = data_ + length_;
    length_ += static_cast<int>(n);
    data_[length_] = '\0';
    PoisonUnusedBytes(data_ + length_ + 1, static_cast<std::size_t>(capacity_ - length_));
    return space;
}

bool XmlTextBuffer::AppendBytes(const char* bytes, std::size_t n)
{
    char* space = AppendSpace(n);
    if (space && n)
        std::memcpy(space, bytes, n);
    return space != nullptr;
}

void XmlTextBuffer::Truncate(std::size_t length)
{
    if (!data_ || length >= static_cast<std::size_t>(length_))
        return;
    length_ = static_cast<int>(length);
    data_[length_] = '\0';
    PoisonUnusedBytes(data_ + length_ + 1, static_cast<std::size_t>(capacity_ - length_));
}

bool XmlTextBuffer::AppendString(const char* text)
{
    return AppendBytes(text ? text : "", text ? std::strlen(text) : 0);
}

bool XmlTextBuffer::AppendChar(char c)
{
    return AppendBytes(&c, 1);
}

void XmlTextBuffer::Release()
{
    if (data_)
        UnpoisonUnusedBytes(data_ + length_ + 1, static_cast<std::size_t>(capacity_ - length_));
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    length_ = 0;
    spare_ = 0;
}

namespace {

void WriteWithEntities(XmlTextBuffer& sink, std::string_view text, bool attribute)
{
    for (char c : text) {
        if (const char* entity = XmlEntityFor(c, attribute))
            sink.AppendString(entity);
        else
            sink.AppendChar(c);
    }
}

} // namespace

void WriteEscaped(XmlTextBuffer& sink, std::string_view text)
{
    WriteWithEntities(sink, text, false);
}

void WriteEscapedAttribute(XmlTextBuffer& sink, std::string_view text)
{
    WriteWithEntities(sink, text, true);
}
