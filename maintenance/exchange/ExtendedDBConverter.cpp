#include "maintenance/exchange/ExtendedDBConverter.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/ProgressQueue.h"
#include "core/DBStatus.h"
#include "maintenance/exchange/CategoryLinks.h"
#include "maintenance/exchange/LegacyText.h"
#include "platform/base/Time.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

constexpr const char* kTopName = "Lumvex 5.x";
constexpr const char* kOtherName = "其他";
constexpr std::int32_t kOtherIcon = 345;
constexpr const char* kConvertingExtendedText = "轉換 ExtendedDB 中";
constexpr std::size_t kGroupWidth = 9;
constexpr std::size_t kMaxGroups = 25;

std::string TrimFieldRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::string TrimBoth(const std::string& text)
{
    std::string out = TrimFieldRight(text);
    out.erase(0, std::min(out.find_first_not_of(' '), out.size()));
    return out;
}

// Numbers are decimal text that may carry leading zeros.
std::string Number(const std::string& text)
{
    return LegacyNumber(text);
}

// Paths of both sources compared alike: one separator, upper case.
std::string PathKey(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return path;
}

// The category numbers of a CCATCOMP path: 9-digit groups up to a "000000000" group or the end.
std::vector<std::string> Groups(const std::string& comp)
{
    std::vector<std::string> groups;
    for (std::size_t at = 0; at + kGroupWidth <= comp.size() && groups.size() < kMaxGroups; at += kGroupWidth) {
        const std::string group = comp.substr(at, kGroupWidth);
        if (group == "000000000")
            break;
        groups.push_back(group);
    }
    return groups;
}

// DDATE: "YYYYMMDDhh?mm?ss".
bool TimelineDate(const std::string& text, DBFileTime& date)
{
    if (text.size() < 16)
        return false;
    auto digits = [&](std::size_t at, std::size_t n, WORD& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                return false;
            out = WORD(out * 10 + (text[i] - '0'));
        }
        return true;
    };
    SYSTEMTIME st{};
    if (!digits(0, 4, st.wYear) || !digits(4, 2, st.wMonth) || !digits(6, 2, st.wDay) || !digits(8, 2, st.wHour) ||
        !digits(11, 2, st.wMinute) || !digits(14, 2, st.wSecond))
        return false;
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft))
        return false;
    date = DBFileTime(ft);
    return true;
}

} // namespace

// The six tables as the conversion uses them, read once.
struct CExtendedDBConverter::Tables {
    struct File {
        std::string pathNumber, name, number;
    };
    struct CategoryPath {
        std::string comp, number;
    };
    std::map<std::string, std::string> paths;         // PPATHID -> PPATHNAME
    std::vector<File> files;                          // FILEID.DBD in file order
    std::map<std::string, std::string> categoryNames; // CCATID -> CCATNAME
    std::vector<CategoryPath> categoryPaths;          // CATPATH.DB2 in file order
    std::multimap<std::string, std::string> links;    // file number -> category number
    std::map<std::string, std::string> dates;         // file number -> DDATE
};

namespace {

// Every live record of the table, with the named columns' values (trailing blanks removed).
bool ReadTable(CODE4& engine, const std::string& path, const std::vector<const char*>& columns,
               std::vector<std::vector<std::string>>& rows, std::string& error)
{
    DATA4* data = d4open(&engine, path.c_str());
    if (!data) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<FIELD4*> fields;
    for (const char* column : columns) {
        FIELD4* field = d4field(data, column);
        if (!field) {
            error = path + " has no column " + column;
            d4close(data);
            return false;
        }
        fields.push_back(field);
    }
    d4tagSelect(data, nullptr);
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1)) {
        if (d4deleted(data))
            continue;
        std::vector<std::string> row;
        for (FIELD4* field : fields)
            row.push_back(TrimFieldRight(std::string(f4ptr(field), f4len(field))));
        rows.push_back(std::move(row));
    }
    d4close(data);
    if (rc < 0) {
        error = path + " is damaged";
        return false;
    }
    return true;
}

} // namespace

CExtendedDBConverter::CExtendedDBConverter(CDBConnectionCore* connection, std::string imageDBPath, std::string folder,
                                           LegacyConversionIds ids, std::vector<std::string>* albums,
                                           ProgressQueue* queue)
    : connection_(connection), imageDBPath_(std::move(imageDBPath)), folder_(std::move(folder)), ids_(ids),
      albums_(albums), queue_(queue)
{
}

