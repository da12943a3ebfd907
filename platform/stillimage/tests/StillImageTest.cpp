// The still-image layer over libgphoto2's Directory Browse camera on a copy of the fixture
// folder, and over SANE's test backend through a private configuration folder: listing,
// properties by id, thumbnails as rows that fit their bytes, transfers that never replace a
// file and leave nothing when cancelled, deletion, and scans through the scan dialog.

#include "platform/stillimage/StillImage.h"
#include "platform/stillimage/ScanDialog.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace stillimage;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The loopback address on which a test's own saned serves the test backend (SANE's net backend
// takes no port but the standard one, so the address keeps it apart).
constexpr char kSanedAddress[] = "127.0.0.215";

// Whether this process runs the network scanner suite alone (as ctest runs each suite): only
// then does SANE read the net backend, so that no other case reaches a saned of another process.
bool NetworkSuiteAlone()
{
    return ::testing::GTEST_FLAG(filter).rfind("NetworkScanner.", 0) == 0;
}

// SANE reads only the test's configuration folder: the system's backends stay out of every
// case; the network is reached only through the net backend, on the test's own saned.
class PrivateSaneConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(folder_.file("dll.conf")) << "test\n" << (NetworkSuiteAlone() ? "net\n" : "");
        std::ofstream(folder_.file("net.conf")) << "connect_timeout = 5\n" << kSanedAddress << "\n";
        setenv("SANE_CONFIG_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

private:
    testsupport::TempDir folder_{"lumvex-sane"};
};

[[maybe_unused]] ::testing::Environment* const g_saneConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateSaneConfig);

class DirectoryCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& file : fs::directory_iterator(std::string(LUMVEX_TEST_DATA_DIR) + "/camera"))
            fs::copy_file(file.path(), folder_.file(file.path().filename().string()));
        AddDirectoryBrowseCamera(folder_.path());
        device_ = OpenDevice("gphoto2:Directory Browse@disk:" + folder_.path());
        ASSERT_TRUE(device_);
    }
    void TearDown() override
    {
        device_.reset();
        AddDirectoryBrowseCamera("");
    }
    std::vector<ItemPtr> Files()
    {
        std::vector<ItemPtr> items;
        EXPECT_TRUE(device_->EnumerateChildren(nullptr, &items));
        return items;
    }

    testsupport::TempDir folder_{"lumvex-camera"};
    testsupport::TempDir target_{"lumvex-camera-target"};
    std::unique_ptr<Device> device_;
};

TEST_F(DirectoryCamera, IsListedAndListsItsFilesWithTheirProperties)
{
    bool listed = false;
    for (const DeviceInfo& info : ListDevices())
        listed |= info.id == device_->GetId() && info.type == kCameraDevice;
    EXPECT_TRUE(listed);
    EXPECT_EQ(device_->GetDeviceType(), kCameraDevice);

    std::vector<ItemPtr> items = Files();
    ASSERT_EQ(items.size(), 3u);
    std::vector<PropertyValue> values;
    ASSERT_TRUE(device_->ReadProperties(items[0], {kItemName, kItemSize, kPreferredFormat, kExtension, kAccessRights},
                                        &values));
    EXPECT_EQ(std::get<std::string>(values[0]), "IMG_0001.JPG");
    EXPECT_EQ(std::get<std::int32_t>(values[1]), std::int32_t(fs::file_size(folder_.file("IMG_0001.JPG"))));
    EXPECT_EQ(std::get<std::string>(values[2]), "image/jpeg");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(values[3])) << "the name carries it";
    EXPECT_TRUE(std::get<std::uint32_t>(values[4]) & kAccessDelete);
}

TEST_F(DirectoryCamera, GivesThePreviewAsRowsThatFitTheirBytes)
{
    std::vector<PropertyValue> values;
    ASSERT_TRUE(device_->ReadProperties(Files()[1], {kThumbnailWidth, kThumbnailHeight, kThumbnailBytes}, &values));
    const std::int32_t width = std::get<std::int32_t>(values[0]), height = std::get<std::int32_t>(values[1]);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    EXPECT_TRUE(ThumbnailFits(width, height, std::get<std::vector<std::uint8_t>>(values[2]).size()));
}

