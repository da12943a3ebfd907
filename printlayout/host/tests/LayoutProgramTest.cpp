// The print-layout program run by the stand-alone host, played by the stand-in command plug-in:
// what it is handed, the four services it may call, and the program's own start.

#include "printlayout/host/LayoutProgram.h"

#include "plugins/host/PlugInManager.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessaline {
namespace {

class LayoutProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }

    void SetUp() override
    {
        report_ = folder_.file("report.txt");
        setenv("LUMVEX_TEST_REPORT", report_.c_str(), 1);
        std::filesystem::copy_file(LUMVEX_LAYOUT_PROGRAM_MODULE, plugIns_.file("CX_Tessaline31.zpm"));
        std::filesystem::copy_file(LUMVEX_QORSTD_MODULE, plugIns_.file("IDE_QORStd.zpm"));
    }

    void TearDown() override { unsetenv("LUMVEX_TEST_REPORT"); }

    std::string Run(const std::vector<std::string>& args)
    {
        HostEnvironment environment;
        environment.scan = [this](PlugInManager& manager) { manager.ScanFolder(kHostPlugInKinds, plugIns_.path()); };
        environment.warn = [this](const std::string& text) { warnings_ += text + "\n"; };
        EXPECT_EQ(RunTessalineHost(args, environment), 0);
        return testsupport::ReadFile(report_);
    }

    testsupport::TempDir folder_;
    testsupport::TempDir plugIns_;
    std::string report_;
    std::string warnings_;
};

TEST_F(LayoutProgram, NoFileGivesOneEmptyRecord)
{
    const std::string report = Run({});
    EXPECT_EQ(report.rfind("command 0 files 1\nfile [] flags 12\nservices info decode options property\n", 0), 0u)
        << report;
    EXPECT_NE(report.find("info -7\n"), std::string::npos) << report;
    EXPECT_NE(report.find("property -13\n"), std::string::npos) << report;
    EXPECT_EQ(warnings_, "");
}

TEST_F(LayoutProgram, TheProjectIsHandedOverAndItsPicturesDecoded)
{
    // A file whose name holds a switch's letters is just a file.
    const std::string picture = folder_.file("a-Install.png");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    const std::string report = Run({picture});
    EXPECT_NE(report.find("file [" + picture + "] flags 12\n"), std::string::npos) << report;
    EXPECT_NE(report.find("info 0\n"), std::string::npos) << report;
    // The decode always takes the requested size; the one with options only with its fit flag.
    EXPECT_NE(report.find("decode 0 10x5\n"), std::string::npos) << report;
    EXPECT_NE(report.find("options 0 20x10\n"), std::string::npos) << report;
}

TEST_F(LayoutProgram, WithoutTheProgramTheHostEndsQuietly)
{
    std::filesystem::remove(plugIns_.file("CX_Tessaline31.zpm"));
    std::filesystem::remove(plugIns_.file("IDE_QORStd.zpm"));
    EXPECT_EQ(Run({"x.plp"}), "");
    EXPECT_EQ(warnings_, "Failed to load IDE_QORStd.zpm\n");
}

TEST(TessalineProgram, RefusesAKeyOutsideTheProduct)
{
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
        {TESSALINE31_PROGRAM, "-SetRegKey", "-K", "SOFTWARE\\Qor Systems\\PlugIns", "-U", "PIFolderV2", "-V", "/tmp"});
    EXPECT_EQ(answer.status, 1);
    EXPECT_NE(answer.output.find("not one of the product's settings"), std::string::npos) << answer.output;
}

} // namespace
} // namespace tessaline
