// The photo editor as the desktop's picture program, in private XDG folders: another program's
// entry and the system's defaults beside the user's own defaults file.
#include "photoeditor/FileAssociations.h"
#include "photoeditor/Settings.h"

#include "core/RegKey.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Associations.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const std::vector<DecoderFormat> kFormats = {
    {"JPEG", "JPEG File Interchange Format", {"jpg", "jpeg", "jpe"}},
    {"PNG", "Portable Network Graphics", {"png"}},
    {"QSX", "Image Sequence", {"qsx"}},
};

class FileAssociationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::getenv("XDG_CONFIG_DIRS") ? std::getenv("XDG_CONFIG_DIRS") : "";
        savedData_ = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
        // The system's own entries and defaults are the fixture's; the MIME database stays the
        // machine's.
        setenv("XDG_CONFIG_DIRS", dir_.file("etc").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir_.file("usr") + ":/usr/share").c_str(), 1);
        for (const char* folder : {"etc", "usr/applications"})
            files::CreateFolders(dir_.file(folder));
        files::CreateFolders(Config());
        files::AtomicWriteFile(dir_.file("usr/applications/other.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Other\nExec=other %F\n"
                               "MimeType=image/jpeg;image/png;\n");
        SetUserDefaults("");
        SetSystemDefaults("[Default Applications]\nimage/jpeg=other.desktop;\nimage/png=other.desktop;\n");
        SetAssociationDialogRunner({});
    }
    void TearDown() override
    {
        SetAssociationDialogRunner({});
        setenv("XDG_CONFIG_DIRS", saved_.c_str(), 1);
        setenv("XDG_DATA_DIRS", savedData_.c_str(), 1);
    }

    static std::string Config() { return std::getenv("XDG_CONFIG_HOME"); }
    static std::string UserDefaultsPath() { return Config() + "/mimeapps.list"; }
    static std::string EntryPath()
    {
        return std::string(std::getenv("XDG_DATA_HOME")) + "/applications/" + kPhotoEditorDesktopId;
    }
    static std::string UserDefaults()
    {
        std::string text;
        files::ReadWholeFile(UserDefaultsPath(), &text);
        return text;
    }
    static void SetUserDefaults(const std::string& text) { files::AtomicWriteFile(UserDefaultsPath(), text); }
    void SetSystemDefaults(const std::string& text) { files::AtomicWriteFile(dir_.file("etc/mimeapps.list"), text); }
    static std::string Kept(const std::string& type)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, (std::string(kPhotoEditorSettingsPath) + "\\" + kPreviousDefaultsKey).c_str());
        std::unique_ptr<char[]> value(key.ReadString(type.c_str()));
        return value ? value.get() : "(none kept)";
    }
    static FileTypeTable Built()
    {
        FileTypeTable table;
        BuildFileTypeTable(table, kFormats);
        return table;
    }
    // Associates exactly the extensions, as the list would after OK.
    static void Associate(const std::vector<std::string>& extensions)
    {
        FileTypeTable table = Built();
        for (FileType& record : table.Records())
            record.associate = 0;
        for (const std::string& extension : extensions)
            table.Find(extension)->associate = 1;
        EXPECT_EQ(RegisterFileTypes(table, "/opt/lumvex/bin/QORPhotoEditor3"), 0);
    }

    testsupport::TempDir dir_;
    std::string saved_, savedData_;
};

TEST_F(FileAssociationsTest, TableIsSortedWithoutRegardToCaseAndNeverOffersSequences)
{
    FileTypeTable table;
    for (const char* extension : {"tif", "BMP", "jpg", "Png"}) {
        FileType record;
        record.extension = extension;
        table.Insert(record);
    }
    std::vector<std::string> order;
    for (const FileType& record : table.Records())
        order.push_back(record.extension);
    EXPECT_EQ(order, (std::vector<std::string>{"BMP", "jpg", "Png", "tif"}));
    ASSERT_NE(table.Find("png"), nullptr);
    EXPECT_EQ(table.Find("png")->extension, "Png");
    EXPECT_EQ(table.Find("gif"), nullptr);
    table.Remove(table.Find("bmp"));
    EXPECT_EQ(table.Find("BMP"), nullptr);

    const FileTypeTable built = Built();
    EXPECT_EQ(built.Find("qsx"), nullptr);
    ASSERT_NE(built.Find("jpe"), nullptr);
    EXPECT_EQ(built.Find("jpe")->mimeType, "image/jpeg");
    EXPECT_TRUE(built.Find("jpg")->plugInFormat && built.Find("jpg")->offered && built.Find("jpg")->registered);
    EXPECT_FALSE(built.Find("jpg")->ours);
}

