// The browser frame's outside programs: the external editors' argument vectors and list file,
// the desktop's open and edit applications, the synchronisation wizard, settings file and
// program, the one disc wizard of the desktop, and the help topic of F1.

#include "browser/BrowserExternal.h"
#include "browser/tests/EverydayTestSupport.h"
#include "platform/files/Volumes.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"
#include "testsupport/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace browsertest {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ExternalPrograms : public EverydayFixture {
protected:
    // An editor program file (it need not run: the launcher only records).
    PhotoEditor Editor(const std::string& name, int multiple, int version = 0)
    {
        PhotoEditor editor;
        editor.path = WriteFile("bin/" + name);
        editor.name = name;
        editor.multipleFiles = multiple;
        editor.version = version;
        return editor;
    }
};

TEST_F(ExternalPrograms, EditorsGetEveryPictureAsAnArgumentOrInAListFile)
{
    const std::string a = WriteFile("a.jpg"), quoted = WriteFile("say \"cheese\".jpg"), c = WriteFile("c d.jpg");
    CBrowser& browser = OpenFrame();
    struct Case {
        const char* what;
        int multiple;
        int version;
        std::vector<std::string> pictures;
        std::vector<std::string> expectedArguments; // after the program; "LIST" stands for the list file
    };
    const Case cases[] = {
        {"several files without a list", 1, 0, {a, quoted, c}, {a, quoted, c}},
        {"several files, version 3.02 takes no list", 1, 302, {a, c}, {a, c}},
        {"a list editor with two pictures", 1, 310, {a, quoted}, {"/FileList", "LIST"}},
        {"a list editor with one picture", 1, 310, {c}, {c}},
        {"one file only", 0, 0, {quoted, a}, {quoted}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PhotoEditor editor = Editor("editor", test.multiple, test.version);
        tools_->startedPrograms.clear();
        EXPECT_EQ(browser.LaunchEditor(Entries(test.pictures), editor), ERROR_SUCCESS);
        ASSERT_EQ(tools_->startedPrograms.size(), 1u);
        const std::vector<std::string>& argv = tools_->startedPrograms[0];
        ASSERT_EQ(argv.size(), test.expectedArguments.size() + 1);
        EXPECT_EQ(argv[0], editor.path);
        for (std::size_t i = 0; i < test.expectedArguments.size(); ++i) {
            if (test.expectedArguments[i] != "LIST") {
                EXPECT_EQ(argv[i + 1], test.expectedArguments[i]);
                continue;
            }
            const std::string list = argv[i + 1];
            EXPECT_EQ(list.rfind(shell::GetSpecialFolder(shell::SpecialFolder::Cache) + "/", 0), 0u) << list;
            EXPECT_EQ(ReadAll(list), test.pictures[0] + "\r\n" + test.pictures[1] + "\r\n");
            struct stat info {};
            ASSERT_EQ(stat(list.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
}

TEST_F(ExternalPrograms, OnlyTheMakersNewerEditorsTakeAList)
{
    PhotoEditor self = Editor("Lumvex7", 1, 400);
    self.self = 1;
    PhotoEditor older = Editor("QORPhotoEditor3", 1);
    std::ofstream(older.path + ".version") << "3.0.2\n";
    PhotoEditor newer = Editor("Quendral3", 1);
    std::ofstream(newer.path + ".version") << "3.1.0\n";
    PhotoEditor other = Editor("gimp", 1);
    std::ofstream(other.path + ".version") << "9.9.9\n";
    EXPECT_FALSE(AcceptsFileList(self)) << "never the program itself";
    EXPECT_FALSE(AcceptsFileList(older));
    EXPECT_TRUE(AcceptsFileList(newer));
    EXPECT_EQ(newer.version, 310) << "the version is kept once read";
    EXPECT_FALSE(AcceptsFileList(other)) << "only the maker's editors state a version";
}

TEST_F(ExternalPrograms, OpenAndEditGoToTheDesktopAndAFileWithoutApplicationSaysSo)
{
    const std::string a = WriteFile("a.jpg");
    const std::string folder = MakeFolder("folder");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    EXPECT_TRUE(Enabled(browser, ID_OPEN_WITH_PROGRAM));
    browser.RouteCommand(ID_OPEN_WITH_PROGRAM);
    browser.RouteCommand(ID_EDIT_WITH_PROGRAM);
    EXPECT_EQ(tools_->desktopOpens,
              (std::vector<std::pair<std::string, std::string>>{{a, "open"}, {a, "edit"}}));
    EXPECT_TRUE(messages.empty());

    tools_->desktopResult = ERROR_FILE_NOT_FOUND;
    browser.RouteCommand(ID_OPEN_WITH_PROGRAM);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(IDS_NO_APPLICATION));

    List(browser, Entries({folder}), {0});
    EXPECT_FALSE(Enabled(browser, ID_OPEN_WITH_PROGRAM)) << "a folder is no file";
    browser.RouteCommand(ID_OPEN_WITH_PROGRAM);
    EXPECT_EQ(tools_->desktopOpens.size(), 3u);
}

// The settings file as Python's configparser reads it: "key=value" lines of section Settings.
std::map<std::string, std::string> ReadWithConfigParser(const std::string& file)
{
    const std::string script = "import configparser,sys\n"
                               "c=configparser.ConfigParser(interpolation=None)\n"
                               "c.optionxform=str\n"
                               "c.read(sys.argv[1],encoding='utf-8')\n"
                               "[print(k+'\\t'+v) for k,v in c['Settings'].items()]\n";
    std::string output;
    EXPECT_TRUE(shell::RunProcessForOutput({"python3", "-c", script, file}, &output));
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
}

TEST_F(ExternalPrograms, TheSyncWizardStartsFromTheSelectedFolderAndWritesItsProject)
{
    const std::string source = MakeFolder("holiday");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({source}), {0});
    Focus(browser, browser.GetFileList());
    tools_->dialogAnswer = [&](ExternalDialogRequest& request) -> int {
        if (request.kind != ExternalDialog::SyncWizard)
            return kToolCancel;
        request.projectName = "Holiday sync";
        request.sync.conflictResult = 2;
        request.sync.sourcePath = source;
        request.sync.destinationPath = "//server/share/holiday";
        request.sync.logFilePath = "/tmp/sync log.txt";
        request.sync.stopOnErrors = 1;
        request.sync.autoReplaceOldFiles = 0;
        request.sync.logFileDetails = 1;
        request.sync.showCompletionDialog = 1;
        request.sync.destinationSignature = 77; // the frame decides it
        request.syncNow = true;
        return kWizardFinish;
    };
    browser.RouteCommand(ID_SYNC_CREATE);
    const auto wizards = tools_->DialogsOf(ExternalDialog::SyncWizard);
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0].texts, std::vector<std::string>{source});

    const std::map<std::string, std::string> expected = {
        {"ConflictResult", "2"},      {"srcpath", source},     {"dstpath", "//server/share/holiday"},
        {"LogFilePath", "/tmp/sync log.txt"}, {"StopOnErrors", "1"}, {"AutoReplaceOldFiles", "0"},
        {"LogFileDetails", "1"},      {"ShowCompletionDiag", "1"}, {"DestDriveSignature", "0"},
        {"syncname", "Holiday sync"},
    };
    EXPECT_EQ(ReadWithConfigParser(SyncSettingsFolder() + "/Holiday sync.ini"), expected);
    EXPECT_EQ(tools_->startedPrograms,
              (std::vector<std::vector<std::string>>{{kSyncProgram, kSyncProgramToken, "Holiday sync.ini"}}));
    EXPECT_TRUE(messages.empty());

    // A program that cannot start says so; with a file selected there is no suggested source.
    const std::string file = WriteFile("a.jpg");
    List(browser, Entries({file}), {0});
    tools_->startResult = ERROR_FILE_NOT_FOUND;
    browser.RouteCommand(ID_SYNC_CREATE);
    EXPECT_EQ(tools_->DialogsOf(ExternalDialog::SyncWizard).back().texts, std::vector<std::string>{""});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(IDS_SYNC_START_FAILED));
}

