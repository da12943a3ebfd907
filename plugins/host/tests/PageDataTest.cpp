// The page's metadata and embedded blocks: copies of the decoder's chains that go back to an
// encoder as chains of their own, with text and number items set as the writers set them.

#include "plugins/host/PageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
    metadata.FindOrAdd(37520)->SetAscii("250");
    metadata.FindOrAdd(305)->SetAscii("Lumvex", 3);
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

namespace {

std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    return bytes;
}

TEST(PageData, ItemsAreSortedByTagAndUnknownTypesBecomeEmptyItems)
{
    const char text[] = "x";
    IdpMetadataItem third{306, 2, text, nullptr, 2, 0, 2};
    IdpMetadataItem bad{999, 2, text, &third, 13, 0, 2};
    IdpMetadataItem second{271, 2, text, &bad, 2, 0, 2};
    IdpMetadataItem first{306, 2, text, &second, 2, 0, 2};
    Metadata metadata(&first);
    ASSERT_EQ(metadata.GetCount(), 4);
    EXPECT_EQ(metadata.GetItem(0)->tag, 0u) << "the item of type 13 is all zero";
    EXPECT_EQ(metadata.GetItem(0)->type, 0);
    EXPECT_EQ(metadata.GetItem(1)->tag, 271u);
    EXPECT_EQ(metadata.GetItem(2)->tag, 306u);
    EXPECT_EQ(metadata.GetItem(3)->tag, 306u);
    EXPECT_EQ(metadata.Find(306), metadata.GetItem(2));
}

TEST(PageData, NumbersReadFromItemsNeverDivideByZeroOrOverflow)
{
    const std::uint32_t intMin = 0x80000000u, minusOne = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        std::uint16_t type;
        std::vector<std::uint8_t> bytes;
        bool integer;
        std::int32_t expectedInteger;
        bool real;
        double expectedReal;
    } cases[] = {
        {"rational", MetadataItem::kRational, Words({1, 60}), true, 0, true, 1.0 / 60},
        {"rational 10/1", MetadataItem::kRational, Words({10, 1}), true, 10, true, 10},
        {"unsigned ratio", MetadataItem::kRational, Words({0xFFFFFFFE, 1}), false, 0, true, 4294967294.0},
        {"zero denominator", MetadataItem::kRational, Words({5, 0}), false, 0, false, 0},
        {"signed zero denominator", MetadataItem::kSRational, Words({5, 0}), false, 0, false, 0},
        {"INT_MIN / -1", MetadataItem::kSRational, Words({intMin, minusOne}), false, 0, true, 2147483648.0},
        {"signed", MetadataItem::kSRational, Words({minusOne, 3}), true, 0, true, -1.0 / 3},
        {"short bytes", MetadataItem::kRational, {1, 0, 0}, false, 0, false, 0},
        {"SSHORT", MetadataItem::kSShort, {0xFE, 0xFF}, true, -2, true, -2},
        {"SBYTE", MetadataItem::kSByte, {0xFF}, true, -1, true, -1},
        {"ASCII", MetadataItem::kText, {'4', '2', 0}, true, 42, true, 42},
        {"LONG", MetadataItem::kLong, Words({7}), true, 7, true, 7},
        {"no bytes", MetadataItem::kLong, {}, false, 0, false, 0},
        {"type 0", 0, {1, 2, 3, 4}, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t size = MetadataItem::ElementSize(c.type);
        MetadataItem item(1, c.type, size ? std::max<std::uint32_t>(1, static_cast<std::uint32_t>(c.bytes.size()) / size) : 1,
                          c.bytes);
        if (c.type == MetadataItem::kText)
            item.count = 3;
        std::int32_t integer = 0;
        double real = 0;
        EXPECT_EQ(item.GetInteger(&integer), c.integer) << c.name;
        if (c.integer) {
            EXPECT_EQ(integer, c.expectedInteger) << c.name;
        }
        EXPECT_EQ(item.GetDouble(&real), c.real) << c.name;
        if (c.real) {
            EXPECT_DOUBLE_EQ(real, c.expectedReal) << c.name;
        }
    }
}

TEST(PageData, DatesAreReadFromShortAsciiTextsOnly)
{
    SYSTEMTIME time{};
    MetadataItem date(36867, "2024:02:29 13:45:07");
    ASSERT_TRUE(date.GetDateTime(&time));
    EXPECT_EQ(time.wYear, 2024);
    EXPECT_EQ(time.wMonth, 2);
    EXPECT_EQ(time.wDay, 29);
    EXPECT_EQ(time.wHour, 13);
    EXPECT_EQ(time.wMinute, 45);
    EXPECT_EQ(time.wSecond, 7);
    EXPECT_FALSE(MetadataItem(36867, "2024:02:29").GetDateTime(&time)) << "count below 20";
    MetadataItem missing(36867, "2024:02:29 13:45:  ");
    EXPECT_FALSE(missing.GetDateTime(&time)) << "no seconds";
}

TEST(PageData, ItemsAreSetFromTypedText)
{
    MetadataItem rational(33434, MetadataItem::kRational, 1, Words({1, 60}));
    EXPECT_TRUE(rational.SetFromText("1/250"));
    EXPECT_EQ(rational.type, MetadataItem::kRational);
    EXPECT_EQ(rational.value, Words({1, 60})) << "a rational stays as it was";

    MetadataItem number(40962, MetadataItem::kShort, 1, {0, 0});
    ASSERT_TRUE(number.SetFromText("640"));
    std::int32_t read = 0;
    ASSERT_TRUE(number.GetInteger(&read));
    EXPECT_EQ(read, 640);
    MetadataItem real(37500, MetadataItem::kFloat, 1, Words({0}));
    ASSERT_TRUE(real.SetFromText("2.5"));
    EXPECT_EQ(real.type, MetadataItem::kDouble);
    double back = 0;
    ASSERT_TRUE(real.GetDouble(&back));
    EXPECT_EQ(back, 2.5);
    MetadataItem unknown(1, 0, 0, {});
    EXPECT_FALSE(unknown.SetFromText("x"));

    // The user comment is UTF-16, little-endian as every element; the encoder turns it into the
    // byte order of the file it writes.
    MetadataItem comment(MetadataItem::kUserCommentTag, MetadataItem::kUndefined, 0, {});
    ASSERT_TRUE(comment.SetFromText("A\xE6\x97\xA5"));
    EXPECT_EQ(comment.value, (std::vector<std::uint8_t>{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 'A', 0, 0xE5, 0x65}));
    EXPECT_EQ(comment.count, 12u);
}

} // namespace
