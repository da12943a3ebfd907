#include "platform/base/Sanitizer.h"
#include "platform/base/XmlText.h"
#include "xmlruntime/XmlRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

TEST(XmlTextBufferTest, GrowsInStepsOf2048WithATerminatingNul)
{
    struct Case {
        std::size_t length;
        int capacity;
    } cases[] = {{0, 0}, {1, 2048}, {2048, 2048}, {2049, 4096}, {3000, 4096}, {4097, 6144}};
    for (const Case& c : cases) {
        XmlTextBuffer buffer;
        EXPECT_EQ(buffer.GetCapacity(), 0);
        EXPECT_STREQ(buffer.GetData(), "");
        ASSERT_TRUE(buffer.AppendString(std::string(c.length, 'x').c_str()));
        EXPECT_EQ(buffer.GetLength(), static_cast<int>(c.length));
        EXPECT_EQ(buffer.GetCapacity(), c.capacity) << c.length;
        EXPECT_EQ(buffer.GetData()[c.length], '\0');
    }
}

TEST(XmlTextBufferTest, AppendsBytesOneAtATimeAcrossSteps)
{
    XmlTextBuffer buffer;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(buffer.AppendChar(c));
        expected += c;
    }
    ASSERT_TRUE(buffer.AppendString(nullptr));
    EXPECT_EQ(std::string(buffer.GetData()), expected);
    EXPECT_EQ(buffer.GetCapacity(), 6144);
    buffer.Release();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 0);
    EXPECT_STREQ(buffer.GetData(), "");
    ASSERT_TRUE(buffer.AppendString("again"));
    EXPECT_STREQ(buffer.GetData(), "again");
}

TEST(XmlTextBufferTest, CapacityStopsShortOfThe32BitLimit)
{
    EXPECT_EQ(XmlTextCapacityFor(4096, 10), 4096);
    EXPECT_EQ(XmlTextCapacityFor(2048, 2049), 4096);
    const int largest = XmlTextCapacityFor(0, kXmlTextLimit);
    ASSERT_GT(largest, 0);
    EXPECT_EQ(largest % kXmlTextGrowth, 0);
    EXPECT_GE(static_cast<std::size_t>(largest), kXmlTextLimit);
    // capacity + 1 bytes are allocated, and that count still fits.
    EXPECT_LT(largest, INT_MAX);
    EXPECT_EQ(XmlTextCapacityFor(0, kXmlTextLimit + 1), -1);
    EXPECT_EQ(XmlTextCapacityFor(2048, SIZE_MAX), -1);
}

// An append past the limit is refused before anything is allocated or copied.
TEST(XmlTextBufferTest, RefusesAppendsPastTheLimitAndKeepsTheText)
{
    struct Probe : XmlTextBuffer {
        bool Append(std::size_t n) { return AppendBytes("", n); }
    } buffer;
    ASSERT_TRUE(buffer.AppendString("kept"));
    EXPECT_FALSE(buffer.Append(kXmlTextLimit));
    EXPECT_FALSE(buffer.Append(SIZE_MAX));
    EXPECT_STREQ(buffer.GetData(), "kept");
    EXPECT_EQ(buffer.GetCapacity(), 2048);
}

#ifdef LUMVEX_ASAN
// The fuzzing tests below rely on this: a read past the terminating NUL is reported.
TEST(XmlTextBufferDeathTest, ReadingPastTheTextIsReported)
{
    XmlTextBuffer buffer;
    buffer.AppendString("short");
    EXPECT_DEATH(
        {
            volatile char c = buffer.GetData()[buffer.GetLength() + 9];
            (void)c;
        },
        "use-after-poison");
}
#endif

TEST(XmlTextBufferTest, WritesEntitiesForMarkupBytes)
{
    struct Case {
        const char* text;
        const char* element;
        const char* attribute;
    } cases[] = {
        {"a<b & c", "a&lt;b &amp; c", "a&lt;b &amp; c"},
        {"say \"hi\" > 'there'", "say \"hi\" &gt; 'there'", "say &quot;hi&quot; &gt; 'there'"},
        {"\" onload=\"x", "\" onload=\"x", "&quot; onload=&quot;x"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        XmlTextBuffer element;
        WriteEscaped(element, c.text);
        EXPECT_STREQ(element.GetData(), c.element);
        XmlTextBuffer attribute;
        WriteEscapedAttribute(attribute, c.text);
        EXPECT_STREQ(attribute.GetData(), c.attribute);
    }
}

} // namespace

namespace {

TEST(XmlTextBufferTest, SpaceIsFilledInPlaceAndTruncatedToWhatWasWritten)
{
    XmlParseContext ctx;
    ASSERT_TRUE(ctx.LoadFilled(10, [](char* block, std::size_t length) {
        EXPECT_EQ(length, 10u);
        std::memcpy(block, "a\0b", 3);
        return std::size_t(3);
    }));
    EXPECT_EQ(ctx.GetText().GetLength(), 3);
    EXPECT_EQ(std::string(ctx.GetText().GetData(), 4), std::string("a\0b\0", 4));

    XmlTextBuffer buffer;
    ASSERT_TRUE(buffer.AppendString("xy"));
    char* space = buffer.AppendSpace(3);
    ASSERT_NE(space, nullptr);
    std::memcpy(space, "123", 3);
    EXPECT_STREQ(buffer.GetData(), "xy123");
    buffer.Truncate(10);
    EXPECT_EQ(buffer.GetLength(), 5);
    buffer.Truncate(1);
    EXPECT_STREQ(buffer.GetData(), "x");
    EXPECT_EQ(buffer.AppendSpace(kXmlTextLimit), nullptr);
    EXPECT_STREQ(buffer.GetData(), "x");
}

} // namespace
