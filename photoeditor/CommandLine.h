#pragma once
// The photo editor's command line and the requests that later starts and the shell send to the
// running process: "[name(argument)]" texts with the names "cmd-line", "setdir", "open" and
// "edit".
//
// A request's folder travels with it: "setdir" names the folder of the sender for the rest of
// its connection, and relative paths of that sender resolve against it. The process's own
// current folder never changes, so one sender's folder cannot move another window's paths.
//
// Threads: the main thread only (the windows it opens live there).

#include <string>
#include <vector>

// What the command line asks of the program.
class ICommandLineHost {
public:
    virtual ~ICommandLineHost() = default;
    // An empty window, with the tip of the day when it is set to appear at start-up.
    virtual void OpenStartWindow() = 0;
    // temporary: 1 when the file came with "/[TEMP]".
    virtual void OpenPath(const std::string& path, int temporary) = 0;
    virtual void OpenFileList(const std::string& text, int flag) = 0;
    virtual void CloseAllWindows() = 0;
    virtual bool IsArchiveFile(const std::string& path) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    // The folder in which this suite writes list files; only list files in it are deleted.
    virtual std::string ListFileFolder() = 0;
};

// Words separated by spaces; a word that begins with a double quote runs to the next one.
std::vector<std::string> SplitCommandWords(const std::string& text);

// The mode bits of the association switch from its text: 1 without a colon; after it ":auto"
// clears bit 0, ":unused" sets bit 1, ":all" sets bit 2.
int AssociationModeFromText(const std::string& text);
// True for a command line that is the association switch (its first nine characters, exact case).
bool IsAssociationSwitch(const std::string& text);

// Runs a command line; folder is the sender's folder against which relative paths resolve.
// 1, or 0 when nothing was opened ("/kill", no word naming a file).
int ProcessCommandLine(const std::string& text, const std::string& folder, ICommandLineHost& host);

// The name and argument of a request "[name(argument)]": false when "[" or "(" is missing,
// "(" comes before "[", no ")" follows, or the name has 32 characters or more.
struct RequestText {
    std::string name;
    std::string argument;
};
bool ParseRequest(const std::string& data, RequestText* request);

// One connection's state: the sender's folder named by "setdir".
struct RequestSender {
    std::string folder;
};

// The longest path an "open" or "edit" request may carry.
inline constexpr std::size_t kMaxRequestPath = 263;

// Runs one request; true when it was processed (the acknowledgement), false for an unknown
// name, a malformed text or a refused path.
bool ExecuteRequest(const std::string& data, RequestSender& sender, ICommandLineHost& host);

// The path made absolute against the folder and cleaned of "." and ".." parts.
std::string FullPathAgainst(const std::string& path, const std::string& folder);