CExtendedDBConverter::~CExtendedDBConverter() { Close(); }

int CExtendedDBConverter::RunDisc(const char*, const char*, int) { return DB_STATUS_NOT_SUPPORTED; }

int CExtendedDBConverter::Fail(int status, const std::string& message)
{
    if (messages_)
        messages_->push_back(message);
    return status;
}

int CExtendedDBConverter::Open()
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder_, error))
        return Fail(DB_STATUS_NO_CATALOGUE, folder_ + ": no such folder");
    engine_ = std::make_unique<CODE4>();
    code4init(engine_.get());
    engine_->readOnly = 1;
    engine_->autoOpen = 0;
    engine_->errOpen = 0;
    tables_ = std::make_unique<Tables>();
    const std::string base = (std::filesystem::path(folder_) / "").string();
    LegacyTextDecoder decoder(codePage_.c_str());
    std::string message;
    std::vector<std::vector<std::string>> rows;
    auto read = [&](const char* name, std::vector<const char*> columns) {
        rows.clear();
        return ReadTable(*engine_, base + name, columns, rows, message);
    };
    if (!read("PATHID.DBP", {"PPATHNAME", "PPATHID"}))
        return Fail(DB_STATUS_ENGINE_ERROR, message);
    for (const auto& row : rows)
        tables_->paths.emplace(Number(row[1]), decoder.ToUtf8(row[0]));
    if (!read("FILEID.DBD", {"FPATHID", "FFILENAME", "FFILEID"}))
        return Fail(DB_STATUS_ENGINE_ERROR, message);
    for (const auto& row : rows)
        tables_->files.push_back({Number(row[0]), decoder.ToUtf8(row[1]), Number(row[2])});
    if (!read("CATID.DB1", {"CCATNAME", "CCATID"}))
        return Fail(DB_STATUS_ENGINE_ERROR, message);
    for (const auto& row : rows)
        tables_->categoryNames.emplace(Number(row[1]), CutUtf8(decoder.ToUtf8(row[0]), 255));
    if (!read("CATPATH.DB2", {"CCATCOMP", "CCATPID"}))
        return Fail(DB_STATUS_ENGINE_ERROR, message);
    for (const auto& row : rows)
        tables_->categoryPaths.push_back({row[0], Number(row[1])});
    if (!ReadLinks(base + "CATFILE.DB3", message))
        return Fail(DB_STATUS_ENGINE_ERROR, message);
    if (!read("TIMELINE.DBT", {"DDATE", "DSFLD", "DFILEID"}))
        return Fail(DB_STATUS_ENGINE_ERROR, message);
    for (const auto& row : rows)
        if (TrimBoth(row[1]) == "1")
            tables_->dates.emplace(Number(row[2]), row[0]);
    return DB_STATUS_SUCCESS;
}

bool CExtendedDBConverter::ReadLinks(const std::string& path, std::string& error)
{
    return ReadCategoryLinks(*engine_, path, tables_->links, error);
}

void CExtendedDBConverter::Close()
{
    tables_.reset();
    if (engine_)
        code4initUndo(engine_.get());
    engine_.reset();
}

int CExtendedDBConverter::Run()
{
    LegacyPathTable pathTable;
    int status = DB_STATUS_SUCCESS;
    router_.Load(*connection_, ids_);
    {
        CImageDBConverter images(connection_, imageDBPath_, ids_, true, albums_, queue_, &pathTable);
        images.SetMessages(messages_);
        images.SetCodePage(codePage_.c_str());
        status = images.Run();
    }
    for (const auto& [assetId, path] : pathTable)
        assetsByPath_.emplace(PathKey(path), assetId);
    if (status == DB_STATUS_SUCCESS)
        status = Open();
    if (status == DB_STATUS_SUCCESS) {
        if (queue_)
            queue_->PostText(kConvertingExtendedText, 0, 50);
        status = ImportCategories();
        if (status == DB_STATUS_NOT_FOUND)
            status = DB_STATUS_SUCCESS;
        else if (status == DB_STATUS_SUCCESS)
            status = ImportLinksAndDates();
    }
    Close();
    if (queue_)
        queue_->Post(nullptr, status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status, 100);
    return status;
}

