// Metadata values: their display texts by type and tag (units, coded values, rationals read
// from files, dates without zone conversion, lookup items) and the lookup setters.

#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "platform/base/Time.h"
#include "platform/locale/Locale.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// The strings are registered when a value first needs one: a boolean does.
std::string String(UINT id)
{
    MetadataField field;
    field.dataType = 3;
    MetadataValue value;
    value.SetInteger(1, &field);
    std::string ignored;
    value.Format(&ignored);
    const char* text = FindResourceString(FindModuleInstance("Lumvex7"), id);
    return text ? text : "<missing>";
}

struct Field {
    explicit Field(int tag, int type)
    {
        field.tag = tag;
        field.dataType = type;
    }
    MetadataField field;
};

// The text of a value made by the setter; "(none)" when Format answers false.
template <class Set> std::string Text(int tag, int type, Set set, std::string before = "")
{
    Field field(tag, type);
    MetadataValue value;
    EXPECT_TRUE(set(value, &field.field)) << tag;
    std::string text = before;
    return value.Format(&text) ? text : "(none)";
}

std::string RationalText(int tag, std::int32_t numerator, std::int32_t denominator)
{
    return Text(tag, 10, [&](MetadataValue& v, const MetadataField* f) {
        return v.SetRational({numerator, denominator}, f);
    });
}

std::string IntegerText(int tag, std::int32_t number)
{
    return Text(tag, 0, [&](MetadataValue& v, const MetadataField* f) { return v.SetInteger(number, f); });
}

TEST(MetadataValueFormat, IntegersWithUnitsAndCodes)
{
    const struct {
        int tag;
        std::int32_t value;
        std::string text;
    } cases[] = {
        {21, 0, "(none)"},
        {21, 3, "3"},
        {58, -5, "(none)"},
        {63, 0x00030201, "YCbCr"},
        {63, 0x00060504, "RGB"},
        {63, 0x01000009, ""},
        {102, 35, "35 mm"},
        {102, 0, "(none)"},
        {156, 125, "2:05"},
        {157, 2, String(35294)},
        {157, 4, "(none)"},
        {162, 0, String(35291)},
        {162, 3, String(35298)},
        {163, -1, "(none)"},
        {40, INT_MIN, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerText(c.tag, c.value), c.text) << c.tag << " " << c.value;
}

TEST(MetadataValueFormat, RationalsFromFilesNeverTrap)
{
    const std::string infinity = String(35407);
    const struct {
        int tag;
        std::int32_t numerator, denominator;
        std::string text;
    } cases[] = {
        {42, 300, 1, "300/1"},
        {42, 720, 7, "720/7"},
        {42, 600, 2, "300/1"},
        {42, 5, 0, infinity},
        {42, INT_MIN, -1, "2147483648/1"},
        {54, 10, 2500, "1/250 s"},
        {54, 3, 2, "1.5 s"},
        {54, 1, 0, infinity},
        {54, -1, INT_MIN, "1/2147483648 s"},
        {54, INT_MIN, -1, "2.14748e+09 s"},
        {55, 4, 1, "f/4"},
        {55, 28, 10, "f/2.8"},
        {65, -1, 1, "2.000000 s"},
        {65, 7, 1, "1/128 s"},
        {65, 3, 0, "1/1 s"},
        {66, 4, 1, "f/4"},
        {66, 5, 2, "f/2.4"},
        {69, 1, 0, "f/1"},
        {67, -1, 1, String(35174)},
        {67, 1, 4, "1/4"},
        {68, -2, 3, "-0.67 EV"},
        {70, -1, 1, infinity},
        {70, 0, 5, String(35174)},
        {70, 9, 2, "4.5 m"},
        {70, 3, 0, infinity + " m"},
        {74, 50, 1, "50 mm"},
        {117, 1, 3, "1/3 m"},
        {40, 0, 0, "(none)"},
        {40, 1, 1, "1"},
        {40, INT_MIN, 0, infinity},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RationalText(c.tag, c.numerator, c.denominator), c.text)
            << c.tag << " " << c.numerator << "/" << c.denominator;
    // The general form adds to what the text held; the other forms replace it.
    EXPECT_EQ(Text(55, 10, [](MetadataValue& v, const MetadataField* f) { return v.SetRational({4, 1}, f); }, "A "),
              "A f/4");
    EXPECT_EQ(Text(42, 10, [](MetadataValue& v, const MetadataField* f) { return v.SetRational({4, 1}, f); }, "A "),
              "4/1");
}

TEST(MetadataValueFormat, OtherTypes)
{
    auto boolean = [](std::int32_t b) {
        return Text(13, 3, [b](MetadataValue& v, const MetadataField* f) { return v.SetInteger(b, f); }, "kept");
    };
    EXPECT_EQ(boolean(1), String(1201));
    EXPECT_EQ(boolean(0), String(1202));
    EXPECT_EQ(boolean(2), "kept") << "another value keeps the text and answers true";
    auto real = [](int tag, double d) {
        return Text(tag, 2, [d](MetadataValue& v, const MetadataField* f) { return v.SetDouble(d, f); });
    };
    EXPECT_EQ(real(8, 1234.6), "1235");
    EXPECT_EQ(real(40, 1.5), "1.500000");
    EXPECT_EQ(Text(19, 5, [](MetadataValue& v, const MetadataField* f) { return v.SetText("Sea", f); }), "Sea");

    // Keywords: an item of the list shows its display text, one made here its key text.
    LookupItemList items(3);
    items[0].listId = 901;
    items[0].key = "k1";
    items[0].value = "Sea";
    items[1].key = "Sky";
    items[2].key = "Sun";
    items[2].value = "unused";
    EXPECT_EQ(Text(22, 9, [&](MetadataValue& v, const MetadataField* f) { return v.SetBuffer(items, f); }),
              "Sea, Sky, Sun");
    EXPECT_EQ(Text(22, 9, [](MetadataValue& v, const MetadataField* f) { return v.SetBuffer({}, f); }), "(none)");

    MetadataValue empty;
    std::string text = "kept";
    EXPECT_FALSE(empty.Format(&text));
    EXPECT_EQ(text, "kept");
}

TEST(MetadataValueFormat, DatesAreShownAsStoredWithoutZoneConversion)
{
    SetUserLocaleForTesting("en_US");
    ResetFormattingCacheForTesting();
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    setenv("TZ", "Asia/Taipei", 1);
    tzset();
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 23;
    st.wMinute = 30;
    FILETIME date{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &date));
    char expected[260];
    FormatLocaleDateTime(st, expected, sizeof expected, true, true);
    EXPECT_EQ(Text(18, 4, [&](MetadataValue& v, const MetadataField* f) { return v.SetDateTime(date, f); }),
              expected);
    EXPECT_EQ(Text(18, 4, [](MetadataValue& v, const MetadataField* f) { return v.SetDateTime(FILETIME{}, f); },
                   "kept"),
              "");
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    SetUserLocaleForTesting(nullptr);
    ResetFormattingCacheForTesting();
}

