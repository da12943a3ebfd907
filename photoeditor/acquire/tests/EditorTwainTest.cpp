// The editor's TWAIN connection over our source manager and SANE's test backend (a private
// configuration folder).
#include "photoeditor/acquire/EditorTwain.h"

#include "imaging/Dib.h"
#include "platform/settings/Registry.h"
#include "platform/stillimage/ScanDialog.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <cstring>
#include <fstream>

using namespace photoeditor;
using namespace twain;

namespace {

constexpr char kSettingsPath[] = "Software\\Qor Systems\\QOR Photo Editor\\31";
constexpr UINT kPictureReady = 0x8005;
// Posted after a transfer: messages arrive in order, so anything the transfer posted is in first.
constexpr UINT kMarker = WM_APP + 7;

class PrivateSaneConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(folder_.file("dll.conf")) << "test\n";
        std::ofstream(folder_.file("test.conf")) << "number_of_devices 2\nmode Color\ndepth 8\n"
                                                    "hand-scanner false\nthree-pass false\n";
        setenv("SANE_CONFIG_DIR", folder_.path().c_str(), 1);
    }

private:
    testsupport::TempDir folder_{"lumvex-editor-sane"};
};

[[maybe_unused]] ::testing::Environment* const g_saneConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateSaneConfig);

// A picture as a BMP file, for the reference tool.
void SaveBmp(const Dib& dib, const std::string& path)
{
    const std::uint32_t colors = GetDibColorCount(dib.header) * (dib.header->biBitCount <= 8 ? 1 : 0);
    BITMAPINFOHEADER header = *dib.header;
    header.biSize = 40;
    header.biSizeImage = static_cast<DWORD>(dib.GetImageSize());
    const std::uint32_t offset = 14 + 40 + 4 * colors;
    const std::uint32_t total = offset + header.biSizeImage;
    std::ofstream out(path, std::ios::binary);
    const std::uint8_t file[14] = {'B', 'M', std::uint8_t(total), std::uint8_t(total >> 8), std::uint8_t(total >> 16),
                                   std::uint8_t(total >> 24), 0, 0, 0, 0, std::uint8_t(offset), std::uint8_t(offset >> 8),
                                   0, 0};
    out.write(reinterpret_cast<const char*>(file), 14);
    out.write(reinterpret_cast<const char*>(&header), 40);
    out.write(reinterpret_cast<const char*>(dib.GetColorTable()), 4 * colors);
    out.write(reinterpret_cast<const char*>(dib.bits), header.biSizeImage);
}

class EditorTwainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        parent_ = WindowHandle(&window_);
        SetMessageProc(parent_, [this](Message& message) -> LRESULT {
            if (session_.ProcessMessage(message))
                return 0;
            if (message.message == kPictureReady)
                ++posted_;
            if (message.message == kMarker)
                ++markers_;
            return 0;
        });
        SetSourceDialogHook([this](stillimage::ScanDialog& dialog) { dialog_ = &dialog; });
    }
    void TearDown() override
    {
        session_.Close();
        SetSourceDialogHook({});
        SetSourceManagerModule("TWAIN_32.DLL", &DSM_Entry);
    }

    QWidget window_;
    HWND parent_ = nullptr;
    CTwainSession session_{kSettingsPath};
    stillimage::ScanDialog* dialog_ = nullptr;
    int posted_ = 0;
    int markers_ = 0;
};

// A stand-in source manager with 40 sources whose every native transfer is cancelled.
struct StandIn {
    static inline int listed = 0;
    static inline bool cancelled = false;
    static TW_UINT16 Entry(TW_IDENTITY*, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument,
                           TW_UINT16 message, TW_MEMREF data)
    {
        if (!destination && argument == DAT_IDENTITY && (message == MSG_GETFIRST || message == MSG_GETNEXT)) {
            if (message == MSG_GETFIRST)
                listed = 0;
            if (listed == 40)
                return TWRC_ENDOFLIST;
            auto* identity = static_cast<TW_IDENTITY*>(data);
            identity->Id = static_cast<TW_UINT32>(++listed);
            CopyIdentityText(identity->ProductName, "Source " + std::to_string(listed));
            return TWRC_SUCCESS;
        }
        if (argument == DAT_CAPABILITY)
            return TWRC_FAILURE;
        if (argument == DAT_EVENT) {
            auto* event = static_cast<TW_EVENT*>(data);
            if (static_cast<Message*>(event->pEvent)->message != kSourceEventMessage)
                return TWRC_NOTDSEVENT;
            event->TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        if (group == DG_IMAGE && argument == DAT_IMAGENATIVEXFER) {
            cancelled = true;
            return 3; // TWRC_CANCEL
        }
        if (argument == DAT_PENDINGXFERS)
            static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
        return TWRC_SUCCESS;
    }
};

} // namespace

