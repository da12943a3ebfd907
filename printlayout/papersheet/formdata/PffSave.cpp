#include "printlayout/papersheet/formdata/PffDocument.h"

#include "platform/files/AtomicFile.h"

std::string CPffDocument::SaveToText() const
{
    const CPffTreeNode* root = GetRoot();
    if (!root)
        return {};
    std::int64_t length = 0;
    root->Serialize(nullptr, length);
    std::string text(static_cast<std::size_t>(length), '\0');
    length = 0;
    root->Serialize(text.data(), length);
    return text;
}

int CPffDocument::Save(const std::string& path) const
{
    const std::string text = SaveToText();
    return files::AtomicWriteFile(path, text) == ERROR_SUCCESS ? 1 : 0;
}
