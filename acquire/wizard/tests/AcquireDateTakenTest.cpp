// The import's rename template over the date a photo was taken, on a real data-manager context:
// a copy fresh from the card is named by the date its EXIF gives.
// The folder model's headers first: a catalogue record names a field "slots", which Qt's
// headers make a word of their own.
#include "acquire/wizard/tests/WizardTestSupport.h"

#include "datamanager/metadata/MetadataUtility.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#include <QComboBox>

namespace acquire_date_taken_test {

namespace fs = std::filesystem;
using acquirewizardtest::WizardTest;

constexpr int kDateTakenImageGroup = 8;
constexpr int kDateTakenField = 61;

class DateTakenTest : public WizardTest {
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
        decoding_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        decoding_->AddDecoderFormat("jpg", 4);
        model_ = std::make_unique<modeltest::FolderModelScope>(decoding_.get());
        dmtest::AddGroups(metadata_.catalogue);
        metadata_.catalogue.SetField(28, 5028, 8, 900);
        metadata_.catalogue.SetField(kDateTakenField, 1000 + kDateTakenField, 4);
        metadata_.plugIns.decoders.push_back({"IDE_QORStd.zpm", true, {dmtest::Format("JPG", "JPEG Image", "JPG")}});
        browser_ = std::make_unique<browsertest::RecordingBrowser>(&metadata_.context);
        drives_.Add(card_.path(), true, true, 0xAB);
    }
    void TearDown() override
    {
        browser_.reset();
        model_.reset();
        decoding_.reset();
        manager_.reset();
        WizardTest::TearDown();
    }

    testsupport::TempDir plugInFolder_{"lumvex-acquire-date-plugins"};
    testsupport::TempDir journal_{"lumvex-acquire-date-journal"};
    testsupport::TempDir target_{"lumvex-acquire-date-target"};
    testsupport::TempDir tools_{"lumvex-acquire-date-tools"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> decoding_;
    dmtest::MetadataContext metadata_;
};

TEST_F(DateTakenTest, ACopyIsNamedByTheDateItWasTaken)
{
    const std::string photo = card_.file("DCIM/100ABCDE/IMG_0001.JPG");
    fs::create_directories(fs::path(photo).parent_path());
    testsupport::RunTool({"convert", "-size", "16x12", "xc:#336699", photo}, "", tools_.file("made"));
    testsupport::RunTool({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2021:03:04 05:06:07", photo}, "",
                         tools_.file("tagged"));
    const std::string dateTaken =
        DataManager::CMetadataUtility::FormatFieldToken(metadata_.Manager(), kDateTakenImageGroup, kDateTakenField);
    SetAcquire([&](CAcquireOptions& o) {
        o.showWelcome = 0;
        o.autoRotate = 0;
        o.renameFiles = 1;
        o.nameTemplate = dateTaken + "_##";
    });
    AcquireRequest request{0, card_.path()};
    CAcquireWizard wizard(browser_.get(), &request, 0);
    Show(wizard);
    wizard.PressNext();
    wizard.NamePage()->AddFolder(target_.path(), true);
    wizard.NamePage()->SubFolderCombo()->setEditText(QString());
    wizard.PressNext();
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.ProgressPage()->IsFinished(); }, 20000));
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(target_.path()))
        if (item.path().extension() == ".JPG")
            names.push_back(item.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find("2021"), std::string::npos) << names[0];
    EXPECT_NE(names[0].rfind("_01.JPG"), 0u) << "the date comes before the counter: " << names[0];
    wizard.OnCancel();
}

} // namespace acquire_date_taken_test
