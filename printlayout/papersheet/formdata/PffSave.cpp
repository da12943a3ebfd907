#include "printlayout/papersheet/formdata/PffDocument.h"

#include "platform/base/LargeBlock.h"
#include "platform/files/AtomicFile.h"

#include <memory>

namespace {

struct FreeBlock {
    void operator()(char* block) const { FreeLargeBlock(block); }
};
using Block = std::unique_ptr<char[], FreeBlock>;

// The node's text in a block of exactly its size, counted first; none when the memory cannot
// be had.
Block SerializeWhole(const CPffTreeNode& root, std::int64_t* length)
{
    *length = 0;
    root.Serialize(nullptr, *length);
    Block text(static_cast<char*>(AllocateLargeBlock(static_cast<std::size_t>(*length))));
    if (text) {
        std::int64_t written = 0;
        root.Serialize(text.get(), written);
    }
    return text;
}

} // namespace

std::string CPffDocument::SaveToText() const
{
    if (!GetRoot())
        return {};
    std::int64_t length = 0;
    const Block text = SerializeWhole(*GetRoot(), &length);
    return text ? std::string(text.get(), static_cast<std::size_t>(length)) : std::string();
}

int CPffDocument::Save(const std::string& path) const
{
    std::int64_t length = 0;
    Block text;
    if (GetRoot()) {
        text = SerializeWhole(*GetRoot(), &length);
        if (!text)
            return 0;
    }
    return files::AtomicWriteFile(path, text.get(), static_cast<std::size_t>(length)) == ERROR_SUCCESS ? 1 : 0;
}
