#pragma once
// The engine's own file access: whole reads and writes at 64-bit offsets over POSIX descriptors,
// and the temporary file beside a table that a rewrite goes to before it replaces the original.
// Used by the one thread that holds the engine instance.

#include <cstdint>
#include <string>

namespace xbase {

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // errno-style failure: false, and the file stays closed.
    bool open(const std::string& path, bool writable);
    // Creates the file, or opens an existing one as it is unless failIfExists.
    bool create(const std::string& path, bool failIfExists);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Share modes between every opener of the file, in this process and others: the opener asks
    // for read (and write) access and may deny others reading and writing. False, holding
    // nothing, when an opener already there denies the access asked for, or holds an access
    // that this opener would deny. Marks are open-file-description locks on bytes far past any
    // data, released when the file is closed. A file that lost its name to a new one (a rewrite
    // of another opener) before this opener's marks held is let go and the name opened again.
    bool share(bool write, bool denyRead, bool denyWrite);

    // Whether another opener (this process or another) has the file open through share().
    bool othersOpen() const;
    // Keeps every other opener out for a while (a rewrite that replaces the files): this opener
    // denies reading and writing until releaseAlone, whatever it asked for in share(). False,
    // taking nothing, when another opener has the file open; of an opener and a rewrite that
    // race, at least one fails.
    bool holdAlone();
    void releaseAlone();
    // The lock of the whole file that other programs of the family hold while they have it open
    // (shared for shared use): taken exclusively, false at once while another program has the
    // file open.
    bool lockOpeners();
    void unlockOpeners();

    // Byte-range locks of this open file description: they keep engine instances apart whether
    // they live in one process or several, and end when the file is closed. wait: block until
    // the range is free; otherwise false at once when another opener holds it.
    bool lock(std::uint64_t start, std::uint64_t length, bool exclusive, bool wait);
    void unlock(std::uint64_t start, std::uint64_t length);
    // The device and inode that identify the file while it is open.
    bool identity(std::uint64_t& device, std::uint64_t& inode) const;
    // The last-write time, in nanoseconds since 1970.
    bool modified(std::int64_t& out) const;

    // All or nothing: false when fewer bytes than asked were read or written.
    bool read(std::uint64_t offset, void* buffer, std::size_t size) const;
    // Up to size bytes (fewer at the end of the file); -1 on failure.
    long long readSome(std::uint64_t offset, void* buffer, std::size_t size) const;
    bool write(std::uint64_t offset, const void* buffer, std::size_t size);
    bool size(std::uint64_t& out) const;
    // The file's first size bytes seen in place, read-only: the pages the system keeps for the
    // file, which every opener's writes change as they are made; null when it cannot be had.
    // Reading a part of it that the file no longer has stops the program, so a view is read only
    // where nobody can shorten the file meanwhile. Given back with unmap.
    const char* map(std::size_t size) const;
    // The view grown to the file's first size bytes, the pages it had seen kept; null when it
    // cannot be grown (the old view is then given back).
    static const char* remap(const char* view, std::size_t oldSize, std::size_t size);
    static void unmap(const char* view, std::size_t size);
    bool truncate(std::uint64_t size);
    bool sync();
    void setMode(unsigned mode);
    // Durable rename of this (complete) file over target, which it becomes.
    bool moveTo(const std::string& target);

private:
    void unmark(int mark);

    int fd_ = -1;
    std::string path_;
    // What share() asked for, and whether holdAlone holds.
    bool denyRead_ = false;
    bool denyWrite_ = false;
    bool alone_ = false;
};

// A new file beside target ("<target>.<token>.tmp", the token twelve hex digits), made
// exclusively with target's permissions; its path in out. The files of one rewrite share a token
// (given, or made and handed back when empty), so that what a killed rewrite left can be told
// apart. (Tables are rewritten here rather than through the files layer's atomic writer because a
// rewrite writes at offsets and may replace a data and a memo file together.)
bool CreateTempBeside(const std::string& target, File& file, std::string& out, std::string& token);
bool CreateTempBeside(const std::string& target, File& file, std::string& out);
// Whether a name is one that CreateTempBeside gives for target (with suffix ".tmp", or another),
// and its token.
bool IsTempOf(const std::string& name, const std::string& target, const char* suffix, std::string& token);
bool SameFile(const std::string& a, const std::string& b);
// Rename of a complete temporary file over the original, made durable (the folder synced)
// unless the target is a temporary table's, which no one needs after a crash.
bool ReplaceFile(const std::string& temp, const std::string& target, bool durable = true);
bool RemoveFile(const std::string& path);
// A second name for an existing file (a hard link), to keep it while its name is replaced.
bool LinkFile(const std::string& existing, const std::string& link);
bool FileExists(const std::string& path);

} // namespace xbase
