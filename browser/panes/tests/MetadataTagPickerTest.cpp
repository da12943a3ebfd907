// The caption templates' tag picker over the real metadata table: OK gives the checked
// properties' placeholders in the tree's order, Cancel gives nothing.

#include "browser/panes/MetadataTagPicker.h"

#include "browser/panes/PropertyPickers.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Field {
    int group;
    int tag;
};

// The field items of the picker's tree from the top, each once.
std::vector<QTreeWidgetItem*> FieldItems(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int group = 0;
        int tag = 0;
        if (FieldOfItem(*it, &group, &tag))
            items.push_back(*it);
    }
    return items;
}

class MetadataTagPicker : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }

    // Answers the picker when it shows: checks the last field item and then the first (the
    // tree's order is what counts), and accepts or cancels it. The fields checked, in tree order.
    std::vector<Field> AnswerPicker(bool accept)
    {
        std::vector<Field> checked;
        bool answered = false;
        std::function<void()> answer = [&] {
            auto* picker = dynamic_cast<CMultiplePropertyPickerDialog*>(QApplication::activeModalWidget());
            if (!picker) {
                QTimer::singleShot(10, answer);
                return;
            }
            const std::vector<QTreeWidgetItem*> items = FieldItems(picker->Tree());
            if (items.size() >= 2) {
                for (QTreeWidgetItem* item : {items.back(), items.front()})
                    picker->Tree()->Toggle(item);
                for (QTreeWidgetItem* item : {items.front(), items.back()}) {
                    Field field{};
                    FieldOfItem(item, &field.group, &field.tag);
                    checked.push_back(field);
                }
            }
            accept ? picker->accept() : picker->reject();
            answered = true;
        };
        QTimer::singleShot(0, answer);
        result_ = PickMetadataTags(&metadata_.context, nullptr, &tags_);
        EXPECT_TRUE(answered);
        return checked;
    }

    dmtest::MetadataContext metadata_;
    std::string tags_ = "unchanged";
    bool result_ = false;
};

TEST_F(MetadataTagPicker, OkGivesTheCheckedPropertiesPlaceholdersInTreeOrder)
{
    const std::vector<Field> checked = AnswerPicker(true);
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_TRUE(result_);
    DataManager::CMetadataManager& manager = metadata_.Manager();
    const std::string first = DataManager::CMetadataUtility::FormatFieldToken(manager, checked[0].group, checked[0].tag);
    const std::string second = DataManager::CMetadataUtility::FormatFieldToken(manager, checked[1].group, checked[1].tag);
    EXPECT_EQ(tags_, first + second);
    EXPECT_EQ(tags_.front(), '<');
    EXPECT_NE(first, second);
}

TEST_F(MetadataTagPicker, CancelGivesNothing)
{
    AnswerPicker(false);
    EXPECT_FALSE(result_);
    EXPECT_EQ(tags_, "unchanged");
}

TEST(MetadataTagPickerWithoutMetadata, AContextWithoutMetadataOpensNothing)
{
    std::string tags = "unchanged";
    EXPECT_FALSE(PickMetadataTags(nullptr, nullptr, &tags));
    EXPECT_EQ(tags, "unchanged");
}

} // namespace
