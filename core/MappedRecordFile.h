#pragma once
// MappedRecordFile: a small file of numbered records with chained index blocks, in which the
// disc image sources keep the thumbnails of a catalogued disc (the "DTF" file beside its index
// file) and other parts keep pictures of their own.
//
// Layout (little-endian 32-bit values): a 260-byte header - the 8-byte signature, the record
// count, the offset of the first index block, -1, -1, the file size, the size of the data area,
// 260 (where the data area begins), zeros; the data area; index blocks of a 16-byte head
// (entries in the block, first and last record number in it, offset of the next block or 0)
// and 20-byte entries (offset of the record, reserved, size of its data, two reserved); each
// record a 32-byte head (kind, last access time as a FILETIME, 20 reserved bytes) before its
// data.
//
// The file is held as one block of memory read from it (never a mapping of the file, so that a
// file that another program shrinks cannot fault the reader), filled as far as a record asked
// for lies. Every count and offset that the file holds is checked against the file's real size
// in 64 bits before it is followed. A file opened for writing gets each record's access time
// stamped when the record is read; one opened read-only is never written.
//
// Threads: one thread at a time.

#include "platform/base/Types.h"
#include "platform/files/ReadOnlyFile.h"
#include "platform/files/ReadWriteFile.h"

#include <cstdint>
#include <string>

class MappedRecordFile {
public:
    enum : int {
        kOpenReadOnly = 0x1,
        kOpenCheckSignature = 0x2,
    };
    static constexpr DWORD kHeaderBytes = 260;
    static constexpr DWORD kBlockHeadBytes = 16;
    static constexpr DWORD kEntryBytes = 20;
    static constexpr DWORD kRecordHeadBytes = 32;

    MappedRecordFile();
    ~MappedRecordFile() { Close(); }
    MappedRecordFile(const MappedRecordFile&) = delete;
    MappedRecordFile& operator=(const MappedRecordFile&) = delete;

    // The signature that Open checks and Create writes; a file open for writing without the
    // signature check gets it written into its header at once.
    void SetSignature(DWORD first, DWORD second);
    // Opens or creates the file for writing and gives it a fresh header (no records, the first
    // index block after a data area of dataSize bytes) and one empty index block; a shorter file
    // grows to 276 + dataSize + 20 x records per block bytes. 0, or -3 when the file cannot be
    // made or written (nothing stays open).
    int Create(const std::string& path, int dataSize);
    // Opens an existing file (read-only with kOpenReadOnly, else for writing); with
    // kOpenCheckSignature its first 8 bytes must be the signature. 0, or -1 (nothing stays open).
    int Open(const std::string& path, int flags);
    // Record index: its data (after the head, valid until Close), kind and data size. 0; -2
    // when nothing is open; -5 when the index is outside the record count, the index blocks end
    // before it, or anything on the way lies outside the file.
    int GetRecord(int index, const BYTE** data, int* kind, int* size);
    int Close();

    bool IsOpen() const { return view_.Data() != nullptr; }
    int GetFlags() const { return flags_; }
    const std::string& GetPath() const { return path_; }

private:
    bool Read32(std::uint64_t at, std::int32_t* value);
    bool FindEntry(std::int32_t index, std::uint64_t* entry);

    std::string path_;
    DWORD signature_[2];
    FileBlock view_;
    ReadWriteFile writer_; // open while the file is open for writing
    int flags_ = 0;
    int recordsPerBlock_ = 200;
};
