#pragma once
// A catalogue to search: folders, assets with captions and dates, categories and keywords made
// through the interfaces, and short ways to run a search and read its ids.

#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/search/Search.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/LookupValueTables.h"
#include "platform/base/Time.h"

#include <set>
#include <string>
#include <vector>

namespace cataloguetest {

inline FILETIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

class SearchTestBase : public InterfaceTest {
public:
    struct Criteria {
        const char* mask = nullptr;
        std::vector<std::int64_t> folders;
        std::vector<std::int64_t> categories;
        std::vector<CCalendarDateRange> ranges;
        std::int64_t dateFieldId = 0;
        std::vector<CDBQueryPhraseRec> phrases;
        std::vector<std::string> words;
        std::vector<std::int64_t> wordFields;
        std::int64_t lookupField = 0;
        std::uint16_t flags = 0;
    };

protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        rootId = AddRoot("/media/pictures", &topFolder);
    }

    CDBCategoryInterface& categories() { return *connection->GetCategoryInterface(); }
    CDBLookupListInterface& lists() { return *connection->GetLookupListInterface(); }
    CDBQueryInterface& queries() { return *connection->GetQueryInterface(); }

    const CDBFieldSetFieldRec& FieldOf(const char* column)
    {
        if (fields_.GetCount() == 0) {
            EXPECT_EQ(catalog().FieldSetField().ListAllFields(fields_), DB_STATUS_SUCCESS);
        }
        for (std::int32_t i = 0; i < fields_.GetCount(); ++i) {
            if (fields_.GetAt(i)->columnName == column && fields_.GetAt(i)->fieldTableId == 0)
                return *fields_.GetAt(i);
        }
        ADD_FAILURE() << column;
        static CDBFieldSetFieldRec none;
        return none;
    }

    std::int64_t AddFile(std::int64_t folderId, const std::string& name, const std::string& caption = "",
                         const FILETIME& created = {}, std::int64_t fileType = kUnknownType)
    {
        CDBAssetRec record;
        record.folderId = folderId;
        record.name = name;
        record.fileTypeId = fileType;
        record.caption = caption;
        record.created = DBFileTime(created);
        // A zero time would be written as the first day of 1601: no date is left blank.
        record.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_CAPTION |
                              (created.dwLowDateTime || created.dwHighDateTime ? std::uint32_t(ASSET_FIELD_CREATED) : 0u);
        EXPECT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS) << name;
        return record.assetId;
    }

    std::int64_t AddCategoryRoot(const std::string& name)
    {
        CDBCategoryRootRec root;
        root.name = name;
        std::int64_t top = 0;
        EXPECT_EQ(categories().AddCategoryRoot(&root, &top, 1), DB_STATUS_SUCCESS) << name;
        return top;
    }

    std::int64_t AddCategory(std::int64_t parentId, const std::string& name)
    {
        CDBCategoryRec parent;
        EXPECT_EQ(categories().GetCategoryInfo(parentId, &parent), DB_STATUS_SUCCESS);
        CDBCategoryRec category;
        category.categoryRootId = parent.categoryRootId;
        category.name = name;
        EXPECT_EQ(categories().AddCategory(parentId, &category), DB_STATUS_SUCCESS) << name;
        return category.categoryId;
    }

    void Categorise(std::int64_t categoryId, std::vector<std::int64_t> assetIds)
    {
        EXPECT_EQ(categories().AddAssetsToCategory(categoryId, assetIds.data(), static_cast<int>(assetIds.size())),
                  DB_STATUS_SUCCESS);
    }

    // An item of the keyword list.
    std::int64_t Keyword(const std::string& value)
    {
        CDBLookupListItemRec item;
        item.listId = FieldOf("KEYWORDS").lookupListId;
        item.key = value;
        item.value = value;
        EXPECT_EQ(lists().AddLookupListItem(&item), DB_STATUS_SUCCESS) << value;
        return item.itemId;
    }

    void Tag(std::int64_t assetId, std::int64_t itemId)
    {
        EXPECT_EQ(catalog().LookupValueItem().AddRecord(assetId, FieldOf("KEYWORDS").fieldId, itemId),
                  DB_STATUS_SUCCESS);
    }

    int Search(const Criteria& c, std::set<std::int64_t>& ids, ProgressQueue* queue = nullptr)
    {
        ids.clear();
        CollectionClass<CDBAssetRec> result(true);
        const int status = queries().GetAssetList(
            c.mask, c.folders.data(), static_cast<int>(c.folders.size()), c.categories.data(),
            static_cast<int>(c.categories.size()), c.ranges.data(), static_cast<int>(c.ranges.size()), c.dateFieldId,
            c.phrases.data(), static_cast<int>(c.phrases.size()), c.words.data(), static_cast<int>(c.words.size()),
            c.wordFields.data(), static_cast<int>(c.wordFields.size()), c.lookupField, c.flags, nullptr, 0, nullptr,
            &result, queue);
        for (std::int32_t i = 0; i < result.GetCount(); ++i)
            ids.insert(result.GetAt(i)->assetId);
        return status;
    }

    std::set<std::int64_t> Found(const Criteria& c)
    {
        std::set<std::int64_t> ids;
        EXPECT_EQ(Search(c, ids), DB_STATUS_SUCCESS);
        return ids;
    }

    static CDBQueryPhraseRec Phrase(const std::string& field, int code, const std::string& values)
    {
        CDBQueryPhraseRec phrase;
        phrase.Set(field.c_str(), code, values.c_str());
        return phrase;
    }

    std::int64_t rootId = 0;
    std::int64_t topFolder = 0;

private:
    FieldSetFieldRecCollection fields_{true};
};

} // namespace cataloguetest
