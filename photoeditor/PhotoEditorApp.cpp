#include "photoeditor/PhotoEditorApp.h"
#include "photoeditor/FileAssociations.h"
#include "photoeditor/frame/EditorFrame.h"

#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "editing/pages/FileSizeEstimate.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/PlugInFilters.h"
#include "platform/files/Paths.h"
#include "platform/shell/Help.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <strings.h>

namespace {

constexpr int kPhotoEditorPlugInKinds = 12; // decoders and encoders
constexpr char kAppliedAssociationValue[] = "SetAssocApplied";

bool IsWord(const std::string& text, const char* word)
{
    return strcasecmp(text.c_str(), word) == 0;
}

// Removable: a plain file (links are not followed), its owner may write it, no leading dot.
bool IsRemovableWorkFile(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.')
        return false;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (error || status.type() != std::filesystem::file_type::regular)
        return false;
    return (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

} // namespace

int PhotoEditorMessageBox(const std::string& text, UINT type)
{
    return MessageBox(nullptr, ReplaceAppTitle(text).c_str(), kPhotoEditorProductName, type);
}

std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!line.empty())
            line += ' ';
        line += argument.find(' ') != std::string::npos ? "\"" + argument + "\"" : argument;
    }
    return line;
}

CQORPhotoEditorApp::CQORPhotoEditorApp()
    : windows_(std::make_unique<EditorWindowList>([] {
          // The program ends once the closing window's own handling has returned.
          QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
      }))
{
}

namespace {

// Whether the program's help topics open this program's own pages through the opener set here.
bool g_ownHelpOpener = false;

// The program's help topics open the pages of its own help file, not the main program's; an
// opener already in place (a test's recorder) stays.
void UseOwnHelpFile()
{
    ProgramHelpOpener previous =
        SetProgramHelpOpener([](int topic) { return shell::OpenHelpPage(HelpFolderOf(kPhotoEditorHelpFile), topic); });
    g_ownHelpOpener = !previous;
    if (previous)
        SetProgramHelpOpener(std::move(previous));
}

} // namespace

CQORPhotoEditorApp::~CQORPhotoEditorApp()
{
    windows_.reset();
    if (photoshopFilters_)
        SetPhotoshopFilterCatalogue(nullptr);
    if (plugIns_)
        SetEstimatePlugInManager(nullptr);
}

bool CQORPhotoEditorApp::InitInstance(const std::string& commandLine, const std::string& folder)
{
    threadLibStarted_ = ThreadLib::Initialize() == ERROR_SUCCESS;
    if (IsWord(commandLine, "/uninstall")) {
        RemoveFileAssociations();
        return false;
    }
    ownsInstance_ = instance_.Create(kPhotoEditorInstanceMutex) == ERROR_SUCCESS;
    if (!ownsInstance_) {
        HandOverCommandLine(commandLine, folder);
        return false;
    }
    if (IsWord(commandLine, "/kill"))
        return false;
    UseOwnHelpFile();
    if (auto* app = Application::Instance()) {
        app->SetRegistryKey(kPhotoEditorCompanyName);
        app->SetProfileName(LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_PROFILE_NAME, 256).c_str());
    }
    InitCommonControlsAll();
    StartPlugIns();
    photoshopFilters_ = std::make_unique<PhotoshopFilterHost>(kPhotoEditorSettingsPath);
    SetPhotoshopFilterCatalogue(photoshopFilters_.get());
    ApplyMachineAssociationRequest();
    if (IsAssociationSwitch(commandLine))
        return RunAssociationSwitch(commandLine) != 0;
    server_ = std::make_unique<RequestServer>(*this);
    if (server_->Start() != ERROR_SUCCESS)
        PhotoEditorMessageBox("DDE registration failed", MB_OK | MB_ICONWARNING);
    return ProcessCommandLine(commandLine, folder, *this) != 0;
}

