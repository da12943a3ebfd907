#pragma once
// PlugInManager: the one object through which a program finds, describes, loads and calls its
// plug-ins. The host initialises it once with its identity and scans the plug-in folders for a
// mask of families; each "*.zpm" module found (the extension in any case) is examined once per
// family of the mask, described from the info cache in the settings while the module's size
// and time are unchanged, and otherwise loaded, initialised, described and unloaded again.
// Wrappers of valid plug-ins live in one table per family, sorted by the user's order and then
// by module file name; a module is loaded again by the first call that needs it.
//
// Settings ("Software\Qor Systems\PlugIns\V2", read from the user's hive, then the machine's;
// written to the machine's, else the user's): "HandleExceptions" (one byte, 1 when absent),
// "PIFolderV2" (the private plug-in folder; "PlugIns" beside the program when absent), the
// info caches under "InfoCache\AMP" ... "InfoCache\PXP" (value name: the module's path) and the
// quarantine (Quarantine.h). The shared folder is "PIFolder" of "Software\Qor Systems\PlugIns"
// (user, then machine); when absent it is the private folder.
//
// A process that dies inside a plug-in call leaves its call in the call journal; the next
// manager to start blames that plug-in on that file (the fault reaction runs for it once the
// plug-in is scanned again).
//
// Init does its work once: a host that loads more families later calls it again, while plug-ins
// keep the init record, fault reactions use the cache keys and running calls are journalled.
//
// Threads: Init, the scans, WriteInfoCaches and Shutdown run on the user-interface thread;
// snapshots, lookups and plug-in calls on any thread. Each table has its own lock and every
// read goes through a snapshot; wrappers are never removed before Shutdown, so pointers from a
// snapshot stay valid while the manager lives. A fault on a worker thread never builds a
// window there: unattended, the file is recorded without asking; otherwise the question goes
// to the user-interface thread (FaultQuestions.h) and the call answers its failure code.

#include "core/Locks.h"
#include "core/RegKey.h"
#include "core/SelectionProperties.h"
#include "core/Table.h"
#include "platform/modules/CallJournal.h"
#include "platform/resources/Resources.h"
#include "plugins/host/ArchivePlugIn.h"
#include "plugins/host/CameraPlugIn.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/ExtensionPlugIns.h"
#include "plugins/host/FaultQuestions.h"
#include "plugins/host/PlugIn.h"
#include "plugins/host/Quarantine.h"
#include "plugins/host/RegisteringWindow.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

// The host's identity, given to Init.
struct PlugInHostRecord {
    HINSTANCE instance = nullptr;
    const char* companyName = nullptr; // at most 35 bytes
    const char* productName = nullptr; // at most 27 bytes
    DWORD flag = 0;
    BYTE quiet = 0;
};

class PlugInManager {
public:
    // The families in the order of their tables and of every walk over them.
    enum FamilyIndex { kArchive, kCommand, kCamera, kDecoder, kEncoder, kPane, kFamilyCount };
    static constexpr const char* kKey = "Software\\Qor Systems\\PlugIns\\V2";
    static constexpr const char* kSharedKey = "Software\\Qor Systems\\PlugIns";
    static constexpr int kAllFamilies = -1;

    // Shows the fault dialog for a plug-in; false when none could be shown.
    using FaultDialog = std::function<bool(PlugIn& plugIn)>;

    PlugInManager();
    ~PlugInManager();
    PlugInManager(const PlugInManager&) = delete;
    PlugInManager& operator=(const PlugInManager&) = delete;

