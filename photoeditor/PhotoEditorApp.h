#pragma once
// The photo editor's application object: it fixes the product identity and the settings
// profile, keeps one process per user (a later start hands its command line to the running one
// and ends), starts the plug-in manager, runs the command line, serves later starts and ends
// the program when the last editor window has closed.
//
// Threads: the main thread only.

#include "photoeditor/CommandLine.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/RequestChannel.h"
#include "platform/sync/NamedSync.h"

#include <functional>
#include <memory>
#include <string>

class PlugInManager;
class PhotoshopFilterHost;

inline constexpr char kPhotoEditorInstanceMutex[] = "QORPhotoEditor-Instance";

class CQORPhotoEditorApp : public ICommandLineHost {
public:
    // Runs the file-association routine with the mode bits; without one set, SetFileAssociations
    // over the decoders' formats.
    using AssociationRoutine = std::function<void(int mode)>;

    CQORPhotoEditorApp();
    ~CQORPhotoEditorApp() override;

    // False when the program is to end at once: handed over, "/kill", "/uninstall",
    // "/setassoc...", or a command line that opened nothing.
    bool InitInstance(const std::string& commandLine, const std::string& folder);
    int ExitInstance();

    EditorWindowList& Windows() { return *windows_; }
    bool OwnsInstance() const { return ownsInstance_; }
    void SetAssociationRoutine(AssociationRoutine routine) { associations_ = std::move(routine); }
    // The mode of the switch's text handed to the association routine; answers 0.
    int RunAssociationSwitch(const std::string& text);
    // The machine's association request, applied once per user (the applied text is kept in
    // the user's settings, as users cannot remove the machine's value). True when applied now.
    bool ApplyMachineAssociationRequest();

    // $XDG_CACHE_HOME/QORPhotoEditor (mode 0700), made when missing.
    static std::string WorkFolder();
    // Deletes the plain files directly in the work folder, keeping links, folders, read-only
    // files and names beginning with a dot. Only the process that serves the user does it.
    void CleanWorkFolder();

    // ICommandLineHost
    void OpenStartWindow() override;
    void OpenPath(const std::string& path, int temporary) override;
    void OpenFileList(const std::string& text, int flag) override;
    void CloseAllWindows() override;
    bool IsArchiveFile(const std::string& path) override;
    void ShowWarning(const std::string& text) override;
    std::string ListFileFolder() override;

private:
    void StartPlugIns();

    NamedMutex instance_;
    bool ownsInstance_ = false;
    bool threadLibStarted_ = false;
    std::unique_ptr<RequestServer> server_;
    // The plug-ins outlive the windows whose image browsers use them.
    std::unique_ptr<PlugInManager> plugIns_;
    // The Photoshop-compatible filters of every window; ends after the windows.
    std::unique_ptr<PhotoshopFilterHost> photoshopFilters_;
    std::unique_ptr<EditorWindowList> windows_;
    bool plugInsFound_ = false;
    AssociationRoutine associations_;
};

// Shows a message box of the photo editor: every "%APPTITLE%" in the text becomes the product
// name.
int PhotoEditorMessageBox(const std::string& text, UINT type);

// The program's arguments as one command line; arguments with spaces are quoted.
std::string JoinArguments(int argc, char** argv);
