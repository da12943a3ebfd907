#pragma once
// CFileTypeCache: the catalogue file-type id of each file extension, and the field-set
// definitions of each file type, asked of the catalogue once per context and answered from
// memory afterwards. An extension the catalogue does not know becomes a new file type named
// after it ("XYZ Files") carrying the field sets of metadata groups 1 and 2; an answer of 0
// (the catalogue refused) is kept too, so a failed creation is not retried.
//
// Threads: any. Entries ask from the user-interface thread and the browse and scan workers at
// once; answers from memory take a short lock, and one question to the catalogue runs at a
// time, so two threads never make the same file type twice.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace DataManager {

class CDataManagerContext;

class CFileTypeCache {
public:
    explicit CFileTypeCache(CDataManagerContext* context);
    CFileTypeCache(const CFileTypeCache&) = delete;
    CFileTypeCache& operator=(const CFileTypeCache&) = delete;

    // The id for an extension (the text after a name's last '.'), in any ASCII case.
    std::int64_t GetFileTypeID(const std::string& extension);
    // The field-set definition ids of a file type; empty when the catalogue gave none.
    std::vector<std::int64_t> GetFieldSets(std::int64_t fileTypeId);
    bool HasFieldSet(std::int64_t fileTypeId, std::int64_t fieldSetId);

private:
    std::int64_t AskCatalogue(const std::string& extension);

    CDataManagerContext* context_;
    std::mutex mapLock_;       // the two maps
    std::mutex catalogueLock_; // one question to the catalogue at a time; taken before mapLock_
    std::unordered_map<std::string, std::int64_t> extensions_; // by upper-case extension
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> fieldSets_;
};

} // namespace DataManager
