// Synchronisation sets end to end over a real catalogue: the wizard's pages and name rules, the
// set file and record it leaves, the schedule as user units (checked with systemd-analyze,
// never started: the service manager is a fake), the list's edit, rename and delete of all
// three, memory cards' sets, and the synchronisation program copying a tree.

#include "dialogs/SyncSets.h"
#include "dialogs/SyncTasks.h"
#include "dialogs/SyncWizard.h"

#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/testing/TestContext.h"
#include "platform/files/Profile.h"
#include "platform/files/Volumes.h"
#include "platform/modules/Module.h"
#include "platform/service/TimerTasks.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string Text(UINT id)
{
    return SyncString(id);
}

void TypeInto(QWidget* owner, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(owner, id));
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
}

bool Enabled(QPushButton* button)
{
    return button && button->isEnabled() && !button->isHidden();
}

// Registers the program in the machine hive as the installer does.
void RegisterProgram(const char* key, DWORD type, const std::string& value)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(kAppPathsKey) + "\\" + key).c_str(), KEY_WRITE, &handle),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(handle, "", type, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

class SyncSets : public ::testing::Test {
protected:
    SyncSets() : modelScope(&plugIns) { uitest::TestApplication(); }
    void SetUp() override
    {
        RegDeleteTree(HKEY_LOCAL_MACHINE, kAppPathsKey);
        fs::remove_all(SyncSettingsFolder());
        fs::remove_all(service::TimerUnitFolder());
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        context =
            std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &catalogue.layer.GetProtocols());
        access = dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess());
        ASSERT_NE(access, nullptr);
        store = CatalogueSyncSetStore(access);
        SetMessageBoxHook([this](QMessageBox& box) {
            shown.push_back(box.text().toStdString());
            captions.push_back(box.windowTitle().toStdString());
            return answer;
        });
        source = folder.file("source tree");
        destination = folder.file("dest \"quoted\" folder");
        fs::create_directories(source + "/sub dir");
        std::ofstream(source + "/a b.txt") << "one";
        std::ofstream(source + "/sub dir/it's \"here\".txt") << "two";
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetDialogShownHook({});
        SetDeviceSyncSettingsEditor({});
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
        RegDeleteTree(HKEY_LOCAL_MACHINE, kAppPathsKey);
    }

    std::vector<CDBSyncDeviceRec> Records()
    {
        std::vector<CDBSyncDeviceRec> records;
        EXPECT_TRUE(store->List(&records));
        return records;
    }
    SyncSetSettings Settings()
    {
        SyncSetSettings settings = SyncSetSettings::NewSet(source);
        settings.destinationPath = destination;
        return settings;
    }
    // A folder set as the browser stores one: record and file.
    void AddSet(const std::string& name)
    {
        ASSERT_TRUE(AddFolderSyncSet(*store, Settings(), name));
        ASSERT_TRUE(WriteSyncSettingsFile(Settings(), name));
    }
    void AddDeviceSet(const std::string& name, std::vector<BYTE> block = std::vector<BYTE>(864, 7))
    {
        CDBSyncDeviceRec record;
        record.isPush = kDeviceSyncSetKind;
        record.isPull = kSyncSetSecondByte;
        record.name = name;
        record.SetData(block.data(), std::int32_t(block.size()));
        ASSERT_TRUE(store->Add(&record));
    }
    // The schedule editor answers with the schedule (or cancels) when it opens.
    void AnswerSchedule(bool ok, service::TimerSchedule schedule = {}, service::TimerSchedule* opened = nullptr)
    {
        SetDialogShownHook([=](HWND handle) {
            auto* editor = dynamic_cast<CSyncScheduleDlg*>(WidgetFromHandle(handle));
            if (!editor)
                return;
            if (opened)
                *opened = editor->Schedule();
            if (!ok) {
                editor->OnCancel();
                return;
            }
            CheckDlgButton(editor, schedule.kind == service::TimerSchedule::Weekly ? CSyncScheduleDlg::IDC_SCHEDULE_WEEKLY
                                                                                   : CSyncScheduleDlg::IDC_SCHEDULE_DAILY,
                           BST_CHECKED);
            editor->OnOK();
        });
    }
    std::string Program()
    {
        const std::string path = folder.file("bin/lumvex-sync");
        fs::create_directories(folder.file("bin"));
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), 0755);
        RegisterProgram("sync.exe", REG_SZ, path);
        return path;
    }
    bool Verifies(const std::string& setName, std::string* output)
    {
        const std::string base = service::TimerUnitFolder() + "/" + service::TimerUnitBase(synctask::TaskName(setName));
        return shell::RunProcessForOutput({"sh", "-c", "systemd-analyze verify --user \"$1\" \"$2\" 2>&1", "verify",
                                           base + ".service", base + ".timer"},
                                          output);
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    testsupport::TempDir folder{"lumvex-sync-sets"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    DataManager::CDBFSAccess* access = nullptr;
    std::unique_ptr<ISyncSetStore> store;
    bool openedThreads = false;
    service::FakeServices services;
    std::vector<std::string> shown;
    std::vector<std::string> captions;
    int answer = IDOK;
    std::string source;
    std::string destination;
};

// ---- Names

TEST(SyncSetNames, PlainNamesOfAtMost200BytesOnly)
{
    const std::string chinese66(66 * 3, 'x');
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"Holiday sync", true},      {"it's mine", true},        {"同步化1", true},
        {std::string(200, 'a'), true}, {std::string(201, 'a'), false}, {"../x", false},
        {"..x", false},              {".hidden", false},         {"a/b", false},
        {"a\\b", false},             {"a:b", false},             {"say \"hi\"", false},
        {"", false},                 {"   ", false},             {"line\nend", false},
        {"bad \xff utf8", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSyncSetName(c.name), c.accepted) << c.name;
        EXPECT_EQ(GetSyncSetFilePath(c.name).empty(), !c.accepted) << c.name;
    }
    EXPECT_TRUE(IsSyncSetName(std::string(66, 'x') + "同步"));
}