    // False when a name is missing or does not fit the init record; nothing else works then.
    // Once it has answered true, later calls change nothing and answer true.
    bool Init(const PlugInHostRecord& host);
    void SetHandleExceptions(BYTE on) { handleExceptions_ = on; }
    // The parent of the registering window.
    void SetRegisteringParent(HWND parent) { registering_.SetParent(parent); }
    void BeginUnattended() { unattended_ = 1; }
    void EndUnattended() { unattended_ = 0; }
    // While any suppression is in force a plug-in fault is written to the debugger output only,
    // never shown in its dialog (a long unattended job such as a catalogue scan). Nested jobs
    // each pair their own calls, so the first to end does not bring dialogs back for the other.
    void SuppressFaultDialogs() { ++faultDialogsSuppressed_; }
    void AllowFaultDialogs()
    {
        DWORD now = faultDialogsSuppressed_.load();
        while (now > 0 && !faultDialogsSuppressed_.compare_exchange_weak(now, now - 1)) {
        }
    }
    bool FaultDialogsSuppressed() const { return faultDialogsSuppressed_ != 0; }

    // Answers how many wrappers were added.
    int ScanFolders(int mask);
    int ScanFolder(int mask, const std::string& folder);
    int AddPlugInFile(int mask, const std::string& pathOrName);
    // Loads every wrapper of the module file name (without folder, any case): 0 when at least
    // one matched and all loaded, else -1.
    int LoadPlugInByName(const char* fileName);
    void WriteInfoCaches(int mask);
    // Sorts the archive-manager, camera, decoder and encoder tables by (order number, module
    // file name) again, each under its lock (after the settings sheet changed the order).
    void SortTables();
    // Makes the folder the private plug-in folder of this run and stores it as "PIFolderV2";
    // its modules are scanned at the next start.
    void SetPrivateFolder(const std::string& folder);
    // Removes the registering window after a scan.
    void DestroyWindow() { registering_.Destroy(); }
    const RegisteringWindow& GetRegisteringWindow() const { return registering_; }
    void Shutdown();
    // The settings sheet with a page per family of the mask (PlugInSettings.h); its result,
    // -1 when the mask selects no page. The quarantine dialog.
    int ShowOptionsSheet(HINSTANCE instance, QWidget* parent,
                         std::function<void(QWidget* window, int command, std::uintptr_t data)> help, int mask);
    void ShowQuarantineDialog(QWidget* parent);

    // Snapshots: the caller's table is emptied and filled with the family's wrappers in order;
    // it never owns them.
    void GetFamilySnapshot(FamilyIndex family, Table<PlugIn>& out);
    void GetAllSnapshot(Table<PlugIn>& out);
    void GetDecoders(Table<ID_PlugIn>& out);
    void GetEncoders(Table<IE_PlugIn>& out);
    void GetArchivePlugIns(Table<AM_PlugIn>& out);
    void GetCommandPlugIns(Table<CX_PlugIn>& out);
    void GetPanePlugIns(Table<PX_PlugIn>& out);
    void GetCameraPlugIns(Table<DC_PlugIn>& out);

    // ---- Lookups and the choice of decoder. Each walks a snapshot of one family in table
    // order and considers described wrappers only; extensions are compared without their dot
    // and case. Decoder lookups consider enabled decoders only and load nothing.

