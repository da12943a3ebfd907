// Our source manager over SANE's test backend (a private configuration folder): sources from
// the scanners, capabilities from their options, the dialog's scans as pending transfers
// posted to the parent window, packed DIBs and blocks of rows; handles and identity texts.

#include "platform/twain/Twain.h"

#include "platform/base/DibLayout.h"

#include "platform/stillimage/ScanDialog.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using namespace twain;

class PrivateSaneConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(folder_.file("dll.conf")) << "test\n";
        std::ofstream(folder_.file("test.conf")) << "number_of_devices 2\nmode Gray\ndepth 8\n"
                                                    "hand-scanner false\nthree-pass false\n";
        setenv("SANE_CONFIG_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

private:
    testsupport::TempDir folder_{"lumvex-twain-sane"};
};

[[maybe_unused]] ::testing::Environment* const g_saneConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateSaneConfig);

class SaneSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        parent_ = WindowHandle(&window_);
        SetMessageProc(parent_, [this](Message& message) -> LRESULT {
            TW_EVENT event{&message, MSG_NULL};
            if (Call(&source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT)
                events_.push_back(event.TWMessage);
            return 0;
        });
        SetSourceDialogHook([this](stillimage::ScanDialog& dialog) { dialog_ = &dialog; });
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
        EXPECT_EQ(+app_.Id, 1u);
        std::vector<TW_IDENTITY> sources;
        TW_IDENTITY identity{};
        for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity); rc == TWRC_SUCCESS;
             rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity))
            sources.push_back(identity);
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(+sources[0].SupportedGroups, DG_CONTROL | DG_IMAGE);
        EXPECT_NE(+sources[0].Id, +sources[1].Id);
        source_ = sources[0];
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
        EXPECT_NE(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sources[1]), TWRC_SUCCESS)
            << "one source at a time";
    }
    void TearDown() override
    {
        TW_USERINTERFACE ui{1, 0, parent_};
        Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_SUCCESS);
        EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_SUCCESS);
        SetSourceDialogHook({});
    }
    TW_UINT16 Call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument, TW_UINT16 message, void* data)
    {
        return DSM_Entry(&app_, destination, group, argument, message, data);
    }
    // The enumeration the source answers: items and current index.
    std::pair<std::vector<TW_UINT16>, TW_UINT32> Enumeration(TW_UINT16 cap)
    {
        TW_CAPABILITY query{cap, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &query), TWRC_SUCCESS);
        EXPECT_EQ(query.ConType, TWON_ENUMERATION);
        const auto* e = static_cast<const TW_ENUMERATION*>(query.hContainer);
        EXPECT_EQ(HandleSize(query.hContainer), sizeof(TW_ENUMERATION) + 2 * e->NumItems);
        std::vector<TW_UINT16> items(e->NumItems);
        std::memcpy(items.data(), static_cast<const char*>(query.hContainer) + sizeof(TW_ENUMERATION), 2 * items.size());
        const TW_UINT32 current = e->CurrentIndex;
        FreeHandle(query.hContainer);
        return {items, current};
    }
    TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 value)
    {
        TW_CAPABILITY set{cap, TWON_ONEVALUE, AllocHandle(sizeof(TW_ONEVALUE))};
        static_cast<TW_ONEVALUE*>(set.hContainer)->Item = value;
        const TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set);
        FreeHandle(set.hContainer);
        return rc;
    }
    // Enables the source and scans one page through its dialog; the pending count.
    int ScanOne(const std::vector<std::pair<std::string, std::string>>& options)
    {
        TW_USERINTERFACE ui{1, 0, parent_};
        EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        EXPECT_TRUE(dialog_);
        for (const auto& [name, value] : options)
            EXPECT_TRUE(dialog_->SetOption(name, value)) << name;
        EXPECT_TRUE(dialog_->Scan());
        EXPECT_TRUE(uitest::RunUntil([&] { return !events_.empty(); }));
        EXPECT_EQ(events_.front(), MSG_XFERREADY);
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
        return pending.Count;
    }

    QWidget window_;
    HWND parent_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    stillimage::ScanDialog* dialog_ = nullptr;
    std::vector<TW_UINT16> events_;
};

TEST_F(SaneSourceTest, CapabilitiesFollowTheScannersOptions)
{
    const auto types = Enumeration(ICAP_PIXELTYPE);
    // The test scanner has no lineart mode: black and white is grey at one bit.
    EXPECT_EQ(types.first, (std::vector<TW_UINT16>{TWPT_GRAY, TWPT_RGB}));
    EXPECT_EQ(types.second, 0u) << "Gray, as configured";
    EXPECT_EQ(Enumeration(ICAP_BITDEPTH).first, (std::vector<TW_UINT16>{1, 8, 16}));

    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWPT_RGB), TWRC_SUCCESS);
    EXPECT_EQ(Enumeration(ICAP_PIXELTYPE).second, 1u);
    const auto depths = Enumeration(ICAP_BITDEPTH);
    EXPECT_EQ(depths.first, (std::vector<TW_UINT16>{24, 48})) << "per pixel in colour";
    ASSERT_EQ(SetOne(ICAP_BITDEPTH, 48), TWRC_SUCCESS);
    EXPECT_EQ(Enumeration(ICAP_BITDEPTH).second, 1u);
    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWPT_CMYK), TWRC_FAILURE);
    EXPECT_EQ(SetOne(ICAP_XFERMECH, 7), TWRC_FAILURE);

    TW_CAPABILITY broken{ICAP_XFERMECH, TWON_ENUMERATION, AllocHandle(sizeof(TW_ENUMERATION))};
    static_cast<TW_ENUMERATION*>(broken.hContainer)->NumItems = 1000; // items the block does not hold
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &broken), TWRC_FAILURE);
    FreeHandle(broken.hContainer);
}