TEST_F(DirectoryCamera, TransfersIntoNewFilesOnly)
{
    const ItemPtr item = Files()[2];
    std::uint64_t last = 0;
    ASSERT_EQ(device_->Transfer(item, target_.file("copy.jpg"), [&](std::uint64_t done, std::uint64_t total) {
        last = done;
        return done <= total;
    }), 0);
    EXPECT_EQ(ReadAll(target_.file("copy.jpg")), ReadAll(folder_.file("IMG_0003.JPG")));
    EXPECT_EQ(last, fs::file_size(folder_.file("IMG_0003.JPG")));
    std::vector<PropertyValue> rights;
    ASSERT_TRUE(device_->ReadProperties(item, {kAccessRights}, &rights)) << "read again after a transfer";
    EXPECT_TRUE(std::get<std::uint32_t>(rights[0]) & kAccessDelete);

    std::ofstream(target_.file("taken.jpg")) << "mine";
    EXPECT_EQ(device_->Transfer(item, target_.file("taken.jpg"), nullptr), -1);
    EXPECT_EQ(ReadAll(target_.file("taken.jpg")), "mine");

    EXPECT_EQ(device_->Transfer(item, target_.file("cancelled.jpg"), [](auto, auto) { return false; }),
              Device::kCancelled);
    EXPECT_FALSE(fs::exists(target_.file("cancelled.jpg")));
    std::vector<PropertyValue> again;
    EXPECT_TRUE(device_->ReadProperties(item, {kItemName}, &again)) << "a cancel ends that transfer only";
    EXPECT_EQ(device_->Transfer(item, target_.file("after.jpg"), nullptr), 0);
}

TEST_F(DirectoryCamera, DeletesFilesAndRefusesNamesThatLeaveTheFolder)
{
    ASSERT_TRUE(device_->DeleteItem(Files()[0]));
    EXPECT_FALSE(fs::exists(folder_.file("IMG_0001.JPG")));
    EXPECT_EQ(Files().size(), 2u);
    std::ofstream(target_.file("outside.jpg")) << "x";
    auto escape = std::make_shared<Item>(Item{kItemFile, "/", "../" + fs::path(target_.path()).filename().string(), {}});
    EXPECT_FALSE(device_->DeleteItem(escape));
    EXPECT_EQ(device_->Transfer(escape, target_.file("x.jpg"), nullptr), -1);
}

TEST(StillImageDevices, UnknownIdsOpenNothing)
{
    for (const char* id : {"", "gphoto2:", "gphoto2:NoSuchModel@disk:/tmp", "gphoto2:@disk:/", "other:x", "sane:"})
        EXPECT_FALSE(OpenDevice(id)) << id;
}

TEST(StillImageDevices, ThumbnailRowsMustFitTheBytes)
{
    EXPECT_TRUE(ThumbnailFits(2, 2, 16));  // rows of 6 bytes padded to 8
    EXPECT_FALSE(ThumbnailFits(2, 2, 15));
    EXPECT_FALSE(ThumbnailFits(0, 2, 100));
    EXPECT_FALSE(ThumbnailFits(2, -1, 100));
    EXPECT_FALSE(ThumbnailFits(0x7FFFFFFF, 0x7FFFFFFF, 1u << 30));
}

// SANE's test backend alone, through a configuration folder of the test's.
class TestScanner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        device_ = OpenDevice("sane:test:0");
        ASSERT_TRUE(device_);
    }
    void TearDown() override
    {
        SetScanDialogHook(nullptr);
        device_.reset();
    }

    std::unique_ptr<Device> device_;
};

TEST_F(TestScanner, ListsNothingUntilItsDialogScansPages)
{
    bool listed = false;
    for (const DeviceInfo& info : ListDevices())
        listed |= info.id == "sane:test:0" && info.type == kScannerDevice;
    EXPECT_TRUE(listed);
    std::vector<ItemPtr> items;
    ASSERT_TRUE(device_->EnumerateChildren(nullptr, &items));
    EXPECT_TRUE(items.empty());

    SetScanDialogHook([](ScanDialog& dialog) {
        EXPECT_FALSE(dialog.OptionTitles().empty());
        EXPECT_TRUE(dialog.Preview());
        EXPECT_TRUE(dialog.Scan());
        dialog.accept();
    });
    ASSERT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
    ASSERT_EQ(items.size(), 1u) << "one flatbed page";
    std::vector<PropertyValue> values;
    ASSERT_TRUE(device_->ReadProperties(items[0], {kItemName, kExtension, kThumbnailWidth, kThumbnailHeight,
                                                   kThumbnailBytes}, &values));
    EXPECT_EQ(std::get<std::string>(values[0]), "Scan 1");
    EXPECT_EQ(std::get<std::string>(values[1]), "png");
    EXPECT_TRUE(ThumbnailFits(std::get<std::int32_t>(values[2]), std::get<std::int32_t>(values[3]),
                              std::get<std::vector<std::uint8_t>>(values[4]).size()));
    testsupport::TempDir target{"lumvex-scan"};
    ASSERT_EQ(device_->Transfer(items[0], target.file("page.png"), nullptr), 0);
    EXPECT_EQ(ReadAll(target.file("page.png")).substr(1, 3), "PNG");
}

