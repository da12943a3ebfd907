#pragma once
// The catalogue's change notices. CDBNoticeBase is what the process-wide notice queue carries:
// a kind, the catalogue path of the connection that made it and a byte block that carries the
// notice's own fields (Serialize fills it, Deserialize reads it back). CDBChangeNotice, kind 1,
// is the only notice the catalogue makes: a mask of what changed (1 file creation time, 2 file
// modification time, 4 catalogue date, 8 EXIF date, 16 categories, 32 category assignments,
// 255 everything), which reaches the windows unchanged.
//
// A notice is a plain value used by one thread at a time; the queue guards the notices it holds.

#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CDBNoticeBase {
public:
    CDBNoticeBase(int kind, std::string path) : kind_(kind), path_(std::move(path)) {}
    CDBNoticeBase(const CDBNoticeBase&) = default;
    CDBNoticeBase& operator=(const CDBNoticeBase&) = default;
    virtual ~CDBNoticeBase() = default;

    // Writes the notice's own fields into the block, replacing it; 0 for a notice that has none.
    virtual int Serialize() { return 0; }
    // Reads them back from the block; 0 when the block does not hold them.
    virtual int Deserialize() { return 0; }
    // Folds other into this notice; false (nothing changes) when it cannot.
    virtual bool Merge(const CDBNoticeBase& other) { return false; }

    int GetKind() const { return kind_; }
    const std::string& GetPath() const { return path_; }
    const std::vector<BYTE>& GetBuffer() const { return buffer_; }
    void SetBuffer(std::vector<BYTE> bytes) { buffer_ = std::move(bytes); }

private:
    int kind_;
    std::string path_;
    std::vector<BYTE> buffer_;
};

class CDBChangeNotice : public CDBNoticeBase {
public:
    static constexpr int kKind = 1;

    CDBChangeNotice(std::string path, std::uint32_t mask) : CDBNoticeBase(kKind, std::move(path)), mask_(mask) {}

    // The mask as a 4-byte block.
    int Serialize() override;
    int Deserialize() override;
    // ORs the mask of another change notice into this one.
    bool Merge(const CDBNoticeBase& other) override;

    std::uint32_t GetMask() const { return mask_; }
    void AddMask(std::uint32_t bits) { mask_ |= bits; }

private:
    std::uint32_t mask_;
};
