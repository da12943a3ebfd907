#include "printlayout/papersheet/formdata/PffDocument.h"

#include "platform/files/AtomicFile.h"

#include <memory>

namespace {

// The node's text in a block of exactly its size, counted first.
std::unique_ptr<char[]> SerializeWhole(const CPffTreeNode& root, std::int64_t* length)
{
    *length = 0;
    root.Serialize(nullptr, *length);
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(*length)]);
    std::int64_t written = 0;
    root.Serialize(text.get(), written);
    return text;
}

} // namespace

std::string CPffDocument::SaveToText() const
{
    if (!GetRoot())
        return {};
    std::int64_t length = 0;
    const std::unique_ptr<char[]> text = SerializeWhole(*GetRoot(), &length);
    return std::string(text.get(), static_cast<std::size_t>(length));
}

int CPffDocument::Save(const std::string& path) const
{
    std::int64_t length = 0;
    std::unique_ptr<char[]> text;
    if (GetRoot())
        text = SerializeWhole(*GetRoot(), &length);
    return files::AtomicWriteFile(path, text.get(), static_cast<std::size_t>(length)) == ERROR_SUCCESS ? 1 : 0;
}