TEST(MetadataValueLookups, TextsAndIdsFindTheFieldsItemsOrMakeNewOnes)
{
    MetadataField field;
    field.tag = 28;
    field.SetType(8);
    field.SetLookupListID(900);
    ASSERT_NE(field.lookupItems, nullptr);
    auto* item = new CDBLookupListItemRec;
    item->itemId = 42;
    item->listId = 900;
    item->key = "1195787852";
    item->value = "JPEG";
    field.lookupItems->Add(42, item);

    MetadataValue value;
    LookupItemList items;
    ASSERT_TRUE(value.SetFromLookupText("1195787852", &field));
    ASSERT_TRUE(value.GetBuffer(&items));
    EXPECT_EQ(items.at(0).itemId, 42);
    EXPECT_EQ(items.at(0).value, "JPEG");
    ASSERT_TRUE(value.SetFromLookupText("other", &field));
    value.GetBuffer(&items);
    EXPECT_EQ(items.at(0).itemId, 0) << "a new item names no stored item (the list's id is no item's)";
    EXPECT_EQ(items.at(0).listId, 0);
    EXPECT_EQ(items.at(0).key, "other");
    ASSERT_TRUE(value.SetFromLookupItemID(77, &field));
    value.GetBuffer(&items);
    EXPECT_EQ(items.at(0).itemId, 77);
    EXPECT_TRUE(items.at(0).key.empty());
    EXPECT_FALSE(value.SetFromLookupText("x", nullptr));

    MetadataField text;
    text.SetType(4);
    EXPECT_EQ(text.editorKind, 1);
    text.SetType(6);
    EXPECT_EQ(text.textLimit, 80);
    EXPECT_EQ(text.FindLookupItemByText("x"), nullptr);
}

} // namespace