// Where the suite was built or installed, "synchronise now" starts the suite's own program
// beside the browser, before one an installer registered elsewhere.
TEST_F(ExternalPrograms, SynchroniseNowStartsTheSuitesProgramBesideTheBrowser)
{
    const std::string built = LUMVEX_SYNC_PROGRAM;
    modules::SetSuiteProgramFolder(built.substr(0, built.rfind('/')));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(kAppPathsKey) + "\\sync.exe").c_str(), KEY_WRITE, &key),
              ERROR_SUCCESS);
    const std::string installed = "/opt/lumvex/lumvex-sync";
    RegSetValueEx(key, "", REG_SZ, reinterpret_cast<const BYTE*>(installed.c_str()), DWORD(installed.size() + 1));
    RegCloseKey(key);
    const std::string source = MakeFolder("trip");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({source}), {0});
    tools_->dialogAnswer = [&](ExternalDialogRequest& request) -> int {
        if (request.kind != ExternalDialog::SyncWizard)
            return kToolCancel;
        request.projectName = "Trip";
        request.sync.sourcePath = source;
        request.sync.destinationPath = MakeFolder("copy");
        request.syncNow = true;
        return kWizardFinish;
    };
    browser.RouteCommand(ID_SYNC_CREATE);
    RegDeleteTree(HKEY_LOCAL_MACHINE, kAppPathsKey);
    EXPECT_EQ(tools_->startedPrograms, (std::vector<std::vector<std::string>>{{built, kSyncProgramToken, "Trip.ini"}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExternalPrograms, ASyncProjectNameNeverLeavesTheSettingsFolder)
{
    const std::string folder = MakeFolder("sync");
    SyncSettings settings;
    for (const char* name : {"../escaped", "a/b", "", ".hidden", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteSyncSettingsFile(settings, name, folder));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("escaped.ini")));
    EXPECT_TRUE(WriteSyncSettingsFile(settings, "plain", folder));
    EXPECT_TRUE(std::filesystem::exists(folder + "/plain.ini"));
}

TEST_F(ExternalPrograms, TheDriveSignatureIsTheLocalVolumesSerialAndZeroOnTheNetwork)
{
    files::VolumeInfo local;
    local.serial = 0xCAFE1234u;
    files::VolumeInfo network = local;
    network.network = true;
    EXPECT_EQ(SyncDriveSignatureOf(local), static_cast<std::int32_t>(0xCAFE1234u)) << "kept as the signed word";
    EXPECT_EQ(SyncDriveSignatureOf(network), 0);
    for (const char* path : {"", "\\\\server\\share", "//server/share"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(SyncDriveSignature(path), 0);
    }
    files::VolumeInfo here;
    ASSERT_EQ(files::GetVolumeInfo(dir_.path(), &here), ERROR_SUCCESS);
    EXPECT_EQ(SyncDriveSignature(dir_.path()), SyncDriveSignatureOf(here));

    // The block carries the signature at its end, the paths zero-ended at their offsets.
    SyncSettings settings;
    settings.conflictResult = 3;
    settings.sourcePath = std::string(400, 's');
    settings.destinationSignature = -2;
    const std::vector<BYTE> block = settings.ToBlock();
    ASSERT_EQ(block.size(), 804u);
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[4 + 258], 's');
    EXPECT_EQ(block[4 + 259], 0) << "a long path is cut and ended";
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 800, block.end()), (std::vector<BYTE>{0xFE, 0xFF, 0xFF, 0xFF}));
}

