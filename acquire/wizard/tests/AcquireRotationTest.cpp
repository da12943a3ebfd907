// Copies turned upright by their EXIF orientation through the standard picture plug-in, under
// both settings of its "ExifRotate" switch, checked with exiftool.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "core/RegKey.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <QComboBox>
#include <QProcess>

#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;

std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

// The standard plug-in reads its "ExifRotate" switch once: the loaded module reads it again,
// so that the decoder turns as the switch now says.
int ReloadRotationPlugIn(struct dl_phdr_info* info, size_t, void*)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "IDE_QORStd"))
        return 0;
    if (void* module = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD)) {
        if (auto reload = reinterpret_cast<void (*)()>(dlsym(module, "ReloadOptions")))
            reload();
        dlclose(module);
    }
    return 0;
}

class RotationTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        browser_.reset();
        context_.reset();
        model_.reset();
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        turning_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        turning_->AddDecoderFormat("jpg", 4);
        model_ = std::make_unique<modeltest::FolderModelScope>(turning_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<browsertest::RecordingBrowser>(context_.get());
        SetAcquire([](CAcquireOptions& o) {
            o.showWelcome = 0;
            o.autoRotate = 1;
        });
        drives_.Add(card_.path(), true, true, 0xAA);
    }
    void TearDown() override
    {
        // The module outlives the case: it goes back to the switch's default.
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns\\IDE_QORStd");
        key.WriteDword("ExifRotate", 1);
        dl_iterate_phdr(ReloadRotationPlugIn, nullptr);
        browser_.reset();
        context_.reset();
        model_.reset();
        turning_.reset();
        manager_.reset();
        WizardTest::TearDown();
    }

    testsupport::TempDir plugInFolder_{"lumvex-acquire-plugins"};
    testsupport::TempDir journal_{"lumvex-acquire-journal"};
    testsupport::TempDir target_{"lumvex-acquire-target"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> turning_;
};

TEST_F(RotationTest, CopiesAreTurnedUprightAndReadOrientationOne)
{
    const std::string source = card_.file("DCIM/100ABCDE/IMG_0001.JPG");
    fs::create_directories(fs::path(source).parent_path());
    // 64 x 32 pixels, to be shown turned a quarter to the right.
    ASSERT_EQ(RunTool("convert", {"-size", "64x32", "gradient:red-blue", QString::fromStdString(source)}), "");
    ASSERT_EQ(RunTool("exiftool", {"-overwrite_original", "-n", "-Orientation=6", QString::fromStdString(source)}),
              "1 image files updated");
    for (const DWORD exifRotate : {0u, 1u}) {
        SCOPED_TRACE(exifRotate);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns\\IDE_QORStd");
        key.WriteDword("ExifRotate", exifRotate);
        dl_iterate_phdr(ReloadRotationPlugIn, nullptr);
        fs::remove(target_.file("IMG_0001.JPG"));
        AcquireRequest request{0, card_.path()};
        CAcquireWizard wizard(browser_.get(), &request, 0);
        Show(wizard);
        wizard.PressNext();
        wizard.NamePage()->AddFolder(target_.path(), true);
        wizard.NamePage()->SubFolderCombo()->setEditText(QString());
        wizard.PressNext();
        ASSERT_TRUE(uitest::RunUntil([&] { return wizard.ProgressPage()->IsFinished(); }, 20000));
        const QString copy = QString::fromStdString(target_.file("IMG_0001.JPG"));
        EXPECT_EQ(RunTool("exiftool", {"-Orientation", "-n", "-s3", copy}), "1");
        EXPECT_EQ(RunTool("identify", {"-format", "%wx%h", copy}), "32x64") << "upright";
    }
}

} // namespace
} // namespace acquirewizardtest
