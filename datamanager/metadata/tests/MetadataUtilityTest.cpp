// Placeholder templates: tokens of fields, and templates expanded for an entry.

#include "datamanager/metadata/MetadataUtility.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"

#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using DataManager::CMetadataUtility;
using DataManager::FieldTextStyle;

class MetadataUtility : public ::testing::Test {
protected:
    std::string Expand(const std::string& text, const FieldTextStyle& style, DirEntryRefCountPtr entry = {})
    {
        std::string out = "old";
        CMetadataUtility::GetFieldText(bound_.Manager(), text, &out, entry, style);
        return out;
    }
    std::string Token(int group, int tag) { return CMetadataUtility::FormatFieldToken(bound_.Manager(), group, tag); }

    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope model_{&plugIns_};
    dmtest::MetadataContext bound_;
    testsupport::TempDir dir_{"lumvex-fieldtext"};
};

TEST_F(MetadataUtility, TokensNameTheGroupAndTheField)
{
    DataManager::CMetadataManager& manager = bound_.Manager();
    const std::string token = Token(1, 4);
    EXPECT_EQ(token, "<" + manager.GetGroup(1).name + ":" + manager.GetField(4)->name + ">");
    EXPECT_EQ(CMetadataUtility::FormatFieldList(manager, {1, 2}, {4, 19}), token + Token(2, 19));
}

TEST_F(MetadataUtility, UnknownPlaceholdersAndStrayBracketsDisappear)
{
    FieldTextStyle style;
    style.separator = "|";
    const struct {
        std::string text;
        std::string expanded;
    } cases[] = {
        {"<Nowhere:Nothing> - <Other:Thing>", " - |"},
        {"a > b", "a | b|"},
        {"a < b", "a | b|"},
        {"<no colon>", ""},
        {"<:field>", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.text, style), c.expanded) << c.text;
}

TEST_F(MetadataUtility, PlaceholdersTakeTheEntrysValuesWithOrWithoutLabels)
{
    const std::string path = dir_.file("beach.jpg");
    std::ofstream(path) << "x";
    DirEntryRefCountPtr entry = bound_.context.GetEntry(path);
    ASSERT_TRUE(entry);
    const std::string name = bound_.Manager().GetField(4)->name;
    const std::string text = "Photo: " + Token(1, 4) + Token(2, 20);
    FieldTextStyle plain;
    EXPECT_EQ(Expand(text, plain, entry), "Photo: beach.jpg");
    FieldTextStyle labelled;
    labelled.separator = "; ";
    labelled.withLabels = true;
    EXPECT_EQ(Expand(text, labelled, entry), "Photo: ; " + name + ":; beach.jpg; " +
                                                 bound_.Manager().GetField(20)->name + ":; ; ")
        << "an empty value still takes its label";
}

} // namespace
