#pragma once
// What the browser frame uses from outside itself behind interfaces of its own, so that tests
// can give stand-ins: the audio-annotation player, the command-extension and pane-extension
// plug-ins, and the online-services client the browsers share.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDirRefTable;
class CommandExtensionTable;
class IBrowser;
struct CxpCommandRecord;

// The audio-annotation player as the frame uses it (the viewer's AudioNotePlayer on the
// desktop; tests give their own). Notices to the callback: 1 playing, 2 ended by itself,
// 3 stopped.
class IBrowserAudioPlayer {
public:
    using Callback = void (*)(void* context, int code);
    virtual ~IBrowserAudioPlayer() = default;
    virtual bool Play(const std::string& wavePath, const char* imagePath, int tag, Callback callback, void* context) = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual const char* GetImagePath() const = 0;
    virtual int GetTag() const = 0;
};
std::unique_ptr<IBrowserAudioPlayer> MakeDesktopAudioPlayer();

// The command-extension plug-ins as the frame runs and enables them: the real table of the
// program's plug-in manager on the desktop, a stand-in in tests.
class IBrowserCommandExtensions {
public:
    virtual ~IBrowserCommandExtensions() = default;
    // The command's record; null when no plug-in command has the id.
    virtual const CxpCommandRecord* GetRecord(UINT commandId) = 0;
    // Runs the command for the entries; nonzero when the plug-in changed files. 0 without it.
    virtual int Run(HWND owner, const CDirRefTable& entries, UINT commandId, IBrowser* browser) = 0;
    // Whether a plug-in module of the name is loaded, and runs its first command.
    virtual bool Knows(const char* fileName) = 0;
    virtual int RunByFileName(HWND owner, const CDirRefTable& entries, const char* fileName, IBrowser* browser) = 0;
    // The commands placed in the menu of the key (1 or 2) that no known row names, in table
    // order: (command id, menu text). None without a table.
    virtual std::vector<std::pair<UINT, std::string>> MenuItems(int key) { return {}; }
};
// Over the real table (which must outlive it).
std::unique_ptr<IBrowserCommandExtensions> MakeCommandExtensions(CommandExtensionTable& table);

// A pane-extension plug-in as the frame closes it: its pane window, its plug-in file name, and
// the plug-in's answer when asked to close (true: it closed and was released).
struct PaneExtension {
    UINT commandId = 0;
    std::string fileName;
    std::string paneName;
    QPointer<QWidget> window;
    std::function<bool()> close;
};

// The program-wide online-services client of the browsers: message 1048 forgets it.
void ForgetOnlineServicesClient();
bool IsOnlineServicesClientHeld();