    // The extension of a path's file name (what follows the name's last '.'); "" when none. A
    // dot in a folder name does not count.
    static std::string GetFileExtension(const char* path);
    // The previous decoder first, then the enabled decoders that list the name's extension;
    // unless restricted, then the enabled decoders whose modules are loaded. The handle is
    // cleared first; when image is null the opened handle is closed at once (a probe).
    ID_PlugIn* OpenWithDecoder(const IdpOpenRecord* record, ID_PlugIn* previous, LvxImageHandle* image, int restrict);
    // The first candidate from index first on whose OpenImage answers 0.
    ID_PlugIn* TryDecoders(std::int32_t first, Table<ID_PlugIn>& candidates, const IdpOpenRecord* record,
                           LvxImageHandle* image);
    // Null and -1 when none.
    ID_PlugIn* FindDecoderFormatByExtension(const char* extension, int* formatIndex);
    // Null (index untouched) when none.
    ID_PlugIn* FindDecoderByFormat(DWORD formatCode, int* formatIndex);
    int IsDecoderExtension(const char* extension);
    // The flags of the first enabled decoder format that lists the extension; 0 when none.
    DWORD GetDecoderFormatFlagsByExtension(const char* extension);
    int IsDecodableFile(const char* fileName);
    // 1 when no decoder lists the extension.
    DWORD GetFormatCodeByExtension(const char* extension);
    DWORD GetFormatCodeForFile(const char* fileName);
    // 0xFFFFFFFF when no decoder has the format.
    COLORREF GetFormatColor(DWORD formatCode);
    // 1 with the long (longName non-zero) or short name, 0 when no decoder has the format.
    int GetDecoderFormatName(std::string* name, DWORD formatCode, int longName);
    // The Open dialog's filter: a title and pattern of every format ("所有圖檔") unless
    // per-format, then "PBM Portable Bitmap (*.PBM)" and "*.PBM" pairs sorted by short name,
    // each text ending in a NUL; the caller adds the closing empty text. Answers its length.
    int BuildDecoderFilter(HINSTANCE instance, std::string* filter, int perFormat);
    // Encoders: by format code the first enabled one that loads; by extension the first one,
    // enabled or not, that loads.
    IE_PlugIn* FindEncoderByFormat(DWORD formatCode, int* formatIndex);
    IE_PlugIn* FindEncoderByExtension(const char* extension, int* formatIndex);
    // 1 with the lower-cased extension of the first encoder format (enabled or not) of the code.
    int GetEncoderExtension(DWORD formatCode, std::string* extension);
    // The Save As dialog's filter: "BMP - Windows Bitmap", NUL, "*.bmp", NUL per format of
    // the enabled encoders sorted by short name, then two NULs. Answers the 0-based position
    // of the format with the code (0 when none has it).
    int BuildEncoderFilter(std::string* filter, DWORD formatCode);

    // Archive managers: the first enabled one whose formats list the extension of the
    // record's archive; for a file without extension, the first enabled one that opens it
    // (closed again at once). Null when none fits or the chosen one cannot be loaded.
    AM_PlugIn* FindArchiveManager(const AmpOpenRecord* record);
    // 1 when an enabled archive manager lists the extension (without dot, any case).
    int IsArchiveExtension(const char* extension);
    // IsArchiveExtension of the extension of the path's file name; 0 when it has none.
    int IsArchiveFile(const char* path);
    // Cameras: the first enabled one with a device record of the model name (any case), with
    // the record's index; null when none.
    DC_PlugIn* FindCameraPlugIn(const char* modelName, int* deviceIndex);