TEST(SyncSetNames, TheNameBoxLeavesOutForbiddenCharactersAndCutsAt259)
{
    bool removed = false;
    EXPECT_EQ(FilterSyncSetName(QString::fromUtf8("a:b/c\"d*e?f<g>h|i\\j"), &removed).toStdString(), "abcdefghij");
    EXPECT_TRUE(removed);
    EXPECT_EQ(FilterSyncSetName(QString::fromUtf8("同步化 1"), &removed).toStdString(), "同步化 1");
    EXPECT_FALSE(removed);
    const QString pasted = QString(300, QChar(u'同')) + ":";
    EXPECT_EQ(FilterSyncSetName(pasted, &removed).size(), 259);
    EXPECT_TRUE(IsBlankName(" \t "));
    EXPECT_FALSE(IsBlankName(" x "));
}

// ---- Set files and the program's registration

TEST_F(SyncSets, TheSetFileHoldsEveryKeyAndStaysWithTheUser)
{
    SyncSetSettings settings = Settings();
    settings.conflictResult = 2;
    settings.logFilePath = folder.file("my.log");
    settings.showCompletionDialog = 1;
    settings.destinationSignature = static_cast<std::int32_t>(0xF00DBEEFu);
    ASSERT_TRUE(WriteSyncSettingsFile(settings, "it's mine"));
    const std::string path = GetSyncSetFilePath("it's mine");
    EXPECT_EQ(path, shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/Qor Systems/Sync/it's mine.ini");
    EXPECT_EQ(fs::status(SyncSettingsFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

    std::ifstream in(path);
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);)
        if (line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    EXPECT_EQ(keys, (std::vector<std::string>{"ConflictResult", "srcpath", "dstpath", "LogFilePath", "StopOnErrors",
                                              "AutoReplaceOldFiles", "LogFileDetails", "ShowCompletionDiag",
                                              "DestDriveSignature", "syncname"}));
    SyncSetSettings back;
    std::string name;
    ASSERT_TRUE(ReadSyncSettingsFile(path, &back, &name));
    EXPECT_EQ(back.ToBlock(), settings.ToBlock());
    EXPECT_EQ(name, "it's mine");
    char text[32];
    GetPrivateProfileString("Settings", "DestDriveSignature", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "-267534609");

    EXPECT_FALSE(WriteSyncSettingsFile(settings, "../x"));
    EXPECT_FALSE(fs::exists(fs::path(SyncSettingsFolder()).parent_path() / "x.ini"));
}

// A set file is read whatever its values hold: one whose destination is a control character
// (found by the fuzzer) was taken for a file without the key once written again.
TEST_F(SyncSets, ASetFileReadsBackWhateverItsValuesHold)
{
    SyncSetSettings read;
    std::string name;
    ASSERT_TRUE(ReadSyncSettingsFile(std::string(LUMVEX_TEST_DATA_DIR) + "/control-character-destination.ini",
                                     &read, &name));
    EXPECT_EQ(read.destinationPath, "\x01");
    ASSERT_TRUE(WriteSyncSettingsFile(read, "control"));
    SyncSetSettings back;
    ASSERT_TRUE(ReadSyncSettingsFile(GetSyncSetFilePath("control"), &back));
    EXPECT_EQ(back.ToBlock(), read.ToBlock());
    SyncSetSettings none;
    std::ofstream(folder.file("other.ini")) << "[Other]\ndstpath=/d\n";
    EXPECT_FALSE(ReadSyncSettingsFile(folder.file("other.ini"), &none)) << "a file without the key is no set";
}

TEST_F(SyncSets, TheProgramIsTheFirstTextValueOfASyncKey)
{
    std::vector<std::string> argv{"left over"};
    EXPECT_FALSE(BuildSyncCommand("a", &argv));
    EXPECT_TRUE(argv.empty());
    RegisterProgram("SYNC.EXE", REG_DWORD, "1234");
    RegisterProgram("sync.exe.2", REG_SZ, "/opt/lumvex/lumvex-sync");
    RegisterProgram("sync.exe.3", REG_SZ, "/other/lumvex-sync");
    RegisterProgram("Lumvex7.exe", REG_SZ, "/opt/lumvex/Lumvex7");
    ASSERT_TRUE(BuildSyncCommand("a \"b\" c", &argv));
    EXPECT_EQ(argv, (std::vector<std::string>{"/opt/lumvex/lumvex-sync", kScheduledRunToken, "a \"b\" c.ini"}));
    EXPECT_STRNE(kScheduledRunToken, kImmediateRunToken);
    std::string programFolder;
    ASSERT_TRUE(synctask::FindMainProgramFolder(&programFolder));
    EXPECT_EQ(programFolder, "/opt/lumvex/");
    // The last program key wins; a program with its version note counts.
    const std::string built = LUMVEX_SYNC_PROGRAM;
    RegisterProgram("LumvexSync", REG_SZ, built);
    ASSERT_TRUE(synctask::FindMainProgramFolder(&programFolder));
    EXPECT_EQ(programFolder, built.substr(0, built.rfind('/') + 1));
}

// Where the suite was built or installed, its synchronisation program lies beside this one:
// found without any registration, and before a registered one elsewhere.
TEST_F(SyncSets, TheSuitesProgramBesideThisOneIsScheduledWithoutARegistration)
{
    const std::string built = LUMVEX_SYNC_PROGRAM;
    modules::SetSuiteProgramFolder(built.substr(0, built.rfind('/')));
    AnswerSchedule(true);
    ScheduleSyncSet("Photos", nullptr);
    service::TimerTask task;
    ASSERT_TRUE(service::ReadTimerTask("QOR_Photos", &task));
    EXPECT_EQ(task.argv, (std::vector<std::string>{built, kScheduledRunToken, "Photos.ini"}));

    RegisterProgram("sync.exe", REG_SZ, "/opt/lumvex/lumvex-sync");
    std::vector<std::string> argv;
    ASSERT_TRUE(BuildSyncCommand("a", &argv));
    EXPECT_EQ(argv.front(), built);
    EXPECT_TRUE(shown.empty());
}

// ---- The wizard

TEST_F(SyncSets, TheWizardCreatesASetWithRecordFileAndVerifiedUnits)
{
    AddSet("同步化1");
    AddSet("同步化2");
    CSyncWizard wizard(nullptr, source, Records());
    wizard.OnInitDialog();
    EXPECT_EQ(wizard.windowTitle().toStdString(), Text(IDS_SYNC_SET_WIZARD_TITLE));
    EXPECT_FALSE(Enabled(wizard.Button(ID_WIZBACK)));
    wizard.PressNext();

    // Options: Next needs both folders; the source came from the browser.
    ASSERT_EQ(wizard.ActiveIndex(), 1);
    PropertyPage* options = wizard.Page(1);
    EXPECT_EQ(GetDlgItemText(options, IDC_SYNC_SOURCE), source);
    EXPECT_FALSE(Enabled(wizard.Button(ID_WIZNEXT)));
    wizard.PressNext();
    EXPECT_EQ(wizard.ActiveIndex(), 1);
    TypeInto(options, IDC_SYNC_DESTINATION, QString::fromStdString(destination));
    EXPECT_TRUE(Enabled(wizard.Button(ID_WIZNEXT)));
    CheckDlgButton(options, IDC_SYNC_CONFLICT_ASK, BST_UNCHECKED);
    CheckDlgButton(options, IDC_SYNC_CONFLICT_SKIP, BST_CHECKED);
    CheckDlgButton(options, IDC_SYNC_LOG_DETAILS, BST_UNCHECKED);
    qobject_cast<QAbstractButton*>(GetDlgItem(options, IDC_SYNC_LOG_DETAILS))->click();
    EXPECT_TRUE(GetDlgItem(options, IDC_SYNC_LOG_FILE)->isEnabled());
    wizard.PressNext();
    ASSERT_EQ(wizard.ActiveIndex(), 2);

    // Name: the first free default, forbidden characters gone, blank keeps Finish off, a name
    // catalogued in another case is refused.
    PropertyPage* finish = wizard.Page(2);
    EXPECT_EQ(GetDlgItemText(finish, IDC_SYNC_NAME), "同步化3");
    TypeInto(finish, IDC_SYNC_NAME, "  ");
    EXPECT_FALSE(Enabled(wizard.Button(ID_WIZFINISH)));
    TypeInto(finish, IDC_SYNC_NAME, "../x");
    EXPECT_EQ(GetDlgItemText(finish, IDC_SYNC_NAME), "..x");
    wizard.PressButton(PSBTN_FINISH);
    EXPECT_EQ(shown, std::vector<std::string>{Text(IDS_SYNC_NAME_NOT_USABLE)});
    TypeInto(finish, IDC_SYNC_NAME, "同步化1");
    wizard.PressButton(PSBTN_FINISH);
    EXPECT_EQ(shown.back(), Text(IDS_SYNC_NAME_EXISTS));
    EXPECT_EQ(wizard.result(), 0);
    TypeInto(finish, IDC_SYNC_NAME, "My \"sync\"");
    CheckDlgButton(finish, IDC_SYNC_SCHEDULE, BST_CHECKED);
    wizard.PressButton(PSBTN_FINISH);
    ASSERT_EQ(wizard.result(), ID_WIZFINISH);
    EXPECT_EQ(wizard.name, "My sync");
    EXPECT_EQ(wizard.runNow, 1);
    EXPECT_EQ(wizard.schedule, 1);
    EXPECT_EQ(wizard.settings.conflictResult, 2);
    EXPECT_EQ(wizard.settings.destinationPath, destination);

    // What the browser does with the answers.
    Program();
    ASSERT_TRUE(AddFolderSyncSet(*store, wizard.settings, wizard.name));
    ASSERT_TRUE(WriteSyncSettingsFile(wizard.settings, wizard.name));
    AnswerSchedule(true);
    ScheduleSyncSet(wizard.name, nullptr);

    files::VolumeInfo volume;
    ASSERT_EQ(files::GetVolumeInfo(folder.path(), &volume), ERROR_SUCCESS);
    const std::vector<CDBSyncDeviceRec> records = Records();
    ASSERT_EQ(records.size(), 3u);
    const CDBSyncDeviceRec& made = records.back();
    EXPECT_EQ(made.name, "My sync");
    EXPECT_EQ(made.isPush, 1);
    EXPECT_EQ(made.isPull, 255);
    EXPECT_EQ(made.deviceIdentity, std::to_string(static_cast<std::int32_t>(volume.serial)));
    SyncSetSettings stored;
    ASSERT_TRUE(SyncSetSettings::FromBlock(made.GetData(), std::size_t(made.GetLength()), &stored));
    EXPECT_EQ(stored.destinationSignature, static_cast<std::int32_t>(volume.serial));
    SyncSetSettings file;
    ASSERT_TRUE(ReadSyncSettingsFile(GetSyncSetFilePath("My sync"), &file));
    EXPECT_EQ(file.sourcePath, source);
    EXPECT_EQ(file.conflictResult, 2);

    service::TimerTask task;
    ASSERT_TRUE(service::ReadTimerTask("QOR_My sync", &task));
    EXPECT_EQ(task.argv, (std::vector<std::string>{folder.file("bin/lumvex-sync"), kScheduledRunToken, "My sync.ini"}));
    EXPECT_EQ(task.workingDirectory, "");
    std::string output;
    EXPECT_TRUE(Verifies("My sync", &output)) << output;
}

// Alt and a letter reach one control on each page with the sheet's own buttons: the
// notification choice and the name's label took the N of 下一步, so Alt+N did not go on.
TEST_F(SyncSets, EachWizardPageAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    CSyncWizard wizard(nullptr, source, Records());
    wizard.OnInitDialog();
    const auto clashes = [&wizard] {
        std::string found;
        for (const std::string& clash : AccessKeyClashes(&wizard))
            found += clash + "\n";
        return found;
    };
    EXPECT_EQ(clashes(), "") << "welcome";
    wizard.PressNext();
    ASSERT_EQ(wizard.ActiveIndex(), 1);
    EXPECT_EQ(clashes(), "") << "options";
    TypeInto(wizard.Page(1), IDC_SYNC_DESTINATION, QString::fromStdString(destination));
    wizard.PressNext();
    ASSERT_EQ(wizard.ActiveIndex(), 2);
    EXPECT_EQ(clashes(), "") << "name";
}

TEST_F(SyncSets, TheDefaultNameTakesTheSmallestFreeNumber)
{
    CDBSyncDeviceRec two;
    two.name = "同步化2";
    EXPECT_EQ(DefaultSyncSetName({two}), "同步化1");
    CDBSyncDeviceRec one;
    one.name = "同步化1";
    EXPECT_EQ(DefaultSyncSetName({one, two}), "同步化3");
    EXPECT_EQ(DefaultSyncSetName({}), "同步化1");
}

// ---- Scheduling

TEST_F(SyncSets, SchedulingTwiceOpensTheOwnScheduleAndCancellingANewTaskLeavesNone)
{
    SyncTaskCommand command{"Photos", {"/opt/lumvex/lumvex-sync", kScheduledRunToken, "Photos.ini"}};
    AnswerSchedule(false);
    EXPECT_EQ(CreateOrUpdateSyncTask(command, nullptr), -1);
    EXPECT_FALSE(service::TimerTaskExists("QOR_Photos"));

    service::TimerSchedule weekly;
    weekly.kind = service::TimerSchedule::Weekly;
    service::TimerSchedule opened;
    AnswerSchedule(true, weekly, &opened);
    EXPECT_EQ(CreateOrUpdateSyncTask(command, nullptr), 0);
    EXPECT_EQ(opened, service::TimerSchedule{});
    // A second time the editor shows the task's own schedule; a cancel keeps the new command.
    command.argv.back() = "Other.ini";
    AnswerSchedule(false, {}, &opened);
    EXPECT_EQ(CreateOrUpdateSyncTask(command, nullptr), -1);
    EXPECT_EQ(opened.kind, service::TimerSchedule::Weekly);
    service::TimerTask task;
    ASSERT_TRUE(service::ReadTimerTask("QOR_Photos", &task));
    EXPECT_EQ(task.argv.back(), "Other.ini");
    EXPECT_EQ(task.schedule.kind, service::TimerSchedule::Weekly);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SyncSets, AManagerThatDoesNotAnswerIsOfferedAStartAndExplained)
{
    services.available = false;
    answer = IDYES;
    AnswerSchedule(true);
    EXPECT_EQ(CreateOrUpdateSyncTask({"x", {"/opt/lumvex/lumvex-sync", kScheduledRunToken, "x.ini"}}, nullptr), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{Text(IDS_SCHEDULER_NOT_RUNNING), Text(IDS_SCHEDULER_START_FAILED_NT)}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Lumvex", "Lumvex"})) << "a question is no error";
    EXPECT_TRUE(service::TimerTaskExists("QOR_x"));
}

TEST_F(SyncSets, WithoutTheProgramSchedulingDoesNothing)
{
    bool opened = false;
    SetDialogShownHook([&](HWND) { opened = true; });
    ScheduleSyncSet("Photos", nullptr);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(service::TimerTaskExists("QOR_Photos"));
    EXPECT_TRUE(shown.empty());
}

// ---- The list of sets

TEST_F(SyncSets, TheListShowsItsKindNewestFirstAndEnablesItsActions)
{
    AddSet("first");
    AddDeviceSet("card");
    AddSet("second");
    CSyncMainSettings list(nullptr, *store, IDD_SYNC_SETS);
    list.OnInitDialog();
    ASSERT_EQ(list.List()->topLevelItemCount(), 2);
    EXPECT_EQ(list.List()->topLevelItem(0)->text(0).toStdString(), "second");
    EXPECT_EQ(list.List()->topLevelItem(1)->text(0).toStdString(), "first");
    for (int id : {IDC_SYNC_EDIT, IDC_SYNC_RENAME, IDC_SYNC_DELETE, IDC_SYNC_SCHEDULE_OR_RESET})
        EXPECT_TRUE(list.Item(id)->isEnabled()) << id;
    list.List()->clearSelection();
    for (int id : {IDC_SYNC_EDIT, IDC_SYNC_RENAME, IDC_SYNC_DELETE, IDC_SYNC_SCHEDULE_OR_RESET})
        EXPECT_FALSE(list.Item(id)->isEnabled()) << id;

    CSyncMainSettings cards(nullptr, *store, IDD_SYNC_DEVICE_SETS);
    cards.OnInitDialog();
    ASSERT_EQ(cards.List()->topLevelItemCount(), 1);
    EXPECT_EQ(cards.List()->topLevelItem(0)->text(0).toStdString(), "card");
}

TEST_F(SyncSets, EditStoresTheBlockAndRewritesTheFile)
{
    AddSet("set");
    const std::string elsewhere = folder.file("elsewhere");
    fs::create_directories(elsewhere);
    SetDialogShownHook([&](HWND handle) {
        auto* dialog = dynamic_cast<CSyncSettingsDiag*>(WidgetFromHandle(handle));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetDlgItemText(dialog, IDC_SYNC_DESTINATION), destination);
        TypeInto(dialog, IDC_SYNC_DESTINATION, "");
        EXPECT_FALSE(dialog->Item(IDC_SYNC_SET_OK)->isEnabled());
        TypeInto(dialog, IDC_SYNC_DESTINATION, QString::fromStdString(elsewhere));
        CheckDlgButton(dialog, IDC_SYNC_STOP_ON_ERRORS, BST_UNCHECKED);
        qobject_cast<QAbstractButton*>(dialog->Item(IDC_SYNC_SET_OK))->click();
    });
    CSyncMainSettings list(nullptr, *store, IDD_SYNC_SETS);
    list.OnInitDialog();
    list.EditSelected();
    SyncSetSettings stored;
    const CDBSyncDeviceRec record = Records().front();
    ASSERT_TRUE(SyncSetSettings::FromBlock(record.GetData(), std::size_t(record.GetLength()), &stored));
    EXPECT_EQ(stored.destinationPath, elsewhere);
    EXPECT_EQ(stored.stopOnErrors, 0);
    SyncSetSettings file;
    ASSERT_TRUE(ReadSyncSettingsFile(GetSyncSetFilePath("set"), &file));
    EXPECT_EQ(file.ToBlock(), stored.ToBlock());
}

TEST_F(SyncSets, RenameMovesFileRecordAndUnitsAndRefusesANameInUse)
{
    Program();
    AddSet("old name");
    AddSet("taken");
    AnswerSchedule(true);
    ScheduleSyncSet("old name", nullptr);
    services.activeUnits.insert(service::TimerUnitBase("QOR_old name") + ".service");

    std::vector<std::string> typed{"taken", "../x", "new 'name'"};
    std::size_t renames = 0;
    SetDialogShownHook([&](HWND handle) {
        auto* dialog = dynamic_cast<CSyncRename*>(WidgetFromHandle(handle));
        ASSERT_NE(dialog, nullptr);
        ASSERT_LT(renames, typed.size());
        if (renames == 0) {
            EXPECT_EQ(GetDlgItemText(dialog, IDC_SYNC_RENAME_NAME), "old name");
        }
        TypeInto(dialog, IDC_SYNC_RENAME_NAME, QString::fromStdString(typed[renames++]));
        dialog->OnOK();
    });
    CSyncMainSettings list(nullptr, *store, IDD_SYNC_SETS);
    list.OnInitDialog();
    list.List()->setCurrentItem(list.List()->topLevelItem(1));
    list.RenameSelected();
    EXPECT_EQ(shown, (std::vector<std::string>{Text(IDS_SYNC_NAME_IN_USE), Text(IDS_SYNC_NAME_NOT_USABLE)}));

    EXPECT_FALSE(fs::exists(SyncSettingsFolder() + "/old name.ini"));
    EXPECT_TRUE(fs::exists(GetSyncSetFilePath("new 'name'")));
    std::vector<std::string> names;
    for (const CDBSyncDeviceRec& record : Records())
        names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"new 'name'", "taken"}));
    EXPECT_FALSE(service::TimerTaskExists("QOR_old name"));
    service::TimerTask task;
    ASSERT_TRUE(service::ReadTimerTask("QOR_new 'name'", &task));
    EXPECT_EQ(task.argv.back(), "new 'name'.ini");
    // The running task was stopped and its copy started.
    const std::string running = service::TimerUnitBase("QOR_new 'name'") + ".service";
    EXPECT_TRUE(services.activeUnits.count(running));
    EXPECT_FALSE(services.activeUnits.count(service::TimerUnitBase("QOR_old name") + ".service"));
    std::string output;
    EXPECT_TRUE(Verifies("new 'name'", &output)) << output;
}