int CExtendedDBConverter::ImportCategories()
{
    CDBCategoryInterface& categories = *connection_->GetCategoryInterface();
    CDBCategoryRec top;
    int status = categories.GetCategoryInfo(ids_.topCategory, &top);
    if (status != DB_STATUS_SUCCESS)
        return Fail(status, "the category for the converted categories is missing");
    if (tables_->categoryPaths.empty())
        return DB_STATUS_NOT_FOUND;
    CDBCategoryRec own;
    own.categoryRootId = top.categoryRootId;
    own.name = kTopName;
    status = categories.AddCategory(top.categoryId, &own);
    for (const auto& path : tables_->categoryPaths) {
        if (status != DB_STATUS_SUCCESS)
            return status;
        const std::vector<std::string> groups = Groups(path.comp);
        if (groups.empty())
            continue;
        auto name = tables_->categoryNames.find(Number(groups.back()));
        if (name == tables_->categoryNames.end())
            return Fail(DB_STATUS_ENGINE_ERROR, "a 5.x category has no name: " + groups.back());
        std::int64_t parent = own.categoryId;
        if (groups.size() > 1) {
            std::string parentPath;
            for (std::size_t i = 0; i + 1 < groups.size(); ++i)
                parentPath += groups[i];
            auto made = categoryByPath_.find(parentPath);
            if (made == categoryByPath_.end())
                return Fail(DB_STATUS_ENGINE_ERROR, "a 5.x category comes before its parent: " + path.comp);
            parent = made->second;
        }
        CDBCategoryRec category;
        category.categoryRootId = top.categoryRootId;
        category.name = name->second;
        status = categories.AddCategory(parent, &category);
        if (status == DB_STATUS_SUCCESS) {
            std::string whole;
            for (const std::string& group : groups)
                whole += group;
            categoryByPath_[whole] = category.categoryId;
            categoryByNumber_[path.number] = category.categoryId;
        }
    }
    return status;
}

int CExtendedDBConverter::ImportLinksAndDates()
{
    CDBAssetInterface& assets = *connection_->GetAssetInterface();
    CDBCategoryInterface& categories = *connection_->GetCategoryInterface();
    const std::size_t count = tables_->files.size();
    std::size_t done = 0;
    for (const Tables::File& file : tables_->files) {
        ++done;
        auto folder = tables_->paths.find(file.pathNumber);
        if (folder == tables_->paths.end())
            continue;
        // Network folders are kept as their mount paths here: the path is already universal.
        std::string full = folder->second;
        if (!full.empty() && full.back() != '\\' && full.back() != '/')
            full += '\\';
        auto asset = assetsByPath_.find(PathKey(full + file.name));
        if (asset == assetsByPath_.end())
            continue;
        auto date = tables_->dates.find(file.number);
        DBFileTime when;
        if (date != tables_->dates.end() && TimelineDate(date->second, when)) {
            CDBAssetRec record;
            record.assetId = asset->second;
            record.exifDate = when;
            record.modifiedMask = ASSET_FIELD_EXIF_DATE;
            int status = router_.Apply(record);
            // A date that went to another field leaves the column as it is.
            if (record.exifDate.value == 0)
                record.modifiedMask = 0;
            std::int32_t notFound = 0;
            if (status == DB_STATUS_SUCCESS)
                status = assets.UpdateAssets(&record, 1, &notFound, 0);
            if (status == DB_STATUS_SUCCESS && notFound > 0)
                status = DB_STATUS_NOT_FOUND;
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        auto [first, last] = tables_->links.equal_range(file.number);
        for (auto link = first; link != last; ++link) {
            auto category = categoryByNumber_.find(link->second);
            if (category == categoryByNumber_.end())
                continue;
            const int status = categories.AddAssetsToCategory(category->second, &asset->second, 1);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        if (queue_)
            queue_->PostText("", 0, int(50 + 50 * done / std::max<std::size_t>(count, 1)));
    }
    return DB_STATUS_SUCCESS;
}

int OtherCategoryOf(CDBConnectionCore& connection, std::int64_t& categoryId)
{
    CDBCategoryInterface& categories = *connection.GetCategoryInterface();
    CategoryRootRecCollection roots(true);
    int status = categories.GetCategoryRootList(&roots);
    if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
        return status;
    for (std::int32_t i = 0; i < roots.GetCount(); ++i)
        if (roots.GetAt(i)->name == kOtherName &&
            categories.GetCategoryIDByRootID(roots.GetAt(i)->categoryRootId, &categoryId) == DB_STATUS_SUCCESS)
            return DB_STATUS_SUCCESS;
    CDBCategoryRootRec root;
    root.name = kOtherName;
    root.iconId = kOtherIcon;
    return categories.AddCategoryRoot(&root, &categoryId, 1);
}
