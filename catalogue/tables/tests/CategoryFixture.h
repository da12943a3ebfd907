#pragma once
// A new catalogue's category tables (roots, categories, their asset links and share
// definitions) beside the Asset family of AssetFixture.h, with helpers to make trees.

#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/ShareDefinitionTable.h"
#include "catalogue/tables/tests/AssetFixture.h"

namespace tabletest {

class CategoryTest : public AssetTest {
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        connection.SetTable(DBTableKind::CategoryRoot, &roots);
        connection.SetTable(DBTableKind::Category, &categories);
        connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
        connection.SetTable(DBTableKind::ShareDefinition, &shares);
        for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{&roots, &categories, &joins, &shares}) {
            ASSERT_EQ(table->Create(), DB_STATUS_SUCCESS);
            ASSERT_EQ(table->Open(0), DB_STATUS_SUCCESS);
        }
    }

    // A path made with creation on; answers the last category's id.
    std::int64_t Make(const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(categories.ResolveCategoryPath(path, true, 0, created, id), DB_STATUS_SUCCESS) << path;
        return id;
    }
    std::string PathOf(std::int64_t id)
    {
        std::string path;
        categories.GetCategoryPath(id, path);
        return path;
    }
    CDBCategoryRec Category(std::int64_t id)
    {
        CDBCategoryRec r;
        r.categoryId = id;
        EXPECT_EQ(categories.GetCategoryRecord(r), DB_STATUS_SUCCESS) << id;
        return r;
    }
    bool Live(std::int64_t id)
    {
        CDBCategoryRec r;
        r.categoryId = id;
        return categories.GetCategoryRecord(r) == DB_STATUS_SUCCESS;
    }
    static Int64IdList Ids(std::initializer_list<std::int64_t> ids)
    {
        Int64IdList list;
        for (std::int64_t id : ids)
            list.Add(id);
        return list;
    }

    CDBCategoryRootTable roots{&connection};
    CDBCategoryTable categories{&connection};
    CDBJoinCategoryAssetTable joins{&connection};
    CDBShareDefinitionTable shares{&connection};
};

} // namespace tabletest
