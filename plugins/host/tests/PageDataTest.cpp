// The page's metadata and embedded blocks: copies of the decoder's chains that go back to an
// encoder as chains of their own, with text and number items set as the writers set them.

#include "plugins/host/PageData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PageData, MetadataCopiesTheChainAndLinksItBackInTableOrder)
{
    const uint16_t orientation = 6;
    IdpMetadataItem software{305, 4, "Qor", nullptr, 2, 0, 4};
    IdpMetadataItem first{274, 2, &orientation, &software, 3, 0, 1};
    Metadata metadata(&first);
    ASSERT_EQ(metadata.GetCount(), 2);
    EXPECT_TRUE(metadata.OwnsItems());

    MetadataItem* item = metadata.Find(274);
    ASSERT_NE(item, nullptr);
    std::uint32_t number = 0;
    ASSERT_TRUE(item->GetNumber(&number));
    EXPECT_EQ(number, 6u);
    item->SetNumber(1);
    EXPECT_EQ(item->type, MetadataItem::kShort) << "a SHORT stays a SHORT";
    metadata.FindOrAdd(37520)->SetText("250");
    metadata.FindOrAdd(305)->SetText("Lumvex", 3);
    EXPECT_EQ(metadata.GetCount(), 3);
    EXPECT_EQ(metadata.Find(999), nullptr);

    const IdpMetadataItem* chain = metadata.LinkItems();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->tag, 274u);
    EXPECT_EQ(chain->size, 2u);
    EXPECT_EQ(*static_cast<const uint16_t*>(chain->value), 1);
    chain = chain->next;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->tag, 305u);
    EXPECT_EQ(chain->type, 2);
    EXPECT_EQ(chain->count, 4u) << "three characters and the zero";
    EXPECT_STREQ(static_cast<const char*>(chain->value), "Lum");
    chain = chain->next;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->tag, 37520u);
    EXPECT_EQ(chain->next, nullptr);
    EXPECT_EQ(Metadata().LinkItems(), nullptr);
}

TEST(PageData, NumbersKeepTheirTypeOrBecomeLong)
{
    MetadataItem item(40962, "text");
    std::uint32_t number = 0;
    EXPECT_FALSE(item.GetNumber(&number));
    item.SetNumber(4000);
    EXPECT_EQ(item.type, MetadataItem::kLong);
    item.SetShort(300);
    item.SetNumber(70000);
    EXPECT_EQ(item.type, MetadataItem::kLong) << "a SHORT cannot hold it";
    ASSERT_TRUE(item.GetNumber(&number));
    EXPECT_EQ(number, 70000u);
}

TEST(PageData, EmbeddedBlocksKeepTheirKeysInTheChain)
{
    IdpEmbeddedDataItem second{4, 3, "xyz", "thumb", nullptr, {}};
    IdpEmbeddedDataItem first{1, 2, "ab", "exif", &second, {}};
    for (int i = 0; i < 16; ++i)
        first.key[i] = static_cast<uint8_t>(i + 1);
    EmbeddedDataList list(&first);
    const IdpEmbeddedDataItem* chain = list.LinkItems();
    ASSERT_NE(chain, nullptr);
    EXPECT_STREQ(chain->name, "exif");
    EXPECT_EQ(std::memcmp(chain->key, first.key, 16), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(chain->data), chain->size), "ab");
    ASSERT_NE(chain->next, nullptr);
    EXPECT_EQ(chain->next->kind, 4u);
    EXPECT_EQ(chain->next->next, nullptr);
}

} // namespace
