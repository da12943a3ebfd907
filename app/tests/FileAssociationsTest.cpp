// The association check at start-up: what it asks, and that only a yes changes the desktop's
// defaults.

#include "AppTestSupport.h"

#include "app/FileAssociations.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"
#include "testsupport/TempDir.h"

#include <QCheckBox>

#include <cstdlib>

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace

TEST(FileAssociations, TheTypesComeFromTheAssociationFileOrTheCommonPictureTypes)
{
    testsupport::TempDir dir;
    EXPECT_EQ(
        AssociationTypes(dir.file("missing.sip")),
        (std::vector<std::string>{"image/jpeg", "image/png", "image/gif", "image/bmp", "image/tiff", "image/webp"}));
    ASSERT_EQ(files::AtomicWriteFile(dir.file("Lumvex.sip"), "# pictures\nimage/png\r\n\n  image/x-portable-pixmap \n"),
              ERROR_SUCCESS);
    EXPECT_EQ(AssociationTypes(dir.file("Lumvex.sip")),
              (std::vector<std::string>{"image/png", "image/x-portable-pixmap"}));
}

class AssociationFixture : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        apptest::WriteGlobalDword("VerifyFileAssocs", 1);
        SetMessageBoxHook([this](QMessageBox& box) {
            messageBoxes.push_back(box.text().toStdString());
            if (box.checkBox())
                box.checkBox()->setChecked(tickDontAsk);
            return answer;
        });
    }

    // Starts the program and waits until the check has asked, or has had time to.
    void StartAndCheck(bool expectQuestion)
    {
        std::size_t before = messageBoxes.size();
        Start();
        if (expectQuestion) {
            EXPECT_TRUE(uitest::RunUntil([&] { return messageBoxes.size() > before; }));
        } else {
            app->GetTrayWnd().WaitForAssociationCheck();
            uitest::RunPending();
            EXPECT_EQ(messageBoxes.size(), before);
        }
        Finish();
    }

    DWORD VerifyValue()
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        return key.ReadDword("VerifyFileAssocs", 99);
    }

    testsupport::TempDir dir;
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir.file("etc")};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", dir.file("usr")};
    int answer = IDNO;
    bool tickDontAsk = false;
};

TEST_F(AssociationFixture, OnlyAYesMakesLumvexTheDefaultAndTheUserMayStopTheQuestion)
{
    const std::string defaults = files::Join(shell::GetSpecialFolder(shell::SpecialFolder::AppData), "mimeapps.list");
    unlink(defaults.c_str());
    ASSERT_EQ(files::CreateFolders(dir.file("usr/applications")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("usr/applications/mimeapps.list"),
                                     "[Default Applications]\nimage/png=other.desktop;\n"),
              ERROR_SUCCESS);

    // No: nothing changes, and the next start asks again.
    StartAndCheck(true);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_NE(messageBoxes[0].find("image/png"), std::string::npos) << messageBoxes[0];
    EXPECT_NE(messageBoxes[0].find("image/jpeg"), std::string::npos);
    EXPECT_FALSE(files::Exists(defaults));
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "other.desktop");
    EXPECT_EQ(VerifyValue(), 1u);

    // Yes: Lumvex opens every picture type, and is known to the desktop.
    answer = IDYES;
    StartAndCheck(true);
    for (const std::string& type : AssociationTypes(""))
        EXPECT_EQ(shell::DefaultApplicationFor(type), kDesktopEntryId) << type;
    EXPECT_TRUE(shell::HasApplicationEntry(kDesktopEntryId));

    // Everything is Lumvex's: no question.
    StartAndCheck(false);

    // Another program took one type back; the user says no and not to ask again.
    ASSERT_EQ(shell::SetDefaultApplication("other.desktop", {"image/gif"}), ERROR_SUCCESS);
    answer = IDNO;
    tickDontAsk = true;
    StartAndCheck(true);
    EXPECT_EQ(messageBoxes.back().find("image/png"), std::string::npos) << "only the type that is not ours";
    EXPECT_NE(messageBoxes.back().find("image/gif"), std::string::npos);
    EXPECT_EQ(shell::DefaultApplicationFor("image/gif"), "other.desktop");
    EXPECT_EQ(VerifyValue(), 0u);
    StartAndCheck(false);
}
