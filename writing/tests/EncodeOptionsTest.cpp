// Blocks of encoder settings stored per format: their value names, the round trip, and the
// stored blocks that are not handed back.

#include "WriterTestSupport.h"

#include "writing/EncodeOptions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace writertest;

constexpr const char* kSubKey = "Software\\Qor Systems\\Lumvex\\70\\Tests";

class EncodeOptions : public WriterTest {
protected:
    void SetUp() override { ASSERT_TRUE(Start({kQorStd, kScriptEncoder})); }

    static EncodeOptionsBlock StoredValue(const std::string& name)
    {
        HKEY key = nullptr;
        EncodeOptionsBlock bytes;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kSubKey, KEY_READ, &key) != ERROR_SUCCESS)
            return bytes;
        DWORD type = 0, size = 0;
        if (RegQueryValueEx(key, name.c_str(), &type, nullptr, &size) == ERROR_SUCCESS) {
            bytes.resize(size);
            RegQueryValueEx(key, name.c_str(), &type, bytes.data(), &size);
        }
        RegCloseKey(key);
        return bytes;
    }

    static void Store(const std::string& name, const EncodeOptionsBlock& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSubKey, KEY_WRITE, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name.c_str(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static QorStdJpegParams AsJpeg(const EncodeOptionsBlock& block)
    {
        QorStdJpegParams params{};
        EXPECT_EQ(block.size(), sizeof(params));
        std::memcpy(&params, block.data(), std::min(block.size(), sizeof(params)));
        return params;
    }
};

TEST_F(EncodeOptions, AJpegBlockRoundTripsUnderItsValueName)
{
    EXPECT_EQ(EncodeOptionsValueName("SaveOptions", QORSTD_FORMAT_JPEG), "SaveOptions-0047504a");
    EncodeOptionsBlock block = GetDefaultEncodeOptions(*manager_, QORSTD_FORMAT_JPEG);
    QorStdJpegParams params = AsJpeg(block);
    EXPECT_EQ(params.head.size, sizeof(params));
    EXPECT_EQ(params.quality, 85);
    params.quality = 40;
    params.progressive = 1;
    std::memcpy(block.data(), &params, sizeof(params));

    ASSERT_TRUE(SaveEncodeOptions(kSubKey, "SaveOptions", QORSTD_FORMAT_JPEG, block, HKEY_CURRENT_USER));
    EXPECT_EQ(StoredValue("SaveOptions-0047504a"), block);
    const EncodeOptionsBlock loaded =
        LoadEncodeOptions(*manager_, kSubKey, "SaveOptions", QORSTD_FORMAT_JPEG, HKEY_CURRENT_USER);
    EXPECT_EQ(AsJpeg(loaded).quality, 40);
    EXPECT_EQ(AsJpeg(loaded).progressive, 1);
    EXPECT_EQ(AsJpeg(LoadEncodeOptions(*manager_, kSubKey, "ClipboardSaveOptions", QORSTD_FORMAT_JPEG,
                                       HKEY_CURRENT_USER))
                  .quality,
              85)
        << "another prefix has its own value";

    ASSERT_TRUE(SaveEncodeOptions(kSubKey, "", QORSTD_FORMAT_JPEG, block, HKEY_CURRENT_USER));
    EXPECT_EQ(StoredValue("-0047504a"), block);
}

TEST_F(EncodeOptions, ABlockThatNoLongerFitsGivesTheDefaults)
{
    // A block of an older encoder: whole, but of another size than the encoder's.
    EncodeOptionsBlock older(16, 0);
    older[0] = 16;
    Store("SaveOptions-0047504a", older);
    EXPECT_EQ(AsJpeg(LoadEncodeOptions(*manager_, kSubKey, "SaveOptions", QORSTD_FORMAT_JPEG, HKEY_CURRENT_USER))
                  .quality,
              85);
    // A block whose size field does not say its own length.
    EncodeOptionsBlock torn = GetDefaultEncodeOptions(*manager_, QORSTD_FORMAT_JPEG);
    torn[0] = 99;
    torn[12] = 10;
    Store("SaveOptions-0047504a", torn);
    EXPECT_EQ(AsJpeg(LoadEncodeOptions(*manager_, kSubKey, "SaveOptions", QORSTD_FORMAT_JPEG, HKEY_CURRENT_USER))
                  .quality,
              85);
    // No encoder for the format: a stored block comes back as it is; without one nothing does.
    const DWORD unknown = LVX_FORMAT_CODE('N', 'O', 'N', 'E');
    Store(EncodeOptionsValueName("SaveOptions", unknown), older);
    EXPECT_EQ(LoadEncodeOptions(*manager_, kSubKey, "SaveOptions", unknown, HKEY_CURRENT_USER), older);
    EXPECT_TRUE(LoadEncodeOptions(*manager_, kSubKey, "Other", unknown, HKEY_CURRENT_USER).empty());
    EXPECT_TRUE(GetDefaultEncodeOptions(*manager_, QORSTD_FORMAT_BMP).empty()) << "BMP has no block";
}

TEST_F(EncodeOptions, SavingNeedsKeyPrefixAndAWholeBlock)
{
    const EncodeOptionsBlock block = GetDefaultEncodeOptions(*manager_, kScriptMulti);
    ASSERT_EQ(block.size(), sizeof(ScriptParams));
    EXPECT_FALSE(SaveEncodeOptions(nullptr, "SaveOptions", kScriptMulti, block, HKEY_CURRENT_USER));
    EXPECT_FALSE(SaveEncodeOptions(kSubKey, nullptr, kScriptMulti, block, HKEY_CURRENT_USER));
    EXPECT_FALSE(SaveEncodeOptions(kSubKey, "SaveOptions", kScriptMulti, {}, HKEY_CURRENT_USER));
    EncodeOptionsBlock overlong = block;
    overlong[0] = 200;
    EXPECT_FALSE(SaveEncodeOptions(kSubKey, "SaveOptions", kScriptMulti, overlong, HKEY_CURRENT_USER))
        << "the size field may not reach beyond the block";
    EXPECT_TRUE(StoredValue(EncodeOptionsValueName("SaveOptions", kScriptMulti)).empty());
    EXPECT_TRUE(SaveEncodeOptions(kSubKey, "SaveOptions", kScriptMulti, block, HKEY_CURRENT_USER));
}

} // namespace