    // Error texts: a plug-in's own text for codes below -999 (not for command extensions),
    // else the host's string for the family's code. 0 when a text was given; when the string
    // is missing -1 (decoders, encoders), -10 (archive managers) or -3 (command extensions).
    static LONG GetDecoderErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size);
    static LONG GetEncoderErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size);
    static LONG GetArchiveErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size);
    static LONG GetCommandErrorText(HINSTANCE instance, PlugIn* plugIn, LONG code, char* text, int size);

    // Used by the wrappers.
    const PlugInInitRecord* GetInitRecord() const { return &initRecord_; }
    bool HandlesExceptions() const { return handleExceptions_ != 0; }
    bool IsQuiet() const { return quiet_ != 0; }
    bool IsUnattended() const { return unattended_ != 0; }
    PlugInQuarantine& GetQuarantine() { return quarantine_; }
    modules::CallJournal& GetJournal() { return journal_; }
    const std::string& GetProductName() const { return productName_; }
    // The module whose string table holds the plug-in texts (the host's when it has them).
    HINSTANCE GetStringModule() const;
    bool ShowFaultDialog(PlugIn& plugIn) { return faultDialog_ && faultDialog_(plugIn); }
    void SetFaultDialog(FaultDialog dialog) { faultDialog_ = std::move(dialog); }
    // The fault reaction's step that blames a file: recorded without asking when unattended,
    // else after the user's yes on the user-interface thread. Called with no lock of the host
    // held; true when the file was added.
    bool BlameFile(PlugIn& plugIn, const std::string& file);
    // Runs a notice to the user (the fault dialog) on the user-interface thread.
    void TellUser(std::function<void()> notice) { questions_.Tell(std::move(notice)); }
    // Runs the question on the user-interface thread and waits for its answer (bounded, as
    // FaultQuestions::Ask); call it holding no lock of the host.
    bool AskUser(std::function<bool()> question) { return questions_.Ask(std::move(question)); }
    // How long a worker waits for the user-interface thread to take its question up
    // (FaultQuestions::kTakeTimeoutMs).
    void SetQuestionTimeout(DWORD milliseconds) { questions_.SetTakeTimeout(milliseconds); }

    // Probes of the helpers that two modules depend on (1 present, 0 not), from the machine's
    // settings: QuickTime above version 5, DirectX from 4.9, AFPL Ghostscript 7 to 8.
    static int ProbeQuickTime();
    static int ProbeDirectX();
    static int ProbeGhostscript();

    const std::string& GetPrivateFolder() const { return privateFolder_; }
    const std::string& GetSharedFolder() const { return sharedFolder_; }
    // Where calls are journalled; by default the user's state folder.
    void SetJournalFolder(const std::string& folder) { journalFolder_ = folder; }

private:
    // The index of the decoder's first format that lists the extension, -1 when none.
    static int FindFormatOf(ID_PlugIn* decoder, const char* extension);
    template <class Visit> ID_PlugIn* WalkDecoderFormats(Visit visit);
    IE_PlugIn* FindEncoder(bool enabledOnly, const std::function<bool(const IEP_FormatInfoS&)>& matches, bool load,
                           int* formatIndex);
    PlugIn* CreateWrapper(int family);
    void AddToTables(int family, PlugIn* plugIn);
    void Renumber();
    void BlameAbandonedCalls();
    void ReadFolders();
    bool EnvironmentChanged(const std::string& fileName);

    Table<PlugIn> tables_[kFamilyCount];
    Table<PlugIn> all_;
    RegKey key_;
    RegKey cacheKeys_[kFamilyCount];
    HINSTANCE instance_ = nullptr;
    PlugInInitRecord initRecord_{};
    std::atomic<BYTE> handleExceptions_{1};
    std::atomic<BYTE> quiet_{0};
    std::atomic<DWORD> unattended_{0};
    std::atomic<DWORD> faultDialogsSuppressed_{0};
    std::unique_ptr<SemaphoreLock> locks_[kFamilyCount + 1];
    bool initialised_ = false;
    bool shutDown_ = false;

    std::string privateFolder_;
    std::string sharedFolder_;
    std::string productName_;
    PlugInQuarantine quarantine_;
    modules::CallJournal journal_;
    std::string journalFolder_;
    std::vector<modules::CallJournal::Entry> abandoned_;
    FaultDialog faultDialog_;
    FaultQuestions questions_;
    RegisteringWindow registering_;
};

// The manager's answers to the selection summary's encoder questions.
class PlugInEncoderQuery : public EncoderQuery {
public:
    explicit PlugInEncoderQuery(PlugInManager& manager) : manager_(manager) {}
    bool HasEncoderForFormat(DWORD formatCode) override
    {
        return manager_.FindEncoderByFormat(formatCode, nullptr) != nullptr;
    }
    bool HasEncoderForExtension(const char* extension) override
    {
        return manager_.FindEncoderByExtension(extension, nullptr) != nullptr;
    }

private:
    PlugInManager& manager_;
};

// The module of the host's plug-in texts (result codes, the fault line).
HINSTANCE PlugInStringModule();

// The handshake's answer callback that the init record carries.
uint32_t PlugInHandshakeAnswer(const char* challenge);
