#pragma once
// The conversion of a 6.x catalogue: a folder of xBase tables with the current tables' names but
// an older layout (numbered user columns in the asset table, keywords and image types as lookup
// values, folders and categories as nested sets). Its records are copied table by table into the
// connection's catalogue with their record ids, and the thumbnails of its catalogued offline
// discs come along.
//
// The source is only read, through an xBase engine instance of the converter's own. Its tables
// are read record by record; the nested sets are resolved in memory, so that no value of the
// source ever becomes part of an expression. Its texts are in the old program's code page.
//
// Threads: a converter is made, run once and destroyed by the thread that holds the connection.

#include "catalogue/operations/LegacyCatalogConverter.h"
#include "maintenance/exchange/ImageDBConverter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CODE4;
class LegacyTextDecoder;

class CCatalog6Converter : public LegacyCatalogConverter {
public:
    CCatalog6Converter(CDBConnectionCore* connection, std::string folder, LegacyConversionIds ids,
                       std::vector<std::string>* albums, ProgressQueue* queue);
    ~CCatalog6Converter() override;

    void SetMessages(std::vector<std::string>* messages) { messages_ = messages; }
    // The code page of the tables' texts (CP950 unless set before the run).
    void SetCodePage(const char* codePage) { codePage_ = codePage; }

    // DB_STATUS_TABLE_MISSING for a table that cannot be opened, DB_STATUS_ENGINE_ERROR for a
    // Config table without a record or an asset table without its user columns,
    // DB_STATUS_VERSION_OLDER / DB_STATUS_VERSION_NEWER for another major version. The first
    // failing step ends the run; what was copied before stays.
    int Run() override;
    int RunDisc(const char*, const char*, int) override;

    class Table;

private:
    struct Node {
        std::int64_t id = 0, root = 0, left = 0, right = 0;
        long recNo = 0;
    };
    int CheckVersion();
    int CountRecords();
    int CopyFolderRoots();
    int CopyFolders();
    int CopyFileTypes();
    int CopyAssetTypes();
    int CopyLookupListItems();
    int CopyAssets();
    int CopyFieldSetJoins();
    int CopyAssetTypeJoins();
    int CopyLookupValues();
    int CopyCategoryRoots();
    int CopyCategories();
    int CopyCategoryJoins();
    int CopyDiscThumbnails();
    // The enclosing node's id of every node that has one (the innermost interval of its own root
    // that holds it), by node id.
    static std::map<std::int64_t, std::int64_t> Parents(std::vector<Node> nodes);
    std::unique_ptr<Table> OpenTable(const char* name);
    std::string Text(const std::string& bytes) const;
    void Step();
    int Fail(int status, const std::string& message);

    CDBConnectionCore* connection_;
    std::string folder_;
    LegacyConversionIds ids_;
    LegacyFieldRouter router_;
    std::vector<std::string>* albums_;
    ProgressQueue* queue_;
    std::vector<std::string>* messages_ = nullptr;
    std::string codePage_ = "CP950";
    std::unique_ptr<CODE4> engine_;
    std::unique_ptr<LegacyTextDecoder> decoder_;
    std::vector<std::int64_t> discRoots_;
    std::map<std::string, std::int64_t> keywordByText_;
    std::map<std::int64_t, std::int64_t> keptKeyword_;
    std::int64_t total_ = 0, done_ = 0, thumbRecords_ = 0;
    int lastPercent_ = -1;
};