// While it lives, no file of the process grows past the size: a write beyond it fails as on a
// disc whose quota is reached.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*signal_)(int) = nullptr;
};

// The text that tells the set file was not written.
std::string NotWritten(const std::string& name)
{
    return QString::fromUtf8(SyncString(IDS_SYNC_FILE_NOT_WRITTEN))
        .replace("%s", QString::fromStdString(GetSyncSetFilePath(name)))
        .toStdString();
}

TEST_F(SyncSets, AnEditWhoseFileCannotBeWrittenSaysSo)
{
    AddSet("set");
    // A file where the set folder was: nothing can be written below it.
    fs::remove_all(SyncSettingsFolder());
    std::ofstream(SyncSettingsFolder()) << "in the way";
    SetDialogShownHook([&](HWND handle) {
        auto* dialog = dynamic_cast<CSyncSettingsDiag*>(WidgetFromHandle(handle));
        ASSERT_NE(dialog, nullptr);
        qobject_cast<QAbstractButton*>(dialog->Item(IDC_SYNC_SET_OK))->click();
    });
    CSyncMainSettings list(nullptr, *store, IDD_SYNC_SETS);
    list.OnInitDialog();
    list.EditSelected();
    EXPECT_EQ(shown, std::vector<std::string>{NotWritten("set")});
}