int CQORPhotoEditorApp::ExitInstance()
{
    if (server_)
        server_->Stop();
    windows_.reset();
    if (plugIns_)
        SetEstimatePlugInManager(nullptr);
    if (photoshopFilters_) {
        SetPhotoshopFilterCatalogue(nullptr);
        photoshopFilters_.reset();
    }
    if (threadLibStarted_)
        ThreadLib::Shutdown();
    threadLibStarted_ = false;
    if (g_ownHelpOpener)
        SetProgramHelpOpener({});
    g_ownHelpOpener = false;
    // Cleaned while the instance is still ours: a start that handed over never touches the
    // files of the process that serves.
    if (ownsInstance_)
        CleanWorkFolder();
    instance_.Close();
    ownsInstance_ = false;
    return 0;
}

void CQORPhotoEditorApp::StartPlugIns()
{
    if (plugIns_)
        return;
    plugIns_ = std::make_unique<PlugInManager>();
    PlugInHostRecord host;
    host.instance = PhotoEditorInstance();
    host.companyName = kPhotoEditorCompanyName;
    host.productName = kPhotoEditorProductName;
    host.flag = 1;
    plugIns_->Init(host);
    plugIns_->BeginUnattended();
    plugInsFound_ = plugIns_->ScanFolders(kPhotoEditorPlugInKinds) > 0;
    if (plugIns_->LoadPlugInByName("IDE_QORStd.zpm") != 0)
        PhotoEditorMessageBox(LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_NO_STANDARD_PLUGIN, 1024),
                              MB_OK | MB_ICONWARNING);
    plugIns_->DestroyWindow();
    windows_->SetPlugIns(plugIns_.get());
    // The crop and resize pages estimate the new file's size through these encoders.
    SetEstimatePlugInManager(plugIns_.get());
}

int CQORPhotoEditorApp::RunAssociationSwitch(const std::string& text)
{
    const int mode = AssociationModeFromText(text);
    if (associations_)
        associations_(mode);
    else if (plugIns_)
        SetFileAssociations(DecoderFormatsOf(*plugIns_), nullptr, mode,
                            QCoreApplication::applicationFilePath().toStdString());
    return 0;
}

bool CQORPhotoEditorApp::ApplyMachineAssociationRequest()
{
    RegKey machine;
    machine.OpenReadKey(HKEY_LOCAL_MACHINE, kPhotoEditorSettingsPath);
    std::unique_ptr<char[]> request(machine.ReadString("SetAssoc"));
    if (!request)
        return false;
    RegKey user;
    user.Open(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    std::unique_ptr<char[]> applied(user.ReadString(kAppliedAssociationValue));
    if (applied && std::string(applied.get()) == request.get())
        return false;
    RunAssociationSwitch(request.get());
    user.WriteString(kAppliedAssociationValue, request.get());
    return true;
}

std::string CQORPhotoEditorApp::WorkFolder()
{
    const std::string folder = files::Join(shell::GetSpecialFolder(shell::SpecialFolder::Cache), "QORPhotoEditor");
    files::CreateFolders(folder);
    std::error_code error;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    return folder;
}

void CQORPhotoEditorApp::CleanWorkFolder()
{
    std::error_code error;
    const std::string folder = WorkFolder();
    if (files::IsSymlink(folder))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (IsRemovableWorkFile(entry))
            std::filesystem::remove(entry.path(), error);
    }
}

void CQORPhotoEditorApp::OpenStartWindow()
{
    windows_->OpenNewWindow()->ShowTipAtStartup();
}

void CQORPhotoEditorApp::OpenPath(const std::string& path, int temporary)
{
    windows_->OpenPath(path, temporary);
}

void CQORPhotoEditorApp::OpenFileList(const std::string& text, int flag)
{
    windows_->OpenFileList(text, flag);
}

void CQORPhotoEditorApp::CloseAllWindows()
{
    windows_->CloseAllWindows();
}

bool CQORPhotoEditorApp::IsArchiveFile(const std::string& path)
{
    return plugIns_ && plugIns_->IsArchiveFile(path.c_str());
}

void CQORPhotoEditorApp::ShowWarning(const std::string& text)
{
    PhotoEditorMessageBox(text, MB_OK | MB_ICONWARNING);
}

std::string CQORPhotoEditorApp::ListFileFolder()
{
    return WorkFolder();
}
