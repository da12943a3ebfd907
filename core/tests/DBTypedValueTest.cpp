#include "core/DBTypedValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The bytes in a heap block of exactly their size, so that a read past the end is caught.
struct ExactBlock {
    explicit ExactBlock(const Bytes& b) : size(static_cast<std::int64_t>(b.size())), data(new BYTE[b.size()])
    {
        if (!b.empty())
            std::memcpy(data.get(), b.data(), b.size());
    }
    std::int64_t size;
    std::unique_ptr<BYTE[]> data;
};

Bytes Le32(std::uint32_t v)
{
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

Bytes Le64(std::uint64_t v)
{
    Bytes b = Le32(std::uint32_t(v));
    Bytes h = Le32(std::uint32_t(v >> 32));
    b.insert(b.end(), h.begin(), h.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

constexpr std::int64_t kFieldId = 0x0000000200000001LL;

// Entry header plus value header: modified 1, stored state 1.
Bytes EntryHead(std::int32_t code, std::int64_t fieldId = kFieldId)
{
    return Cat({Le32(std::uint32_t(code)), Le64(std::uint64_t(fieldId)), Le32(1), {0x01, 0x00}});
}

Bytes SerializeSet(const DBTypedValueSet& set)
{
    Bytes out(static_cast<std::size_t>(set.SerializedSize()));
    EXPECT_EQ(1, set.Serialize(out.data(), static_cast<std::int64_t>(out.size())));
    return out;
}

struct ValueCase {
    std::int32_t code;
    std::function<void(DBTypedValue&)> set;
    Bytes payload;
};

std::vector<ValueCase> ValueCases()
{
    const std::int64_t ids[] = {1, -1};
    return {
        {0, [](DBTypedValue& v) { v.SetInt32(-2); }, Le32(0xFFFFFFFE)},
        {1, [](DBTypedValue& v) { v.SetQwordParts(0x11223344, 0x55667788); }, Le64(0x5566778811223344ULL)},
        {2, [](DBTypedValue& v) { v.SetDouble(1.5); }, Le64(0x3FF8000000000000ULL)},
        {3, [](DBTypedValue& v) { v.SetBool(1); }, {0x01}},
        {4, [](DBTypedValue& v) { v.SetQword(0x01C40A0B0C0D0E0FULL); }, Le64(0x01C40A0B0C0D0E0FULL)},
        {5, [](DBTypedValue& v) { v.SetTrimmedString("ab   "); }, Cat({Le32(2), {'a', 'b'}})},
        {6, [](DBTypedValue& v) { v.SetString("ab "); }, Cat({Le32(3), {'a', 'b', ' '}})},
        {7,
         [](DBTypedValue& v) {
             const BYTE b[] = {1, 2, 3};
             v.SetBuffer(b, 3);
         },
         Cat({Le32(3), {1, 2, 3}})},
        {8, [](DBTypedValue& v) { v.SetQwordParts(1, 0); }, Le64(1)},
        {9,
         [ids](DBTypedValue& v) {
             Int64IdList list;
             list.AddRange(ids, 2);
             v.CopyIdListFrom(list);
         },
         Cat({Le32(2), Le64(1), Le64(~0ULL)})},
        {10, [](DBTypedValue& v) { v.SetQwordParts(1, 125); }, Cat({Le32(1), Le32(125)})},
    };
}

TEST(DBTypedValueTest, EveryTypeCodeSerialisesByteExactAndReadsBack)
{
    for (const ValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.code);
        DBTypedValueSet set;
        DBTypedValue* v = DBTypedValue::MakeOfType(c.code, kFieldId);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(c.code, v->GetTypeCode());
        EXPECT_EQ(0, v->IsModified());
        c.set(*v);
        EXPECT_EQ(1, v->IsModified());
        v->SetStoredState(1);
        ASSERT_TRUE(set.AddValue(v));

        Bytes expected = Cat({EntryHead(c.code), c.payload});
        EXPECT_EQ(std::int32_t(6 + c.payload.size()), v->SerializedSize());
        ASSERT_EQ(std::int64_t(expected.size()), set.SerializedSize());
        EXPECT_EQ(expected, SerializeSet(set));

        ExactBlock block(expected);
        DBTypedValueSet back;
        ASSERT_EQ(1, back.Deserialize(block.data.get(), block.size));
        ASSERT_EQ(1, back.GetCount());
        DBTypedValue* r = back.Find(kFieldId);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.code, r->GetTypeCode());
        EXPECT_EQ(1, r->GetStoredState());
        EXPECT_EQ(expected, SerializeSet(back));
    }
}

TEST(DBTypedValueTest, ConcreteClassFollowsTypeCode)
{
    std::unique_ptr<DBTypedValue> rational(DBTypedValue::MakeOfType(10, 5));
    EXPECT_NE(nullptr, dynamic_cast<DBInt64Value10*>(rational.get()));
    std::unique_ptr<DBTypedValue> memo(DBTypedValue::MakeOfType(6, 5));
    EXPECT_NE(nullptr, dynamic_cast<DBStringValue6*>(memo.get()));
    EXPECT_EQ(nullptr, DBTypedValue::MakeOfType(11, 5));
    EXPECT_EQ(nullptr, DBTypedValue::MakeOfType(-1, 5));
    DBInt32Value split(0x89ABCDEF, 0x01234567);
    EXPECT_EQ(0x0123456789ABCDEFLL, split.GetFieldId());
}

TEST(DBTypedValueTest, SettersAndGetters)
{
    DBStringValue5 fixed(1, 0);
    DBStringValue6 memo(2, 0);
    EXPECT_EQ(DB_STATUS_SUCCESS, fixed.SetTrimmedString("caption   "));
    EXPECT_EQ(DB_STATUS_SUCCESS, memo.SetString("caption   "));
    EXPECT_STREQ("caption", fixed.GetStringPtr());
    EXPECT_STREQ("caption   ", memo.GetStringPtr());
    EXPECT_EQ(DB_STATUS_SUCCESS, fixed.SetTrimmedString("   "));
    EXPECT_STREQ("", fixed.GetStringPtr());

    DBStringValue6 untouched(3, 0);
    EXPECT_EQ(DB_STATUS_SUCCESS, untouched.SetString(nullptr));
    EXPECT_EQ(0, untouched.IsModified());

    DBInt64Value10 ratio(4, 0);
    ratio.SetQwordParts(1, 0);
    EXPECT_EQ(0.0, ratio.GetRatio());
    ratio.ClearModified();
    EXPECT_EQ(DB_STATUS_BAD_ARGUMENT, ratio.SetCount(0));
    EXPECT_EQ(0, ratio.IsModified());
    EXPECT_EQ(0, ratio.GetDenominator());
    EXPECT_EQ(DB_STATUS_SUCCESS, ratio.SetCount(125));
    EXPECT_DOUBLE_EQ(0.008, ratio.GetRatio());
    ratio.SetInt32(-3);
    EXPECT_EQ(-3, ratio.GetNumerator());
    EXPECT_EQ(125, ratio.GetDenominator());

    DBDateValue date(5, 0);
    date.SetQword(123456789);
    ULONGLONG q = 0;
    date.GetQword(&q);
    EXPECT_EQ(123456789u, q);
    EXPECT_EQ(123456789u, date.GetFileTime().value);

    DBIdListValue ids(6, 0);
    Int64IdList in;
    in.Add(7);
    in.Add(8);
    ids.CopyIdListFrom(in);
    ids.CopyIdListFrom(in); // replaces, does not append
    Int64IdList out;
    out.Add(99);
    EXPECT_EQ(DB_STATUS_SUCCESS, ids.CopyIdListTo(&out));
    ASSERT_EQ(2, out.Count());
    EXPECT_EQ(7, out.Data()[0]);
    EXPECT_EQ(8, out.Data()[1]);
}

TEST(DBTypedValueTest, BufferSetOwnsACopyAndRefusesNegativeLength)
{
    DBBinaryValue v(1, 0);
    BYTE src[] = {9, 8, 7};
    v.SetBuffer(src, 3);
    src[0] = 0;
    std::int32_t n = 0;
    const BYTE* got = v.GetBuffer(&n);
    ASSERT_EQ(3, n);
    EXPECT_EQ(9, got[0]);

    EXPECT_EQ(DB_STATUS_BAD_ARGUMENT, v.SetBuffer(src, -1));
    EXPECT_EQ(3, (v.GetBuffer(&n), n));

    v.ClearModified();
    EXPECT_EQ(DB_STATUS_SUCCESS, v.SetBuffer(nullptr, 3));
    EXPECT_EQ(nullptr, v.GetBuffer(&n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(0, v.IsModified());
}

TEST(DBTypedValueTest, ValueSerialiseRefusesAShortBuffer)
{
    DBStringValue6 v(1, 0);
    v.SetString("abc");
    BYTE buf[13];
    EXPECT_EQ(0, v.Serialize(buf, 12));
    EXPECT_EQ(1, v.Serialize(buf, 13));
}

TEST(DBTypedValueTest, ValueReadingAppendsTextAndIdsAndOverwritesFixedValues)
{
    DBStringValue6 text(1, 0);
    text.SetString("ab");
    ExactBlock oneChar(Cat({Le32(0), {0x01, 0x00}, Le32(1), {'c'}}));
    EXPECT_EQ(1, text.Deserialize(oneChar.data.get(), static_cast<std::int32_t>(oneChar.size)));
    EXPECT_STREQ("abc", text.GetStringPtr());
    EXPECT_EQ(0, text.IsModified());
    EXPECT_EQ(1, text.GetStoredState());
    EXPECT_EQ(0, text.Deserialize(oneChar.data.get(), 9));

    DBIdListValue ids(2, 0);
    Int64IdList first;
    first.Add(5);
    ids.CopyIdListFrom(first);
    ExactBlock oneId(Cat({Le32(1), {0x00, 0x00}, Le32(1), Le64(6)}));
    EXPECT_EQ(1, ids.Deserialize(oneId.data.get(), static_cast<std::int32_t>(oneId.size)));
    EXPECT_EQ(2, ids.GetIdList().Count());

    DBBinaryValue blob(3, 0);
    ExactBlock twoBytes(Cat({Le32(0), {0x00, 0x00}, Le32(2), {7, 8}}));
    EXPECT_EQ(1, blob.Deserialize(twoBytes.data.get(), static_cast<std::int32_t>(twoBytes.size)));
    std::int32_t n = 0;
    EXPECT_EQ(8, blob.GetBuffer(&n)[1]);
    EXPECT_EQ(1, blob.IsModified()); // the buffer set marks it

    DBInt32Value number(4, 0);
    number.SetInt32(9);
    ExactBlock four(Cat({Le32(0), {0x00, 0x00}, Le32(3)}));
    EXPECT_EQ(0, number.Deserialize(four.data.get(), 9));
    EXPECT_EQ(1, number.Deserialize(four.data.get(), 10));
    EXPECT_EQ(3, number.GetInt32());
}

struct MalformedCase {
    const char* what;
    Bytes bytes;
};

std::vector<MalformedCase> MalformedCases()
{
    Bytes boolEntry = Cat({EntryHead(3), {1}});
    Bytes tail;
    return {
        {"text length negative", Cat({EntryHead(5), Le32(0xFFFFFFFF), {'a', 'b', 'c', 'd', 'e'}})},
        {"text length huge", Cat({EntryHead(6), Le32(0x7FFFFFFF), {'a', 'b', 'c', 'd', 'e'}})},
        {"text length one past the end", Cat({EntryHead(5), Le32(4), {'a', 'b', 'c'}})},
        {"binary length negative", Cat({EntryHead(7), Le32(0x80000000), {1, 2, 3, 4, 5}})},
        {"binary length one past the end", Cat({EntryHead(7), Le32(6), {1, 2, 3, 4, 5}})},
        {"id count negative", Cat({EntryHead(9), Le32(0xFFFFFFFE), Le64(1)})},
        {"id count overflowing", Cat({EntryHead(9), Le32(0x20000001), Le64(1)})},
        {"id count one past the end", Cat({EntryHead(9), Le32(2), Le64(1), {1, 2, 3, 4, 5, 6, 7}})},
        {"double truncated", Cat({EntryHead(2), {0, 0, 0, 0, 0, 0, 0xF8}})},
        {"header truncated", Cat({Le32(5), Le64(1), {1, 0, 0, 0, 1}})},
        {"type code 11", Cat({EntryHead(11), Le64(0)})},
        {"type code negative", Cat({EntryHead(-1), Le64(0)})},
        {"duplicate field ids", Cat({boolEntry, boolEntry})},
        {"second entry overflows", Cat({boolEntry, EntryHead(6, 2), Le32(0x7FFFFFF0), {'x'}})},
    };
}

TEST(DBTypedValueTest, MalformedSetsAreRefusedWithoutReadingPastTheBytes)
{
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.what);
        ExactBlock block(c.bytes);
        DBTypedValueSet set;
        EXPECT_EQ(0, set.Deserialize(block.data.get(), block.size));
    }
}

TEST(DBTypedValueTest, AFragmentAfterTheLastEntryIsRefused)
{
    Bytes entry = Cat({EntryHead(3), {1}});
    ASSERT_EQ(19u, entry.size());
    for (std::size_t extra = 1; extra <= 16; ++extra) {
        SCOPED_TRACE(extra);
        Bytes bytes = entry;
        bytes.insert(bytes.end(), extra, BYTE(0));
        ExactBlock block(bytes);
        DBTypedValueSet set;
        EXPECT_EQ(0, set.Deserialize(block.data.get(), block.size));
        // The entries read before the failure stay.
        EXPECT_EQ(1, set.GetCount());
    }
}

TEST(DBTypedValueTest, ReadingEmptiesTheSetFirstAndAcceptsNoBytes)
{
    DBTypedValueSet set;
    set.AddValue(DBTypedValue::MakeOfType(0, 1));
    EXPECT_EQ(1, set.Deserialize(nullptr, 0));
    EXPECT_EQ(0, set.GetCount());
    EXPECT_EQ(0, set.SerializedSize());
}

TEST(DBTypedValueTest, SetSerialiseRefusesAShortBufferAndKeepsInsertionOrder)
{
    DBTypedValueSet set;
    DBTypedValue* a = DBTypedValue::MakeOfType(3, 20);
    DBTypedValue* b = DBTypedValue::MakeOfType(0, 10);
    set.AddValue(a);
    set.AddValue(b);
    std::int64_t size = set.SerializedSize();
    EXPECT_EQ(19 + 22, size);
    Bytes out(static_cast<std::size_t>(size));
    EXPECT_EQ(0, set.Serialize(out.data(), size - 1));
    EXPECT_EQ(0, set.Serialize(out.data(), 18));
    ASSERT_EQ(1, set.Serialize(out.data(), size));
    EXPECT_EQ(3, out[0]); // the first value added comes first
    EXPECT_EQ(20, out[4]);
    EXPECT_EQ(0, out[19]);
    EXPECT_EQ(10, out[23]);
}

TEST(DBTypedValueTest, ADuplicateAddIsRefusedAndLeftToTheCaller)
{
    DBTypedValueSet set;
    ASSERT_TRUE(set.AddValue(DBTypedValue::MakeOfType(0, 10)));
    std::unique_ptr<DBTypedValue> dup(DBTypedValue::MakeOfType(3, 10));
    EXPECT_FALSE(set.AddValue(dup.get()));
    EXPECT_EQ(1, set.GetCount());
}

TEST(DBTypedValueTest, CopiedSetsOwnTheirOwnValues)
{
    auto set = std::make_unique<DBTypedValueSet>();
    for (const ValueCase& c : ValueCases()) {
        DBTypedValue* v = DBTypedValue::MakeOfType(c.code, 100 + c.code);
        c.set(*v);
        set->AddValue(v);
    }
    Bytes before = SerializeSet(*set);
    DBTypedValueSet copy;
    copy.AddValue(DBTypedValue::MakeOfType(0, 1));
    copy.CopyFrom(*set);
    set.reset();
    EXPECT_EQ(before, SerializeSet(copy));
}

} // namespace