TEST_F(EditorTwainTest, StandInManagerBoundsTheListAndACancelledTransferBringsNothing)
{
    SetSourceManagerModule("TWAIN_32.DLL", &StandIn::Entry);
    ASSERT_EQ(session_.Open(parent_, "QOR Photo Editor", "3.1", kPictureReady), 1);
    session_.SetDialogRunner([](CTwainImportDlg& dialog) {
        dialog.OnInitDialog();
        auto* list = qobject_cast<QListWidget*>(dialog.Item(IDC_PE_TWAIN_SOURCES));
        EXPECT_EQ(list->count(), 30);
        list->setCurrentRow(29);
        dialog.OnCommand(IDC_PE_TWAIN_ACQUIRE);
        return int(IDC_PE_TWAIN_ACQUIRE);
    });
    EXPECT_EQ(session_.SelectSource(1), IDC_PE_TWAIN_ACQUIRE);
    EXPECT_EQ(session_.Sources().size(), kMaxTwainSources);
    EXPECT_EQ(session_.StoredSourceName(), "Source 30");
    ASSERT_TRUE(session_.IsSourceEnabled());
    ASSERT_TRUE(PostMessage(parent_, kSourceEventMessage, MSG_XFERREADY, 0));
    ASSERT_TRUE(uitest::RunUntil([] { return StandIn::cancelled; }));
    ASSERT_TRUE(PostMessage(parent_, kMarker, 0, 0));
    ASSERT_TRUE(uitest::RunUntil([this] { return markers_ == 1; }));
    EXPECT_EQ(posted_, 0);
    EXPECT_EQ(session_.TakePicture(), nullptr);
}

TEST_F(EditorTwainTest, IdentityAndAMissingManager)
{
    SetSourceManagerModule("TWAIN_32.DLL", nullptr);
    EXPECT_EQ(session_.Open(parent_, "QOR Photo Editor", "3.1.0", kPictureReady), 0);
    EXPECT_FALSE(session_.IsOpen());
    SetSourceManagerModule("TWAIN_32.DLL", &DSM_Entry);
    ASSERT_EQ(session_.Open(parent_, "QOR Photo Editor", "3.1.0", kPictureReady), 1);
    const TW_IDENTITY& app = session_.AppIdentity();
    EXPECT_EQ(+app.Version.MajorNum, 3);
    EXPECT_EQ(+app.Version.MinorNum, 1);
    EXPECT_EQ(IdentityText(app.Manufacturer), "Qor Systems, Ltd.");
    EXPECT_EQ(IdentityText(app.ProductName), "QOR Photo Editor");
    EXPECT_EQ(+app.ProtocolMinor, 8);
}

TEST_F(EditorTwainTest, ImportDialogChoosesOnlyListedSources)
{
    ASSERT_EQ(session_.Open(parent_, "QOR Photo Editor", "3.1", kPictureReady), 1);
    // Without a stored name nothing is selected and acquire now is off; OK then does nothing.
    session_.SetDialogRunner([](CTwainImportDlg& dialog) {
        dialog.OnInitDialog();
        EXPECT_FALSE(dialog.Item(IDC_PE_TWAIN_ACQUIRE)->isEnabled());
        dialog.OnOK();
        EXPECT_EQ(dialog.Chosen(), -1);
        return IDCANCEL;
    });
    EXPECT_EQ(session_.SelectSource(1), IDCANCEL);
    ASSERT_EQ(session_.Sources().size(), 2u);
    EXPECT_EQ(session_.StoredSourceName(), "");

    const std::string second = IdentityText(session_.Sources()[1].ProductName);
    session_.SetDialogRunner([](CTwainImportDlg& dialog) {
        dialog.OnInitDialog();
        qobject_cast<QListWidget*>(dialog.Item(IDC_PE_TWAIN_SOURCES))->setCurrentRow(1);
        EXPECT_TRUE(dialog.Item(IDC_PE_TWAIN_ACQUIRE)->isEnabled());
        dialog.OnOK();
        return IDOK;
    });
    EXPECT_EQ(session_.SelectSource(0), IDOK);
    EXPECT_EQ(session_.StoredSourceName(), second);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsPath, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "AcquireOptions", nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(size, kAcquireOptionsSize);

    // The stored name is selected the next time.
    session_.SetDialogRunner([&](CTwainImportDlg& dialog) {
        dialog.OnInitDialog();
        EXPECT_EQ(qobject_cast<QListWidget*>(dialog.Item(IDC_PE_TWAIN_SOURCES))->currentRow(), 1);
        return IDCANCEL;
    });
    session_.SelectSource(1);
}

