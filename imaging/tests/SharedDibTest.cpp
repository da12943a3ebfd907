// SharedDib: the holder copies what it is made from, counts its holders and applies its
// colour mapping once.

#include "imaging/SharedDib.h"

#include "Pictures.h"

#include <gtest/gtest.h>

namespace {

using pictures::DibPtr;
using pictures::Fixture24;

TEST(SharedDib, EachSourceGivesAnOwnCopyAndTheLastReleaseFreesIt)
{
    DibPtr source = Fixture24(7, 5);
    HBITMAP section = source->CreateDibSection();
    ASSERT_NE(section, nullptr);
    HGLOBAL block = source->CopyToGlobal();
    ASSERT_NE(block, nullptr);
    SharedDib* holders[] = {SharedDib::SharedDibFromDib(*source), SharedDib::SharedDibFromBitmap(section),
                            SharedDib::SharedDibFromGlobal(block)};
    for (SharedDib* holder : holders) {
        ASSERT_NE(holder, nullptr);
        const Dib& dib = holder->GetDib();
        EXPECT_NE(dib.bits, source->bits);
        EXPECT_EQ(dib.GetWidth(), 7);
        EXPECT_EQ(dib.GetPixel(3, 2), source->GetPixel(3, 2));
        EXPECT_EQ(holder->AddRef(), 2);
        EXPECT_EQ(holder->Release(), 1);
        EXPECT_EQ(holder->Release(), 0) << "the holder is gone";
    }
    DeleteObject(section); // the block went with its holder
    EXPECT_EQ(SharedDib::SharedDibFromBitmap(nullptr), nullptr);
}

TEST(SharedDib, TheMappingIsAppliedOnlyTheFirstTime)
{
    DibPtr source = Fixture24(4, 4);
    SharedDib* holder = SharedDib::SharedDibFromDib(*source);
    ASSERT_NE(holder, nullptr);
    GammaTable table(2.2);
    holder->ApplyMappingOnce(table);
    const DWORD once = holder->GetDib().GetPixel(1, 1);
    EXPECT_NE(once, source->GetPixel(1, 1));
    EXPECT_TRUE(holder->IsApplied());
    holder->ApplyMappingOnce(table);
    EXPECT_EQ(holder->GetDib().GetPixel(1, 1), once);
    EXPECT_EQ(holder->Release(), 0);
}

TEST(SharedDib, TakingARecordOverKeepsItsPixelsAndFreesItOnce)
{
    DibPtr source = Fixture24(6, 3);
    Dib* record = new Dib;
    ASSERT_TRUE(record->Assign(*source));
    BYTE* const bits = record->bits;
    SharedDib* holder = SharedDib::SharedDibFromDib(record);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetDib().bits, bits) << "taken over, not copied";
    EXPECT_EQ(holder->GetDib().GetPixel(2, 1), source->GetPixel(2, 1));
    EXPECT_EQ(holder->Release(), 0); // LeakSanitizer checks the pixels went with it

    EXPECT_EQ(SharedDib::SharedDibFromDib(static_cast<Dib*>(nullptr)), nullptr);
    EXPECT_EQ(SharedDib::SharedDibFromDib(new Dib), nullptr) << "an empty record is freed, not held";
}

} // namespace