namespace {

// Every prefix and many single-byte changes of a set holding one value of each type: the
// reader accepts only whole entries and never reads outside the bytes (AddressSanitizer).
TEST(DBTypedValueTest, TruncatedAndAlteredSetsAreReadSafely)
{
    DBTypedValueSet set;
    std::vector<std::size_t> boundaries{0};
    for (const ValueCase& c : ValueCases()) {
        DBTypedValue* v = DBTypedValue::MakeOfType(c.code, 100 + c.code);
        c.set(*v);
        set.AddValue(v);
        boundaries.push_back(boundaries.back() + 12 + static_cast<std::size_t>(v->SerializedSize()));
    }
    Bytes whole = SerializeSet(set);
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        ExactBlock block(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        DBTypedValueSet back;
        bool boundary = std::find(boundaries.begin(), boundaries.end(), n) != boundaries.end();
        EXPECT_EQ(boundary ? 1 : 0, back.Deserialize(block.data.get(), block.size)) << n;
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        for (BYTE b : {BYTE(0x00), BYTE(0x01), BYTE(0x7F), BYTE(0x80), BYTE(0xFF)}) {
            Bytes altered = whole;
            altered[i] = b;
            ExactBlock block(altered);
            DBTypedValueSet back;
            back.Deserialize(block.data.get(), block.size);
        }
    }
}

} // namespace