TEST_F(FileAssociationsTest, TakingATypeKeepsThePreviousDefaultAndGivingItBackRestoresIt)
{
    const struct {
        const char* name;
        std::string userFile;
        std::string kept;
    } cases[] = {
        {"system default only", "", "none"},
        {"user's own line", "[Default Applications]\nimage/jpeg=other.desktop;\n", "line:other.desktop;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUserDefaults(c.userFile);
        Associate({"jpg"});
        EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), kPhotoEditorDesktopId);
        EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "other.desktop");
        EXPECT_EQ(Kept("image/jpeg"), c.kept);
        const FileTypeTable table = Built();
        EXPECT_TRUE(table.Find("jpg")->ours && table.Find("jpeg")->associate && table.Find("jpg")->chosen);

        // Associating again keeps what was there before the first time.
        Associate({"jpg", "jpeg"});
        EXPECT_EQ(Kept("image/jpeg"), c.kept);

        Associate({});
        EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), "other.desktop");
        EXPECT_EQ(Kept("image/jpeg"), "(none kept)");
        EXPECT_EQ(UserDefaults().find("[Default Applications]\nimage/jpeg=QOR"), std::string::npos) << UserDefaults();
    }
}

TEST_F(FileAssociationsTest, AnotherProgramChosenByTheUserShowsUnticked)
{
    Associate({"png"});
    ASSERT_TRUE(Built().Find("png")->associate);
    // The system's defaults name this program, but the user's own line another one.
    SetSystemDefaults("[Default Applications]\nimage/png=QORPhotoEditor3.desktop;\n");
    SetUserDefaults("[Default Applications]\nimage/png=other.desktop;\n");
    const FileTypeTable table = Built();
    EXPECT_FALSE(table.Find("png")->ours);
    EXPECT_FALSE(table.Find("png")->associate);
    const AssociationChoices choices = InitialAssociationChoices(table, kFormats);
    EXPECT_EQ(choices.ticked, (std::vector<bool>{false, false, false}));
}

TEST_F(FileAssociationsTest, TypedTypesAreSplitAtSpacesAndDotsAndShowInOther)
{
    FileTypeTable table = Built();
    const AssociationChoices typed{{true, false}, true, "TIF. bmp qsx"};
    ApplyAssociationChoices(table, kFormats, typed);
    EXPECT_EQ(table.Find("qsx"), nullptr);
    ASSERT_EQ(RegisterFileTypes(table, "/opt/lumvex/bin/QORPhotoEditor3"), 0);
    for (const char* type : {"image/tiff", "image/bmp", "image/jpeg"})
        EXPECT_EQ(shell::DefaultApplicationFor(type), kPhotoEditorDesktopId) << type;
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "other.desktop");

    // A type of this program that no decoder lists comes back in "Other", ticked.
    const FileTypeTable again = Built();
    const AssociationChoices shown = InitialAssociationChoices(again, kFormats);
    EXPECT_EQ(shown.ticked, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(shown.other);
    EXPECT_NE(shown.otherText.find("bmp "), std::string::npos) << shown.otherText;
    EXPECT_NE(shown.otherText.find("tif "), std::string::npos) << shown.otherText;

    // Unticking "Other" gives those types back.
    FileTypeTable next = Built();
    ApplyAssociationChoices(next, kFormats, {{true, false}, false, shown.otherText});
    ASSERT_EQ(RegisterFileTypes(next, "/opt/lumvex/bin/QORPhotoEditor3"), 0);
    EXPECT_EQ(shell::DefaultApplicationFor("image/bmp"), "");
    EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), kPhotoEditorDesktopId);
}

