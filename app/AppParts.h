#pragma once
// What the application object asks of the parts that start with it or come later: the
// single-instance guard, the command line, the catalogue client, the archive plug-ins' claims
// on file extensions, and the print, screen capture and about dialogs. (Each window's
// data-manager context is the data manager's own.) Each is reached
// through a small interface holding only the operations that start-up, the windows and
// shut-down call; the simple forms here run until the full parts take their places.
//
// Threads: user-interface thread, except where an operation says otherwise.

#include "model/DataManagerContext.h"
#include "plugins/host/PlugInManager.h"
#include "printing/PrintEntries.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLumvexApp;
class CDBNotificationHandlers;
struct AboutBoxInfo;
struct CaptureSettingsRequest;

// Keeps the program to one instance per user.
class IInstanceGuard {
public:
    virtual ~IInstanceGuard() = default;
    // False when another instance runs; the arguments have then been handed to it.
    virtual bool SetUp(const char* rootKey, const std::vector<std::string>& arguments) = 0;
    virtual bool IsFirstInstance() const = 0;
    // Start-up is complete: commands that later instances queued meanwhile run now.
    virtual void StartupComplete() = 0;
    virtual void Stop() = 0;
    virtual void SetBusy(int busy) = 0;
    // Runs one mailbox command ("[verb(argument)]"); its result, 0 when it was ignored.
    virtual int Dispatch(const std::string& text) { return 0; }
};

// The program's command line; its result is start-up's (0 ends the program).
class ICommandLine {
public:
    virtual ~ICommandLine() = default;
    virtual int Run(CLumvexApp& app, const std::vector<std::string>& arguments) = 0;
};

// The catalogue client and its facade.
class ICatalogueService {
public:
    // CreateCatalog's answers.
    enum : int { kNoCatalogue = 512, kCreated = 513, kOpened = 622 };

    virtual ~ICatalogueService() = default;
    // Registers the program's receiver of change notices and starts the client layer; 1 when
    // the layer started.
    virtual int StartClientLayer(CDBNotificationHandlers* handlers) = 0;
    // Brings an older catalogue at the path to the current version before anything else opens
    // it; a status (none when there is no catalogue service).
    virtual int UpgradeCatalog(const std::string& path) { return kNoCatalogue; }
    // Creates or opens the catalogue at the path.
    virtual int CreateCatalog(const std::string& path) = 0;
    // The default excluded folders of a new catalogue.
    virtual void SetUpNewCatalogueExclusions(CDataManagerContext* context) = 0;
    // Refills the program's table of catalogue folder roots.
    virtual void ReloadFolderRoots(CDataManagerContext* context) = 0;
    // Stops the notification hook-up, then the request and connection managers. Safe to call
    // when nothing was started.
    virtual void Stop() = 0;
};

// Which file extensions the archive plug-ins claim: a path with such an extension is a
// container that a browser opens, not a picture for the viewer.
class IArchiveClaims {
public:
    virtual ~IArchiveClaims() = default;
    // The extension without its dot, in any case.
    virtual bool ClaimsExtension(const std::string& extension) = 0;
};

// Which of printing's ways in a print command takes.
enum class PrintEntry { DirEntries, ImageList, ContactSheet, ExportContactSheet, EditedImage };

// The print dialog of the printing subsystem, run modally on the paths' directory entries.
class IPrintDialogs {
public:
    virtual ~IPrintDialogs() = default;
    // The paths' entries come from the context (one of the run's own when none is given); with
    // EditedImage the edited pictures print in place of the files.
    virtual void Print(PrintEntry entry, const PrintRequest& request, CDataManagerContext* context,
                       const std::vector<std::string>& paths, const std::vector<QImage>& edited = {}) = 0;
};

// The screen capture's settings dialog, run modally.
class ICaptureSettingsDialog {
public:
    virtual ~ICaptureSettingsDialog() = default;
    virtual void Run(const CaptureSettingsRequest& request) = 0;
};

// The about box, shown modally from its description.
class IAboutBox {
public:
    virtual ~IAboutBox() = default;
    virtual void Show(const AboutBoxInfo& info) = 0;
};

// The forms that serve until the full parts exist.
namespace appparts {

// Printing's entries over the program's picture plug-ins.
class PrintDialogs : public IPrintDialogs {
public:
    explicit PrintDialogs(std::function<PlugInManager*()> plugIns) : plugIns_(std::move(plugIns)) {}
    void Print(PrintEntry entry, const PrintRequest& request, CDataManagerContext* context,
               const std::vector<std::string>& paths, const std::vector<QImage>& edited = {}) override;

private:
    std::function<PlugInManager*()> plugIns_;
};

// The screen-capture settings dialog of acquire/: the frames, the editor and the folder of the
// request fill its buffers; the capture library tells the tray window (message 1801). Save As
// runs with the program's plug-ins once they are loaded.
class CaptureSettingsDialog : public ICaptureSettingsDialog {
public:
    explicit CaptureSettingsDialog(std::function<PlugInManager*()> plugIns) : plugIns_(std::move(plugIns)) {}
    void Run(const CaptureSettingsRequest& request) override;

private:
    std::function<PlugInManager*()> plugIns_;
};

// The program's about box (dialog 6501) from its description.
class SimpleAboutBox : public IAboutBox {
public:
    void Show(const AboutBoxInfo& info) override;
};

// The program's archive managers claim what an enabled one lists; nothing before the plug-ins
// are loaded (the manager answers null).
class PlugInArchiveClaims : public IArchiveClaims {
public:
    explicit PlugInArchiveClaims(std::function<PlugInManager*()> manager) : manager_(std::move(manager)) {}
    bool ClaimsExtension(const std::string& extension) override
    {
        PlugInManager* manager = manager_ ? manager_() : nullptr;
        return manager && manager->IsArchiveExtension(extension.c_str()) != 0;
    }

private:
    std::function<PlugInManager*()> manager_;
};

// There is no catalogue service yet: the client layer starts and the facade answers
// kNoCatalogue, so windows open without a catalogue.
class NoCatalogue : public ICatalogueService {
public:
    int StartClientLayer(CDBNotificationHandlers* handlers) override { return 1; }
    int CreateCatalog(const std::string& path) override { return kNoCatalogue; }
    void SetUpNewCatalogueExclusions(CDataManagerContext* context) override {}
    void ReloadFolderRoots(CDataManagerContext* context) override {}
    void Stop() override {}
};

// The catalogue service's facade: starts the process's communication layer with the program's
// notice sink, creates or opens the catalogue through it and shuts it down at exit. Used in
// place of NoCatalogue once the business layer has installed the connection factory of the
// process's connection manager (MakeCatalogueService).
class FacadeCatalogue : public ICatalogueService {
public:
    int StartClientLayer(CDBNotificationHandlers* handlers) override;
    int UpgradeCatalog(const std::string& path) override;
    int CreateCatalog(const std::string& path) override;
    // Keeps the default folders (system, browser caches, temporary) out of a new catalogue.
    void SetUpNewCatalogueExclusions(CDataManagerContext* context) override;
    // The folder model's map of the catalogue's folder roots, from the catalogue: a run finds
    // the roots of the runs before, and with them the folder records below them.
    void ReloadFolderRoots(CDataManagerContext* context) override;
    void Stop() override;

private:
    bool started_ = false;
};

// The facade when catalogue connections can be made, else NoCatalogue.
std::unique_ptr<ICatalogueService> MakeCatalogueService();

} // namespace appparts