// The test backend lists two scanners of one make and model: the user tells them apart.
TEST_F(TestScanner, ScannersOfOneModelAreToldApartByTheirDevice)
{
    std::vector<std::string> names;
    for (const DeviceInfo& info : ListDevices())
        if (info.type == kScannerDevice && info.id.rfind("sane:test:", 0) == 0)
            names.push_back(info.name);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names)
        EXPECT_EQ(name.find("Noname frontend-tester"), 0u) << "the make and model come first: " << name;
}

// The dialog's own words are the user's: no English title, button or count.
TEST_F(TestScanner, TheDialogSpeaksTheUsersLanguage)
{
    std::vector<std::string> texts;
    SetScanDialogHook([&](ScanDialog& dialog) {
        texts.push_back(dialog.windowTitle().toStdString());
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            texts.push_back(button->text().toStdString());
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->buddy() == nullptr && label->parent() == &dialog)
                texts.push_back(label->text().toStdString());
        dialog.reject();
    });
    std::vector<ItemPtr> items;
    device_->ShowDeviceDialog(nullptr, &items);
    ASSERT_GE(texts.size(), 5u) << "the title, four buttons and the count";
    // Two Latin letters in a row make a word; an accelerator key ("(&S)") is one.
    const auto english = [](const std::string& text) {
        return std::adjacent_find(text.begin(), text.end(), [](char a, char b) {
                   return std::isalpha(static_cast<unsigned char>(a)) && std::isalpha(static_cast<unsigned char>(b));
               }) != text.end();
    };
    for (const std::string& text : texts)
        EXPECT_FALSE(english(text)) << text;
}

TEST_F(TestScanner, AFeederGivesOneItemPerPage)
{
    std::vector<ItemPtr> items;
    SetScanDialogHook([](ScanDialog& dialog) {
        ASSERT_TRUE(dialog.SetOption("source", "Automatic Document Feeder"));
        EXPECT_TRUE(dialog.Scan());
        dialog.accept();
    });
    ASSERT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
    EXPECT_GT(items.size(), 1u);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->name, "Scan " + std::to_string(i + 1));
}

TEST_F(TestScanner, ACancelledDialogGivesNothing)
{
    std::vector<ItemPtr> items;
    SetScanDialogHook([](ScanDialog& dialog) {
        dialog.Scan();
        dialog.reject();
    });
    EXPECT_FALSE(device_->ShowDeviceDialog(nullptr, &items));
    EXPECT_TRUE(items.empty());
    SetScanDialogHook([](ScanDialog& dialog) { dialog.accept(); });
    EXPECT_FALSE(device_->ShowDeviceDialog(nullptr, &items)) << "nothing scanned";
}