TEST_F(FileAssociationsTest, FormatsLeftToOthersAreOfferedForEditingInAValidEntry)
{
    SetUserDefaults("[Added Associations]\nimage/png=viewer.desktop;\n");
    Associate({"jpg"});
    std::string value;
    ASSERT_TRUE(shell::UserAssociationLine("[Added Associations]", "image/png", &value));
    EXPECT_EQ(value, "viewer.desktop;QORPhotoEditor3.desktop;");
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "other.desktop");

    std::string entry;
    ASSERT_EQ(files::ReadWholeFile(EntryPath(), &entry), ERROR_SUCCESS);
    EXPECT_NE(entry.find("Exec=\"/opt/lumvex/bin/QORPhotoEditor3\" %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=image/jpeg;image/png;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("[Desktop Action Edit]\nName=以 QOR Photo Editor 編輯\n"), std::string::npos) << entry;
    QProcess validate;
    validate.start("desktop-file-validate", {QString::fromStdString(EntryPath())});
    if (!validate.waitForStarted())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

TEST_F(FileAssociationsTest, UninstallLeavesTheUsersDefaultsAsTheyWereButForOurLines)
{
    const std::string before = "# the user's own\n[Default Applications]\nimage/jpeg=gimp.desktop;\n"
                               "not a key line\nimage/gif=gimp.desktop;\n\n[Added Associations]\n"
                               "image/png=viewer.desktop;\n[Removed Associations]\nimage/bmp=x.desktop;\n";
    SetUserDefaults(before);
    Associate({"jpg", "png"});
    ASSERT_NE(UserDefaults(), before);
    ASSERT_EQ(shell::DefaultApplicationFor("image/png"), kPhotoEditorDesktopId);

    RemoveFileAssociations();
    EXPECT_EQ(UserDefaults(), before);
    EXPECT_FALSE(files::Exists(EntryPath()));
    EXPECT_EQ(Kept("image/jpeg"), "(none kept)");
}

TEST_F(FileAssociationsTest, UninstallLeavesLinesTheUserChangedSinceAlone)
{
    Associate({"jpg", "png"});
    std::string text = UserDefaults();
    const std::string ours = "image/jpeg=QORPhotoEditor3.desktop;";
    ASSERT_NE(text.find(ours), std::string::npos) << text;
    text.replace(text.find(ours), ours.size(), "image/jpeg=gimp.desktop;");
    SetUserDefaults(text);

    RemoveFileAssociations();
    EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), "gimp.desktop");
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "other.desktop");
    EXPECT_EQ(UserDefaults().find("QORPhotoEditor3"), std::string::npos) << UserDefaults();
}

TEST_F(FileAssociationsTest, TheListDecidesAndCancelChangesNothing)
{
    std::vector<bool> shownTicks;
    SetAssociationDialogRunner([&](QWidget*, const std::vector<DecoderFormat>& formats, AssociationChoices& choices) {
        EXPECT_EQ(formats.size(), kFormats.size());
        shownTicks = choices.ticked;
        return false;
    });
    EXPECT_EQ(SetFileAssociations(kFormats, nullptr, 1 | 4, "/opt/lumvex/bin/QORPhotoEditor3"), 0);
    EXPECT_EQ(shownTicks, (std::vector<bool>{true, true, false})) << "flag 4 ticks every type first";
    EXPECT_EQ(UserDefaults(), "");
    EXPECT_FALSE(files::Exists(EntryPath()));

    SetAssociationDialogRunner([](QWidget*, const std::vector<DecoderFormat>&, AssociationChoices& choices) {
        choices.ticked = {false, true};
        return true;
    });
    EXPECT_EQ(SetFileAssociations(kFormats, nullptr, 1, "/opt/lumvex/bin/QORPhotoEditor3"), 1);
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), kPhotoEditorDesktopId);
    EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), "other.desktop");

    // Flag 2: types nobody claims are taken, types another program has are left.
    Associate({});
    SetSystemDefaults("[Default Applications]\nimage/jpeg=other.desktop;\n");
    EXPECT_EQ(SetFileAssociations(kFormats, nullptr, 2, "/opt/lumvex/bin/QORPhotoEditor3"), 1);
    EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), "other.desktop");
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), kPhotoEditorDesktopId);
}

TEST_F(FileAssociationsTest, TheListShowsTheFormatsAndAnswersWhatWasTicked)
{
    uitest::TestApplication();
    AssociationChoices choices{{true, false, false}, false, ""};
    std::vector<std::string> rows;
    bool otherTickedByTyping = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeWidget*>("2128");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(0).toStdString() + "|" +
                           list->topLevelItem(i)->text(2).toStdString());
        dialog->findChild<QPushButton*>("2046")->click(); // remove all
        Q_EMIT list->itemDoubleClicked(list->topLevelItem(1), 0);
        auto* other = dialog->findChild<QLineEdit*>("2097");
        other->setFocus();
        for (const QChar c : QString("tif. bmp")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(other, &press);
        }
        otherTickedByTyping = dialog->findChild<QCheckBox*>("2068")->isChecked();
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(RunFileTypesDialog(nullptr, kFormats, choices));
    EXPECT_EQ(rows, (std::vector<std::string>{"JPEG| jpg jpeg jpe", "PNG| png", "QSX| qsx"}));
    EXPECT_EQ(choices.ticked, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(otherTickedByTyping);
    EXPECT_TRUE(choices.other);
    EXPECT_EQ(choices.otherText, "tif. bmp");
}

} // namespace