// A project of the sync list is synchronised from its stored block; a block that is not a
// whole one (the catalogue keeps any length) is read no further than its end and runs nothing.
TEST_F(ExternalPrograms, ASyncProjectRunsFromItsWholeBlockOnly)
{
    constexpr UINT kFirstSyncProject = 25000;
    SyncSettings settings;
    settings.conflictResult = 1;
    settings.sourcePath = "/pictures/trip";
    settings.destinationPath = std::string(300, 'd');
    settings.stopOnErrors = 7; // any non-zero switch is written as 1
    settings.showCompletionDialog = 1;
    settings.destinationSignature = -5;
    const std::vector<BYTE> whole = settings.ToBlock();
    const auto project = [](const std::string& name, const std::vector<BYTE>& block) {
        CDBSyncDeviceRec record;
        record.name = name;
        record.isPush = 1;
        record.isPull = 255;
        if (!block.empty()) // the record keeps a copy of exactly that length
            record.SetData(block.data(), static_cast<std::int32_t>(block.size()));
        return record;
    };
    const std::vector<BYTE> shortBlock(whole.begin(), whole.begin() + 803);
    const std::vector<CDBSyncDeviceRec> list = {project("no block", {}), project("short", shortBlock),
                                                project("whole", whole), project("../away", whole)};
    CBrowser& browser = OpenFrame();
    browser.SetSyncListForTests([list](std::vector<CDBSyncDeviceRec>* out) {
        *out = list;
        return true;
    });

    browser.RouteCommand(kFirstSyncProject + 1);
    const std::map<std::string, std::string> expected = {
        {"ConflictResult", "1"},      {"srcpath", "/pictures/trip"},  {"dstpath", std::string(259, 'd')},
        {"LogFilePath", ""},          {"StopOnErrors", "1"},          {"AutoReplaceOldFiles", "0"},
        {"LogFileDetails", "0"},      {"ShowCompletionDiag", "1"},    {"DestDriveSignature", "-5"},
        {"syncname", "whole"},
    };
    EXPECT_EQ(ReadWithConfigParser(SyncSettingsFolder() + "/whole.ini"), expected);
    EXPECT_EQ(tools_->startedPrograms,
              (std::vector<std::vector<std::string>>{{kSyncProgram, kSyncProgramToken, "whole.ini"}}));

    tools_->startedPrograms.clear();
    for (UINT id : {kFirstSyncProject + 0, kFirstSyncProject + 2, kFirstSyncProject + 3}) {
        SCOPED_TRACE(id);
        browser.RouteCommand(id);
    }
    EXPECT_TRUE(tools_->startedPrograms.empty()) << "a short block, a name outside the folder, no such project";

    // The program the installer registered is the one started.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(kAppPathsKey) + "\\sync.exe").c_str(), KEY_WRITE, &key),
              ERROR_SUCCESS);
    const std::string installed = "/opt/lumvex/lumvex-sync";
    RegSetValueEx(key, "", REG_SZ, reinterpret_cast<const BYTE*>(installed.c_str()), DWORD(installed.size() + 1));
    RegCloseKey(key);
    browser.RouteCommand(kFirstSyncProject + 1);
    RegDeleteTree(HKEY_LOCAL_MACHINE, kAppPathsKey);
    EXPECT_EQ(tools_->startedPrograms,
              (std::vector<std::vector<std::string>>{{installed, kSyncProgramToken, "whole.ini"}}));
    EXPECT_FALSE(std::filesystem::exists(SyncSettingsFolder() + "/short.ini"));
    EXPECT_FALSE(std::filesystem::exists(SyncSettingsFolder() + "/../away.ini"));
    EXPECT_TRUE(messages.empty());

    SyncSettings read;
    EXPECT_FALSE(SyncSettings::FromBlock(shortBlock.data(), shortBlock.size(), &read));
    EXPECT_FALSE(SyncSettings::FromBlock(nullptr, 804, &read));
}