TEST_F(SyncSets, ARenameWhoseFileCannotBeWrittenSaysSoAndKeepsTheSetAsItWas)
{
    AddSet("old");
    SetDialogShownHook([&](HWND handle) {
        auto* dialog = dynamic_cast<CSyncRename*>(WidgetFromHandle(handle));
        ASSERT_NE(dialog, nullptr);
        TypeInto(dialog, IDC_SYNC_RENAME_NAME, "new");
        dialog->OnOK();
    });
    CSyncMainSettings list(nullptr, *store, IDD_SYNC_SETS);
    list.OnInitDialog();
    {
        // A disc that takes no more than a few bytes of a file (a quota reached).
        const FileSizeLimit limit(8);
        list.RenameSelected();
    }
    EXPECT_EQ(shown, std::vector<std::string>{NotWritten("new")});
    SyncSetSettings kept;
    EXPECT_TRUE(ReadSyncSettingsFile(GetSyncSetFilePath("old"), &kept)) << "the old file stays";
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].name, "old");
}

TEST_F(SyncSets, DeleteAsksAndRemovesFileRecordAndUnits)
{
    Program();
    AddSet("gone");
    AddSet("no task");
    AnswerSchedule(true);
    ScheduleSyncSet("gone", nullptr);
    CSyncMainSettings list(nullptr, *store, IDD_SYNC_SETS);
    list.OnInitDialog();
    list.List()->setCurrentItem(list.List()->topLevelItem(1));
    answer = IDNO;
    list.DeleteSelected();
    EXPECT_EQ(Records().size(), 2u);
    answer = IDYES;
    list.DeleteSelected();
    EXPECT_EQ(shown.back(), "您確實想要刪除 \"gone\" 同步化專案嗎?");
    EXPECT_FALSE(fs::exists(SyncSettingsFolder() + "/gone.ini"));
    EXPECT_FALSE(service::TimerTaskExists("QOR_gone"));
    ASSERT_EQ(Records().size(), 1u);
    // A set without a task goes without complaint.
    list.DeleteSelected();
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(list.List()->topLevelItemCount(), 0);
}

