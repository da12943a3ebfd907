// Each kind of search condition written as a phrase and searched over a real catalogue finds
// exactly the pictures it means.

#include "browser/search/SearchConditions.h"
#include "catalogue/operations/tests/SearchFixture.h"
#include "core/DBTypedValue.h"

#include <memory>

namespace cataloguetest {
namespace {

using Ids = std::set<std::int64_t>;

class SearchConditionsCatalogueTest : public SearchTestBase {
protected:
    // The metadata field over the catalogue's field of that display name.
    MetadataField& Field(const std::string& displayName, int tag = 30)
    {
        if (all_.GetCount() == 0) {
            EXPECT_EQ(catalog().FieldSetField().ListAllFields(all_), DB_STATUS_SUCCESS);
        }
        auto& f = fields_.emplace_back(std::make_unique<MetadataField>());
        f->tag = tag;
        for (std::int32_t i = 0; i < all_.GetCount(); ++i) {
            if (all_.GetAt(i)->displayName == displayName) {
                f->fieldId = all_.GetAt(i)->fieldId;
                f->lookupListId = all_.GetAt(i)->lookupListId;
            }
        }
        EXPECT_NE(f->fieldId, 0) << displayName;
        return *f;
    }

    Ids Found(const CSearchProperty& condition)
    {
        Criteria c;
        c.phrases.emplace_back();
        EXPECT_TRUE(condition.AddToPhrase(c.phrases.back()));
        return SearchTestBase::Found(c);
    }

    std::int64_t Add(const std::string& name, void (*fill)(CDBAssetRec&), std::uint32_t mask)
    {
        CDBAssetRec record;
        record.folderId = folder;
        record.name = name;
        record.fileTypeId = kUnknownType;
        fill(record);
        record.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | mask;
        EXPECT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS) << name;
        return record.assetId;
    }

    void SetUp() override
    {
        SearchTestBase::SetUp();
        folder = Folder(rootId, "/A");
    }

    std::int64_t folder = 0;

private:
    FieldSetFieldRecCollection all_{true};
    std::vector<std::unique_ptr<MetadataField>> fields_;
};

TEST_F(SearchConditionsCatalogueTest, RatingsSizesAndFlags)
{
    const std::int64_t unrated = Add("u.jpg", [](CDBAssetRec& r) { r.rating = 0; }, ASSET_FIELD_RATING);
    const std::int64_t one = Add("1.jpg", [](CDBAssetRec& r) { r.rating = 1; }, ASSET_FIELD_RATING);
    const std::int64_t three = Add("3.jpg", [](CDBAssetRec& r) { r.rating = 3; }, ASSET_FIELD_RATING);
    const std::int64_t five = Add("5.jpg", [](CDBAssetRec& r) { r.rating = 5; }, ASSET_FIELD_RATING);
    CIntSearchProperty rating(nullptr, 2, &Field("Rating", kRatingTag));
    const struct {
        typQueryPhraseOper op;
        int value;
        Ids found;
    } cases[] = {
        {QP_LESS, 1, {unrated}}, {QP_LESS_EQUAL, 1, {one}}, {QP_LESS, 4, {one, three}},
        {QP_LESS_EQUAL, 3, {one, three}}, {QP_GREATER, 2, {three, five}}, {QP_EQUAL, 5, {five}},
    };
    for (const auto& c : cases) {
        rating.SetOperator(c.op);
        rating.value1 = c.value;
        EXPECT_EQ(Found(rating), c.found) << c.op << " " << c.value;
    }

    const std::int64_t big = Add("big.jpg", [](CDBAssetRec& r) { r.size = 5000; }, ASSET_FIELD_SIZE);
    CDoubleSearchProperty size(nullptr, 1, &Field("Size", kFileSizeTag));
    size.SetOperator(QP_BETWEEN);
    ASSERT_TRUE(size.SetValueText("5000.5", true));
    ASSERT_TRUE(size.SetValueText("1000", false));
    EXPECT_EQ(Found(size), (Ids{big}));

    const std::int64_t locked = Add("ro.jpg", [](CDBAssetRec& r) { r.isReadOnly = 1; }, ASSET_FIELD_READ_ONLY);
    CBooleanSearchProperty readOnly(nullptr, 1, &Field("Is Read-Only"));
    EXPECT_EQ(Found(readOnly), (Ids{locked}));
}

TEST_F(SearchConditionsCatalogueTest, DatesTextsAndKeywords)
{
    const std::int64_t march = AddFile(folder, "m.jpg", "red car", MakeTime(2004, 3, 10, 12));
    const std::int64_t lateMarch = AddFile(folder, "n.jpg", "blue sky", MakeTime(2004, 3, 12, 23, 59, 59));
    const std::int64_t may = AddFile(folder, "y.jpg", "red sky", MakeTime(2004, 5, 1));
    CDateSearchProperty taken(nullptr, 1, &Field("File Created Time"));
    taken.SetOperator(QP_BETWEEN);
    taken.value1.time = {2004, 3, 0, 10, 0, 0, 0, 0};
    taken.value2.time = {2004, 3, 0, 12, 23, 59, 59, 0};
    EXPECT_EQ(Found(taken), (Ids{march, lateMarch}));
    taken.SetOperator(QP_LESS_EQUAL);
    EXPECT_EQ(Found(taken), (Ids{march, lateMarch}));
    taken.SetOperator(QP_GREATER_EQUAL);
    EXPECT_EQ(Found(taken), (Ids{march, lateMarch, may}));

    CStringSearchProperty caption(nullptr, 1, &Field("Title"), true);
    caption.SetOperator(QP_CONTAINS);
    caption.value1 = "red";
    EXPECT_EQ(Found(caption), (Ids{march, may}));

    const std::int64_t x = Keyword("x"), y = Keyword("y"), u = Keyword("u");
    Tag(march, x);
    Tag(march, u);
    Tag(may, y);
    Tag(lateMarch, u);
    CListSearchProperty keywords(nullptr, 1, &Field(FieldOf("KEYWORDS").displayName), true);
    keywords.items = {std::uint32_t(x), std::uint32_t(y)};
    EXPECT_EQ(Found(keywords), (Ids{march, may}));
    keywords.SetOperator(QP_ALL);
    keywords.items = {std::uint32_t(x), std::uint32_t(u)};
    EXPECT_EQ(Found(keywords), (Ids{march}));
}

TEST_F(SearchConditionsCatalogueTest, ExposureTimes)
{
    MetadataField& field = Field("Exposure Time");
    auto withExposure = [&](const std::string& name, DWORD n, DWORD d) {
        CDBAssetRec record;
        record.folderId = folder;
        record.name = name;
        record.fileTypeId = kUnknownType;
        DBTypedValue* value = DBTypedValue::MakeOfType(DBTV_RATIONAL, field.fieldId);
        value->SetQwordParts(n, d);
        value->SetMarkModified();
        record.GetOrCreateFieldValues()->AddValue(value);
        record.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        EXPECT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS);
        return record.assetId;
    };
    const std::int64_t fast = withExposure("f.jpg", 1, 250);
    withExposure("s.jpg", 1, 60);
    CRationalSearchProperty exposure(nullptr, 1, &field);
    exposure.SetRational(false, 1, 250);
    EXPECT_EQ(Found(exposure), (Ids{fast}));
}

} // namespace
} // namespace cataloguetest
