#pragma once
// Image sources: where the bytes of one picture come from. Every source presents them as one
// block in memory with a size and an available count (the bytes from the start that a decoder
// may read now); a decoder that needs more asks through ImageSourceReadCallback. Sizes are
// 64-bit.
//
// The file source reads only what the decoder asks for: its block is reserved at the picture's
// size when it opens and filled from the file as the read callback asks (never a mapping of
// the file), so asking a large picture for its page count reads its first bytes, and a file
// that shrinks or changes while a decoder reads it cannot fault the program: a file that
// shrank simply gives fewer bytes.
//
// Threads: a source belongs to one loaded image and is used on whichever thread uses that
// image at the time; it holds no locks.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"
#include "platform/files/ReadOnlyFile.h"

#include <cstddef>
#include <cstdint>

// The largest picture a source hands to a decoder; larger files are refused with
// ERROR_FILE_TOO_LARGE (the loaded image answers the decoder family's -8).
constexpr std::uint64_t kMaxImageSourceBytes = std::uint64_t{1} << 36;

class ImageSource {
public:
    ImageSource() = default;
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;
    virtual ~ImageSource() = default;

    // 1 when the bytes are reachable through GetData, 0 on failure.
    virtual int Open() { return 1; }
    // Non-zero when the first n bytes are available.
    virtual int EnsureAvailable(std::uint64_t n);
    virtual void Close() {}
    // The name, or null; *nameOnly (when given) becomes 1 for a label, 0 for the path of the
    // file the bytes come from.
    virtual const char* GetName(int* nameOnly);
    virtual void SetName(const char*) {}
    // Why the last Open failed (ERROR_SUCCESS after a successful one).
    virtual LONG GetOpenError() const { return ERROR_SUCCESS; }

    const BYTE* GetData() const { return data_; }
    std::uint64_t GetSize() const { return size_; }
    std::uint64_t GetAvailable() const { return available_; }

protected:
    const BYTE* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t available_ = 0;
};

class FileImageSource : public ImageSource {
public:
    // size 0: to the end of the file.
    FileImageSource(const char* path, std::uint64_t offset, std::uint64_t size);
    ~FileImageSource() override;

    int Open() override;
    // Reads the file as far as n bytes (at least FileBlock::kReadPiece more at a time).
    int EnsureAvailable(std::uint64_t n) override;
    void Close() override;
    const char* GetName(int* nameOnly) override;
    void SetName(const char* text) override;

    // ERROR_SUCCESS, an error of ReadOnlyFile::Open, ERROR_FILE_TOO_LARGE,
    // ERROR_NOT_ENOUGH_MEMORY or ERROR_READ_FAULT (also an empty range).
    LONG GetOpenError() const override { return openError_; }

private:
    void FollowShortcut();

    char* path_ = nullptr;
    std::uint64_t offset_ = 0;
    std::uint64_t requestedSize_ = 0;
    FileBlock block_;
    LONG openError_ = 0;
};

class MemoryImageSource : public ImageSource {
public:
    // The block stays the caller's and must outlive the source.
    MemoryImageSource(const char* label, const void* data, std::uint64_t size);

    const char* GetName(int* nameOnly) override;

private:
    char label_[264] = {};
};

// The read callback of the open record; context is the source.
int32_t ImageSourceReadCallback(void* context, size_t wantedEnd, size_t* available);
