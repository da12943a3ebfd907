#pragma once
// The conversion of a 5.x catalogue: its image database is converted first (remembering where
// each asset came from), then the category tree of the "ExtendedDB" tables is rebuilt below a
// category "Lumvex 5.x", the assets are filed in their categories and take their timeline dates.
//
// The six tables are opened read-only through an xBase engine instance of the converter's own.
// Their values are outside input: they are read whole into maps and compared as values, so that
// no value ever becomes part of an expression.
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

class CExtendedDBConverter : public LegacyCatalogConverter {
public:
    CExtendedDBConverter(CDBConnectionCore* connection, std::string imageDBPath, std::string folder,
                         LegacyConversionIds ids, std::vector<std::string>* albums, ProgressQueue* queue);
    ~CExtendedDBConverter() override;

    void SetMessages(std::vector<std::string>* messages) { messages_ = messages; }
    void SetCodePage(const char* codePage) { codePage_ = codePage; }

    int Run() override;
    int RunDisc(const char*, const char*, int) override;

private:
    struct Tables;
    int Open();
    void Close();
    bool ReadLinks(const std::string& path, std::string& error);
    int ImportCategories();
    int ImportLinksAndDates();
    int Fail(int status, const std::string& message);

    CDBConnectionCore* connection_;
    std::string imageDBPath_, folder_;
    LegacyConversionIds ids_;
    LegacyFieldRouter router_;
    std::vector<std::string>* albums_;
    ProgressQueue* queue_;
    std::vector<std::string>* messages_ = nullptr;
    std::string codePage_ = "CP950";
    std::unique_ptr<CODE4> engine_;
    std::unique_ptr<Tables> tables_;
    std::map<std::string, std::int64_t> assetsByPath_;
    std::map<std::string, std::int64_t> categoryByPath_;
    std::map<std::string, std::int64_t> categoryByNumber_;
};

// The category under which a 5.x conversion puts its categories: the top category of the root
// "其他", made when the catalogue has none.
int OtherCategoryOf(CDBConnectionCore& connection, std::int64_t& categoryId);
