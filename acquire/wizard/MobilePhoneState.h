#pragma once
// MobilePhoneWizardState: one run of the phone wizard, which copies the pictures of a folder
// through which a phone's memory is reached into a destination folder (optionally into a new
// dated sub-folder, optionally removing the phone's copies afterwards) and remembers in its
// MobilePhoneStore what it copied, so that the next run copies only new or changed files.
//
// A copy thread, started with the state, copies the listed files in passes that the copy page
// starts, pauses and resumes through events; it posts the page WM_PHONE_COPIED (wParam: the
// copied number after the file) and WM_PHONE_PASS_DONE at the end of a pass.
//
// A file counts as copied only when its copy succeeded and the copy has the source's size;
// one that failed is not listed, recorded or removed from the phone, and is named in
// FailedFiles.
//
// Threads: the user-interface thread owns the state; the copy thread reaches the lists and
// the store only during a pass, while the user-interface thread waits for it or leaves them
// alone (CopiedPath is read after a WM_PHONE_COPIED, under the lock).

#include "acquire/wizard/MobilePhoneStore.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class IBrowser;
class QWidget;

enum : UINT { WM_PHONE_COPIED = 1224, WM_PHONE_PASS_DONE = 1225 };

// The wizard's settings below "MobilePhoneSync" in the user's settings.
struct MobilePhoneSettings {
    DWORD browseToFolder = 1;
    DWORD removePhotos = 0;
    DWORD createSubfolder = 1;
    std::string sourceFolder;
    std::string destinationFolder;

    void Load(const std::string& keyPath);
    void Save(const std::string& keyPath) const;
};

class MobilePhoneWizardState {
public:
    enum CopyMode { kContinue = 2, kNewRun = 3 };
    // Copies one file over an existing one; an error code of platform/files on failure.
    using CopyFunction = std::function<LONG(const std::string& from, const std::string& to)>;

    // keyPath: the settings key below HKEY_CURRENT_USER ("...\MobilePhoneSync").
    MobilePhoneWizardState(IBrowser* browser, std::string keyPath);
    // Saves the settings, stops the copy thread and commits the store.
    ~MobilePhoneWizardState();
    MobilePhoneWizardState(const MobilePhoneWizardState&) = delete;
    MobilePhoneWizardState& operator=(const MobilePhoneWizardState&) = delete;

    // Runs the wizard modally; ID_WIZFINISH after Finish.
    int Run(QWidget* parent);

    MobilePhoneSettings& Settings() { return settings_; }
    IBrowser* Browser() const { return browser_; }
    const std::string& KeyPath() const { return keyPath_; }

    // The welcome page's checks: the message to show, empty when the folders will do (the
    // destination is made when missing; error holds the system's text then).
    std::string CheckFolders(const std::string& phone, const std::string& destination, std::string* error) const;
    // The welcome page's Next after the checks: chooses the next copy mode and the copy-all
    // flag, stores the choices and, for a new run, makes the target folder.
    void AcceptFolders(const std::string& phone, const std::string& destination, bool subfolder, bool removePhotos,
                       bool changed);

    // The target: destination/yyyyMMdd_HHmmss with the sub-folder option (the destination
    // itself when that cannot be made), else the destination. False when the dated folder
    // could not be made.
    bool MakeTargetFolder();
    const std::string& TargetFolder() const { return target_; }
    int NextCopyMode() const { return nextMode_; }
    bool CopyAll() const { return copyAll_; }
    void SetCopyAll(bool on) { copyAll_ = on; }

    // Both answer the listed count.
    int ListAll();
    int ListNew();
    int ListedCount() const { return static_cast<int>(source_.size()); }
    // The copied number after the file, 0 when the store knew it, -1 for a bad index or a
    // failed copy.
    int CopyFile(int index);
    void RemoveSourceFiles();
    // The finish page's Finish: browse is the page's box.
    void Finish(bool browse);
    // Removes the target when it is the dated sub-folder and empty.
    void RemoveEmptyTarget();

    // ---- The copy thread
    // Pauses a running pass, then starts a pass that reports to notify.
    void StartPass(HWND notify);
    // Asks a running pass to stop after its current file and waits until the thread is idle.
    void Pause();
    // Only asks, without waiting, from any thread (the copy function's too); a Pause after it
    // waits for the pass and says whether it stopped before its end.
    void RequestPause() { pause_.Set(); }
    bool IsPaused() const { return paused_; }
    bool IsCopying() const;
    // Waits until the thread is idle (for tests and Cancel).
    void WaitIdle();

    int CopiedCount() const;
    std::string CopiedPath(int index) const;
    std::vector<int> CopiedIndices() const;
    std::vector<std::string> FailedFiles() const;

    MobilePhoneStore& Store() { return store_; }
    void SetCopyFunction(CopyFunction copy) { copy_ = std::move(copy); }

private:
    void ThreadMain();
    void RunPass();
    std::vector<MobilePhoneFile> ListSource() const;

    IBrowser* browser_;
    std::string keyPath_;
    MobilePhoneSettings settings_;
    MobilePhoneStore store_;
    std::string target_;
    bool targetIsDated_ = false;
    int nextMode_ = kNewRun;
    bool copyAll_ = false;
    bool firstNext_ = true;
    CopyFunction copy_;

    mutable std::mutex listMutex_;
    std::vector<MobilePhoneFile> source_;
    std::vector<std::string> copied_;
    std::vector<int> copiedIndices_;
    std::vector<std::string> failed_;

    Event start_{false, false};
    Event quit_{false, false};
    Event pause_{false, false};
    Event idle_{true, true};
    std::atomic<HWND> notify_{nullptr};
    std::atomic<bool> passRunning_{false};
    bool paused_ = false;
    std::thread thread_;
};