TEST_F(SyncSets, ACardsSetIsEditedByTheAcquireEditorAndResetForgetsItsCopies)
{
    AddDeviceSet("card");
    const std::int64_t id = Records().front().deviceId;
    for (int i = 0; i < 2; ++i) {
        CDBJoinSyncDeviceAssetRec join;
        join.deviceId = id;
        join.isDeleted = 255;
        join.deviceFileDate = DBFileTime(FILETIME{0x12345670u + DWORD(i), 0x01D9});
        join.deviceFilePath = "DCIM/" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(access->AddJoinSyncDeviceAsset(&join));
    }
    SetDeviceSyncSettingsEditor([](QWidget*, std::vector<BYTE>& block) {
        EXPECT_EQ(block.size(), 864u);
        block[0] = 42;
        return 10088;
    });
    CSyncMainSettings cards(nullptr, *store, IDD_SYNC_DEVICE_SETS);
    cards.OnInitDialog();
    EXPECT_EQ(GetDlgItemText(&cards, IDC_SYNC_SCHEDULE_OR_RESET), "重設(&T)");
    cards.EditSelected();
    EXPECT_EQ(Records().front().GetData()[0], 42);
    cards.ScheduleOrResetSelected();
    CollectionClass<CDBJoinSyncDeviceAssetRec> joins;
    ASSERT_TRUE(access->GetJoinSyncDeviceAssetList(id, 0, &joins));
    EXPECT_EQ(joins.GetCount(), 0);
    EXPECT_FALSE(service::TimerTaskExists("QOR_card"));
}