TEST_F(ExternalPrograms, CreatePdfRunsTheWizard)
{
    constexpr UINT kCreatePdf = 2535;
    CBrowser& browser = OpenFrame();
    EXPECT_TRUE(browser.RouteCommand(kCreatePdf));
    EXPECT_EQ(tools_->DialogsOf(ExternalDialog::PdfWizard).size(), 1u);
}

TEST_F(ExternalPrograms, OneDiscWizardRunsAtATimeEvenAcrossProcesses)
{
    CBrowser& first = OpenFrame();
    CBrowser& second = OpenFrame();
    int wizards = 0;
    tools_->dialogAnswer = [&](ExternalDialogRequest& request) -> int {
        if (request.kind == ExternalDialog::DiscWizard && ++wizards == 1)
            second.RouteCommand(ID_CREATE_DISC); // while the first wizard is open
        return kToolCancel;
    };
    first.RouteCommand(ID_CREATE_DISC);
    EXPECT_EQ(wizards, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(IDS_DISC_WIZARD_RUNNING));
    second.RouteCommand(ID_CREATE_DISC);
    EXPECT_EQ(wizards, 2) << "the wizard may run again once the first has closed";

    // Another process holds the wizard's object.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex held;
        const char made = held.Create(kDiscWizardObjectName) == ERROR_SUCCESS ? 1 : 0;
        (void)!write(ready[1], &made, 1);
        char done = 0;
        (void)!read(release[0], &done, 1);
        _exit(0);
    }
    char made = 0;
    ASSERT_EQ(read(ready[0], &made, 1), 1);
    ASSERT_EQ(made, 1);
    first.RouteCommand(ID_CREATE_DISC);
    const char done = 1;
    (void)!write(release[1], &done, 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
    EXPECT_EQ(wizards, 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], BrowserString(IDS_DISC_WIZARD_RUNNING));
}

