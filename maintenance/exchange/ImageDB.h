#pragma once
// The legacy image database over its block store: a table of 120-byte nodes (the root, the kind
// roots "Local", "Remote" and "Removable", catalogued volumes and folders) and, per folder node, a
// block listing the folder's file entries. CImageDBFolder is one loaded folder, its entries in a
// 1013-bucket hash.
//
// Opened read-only for the conversions: kind roots missing from the file are reported missing, not
// added. Links between nodes come from the file and are checked; a tree that loops fails the open.
// Texts are the file's own 8-bit bytes; the conversions decode them.
//
// Threads: the database's lock is held by Open, Close, CloseFolders and the folder loads.

#include "maintenance/exchange/ImageDBBlockFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct CImageDBNode {
    std::uint32_t flags = 0; // bit 0 in use, bit 1 root of a kind or a volume
    std::int32_t block = -1, firstChild = -1, nextSibling = -1, parent = -1;
    std::string name, systemPath, discKey;
    std::int32_t kind = 0; // 1 root, 10-12 kind roots, 20-22 volumes, 0 folders
    std::uint32_t serial = 0;
};

struct CImageDBEntry {
    std::uint32_t flags = 0;
    std::uint64_t fileSize = 0;
    std::uint32_t unused16[2] = {};
    std::int32_t imageType = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t bitsPerPixel = 0, unused33 = 0;
    std::uint16_t pages = 0;
    std::uint32_t unused36[2] = {};
    std::uint64_t databaseDate = 0; // FILETIME, UTC
    std::optional<std::uint32_t> attributes;
    std::optional<std::uint16_t> sortOrder;
    std::array<std::optional<std::uint32_t>, 3> unusedOptional;
    std::int32_t folderValue = 0;
    // name, caption, notes, author, keywords; absent strings (length 0) stay empty with has false
    std::array<std::string, 5> strings;
    std::array<bool, 5> has = {};
    const std::string& name() const { return strings[0]; }
};

class CImageDB;

class CImageDBFolder {
public:
    static constexpr std::uint32_t kBuckets = 1013;
    CImageDBFolder(CImageDB& database, std::string path, std::int32_t block);
    // False, with the database's LastError(), when the block is missing or an entry does not parse.
    bool Load();
    // The entry of that name (case-insensitive); an empty entry of that name when there is none.
    // A missing entry is not added: it would turn up later as a file of the folder.
    bool GetEntry(const std::string& name, CImageDBEntry& out) const;
    // Hash order: bucket 0 to 1012, each chain from its front.
    template <typename F> void ForEach(F&& visit) const
    {
        for (const auto& bucket : buckets_)
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
                visit(entries_[*it]);
    }
    std::size_t Size() const { return entries_.size(); }
    const std::string& Path() const { return path_; }
    std::int32_t FolderValue() const { return folderValue_; }
    static std::uint32_t Bucket(const std::string& name, bool hasName);

private:
    bool Parse(const std::uint8_t* data, std::uint32_t length);
    CImageDB& database_;
    std::string path_;
    std::int32_t block_;
    std::int32_t folderValue_ = 0;
    std::vector<CImageDBEntry> entries_;
    std::vector<std::vector<std::size_t>> buckets_;
};

class CImageDB {
public:
    enum Kind : std::int32_t { kRoot = 1, kLocal = 10, kRemote = 11, kRemovable = 12 };
    CImageDB() = default;
    ~CImageDB() { Close(); }
    CImageDB(const CImageDB&) = delete;
    CImageDB& operator=(const CImageDB&) = delete;

    // The path's extension is replaced by "ddf"; false for a missing file, another signature, or
    // a damaged header, block table or node tree (LastError() says which).
    bool Open(const std::string& path);
    bool Close();
    bool IsOpen() const { return open_; }
    void SetCacheBudget(std::uint64_t bytes) { file_.SetCacheBudget(bytes); }

    // Null for an index below 0, above the node count or not below the capacity.
    const CImageDBNode* GetNode(std::int32_t index) const;
    std::int32_t RootIndex() const { return root_; }
    // The kind root's index, or -1 when the file has none (nothing is added to a read-only file).
    std::int32_t GetTypeRoot(std::int32_t kind) const;
    std::string GetNodePath(std::int32_t node) const;
    std::int32_t FindNodeByPath(const std::string& path) const;
    std::int32_t FindDiscNode(const std::string& key) const;
    // Open folders stay open until CloseFolders or Close.
    CImageDBFolder* OpenFolder(std::int32_t node);
    void CloseFolders();

    CImageDBBlockFile& BlockFile() { return file_; }
    const std::string& LastError() const { return error_; }
    // After a failed Open: the file is an image database whose structure does not hold together
    // (as against missing, unreadable or of another kind).
    bool Damaged() const { return damaged_; }
    std::recursive_mutex& Lock() { return lock_; }
    void SetError(const std::string& error) { error_ = error; }

private:
    bool LoadNodes();
    bool CheckTree();
    CImageDBBlockFile file_;
    std::vector<CImageDBNode> nodes_;
    std::int32_t nodeCount_ = 0, root_ = -1;
    std::vector<std::unique_ptr<CImageDBFolder>> folders_; // most recently used first
    bool open_ = false;
    bool damaged_ = false;
    std::string error_;
    std::recursive_mutex lock_;
};

bool EqualNoCase(const std::string& a, const std::string& b);