// ---- The synchronisation program

class SyncProgram : public SyncSets {
protected:
    int Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{LUMVEX_SYNC_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_t pid = 0;
        if (shell::StartProcess(argv, &pid) != ERROR_SUCCESS)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Diff()
    {
        std::string output;
        return shell::RunProcessForOutput({"diff", "-r", source, destination}, &output) ? "" : output + "differs";
    }
};

TEST_F(SyncProgram, CopiesTheTreeAndWritesTheLog)
{
    SyncSetSettings settings = Settings();
    settings.logFilePath = folder.file("a \"log\".log");
    ASSERT_TRUE(WriteSyncSettingsFile(settings, "it's a set"));
    EXPECT_EQ(Run({kImmediateRunToken, "it's a set.ini"}), 0);
    EXPECT_EQ(Diff(), "");
    std::ifstream log(settings.logFilePath);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[it's a set]"), std::string::npos) << text;
    EXPECT_NE(text.find("sub dir/it's \"here\".txt"), std::string::npos) << text;

    // The default log is sync.log in the Sync folder.
    settings.logFilePath.clear();
    ASSERT_TRUE(WriteSyncSettingsFile(settings, "plain"));
    EXPECT_EQ(Run({kScheduledRunToken, "plain.ini"}), 0);
    EXPECT_TRUE(fs::exists(DefaultSyncLogPath()));
}

TEST_F(SyncProgram, NewerDestinationFilesFollowTheConflictRule)
{
    struct Case {
        std::int32_t conflictResult;
        std::int32_t autoReplace;
        const char* newer; // what the newer destination file holds afterwards
        const char* older;
    };
    for (const Case c : {Case{0, 1, "mine", "one"}, Case{1, 1, "one", "one"}, Case{2, 1, "mine", "one"},
                         Case{1, 0, "mine", "old"}}) {
        SCOPED_TRACE(c.conflictResult * 10 + c.autoReplace);
        fs::remove_all(destination);
        fs::create_directories(destination + "/sub dir");
        std::ofstream(destination + "/a b.txt") << "mine";
        std::ofstream(destination + "/sub dir/it's \"here\".txt") << "old";
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(source + "/a b.txt", now - std::chrono::hours(2));
        fs::last_write_time(destination + "/a b.txt", now);
        fs::last_write_time(destination + "/sub dir/it's \"here\".txt", now - std::chrono::hours(3));
        std::ofstream(source + "/sub dir/it's \"here\".txt") << "one";
        SyncSetSettings settings = Settings();
        settings.conflictResult = c.conflictResult;
        settings.autoReplaceOldFiles = c.autoReplace;
        ASSERT_TRUE(WriteSyncSettingsFile(settings, "rule"));
        EXPECT_EQ(Run({kImmediateRunToken, "rule.ini"}), 0);
        std::ifstream newer(destination + "/a b.txt");
        std::ifstream older(destination + "/sub dir/it's \"here\".txt");
        std::string newerText, olderText;
        std::getline(newer, newerText);
        std::getline(older, olderText);
        EXPECT_EQ(newerText, c.newer);
        EXPECT_EQ(olderText, c.older);
    }
}

TEST_F(SyncProgram, RefusesBadCommandLinesAndSetsWithoutCopying)
{
    SyncSetSettings relative = Settings();
    relative.sourcePath = "host:folder";
    ASSERT_TRUE(WriteSyncSettingsFile(relative, "remote"));
    const std::vector<std::string> bad[] = {
        {}, {"other", "x.ini"}, {kImmediateRunToken, "../x.ini"}, {kImmediateRunToken, "x"},
        {kImmediateRunToken, "missing.ini"}, {kImmediateRunToken, "remote.ini"},
        {kImmediateRunToken, "x.ini", "extra"},
    };
    for (const auto& arguments : bad)
        EXPECT_EQ(Run(arguments), 2) << (arguments.empty() ? "" : arguments.back());
    EXPECT_FALSE(fs::exists(destination));
}

} // namespace
