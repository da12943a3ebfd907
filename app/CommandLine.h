#pragma once
// The program's command line: what a start shows (files in a viewer, folders in a browser,
// a browser for an empty line) and the switches for printing, slide shows, folder
// synchronisation, devices and offline-disc catalogues. The same parser runs every command
// line that a later start hands over through the mailbox.
//
// A command line is one text: blanks separate tokens, a token that starts with a double quote
// runs to the next one. The program's own argument vector is joined into that form first
// (JoinCommandLine); an argument that holds a double quote cannot be carried faithfully and is
// refused with a message rather than split into other names. Paths are never cut: a path
// longer than kMaxCommandLinePath is refused with a message.
//
// Threads: user-interface thread only.

#include "app/AppParts.h"
#include "browser/Browser.h"
#include "platform/base/Types.h"
#include "platform/icm/DeviceIcm.h"
#include "platform/resources/Resources.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

class CLumvexApp;
class Viewer;

// Messages to the frames.
enum : UINT {
    WM_VIEWER_OPEN = 1034, // sent to a viewer, payload ViewerOpenRequest
};
// WM_DEVICE_REQUEST and WM_OFFLINE_DISC_REQUEST go to a browser with a DeviceRequest
// (browser/Browser.h).

// The longest path a command line may name, in bytes.
inline constexpr std::size_t kMaxCommandLinePath = 4095;

// Runs the print dialog modally on the entries: as an image list or as directory entries
// (by default the application's print dialogs).
using PrintRunner =
    std::function<void(const PrintRequest& request, const std::vector<std::string>& entries, bool imageList)>;

// The tokens of a command-line text.
std::vector<std::string> SplitCommandLine(const std::string& text);
// The arguments as one command-line text (arguments with blanks, or empty ones, in double
// quotes). False, with *refused set to the argument, when an argument holds a double quote.
bool JoinCommandLine(const std::vector<std::string>& arguments, std::string* text, std::string* refused = nullptr);
// The arguments with every path (an argument that is not a switch, so a folder after "/sync"
// as well) made absolute against this process's working folder, so that another process
// finds the same files; switches and absolute paths (both begin with "/") stay as given.
std::vector<std::string> WithAbsolutePaths(const std::vector<std::string>& arguments);

// The switches that hold for the viewer of one command line only.
struct ViewerSwitches {
    int fullScreen = 0;
    int slideShow = 0;
    int sequenceGiven = 0;
    int sequence = 0;
};

// What a command line asks of the running program: the program's windows, or a stand-in that
// notes the requests (the command lines' fuzz target). Paths come absolute.
class ICommandLineHost {
public:
    virtual ~ICommandLineHost() = default;
    // A browser in the folder (its default folder for none), brought forward.
    virtual bool OpenBrowser(const char* folder) = 0;
    // The viewer shown and brought forward.
    virtual bool ShowViewer() = 0;
    // Every frame closed, then the tray window.
    virtual void CloseProgram() = 0;
    // Whether an archive plug-in claims the extension (without its dot, any case).
    virtual bool IsArchiveExtension(const std::string& extension) = 0;
    // Posted to the active browser, or to a new one.
    virtual bool PostToBrowser(UINT message, DeviceRequest request) = 0;
    // The files opened in a viewer with the switches.
    virtual bool OpenInViewer(const std::vector<std::string>& files, bool forEditor, const ViewerSwitches& switches) = 0;
    // The folder synchronised in a viewer with the switches: 1 done, 0 no viewer, -1 the folder
    // cannot be synchronised.
    virtual int SynchroniseFolder(const std::string& folder, const ViewerSwitches& switches) = 0;
    // The print dialog on the entries, modally.
    virtual void Print(const PrintRequest& request, const std::vector<std::string>& entries, bool imageList) = 0;
    // A message box of the program with the text.
    virtual void Tell(const std::string& text, UINT icon) = 0;
};

class CommandLine : public ICommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(PrintRunner print) : print_(std::move(print)) {}

    // Joins the arguments and runs them; 0 ends a freshly started program.
    int Run(CLumvexApp& app, const std::vector<std::string>& arguments) override;
    int RunText(CLumvexApp& app, const std::string& commandLine);
    int RunText(ICommandLineHost& host, const std::string& commandLine);

    int fullScreen = 0;
    int slideShow = 0;
    int sequenceGiven = 0;
    int sequence = 0;

private:
    int DetectDevice(ICommandLineHost& host, const std::string& text);
    int CreateOfflineDisc(ICommandLineHost& host, const std::string& text);
    ViewerSwitches Switches() const;
    int Synchronise(ICommandLineHost& host, const std::string& folder);
    int Print(ICommandLineHost& host, const std::vector<std::string>& files, bool imageList);
    int Refuse(ICommandLineHost* host, UINT textId, const std::string& detail, UINT icon);

    PrintRunner print_;
};
