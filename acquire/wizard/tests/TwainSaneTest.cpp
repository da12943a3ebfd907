// The TWAIN session over our source manager and SANE's test backend (a private configuration
// folder): the scan dialog driven through its API, images filed through the standard picture
// plug-in's encoders and checked with tiffinfo and identify.

#include "acquire/wizard/TwainSession.h"
#include "acquire/wizard/tests/WizardTestSupport.h"

#include "platform/stillimage/ScanDialog.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace acquirewizardtest {

namespace twain_sane_test {

namespace {

using namespace twain;
namespace fs = std::filesystem;

constexpr DWORD kTiff = 0x46464954;
constexpr DWORD kJpeg = 0x0047504A;

std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// SANE reads only this folder: the test backend alone, one device, whole frames.
class PrivateSaneConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(folder_.file("dll.conf")) << "test\n";
        std::ofstream(folder_.file("test.conf")) << "number_of_devices 1\nmode Color\ndepth 8\n"
                                                    "hand-scanner false\nthree-pass false\n";
        setenv("SANE_CONFIG_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

private:
    testsupport::TempDir folder_{"lumvex-twain-sane"};
};

[[maybe_unused]] ::testing::Environment* const g_saneConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateSaneConfig);

class TwainSaneTest : public WizardTest, public CTwainCallback {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        window_ = std::make_unique<QWidget>();
        session_ = std::make_unique<CTwainSession>(context_.get());
        session_->SetPlugInManager(manager_.get());
        // The wizard's filter: every message of the window is offered to the session first.
        SetMessageProc(WindowHandle(window_.get()), [this](Message& message) -> LRESULT {
            session_->ProcessEvent(message, this);
            return 0;
        });
        SetSourceDialogHook([this](stillimage::ScanDialog& dialog) { dialog_ = &dialog; });
        ASSERT_TRUE(session_->OpenSourceManager(WindowHandle(window_.get())));
        std::vector<std::string> names;
        session_->ListSources(&names);
        ASSERT_FALSE(names.empty());
        ASSERT_TRUE(session_->OpenSource(0));
        session_->SetDestinationFolder(target_.path());
        session_->SetNameTemplate("scan_##");
    }
    void TearDown() override
    {
        SetSourceDialogHook({});
        session_.reset();
        window_.reset();
        manager_.reset();
        WizardTest::TearDown();
    }
    void OnSourceClosed(bool transferred) override { closed_.push_back(transferred); }

    // Scans one page with the options given through the dialog; the files filed.
    std::vector<std::string> Scan(const std::vector<std::pair<std::string, std::string>>& options)
    {
        EXPECT_TRUE(session_->EnableSource());
        EXPECT_TRUE(dialog_);
        if (!dialog_)
            return {};
        EXPECT_FALSE(window_->isEnabled()) << "the wizard waits while the source's dialog is up";
        for (const auto& [name, value] : options)
            EXPECT_TRUE(dialog_->SetOption(name, value)) << name;
        EXPECT_TRUE(dialog_->Scan());
        EXPECT_TRUE(uitest::RunUntil([&] { return session_->GetState() == 7; }, 20000));
        std::vector<std::string> files;
        session_->TakeSavedFiles(&files);
        return files;
    }

    testsupport::TempDir plugInFolder_{"lumvex-twain-plugins"};
    testsupport::TempDir journal_{"lumvex-twain-journal"};
    testsupport::TempDir target_{"lumvex-twain-target"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<CTwainSession> session_;
    stillimage::ScanDialog* dialog_ = nullptr;
    std::vector<bool> closed_;
};

TEST_F(TwainSaneTest, NegotiationReadsTheScannersOptions)
{
    EXPECT_EQ(session_->GetNegotiated().pixelType, TWPT_RGB);
    EXPECT_EQ(session_->GetNegotiated().bitDepth, 24) << "8 is not offered in colour: the first kept";
    EXPECT_EQ(session_->GetNegotiated().units, TWUN_PIXELS);
    EXPECT_EQ(session_->GetNegotiated().mechanism, TWSX_NATIVE);
}

TEST_F(TwainSaneTest, SixteenBitGreyScanIsSavedWithSixteenBitsPerSample)
{
    session_->SetEncoderFormat(kTiff);
    const auto files = Scan({{"mode", "Gray"}, {"depth", "16"}, {"resolution", "10"}});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename(), "scan_01.tif");
    const std::string info = RunTool("tiffinfo", {QString::fromStdString(files[0])});
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 1"), std::string::npos) << info;
}

TEST_F(TwainSaneTest, ColourScanHasTheAreasSizeAtTheResolution)
{
    session_->SetEncoderFormat(kJpeg);
    // A little over one inch by two at 50 dots per inch: whole pixels only.
    const auto files = Scan({{"mode", "Color"}, {"depth", "8"}, {"resolution", "50"}, {"tl-x", "0"},
                             {"tl-y", "0"}, {"br-x", "25.6"}, {"br-y", "51"}});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).extension(), ".jpg");
    // The scanner decides how a part pixel at the edge counts: 50.4 x 100.4 within one pixel.
    int width = 0, height = 0;
    const std::string size = RunTool("identify", {"-format", "%w %h", QString::fromStdString(files[0])});
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2) << size;
    EXPECT_NEAR(width, 50.4, 1.0);
    EXPECT_NEAR(height, 100.4, 1.0);
    EXPECT_EQ(RunTool("identify", {"-format", "%[colorspace] %[channels]", QString::fromStdString(files[0])}),
              "sRGB srgb") << "colour, not grey";
}

TEST_F(TwainSaneTest, ClosingTheDialogDisablesTheSourceAndCallsBack)
{
    session_->SetEncoderFormat(kTiff);
    const auto files = Scan({{"mode", "Gray"}, {"depth", "1"}, {"resolution", "10"}});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(RunTool("tiffinfo", {QString::fromStdString(files[0])}).find("Bits/Sample: 1"), std::string::npos);
    ASSERT_TRUE(dialog_);
    dialog_->reject();
    ASSERT_TRUE(uitest::RunUntil([&] { return !closed_.empty(); }));
    EXPECT_EQ(closed_, std::vector<bool>{true});
    EXPECT_EQ(session_->GetState(), 4);
    EXPECT_TRUE(window_->isEnabled());
    session_->CloseAll();
    EXPECT_EQ(session_->GetState(), 2);
}

} // namespace

} // namespace twain_sane_test
} // namespace acquirewizardtest
