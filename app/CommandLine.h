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

class CommandLine : public ICommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(PrintRunner print) : print_(std::move(print)) {}

    // Joins the arguments and runs them; 0 ends a freshly started program.
    int Run(CLumvexApp& app, const std::vector<std::string>& arguments) override;
    int RunText(CLumvexApp& app, const std::string& commandLine);

    int fullScreen = 0;
    int slideShow = 0;
    int sequenceGiven = 0;
    int sequence = 0;

private:
    int DetectDevice(CLumvexApp& app, const std::string& text);
    int PostToBrowser(CLumvexApp& app, UINT message, DeviceRequest request);
    int CreateOfflineDisc(CLumvexApp& app, const std::string& text);
    Viewer* ViewerWithSwitches(CLumvexApp& app);
    int Synchronise(CLumvexApp& app, const std::string& folder);
    int Print(CLumvexApp& app, const std::vector<std::string>& files, bool imageList);
    int Refuse(UINT textId, const std::string& detail, UINT icon);

    PrintRunner print_;
};
