#include "printlayout/engine/PlugIn.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<int> newPlugInsInEditor{0};
}

CPlugIn::CPlugIn() : inEditor_(newPlugInsInEditor.load()) {}

void CPlugIn::SetNewPlugInsInEditor(int inEditor)
{
    newPlugInsInEditor = inEditor;
}

void* CPlugIn::GetData(const char* key, int* size)
{
    if (!key)
        return nullptr;
    auto it = data_.find(key);
    if (it == data_.end())
        return nullptr;
    if (size)
        *size = static_cast<int>(it->second.size());
    return it->second.data();
}

int CPlugIn::SetData(const char* key, void* value)
{
    return SetDataBytes(key, value, static_cast<int>(sizeof(int)));
}

int CPlugIn::SetDataBytes(const char* key, const void* value, int size)
{
    if (!key || !value || size < 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(value);
    data_[key].assign(bytes, bytes + size);
    return 1;
}

int CPlugIn::Query(int code, void* data)
{
    return query_ ? query_->Query(code, data) : 0;
}