TEST_F(EditorTwainTest, TwoPicturesOfOneRunArriveInOrderWithTheirSizes)
{
    testsupport::TempDir folder;
    ASSERT_EQ(session_.Open(parent_, "QOR Photo Editor", "3.1", kPictureReady), 1);
    session_.SetDialogRunner([](CTwainImportDlg& dialog) {
        dialog.OnInitDialog();
        qobject_cast<QListWidget*>(dialog.Item(IDC_PE_TWAIN_SOURCES))->setCurrentRow(0);
        dialog.OnCommand(IDC_PE_TWAIN_ACQUIRE);
        return IDC_PE_TWAIN_ACQUIRE;
    });
    EXPECT_EQ(session_.SelectSource(1), IDC_PE_TWAIN_ACQUIRE);
    ASSERT_TRUE(session_.IsSourceEnabled());
    EXPECT_EQ(session_.GetNegotiated().pixelType, TWPT_RGB);
    EXPECT_EQ(session_.SelectSource(1), 0) << "refused while the source is enabled";
    ASSERT_TRUE(dialog_);
    // An RGB page 13 pixels wide (rows padded to 4 bytes differ from 3 x 13), then a 1-bit one.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"mode", "Color"}, {"resolution", "25.4"}, {"br-x", "14"}, {"br-y", "8"}})
        ASSERT_TRUE(dialog_->SetOption(name, value)) << name;
    ASSERT_TRUE(dialog_->Scan());
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"mode", "Gray"}, {"depth", "1"}, {"br-x", "11"}, {"br-y", "6"}})
        ASSERT_TRUE(dialog_->SetOption(name, value)) << name;
    ASSERT_TRUE(dialog_->Scan());
    // 16-bit grey comes in blocks of rows of 26 bytes, kept in rows of 28.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"depth", "16"}, {"br-x", "14"}, {"br-y", "8"}})
        ASSERT_TRUE(dialog_->SetOption(name, value)) << name;
    ASSERT_TRUE(dialog_->Scan());
    ASSERT_TRUE(uitest::RunUntil([&] { return posted_ == 3; }));

    struct Expected {
        LONG width, height;
        WORD bits;
        const char* identify;
    };
    for (const Expected& e : {Expected{13, 7, 24, "13 7"}, Expected{10, 5, 1, "10 5"}}) {
        Dib* picture = session_.TakePicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), e.width);
        EXPECT_EQ(picture->GetHeight(), e.height);
        EXPECT_EQ(picture->header->biBitCount, e.bits);
        const std::string copy = folder.file("copy.bmp");
        SaveBmp(*picture, copy);
        EXPECT_EQ(testsupport::RunTool({"identify", "-format", "%w %h", copy}, "", folder.file("size.txt")),
                  e.identify);
        DeleteDib(picture);
    }
    Dib* grey = session_.TakePicture();
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetWidth(), 13);
    EXPECT_EQ(grey->GetHeight(), 7);
    EXPECT_EQ(grey->header->biBitCount, 16);
    EXPECT_EQ(grey->header->biCompression, 1000u);
    // Every row holds the same sample values in the same place.
    for (LONG y = 1; y < 7; ++y)
        EXPECT_EQ(std::memcmp(grey->Row(0), grey->Row(y), 26), 0) << y;
    DeleteDib(grey);
    EXPECT_EQ(session_.TakePicture(), nullptr);
}