// A scan that ends badly says why, in SANE's words; a feeder that empties after its pages does not.
// The test backend ends its reader thread by asynchronous cancellation when a scan stops early;
// cancelled inside the allocator, the thread leaves the allocator's lock held and the next
// allocation of the process waits for ever (seen under AddressSanitizer, about one run in eight).
// These scans therefore run in a process of their own, tried again when one is stuck, and the
// reader's buffers that the cancellation leaves are not counted as leaks.
TEST(TestScannerEarlyEnds, AJamOrAnEmptyFeederIsSaidInWords)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const char* asan = std::getenv("ASAN_OPTIONS");
    testsupport::ToolAnswer run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = testsupport::RunToolAnswer({"timeout", "--kill-after=5", "30", "env",
                                          "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0", self,
                                          "--gtest_also_run_disabled_tests",
                                          "--gtest_filter=TestScanner.DISABLED_AJamOrAnEmptyFeederIsSaidInWords"});
        // timeout answers 124 when it ended the process, 137 when it had to kill it.
        if (run.status != 124 && run.status != 137)
            break;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST_F(TestScanner, DISABLED_AJamOrAnEmptyFeederIsSaidInWords)
{
    const struct {
        const char* source;
        const char* readAnswer;
        std::string said;
    } cases[] = {
        {"Flatbed", "SANE_STATUS_JAMMED", "掃描已停止：送紙器卡紙。"},
        {"Automatic Document Feeder", "SANE_STATUS_NO_DOCS", "掃描已停止：送紙器中沒有文件。"},
        {"Flatbed", "SANE_STATUS_COVER_OPEN", "掃描已停止：掃描器的蓋子是開著的。"},
        {"Flatbed", "SANE_STATUS_IO_ERROR", "掃描已停止：與掃描器通訊時發生錯誤。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readAnswer);
        std::string status;
        bool scanned = true;
        SetScanDialogHook([&](ScanDialog& dialog) {
            ASSERT_TRUE(dialog.SetOption("source", c.source));
            ASSERT_TRUE(dialog.SetOption("read-return-value", c.readAnswer));
            scanned = dialog.Scan();
            status = dialog.StatusText();
            dialog.reject();
        });
        std::vector<ItemPtr> items;
        EXPECT_FALSE(device_->ShowDeviceDialog(nullptr, &items));
        EXPECT_FALSE(scanned);
        EXPECT_NE(status.find(c.said), std::string::npos) << status;
    }
    SetScanDialogHook([&](ScanDialog& dialog) {
        // The test backend keeps its options for the process: the answer goes back to normal.
        ASSERT_TRUE(dialog.SetOption("read-return-value", "Default"));
        ASSERT_TRUE(dialog.SetOption("source", "Automatic Document Feeder"));
        EXPECT_TRUE(dialog.Scan());
        EXPECT_EQ(dialog.StatusText(), "") << "the feeder emptied after its pages";
        ASSERT_TRUE(dialog.SetOption("source", "Flatbed"));
        dialog.accept();
    });
    std::vector<ItemPtr> items;
    EXPECT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
}

// The scan runs while the dialog stays live: its Cancel stops the scan (the scanner is told),
// says so, and leaves the dialog open for the next scan.
TEST_F(TestScanner, CancelStopsARunningScanAndKeepsTheDialog)
{
    bool scanning = false;
    bool scanned = true;
    std::string status;
    SetScanDialogHook([&](ScanDialog& dialog) {
        // A slow scanner: a few hundred bytes every fifth of a second.
        ASSERT_TRUE(dialog.SetOption("read-return-value", "Default"));
        ASSERT_TRUE(dialog.SetOption("source", "Flatbed"));
        ASSERT_TRUE(dialog.SetOption("read-limit", "1"));
        ASSERT_TRUE(dialog.SetOption("read-limit-size", "256"));
        ASSERT_TRUE(dialog.SetOption("read-delay", "1"));
        ASSERT_TRUE(dialog.SetOption("read-delay-duration", "200000"));
        QTimer::singleShot(0, &dialog, [&] {
            scanning = dialog.Scanning();
            dialog.CancelButton()->click();
        });
        scanned = dialog.Scan();
        status = dialog.StatusText();
        ASSERT_TRUE(dialog.SetOption("read-delay", "0"));
        ASSERT_TRUE(dialog.SetOption("read-limit", "0"));
        EXPECT_TRUE(dialog.Scan()) << "the dialog scans again";
        dialog.accept();
    });
    std::vector<ItemPtr> items;
    EXPECT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
    EXPECT_TRUE(scanning) << "the window answered while the scan ran";
    EXPECT_FALSE(scanned);
    EXPECT_NE(status.find("作業已取消"), std::string::npos) << status;
    EXPECT_EQ(items.size(), 1u) << "only the second scan's page";
}

// 16-bit grey stays 16-bit in the page, and a three-pass scanner's red, green and blue frames
// make the same colour page as one pass.
TEST_F(TestScanner, SixteenBitGreyAndThreePassColourAreKept)
{
    SetScanDialogHook([&](ScanDialog& dialog) {
        ASSERT_TRUE(dialog.SetOption("read-return-value", "Default"));
        ASSERT_TRUE(dialog.SetOption("source", "Flatbed"));
        ASSERT_TRUE(dialog.SetOption("test-picture", "Color pattern"));
        ASSERT_TRUE(dialog.SetOption("mode", "Gray"));
        ASSERT_TRUE(dialog.SetOption("depth", "16"));
        EXPECT_TRUE(dialog.Scan()) << dialog.StatusText();
        ASSERT_TRUE(dialog.SetOption("mode", "Color"));
        ASSERT_TRUE(dialog.SetOption("depth", "8"));
        EXPECT_TRUE(dialog.Scan()) << dialog.StatusText();
        ASSERT_TRUE(dialog.SetOption("three-pass", "1"));
        EXPECT_TRUE(dialog.Scan()) << dialog.StatusText();
        ASSERT_TRUE(dialog.SetOption("three-pass", "0"));
        ASSERT_TRUE(dialog.SetOption("mode", "Gray"));
        ASSERT_TRUE(dialog.SetOption("test-picture", "Solid black"));
        dialog.accept();
    });
    std::vector<ItemPtr> items;
    ASSERT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
    ASSERT_EQ(items.size(), 3u);
    // The PNG header: bit depth at byte 24, colour type (0 grey, 2 RGB) at 25.
    ASSERT_GT(items[0]->data.size(), 26u);
    EXPECT_EQ(items[0]->data[24], 16);
    EXPECT_EQ(items[0]->data[25], 0);
    QImage grey;
    ASSERT_TRUE(grey.loadFromData(items[0]->data.data(), static_cast<int>(items[0]->data.size()), "PNG"));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale16);
    QImage onePass, threePass;
    ASSERT_TRUE(onePass.loadFromData(items[1]->data.data(), static_cast<int>(items[1]->data.size()), "PNG"));
    ASSERT_TRUE(threePass.loadFromData(items[2]->data.data(), static_cast<int>(items[2]->data.size()), "PNG"));
    EXPECT_FALSE(onePass.isNull());
    EXPECT_EQ(threePass.convertToFormat(QImage::Format_RGB888), onePass.convertToFormat(QImage::Format_RGB888));
}

