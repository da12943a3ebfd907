#include "plugins/host/ImageSource.h"

#include "core/PathUtils.h"
#include "platform/shell/Shell.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

int ImageSource::EnsureAvailable(std::uint64_t n)
{
    if (available_ >= n)
        return 1;
    available_ = size_;
    return size_ >= n ? 1 : 0;
}

const char* ImageSource::GetName(int*)
{
    return nullptr;
}

FileImageSource::FileImageSource(const char* path, std::uint64_t offset, std::uint64_t size)
    : path_(StrDupNew(path ? path : "")), offset_(offset), requestedSize_(size)
{
}

FileImageSource::~FileImageSource()
{
    Close();
    delete[] path_;
}

void FileImageSource::FollowShortcut()
{
    const char* dot = std::strrchr(path_, '.');
    if (!dot || strcasecmp(dot, ".desktop") != 0)
        return;
    shell::ShortcutTarget target;
    if (shell::ReadShortcutFile(path_, &target) == ERROR_SUCCESS && !target.path.empty())
        SetName(target.path.c_str());
}

int FileImageSource::Open()
{
    Close();
    FollowShortcut();
    openError_ = block_.Open(path_, offset_, requestedSize_, kMaxImageSourceBytes);
    if (openError_ != ERROR_SUCCESS)
        return 0;
    data_ = block_.Data();
    size_ = block_.Size();
    available_ = block_.Available();
    return 1;
}

int FileImageSource::EnsureAvailable(std::uint64_t n)
{
    const bool there = block_.Ensure(n);
    available_ = block_.Available();
    return there ? 1 : 0;
}

void FileImageSource::Close()
{
    block_.Close();
    data_ = nullptr;
    size_ = 0;
    available_ = 0;
}

const char* FileImageSource::GetName(int* nameOnly)
{
    if (nameOnly)
        *nameOnly = 0;
    return path_;
}

void FileImageSource::SetName(const char* text)
{
    char* copy = StrDupNew(text ? text : "");
    delete[] path_;
    path_ = copy;
}

MemoryImageSource::MemoryImageSource(const char* label, const void* data, std::uint64_t size)
{
    if (label) {
        std::strncpy(label_, label, 259);
        label_[259] = '\0';
    }
    data_ = static_cast<const BYTE*>(data);
    size_ = data ? size : 0;
    available_ = size_;
}

const char* MemoryImageSource::GetName(int* nameOnly)
{
    if (nameOnly)
        *nameOnly = 1;
    return label_;
}

int32_t ImageSourceReadCallback(void* context, size_t wantedEnd, size_t* available)
{
    auto* source = static_cast<ImageSource*>(context);
    if (!source)
        return 0;
    const int result = source->EnsureAvailable(wantedEnd);
    if (available)
        *available = static_cast<size_t>(source->GetAvailable());
    return result;
}
