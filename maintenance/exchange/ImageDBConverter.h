#pragma once
// The conversion of a legacy image database into the current catalogue: every catalogued volume
// of the "Local" and "Remote" kind roots becomes a folder root, each folder node a folder with its
// folder asset, and each file entry an asset with its keywords, image type, file type and texts.
// One offline disc (a removable volume, found by its disc key) can be imported on its own as a
// folder root of type "Ambryx".
//
// The source is only read. A file whose counts, offsets or links do not fit its size or its
// structure ends the conversion with DB_STATUS_ENGINE_ERROR and a message; what was added before
// stays in the catalogue.
//
// Threads: a converter is made, run once and destroyed by the thread that holds the connection.

#include "catalogue/operations/LegacyCatalogConverter.h"
#include "maintenance/exchange/ImageDB.h"
#include "maintenance/exchange/LegacyFields.h"
#include "maintenance/exchange/LegacyText.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CDBAssetRec;
class CDBConnectionCore;
class ProgressQueue;
struct LegacyRootFields;

// Where each converted asset came from: (asset id, full path in upper case).
using LegacyPathTable = std::vector<std::pair<std::int64_t, std::string>>;

class CImageDBConverter : public LegacyCatalogConverter {
public:
    CImageDBConverter(CDBConnectionCore* connection, std::string path, LegacyConversionIds ids, bool halfScale,
                      std::vector<std::string>* albums, ProgressQueue* queue, LegacyPathTable* pathTable = nullptr);
    ~CImageDBConverter() override;

    // The code page of the file's texts (CP950 unless set before the run).
    void SetCodePage(const char* codePage);
    // Gets the messages of failures.
    void SetMessages(std::vector<std::string>* messages) { messages_ = messages; }
    void SetCacheBudget(std::uint64_t bytes) { cacheBudget_ = bytes; }

    int Open();
    void Close();
    int Run() override;
    int RunDisc(const char* discId, const char* discName, int value) override;
    // The disc's files below a new "Ambryx" root; the map (when given) gets full path -> asset id.
    int ImportDisc(const std::string& discId, const std::string& discName, std::map<std::string, std::int64_t>* map);

private:
    struct Root {
        std::int64_t id = 0, topFolder = 0;
        std::string name;
    };
    int ImportKindRoot(std::int32_t kind);
    int AddRoot(const LegacyRootFields& fields, Root& root);
    int ImportFolderChain(std::int32_t node, std::int64_t parentFolder, const Root& root, const std::string& parentPath);
    int ImportFolderAsset(const CImageDBEntry& entry, std::int64_t parentFolder);
    int ImportFiles(std::int32_t node, std::int64_t folder, const Root& root, const std::string& path);
    int ImportFile(const CImageDBEntry& entry, std::int64_t folder, const Root& root, const std::string& path);
    int ResolveSubFolders(const std::vector<std::string>& parts, const Root& root, std::int64_t& folder, std::string& path);
    int FileTypeOf(const std::string& extension, const std::string& fullPath, std::int64_t& fileTypeId);
    int ImageTypeOf(std::int32_t code, std::int64_t& itemId);
    int SetKeywords(const CImageDBEntry& entry, CDBAssetRec& record);
    void CountSteps(std::int32_t node);
    void Step();
    int Fail(int status);
    std::string Text(const std::string& bytes, std::size_t width) const;
    // A name of the file as one catalogue path component.
    std::string Name(const std::string& bytes) const;

    CDBConnectionCore* connection_;
    std::string path_;
    LegacyConversionIds ids_;
    LegacyFieldRouter router_;
    bool halfScale_;
    std::vector<std::string>* albums_;
    ProgressQueue* queue_;
    LegacyPathTable* pathTable_;
    std::vector<std::string>* messages_ = nullptr;
    std::uint64_t cacheBudget_ = 0;
    CImageDB database_;
    std::unique_ptr<LegacyTextDecoder> decoder_;
    std::map<std::string, std::int64_t> fileTypes_;
    std::map<std::int32_t, std::int64_t> imageTypes_;
    std::set<std::int32_t> visited_;
    std::int64_t total_ = 0, count_ = 0;
    bool opened_ = false;
    bool disc_ = false;
    std::map<std::string, std::int64_t>* discMap_ = nullptr;
};