TEST_F(SaneSourceTest, NativeTransferGivesAPackedDibOfTheScan)
{
    ASSERT_EQ(ScanOne({{"mode", "Gray"}, {"depth", "1"}, {"resolution", "25.4"}, {"br-x", "10"}, {"br-y", "7"}}), 1);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(+info.PixelType, TWPT_BW);
    EXPECT_EQ(+info.BitsPerPixel, 1);
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Call(&source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, sizeof header);
    EXPECT_EQ(header.biWidth, info.ImageWidth);
    EXPECT_EQ(header.biHeight, info.ImageLength);
    EXPECT_EQ(header.biBitCount, 1);
    EXPECT_EQ(header.biClrUsed, 2u);
    EXPECT_EQ(HandleSize(dib), 40 + 8 + header.biSizeImage);
    EXPECT_EQ(header.biSizeImage, 4u * static_cast<DWORD>(info.ImageLength));
    FreeHandle(dib);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0);
    EXPECT_NE(Call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << "nothing left";
}

TEST_F(SaneSourceTest, MemoryTransferSendsRowsTopFirstWithinTheBlock)
{
    ASSERT_EQ(ScanOne({{"mode", "Gray"}, {"depth", "16"}, {"resolution", "25.4"}, {"br-x", "3"}, {"br-y", "9"}}), 1);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    ASSERT_EQ(+info.BitsPerPixel, 16);
    ASSERT_GT(info.ImageLength, 2);
    const TW_UINT32 row = (16u * static_cast<TW_UINT32>(info.ImageWidth) + 31) / 32 * 4;
    std::vector<std::uint8_t> block(2 * row + 1);
    TW_UINT32 rows = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int blocks = 0; rc == TWRC_SUCCESS && blocks < 100; ++blocks) {
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(block.size()), block.data()};
        rc = Call(&source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        EXPECT_EQ(+xfer.YOffset, rows);
        EXPECT_EQ(+xfer.BytesPerRow, row);
        EXPECT_LE(+xfer.BytesWritten, 2 * row);
        rows += xfer.Rows;
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(rows, static_cast<TW_UINT32>(info.ImageLength));
}

// The application's own modal window (the import wizard) is up while it enables the source: the
// scanner's dialog comes above the window that asked and takes the input.
TEST_F(SaneSourceTest, TheDialogOpensAboveAModalOwnerAndTakesTheInput)
{
    QDialog wizard(&window_);
    wizard.setWindowModality(Qt::ApplicationModal);
    window_.show();
    wizard.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &wizard);
    TW_USERINTERFACE ui{1, 0, parent_};
    ASSERT_EQ(Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(dialog_);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog_) << "the wizard would keep the input";
    ASSERT_TRUE(dialog_->windowHandle());
    EXPECT_EQ(dialog_->windowHandle()->transientParent(), window_.windowHandle());
}

TEST_F(SaneSourceTest, ClosingTheDialogAsksToCloseTheSource)
{
    ScanOne({{"mode", "Gray"}, {"depth", "8"}, {"resolution", "10"}});
    events_.clear();
    dialog_->reject();
    ASSERT_TRUE(uitest::RunUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    Message other{WM_USER, 0, 0, nullptr};
    TW_EVENT event{&other, MSG_NULL};
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
}

TEST(TwainHandles, HandlesKnowTheirSizeAndTextsStayInTheirFields)
{
    TW_HANDLE handle = AllocHandle(10);
    ASSERT_TRUE(handle);
    EXPECT_EQ(HandleSize(handle), 10u);
    EXPECT_EQ(static_cast<const char*>(handle)[9], 0);
    FreeHandle(handle);
    EXPECT_EQ(HandleSize(nullptr), 0u);

    TW_IDENTITY identity;
    std::memset(&identity, 'x', sizeof identity);
    EXPECT_EQ(IdentityText(identity.ProductName).size(), kStringBytes) << "an unterminated field is read to its end";
    CopyIdentityText(identity.ProductName, std::string(50, 'a'));
    EXPECT_EQ(IdentityText(identity.ProductName), std::string(33, 'a'));
    EXPECT_EQ(identity.ProductFamily[0], 'x') << "the next field is untouched";

    EXPECT_TRUE(FindEntry(LoadSourceManager("TWAIN_32.DLL"), "DSM_Entry"));
    EXPECT_FALSE(FindEntry(LoadSourceManager("TWAIN_32.DLL"), "Other"));
    EXPECT_FALSE(LoadSourceManager("OTHER.DLL"));
}

} // namespace