// saned, serving SANE's test backend on the loopback address, as a scanner on the network is.
class NetworkScanner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        if (!NetworkSuiteAlone())
            GTEST_SKIP() << "SANE reads its net backend only in a process of this suite alone, as ctest runs it";
        std::ofstream(server_.file("dll.conf")) << "test\n";
        std::ofstream(server_.file("saned.conf")) << kSanedAddress << "\n";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SANE_CONFIG_DIR", QString::fromStdString(server_.path()));
        saned_.setProcessEnvironment(environment);
        saned_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that dies takes its saned with it.
        saned_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        saned_.start("saned", {"--listen", "--stderr", "--bind", kSanedAddress});
        if (!saned_.waitForStarted())
            GTEST_SKIP() << "saned (sane-utils) is not installed";
        if (!testsupport::WaitUntil([] { return Listening(); }))
            GTEST_SKIP() << "saned does not listen on " << kSanedAddress << " (port 6566 taken?)";
    }
    void TearDown() override
    {
        saned_.terminate();
        if (!saned_.waitForFinished())
            saned_.kill();
        saned_.waitForFinished();
    }
    static bool Listening()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(6566);
        inet_pton(AF_INET, kSanedAddress, &address.sin_addr);
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return connected;
    }

    testsupport::TempDir server_{"lumvex-saned"};
    QProcess saned_;
};

TEST_F(NetworkScanner, IsListedBesideTheLocalOnesAndScans)
{
    const std::string id = std::string("sane:net:") + kSanedAddress + ":test:0";
    bool local = false, network = false;
    for (const DeviceInfo& info : ListDevices()) {
        local |= info.id == "sane:test:0";
        network |= info.id == id && info.type == kScannerDevice;
    }
    EXPECT_TRUE(local);
    EXPECT_TRUE(network) << id;
    std::unique_ptr<Device> device = OpenDevice(id);
    ASSERT_TRUE(device);
    std::vector<ItemPtr> items;
    SetScanDialogHook([](ScanDialog& dialog) {
        EXPECT_TRUE(dialog.Scan());
        dialog.accept();
    });
    EXPECT_TRUE(device->ShowDeviceDialog(nullptr, &items));
    SetScanDialogHook(nullptr);
    EXPECT_EQ(items.size(), 1u);
}

} // namespace
