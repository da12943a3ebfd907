// The naming page: what its first run offers, the sub-folder names and folders it keeps under
// the options' key, and the destinations it refuses (a bad sub-folder name, a medium that cannot
// be written, a disk without room for the pictures).

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "acquire/wizard/AcquireResources.h"
#include "core/RegKey.h"
#include "platform/shell/Shell.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;

class NameTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 0; });
        Write("DCIM/100ABCDE/IMG_0001.JPG", std::string(100000, 'p'));
        drives_.Add(card_.path(), true, true, 0x77);
    }
    // The wizard for the card, on its naming page.
    std::unique_ptr<CAcquireWizard> OpenName()
    {
        AcquireRequest request{0, card_.path()};
        auto wizard = std::make_unique<CAcquireWizard>(browser_.get(), &request, 0);
        Show(*wizard);
        uitest::RunPending();
        wizard->PressNext();
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_NAME);
        return wizard;
    }
    RegKey& Key()
    {
        key_.Close();
        const std::string path = ReadAcquire([](CAcquireOptions& o) { return o.GetKeyPath(); });
        key_.Open(ReadAcquire([](CAcquireOptions& o) { return o.GetRootKey(); }), path.c_str());
        return key_;
    }
    std::vector<std::string> StoredNames()
    {
        DWORD size = 0;
        std::unique_ptr<BYTE[]> bytes(Key().ReadValueAlloc("AcquireNewFolder", &size));
        return bytes ? acquire::UnpackNames(bytes.get(), size) : std::vector<std::string>();
    }

    std::vector<std::string> messages;
    RegKey key_;
};

TEST_F(NameTest, TheFirstRunOffersPicturesTodayAndTheDefaultTemplate)
{
    auto wizard = OpenName();
    CAcquireName* page = wizard->NamePage();
    ASSERT_EQ(page->FolderCombo()->count(), 1);
    EXPECT_EQ(page->FolderCombo()->currentData().toString().toStdString(),
              shell::GetSpecialFolder(shell::SpecialFolder::Pictures));
    EXPECT_EQ(page->SubFolderCombo()->currentText().toStdString(), acquire::TodayFolderName());
    EXPECT_EQ(page->TemplateEdit()->text().toStdString(), "<圖像:原始日期/時間>_####");
    wizard->OnCancel();
}

TEST_F(NameTest, ADateSubFolderIsStoredAsTheModeAndTheNamesAsTheyWereUsed)
{
    testsupport::TempDir target{"lumvex-acquire-target"};
    {
        auto wizard = OpenName();
        CAcquireName* page = wizard->NamePage();
        page->AddFolder(target.path(), true);
        page->SubFolderCombo()->setEditText(QStringLiteral("holiday"));
        wizard->PressNext();
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_PROGRESS);
        EXPECT_TRUE(fs::is_directory(target.file("holiday")));
        EXPECT_EQ(wizard->GetDestinationFolder(), target.file("holiday"));
        wizard->OnCancel();
    }
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"holiday"});
    EXPECT_EQ(Key().ReadDword("AcquireNewFolderMode", 9), 0u);
    {
        auto wizard = OpenName();
        CAcquireName* page = wizard->NamePage();
        EXPECT_EQ(page->SubFolderCombo()->currentText().toStdString(), "holiday") << "names mode: the name used last";
        EXPECT_EQ(page->FolderCombo()->currentData().toString().toStdString(), target.path());
        page->SubFolderCombo()->setEditText(QStringLiteral("2026-12-12"));
        page->SaveLists();
        wizard->OnCancel();
    }
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"holiday"}) << "a date is never stored as a name";
    EXPECT_EQ(Key().ReadDword("AcquireNewFolderMode", 9), 1u);
    auto wizard = OpenName();
    EXPECT_EQ(wizard->NamePage()->SubFolderCombo()->currentIndex(), 0) << "today's date";
    wizard->OnCancel();
}

TEST_F(NameTest, BadSubFolderNamesAndUnwritableOrFullDrivesAreRefused)
{
    ScopedMount readOnly("size=1m", true);
    ScopedMount tiny("size=64k");
    if (!readOnly.Mounted() || !tiny.Mounted())
        GTEST_SKIP() << "mounting is not permitted here: " << readOnly.Error() << tiny.Error();
    struct Case {
        const char* name;
        std::string folder;
        const char* sub;
        UINT message;
    } const cases[] = {
        {"a slash in the sub-folder", card_.path(), "a/b", IDS_BAD_FOLDER_CHARACTERS},
        {"a read-only medium", readOnly.Path(), "new", IDS_DRIVE_NOT_WRITABLE},
        {"no room for the pictures", tiny.Path(), "new", IDS_NOT_ENOUGH_SPACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        auto wizard = OpenName();
        CAcquireName* page = wizard->NamePage();
        page->AddFolder(c.folder, true);
        page->SubFolderCombo()->setEditText(QString::fromUtf8(c.sub));
        wizard->PressNext();
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_NAME);
        EXPECT_EQ(messages, std::vector<std::string>{AcquireString(c.message)});
        EXPECT_FALSE(fs::exists(c.folder + "/new")) << "nothing is left behind";
        EXPECT_EQ(wizard->History(), std::vector<int>{IDD_ACQUIRE_IMAGES}) << "the page stays";
        wizard->OnCancel();
    }
}

// The pictures folder a first run offers need not exist yet: Next makes it instead of refusing it.
TEST_F(NameTest, AMissingPicturesFolderIsMadeWhenChosen)
{
    const std::string pictures = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
    std::error_code error;
    fs::remove_all(pictures, error);
    ASSERT_FALSE(fs::exists(pictures));
    auto wizard = OpenName();
    wizard->PressNext();
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_PROGRESS);
    EXPECT_TRUE(fs::is_directory(pictures));
    EXPECT_EQ(wizard->GetDestinationFolder(), pictures + "/" + acquire::TodayFolderName());
    wizard->OnCancel();
}

TEST_F(NameTest, NextStoresTheChoicesInTheOptions)
{
    testsupport::TempDir target{"lumvex-acquire-target"};
    auto wizard = OpenName();
    CAcquireName* page = wizard->NamePage();
    page->AddFolder(target.path(), true);
    page->SubFolderCombo()->setEditText(QString());
    page->TemplateEdit()->setText(QStringLiteral("IMG_###"));
    CheckDlgButton(page, 3401, BST_CHECKED);
    CheckDlgButton(page, 3427, BST_UNCHECKED);
    wizard->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_PROGRESS);
    EXPECT_EQ(wizard->GetDestinationFolder(), target.path());
    EXPECT_EQ(ReadAcquire([](CAcquireOptions& o) { return o.renameFiles; }), 1);
    EXPECT_EQ(ReadAcquire([](CAcquireOptions& o) { return o.nameTemplate; }), "IMG_###");
    EXPECT_EQ(ReadAcquire([](CAcquireOptions& o) { return o.autoRotate; }), 0);
    wizard->OnCancel();
}

} // namespace
} // namespace acquirewizardtest