TEST_F(ExternalPrograms, PrintCommandsHandTheSelectionToTheirDialog)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a}), {});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_PRINT);
    EXPECT_TRUE(tools_->DialogsOf(ExternalDialog::Print).empty()) << "nothing selected, nothing printed";
    List(browser, Entries({a}), {0});
    for (UINT id : {ID_PRINT, ID_PRINT_CONTACT_SHEET})
        browser.RouteCommand(id);
    const auto prints = tools_->DialogsOf(ExternalDialog::Print);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].values, std::vector<int>{ID_PRINT});
    EXPECT_EQ(prints[0].paths, std::vector<std::string>{a});
    EXPECT_EQ(prints[0].print.settingsKey, "Software\\Qor Systems\\Lumvex\\70\\PrintOptions");
    EXPECT_EQ(prints[0].print.layoutHelpFile, "Tessaline3_CS.chm");
    EXPECT_EQ(prints[1].print.layoutHelpFile, "") << "only the Print command names the layout's help";
}

// The device detector is a program the suite does not build: greyed where the suite has none
// beside the browser, and where it has one, that one is started.
TEST_F(ExternalPrograms, TheDeviceDetectorIsOfferedOnlyWhereTheSuiteHasItsProgram)
{
    constexpr UINT kDeviceDetector = 2413;
    CBrowser& browser = OpenFrame();
    CmdUI before(kDeviceDetector);
    browser.RouteUpdate(before);
    EXPECT_FALSE(before.IsEnabled());
    browser.RouteCommand(kDeviceDetector);
    EXPECT_TRUE(tools_->startedPrograms.empty());

    testsupport::TempDir programs("detector-programs");
    const std::string detector = programs.file("plugwatch");
    std::ofstream(detector) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(detector.c_str(), 0755), 0);
    modules::SetSuiteProgramFolder(programs.path());
    CmdUI after(kDeviceDetector);
    browser.RouteUpdate(after);
    EXPECT_TRUE(after.IsEnabled());
    browser.RouteCommand(kDeviceDetector);
    EXPECT_EQ(tools_->startedPrograms, (std::vector<std::vector<std::string>>{{detector}}));
}

} // namespace
} // namespace browsertest
