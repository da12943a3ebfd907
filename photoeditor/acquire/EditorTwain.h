#pragma once
// The editor window's TWAIN connection: it opens the source manager (platform/twain, our own
// over SANE), lists the sources in the import dialog, opens and enables the chosen one with its
// own dialog, takes every picture the source scans and hands each to the window as a new Dib
// through a posted message. The window takes the pictures in the order they came
// (TakePicture), so two pictures of one run both arrive even when the second is taken before
// the window has handled the first message.
//
// Whatever the source hands over is checked against the picture information it gave: a packed
// DIB's header, colours and rows against the block; blocks of rows against the picture.
//
// The class keeps the name of the acquire wizard's session, whose kind it is, in the photo
// editor's namespace: the two differ in identity, negotiation and transfer.
//
// Threads: the window's user-interface thread; source events arrive through its messages.

#include "platform/twain/Twain.h"
#include "platform/ui/Dialogs.h"

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct Dib;

namespace photoeditor {

enum : int {
    IDD_PE_TWAIN_IMPORT = 106,
    IDC_PE_TWAIN_ACQUIRE = 2051,
    IDC_PE_TWAIN_SOURCES = 2131,
    IDS_PE_TWAIN_LOAD_FAILED = 597,
};
inline constexpr int kTwainHelpTopic = 800;
// The sources the list has room for; any beyond are not offered.
inline constexpr std::size_t kMaxTwainSources = 30;
inline constexpr std::size_t kAcquireOptionsSize = 116;

// The photo editor's module with the import dialog and the TWAIN strings registered.
HINSTANCE TwainDialogsInstance();

// The import dialog: the sources' product names, the stored one selected.
class CTwainImportDlg : public DialogBase {
public:
    CTwainImportDlg(QWidget* parent, std::vector<std::string> names, std::string storedName, bool acquireNow);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;

    // The chosen entry after OK or acquire now; -1 before.
    int Chosen() const { return chosen_; }

private:
    int Selected() const;
    void Choose(int result);

    std::vector<std::string> names_;
    std::string storedName_;
    bool acquireNow_;
    int chosen_ = -1;
};

class CTwainSession {
public:
    // Runs the import dialog; IDOK, IDC_PE_TWAIN_ACQUIRE or IDCANCEL. Tests set their own.
    using DialogRunner = std::function<int(CTwainImportDlg& dialog)>;

    struct Negotiated {
        twain::TW_UINT16 mechanism = twain::TWSX_NATIVE, units = twain::TWUN_PIXELS, pixelType = twain::TWPT_RGB,
                         bitDepth = 8, planar = twain::TWPC_CHUNKY;
    };

    // settingsPath is the key under which "AcquireOptions" lives.
    explicit CTwainSession(std::string settingsPath);
    ~CTwainSession();
    CTwainSession(const CTwainSession&) = delete;
    CTwainSession& operator=(const CTwainSession&) = delete;

    // 1 when the source manager opened; 0 (everything closed again) otherwise.
    int Open(HWND parent, const std::string& productName, const std::string& versionText, UINT message);
    // Refused (0) while a source is enabled; otherwise the import dialog's result.
    int SelectSource(int acquireNow);
    // Whether the message belonged to the source.
    bool ProcessMessage(Message& message);
    // The first picture not yet taken (the caller frees it with DeleteDib); null when none.
    Dib* TakePicture();
    void Close();

    bool IsOpen() const { return entry_ != nullptr; }
    bool IsSourceEnabled() const { return enabled_; }
    const twain::TW_IDENTITY& AppIdentity() const { return app_; }
    const Negotiated& GetNegotiated() const { return negotiated_; }
    const std::vector<twain::TW_IDENTITY>& Sources() const { return sources_; }
    std::string StoredSourceName() const;
    void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
    // Opens, negotiates and enables the stored source; false (closed again) on failure.
    bool OpenSource();

private:
    twain::TW_UINT16 Call(twain::TW_IDENTITY* destination, twain::TW_UINT32 group, twain::TW_UINT16 argument,
                          twain::TW_UINT16 message, void* data);
    twain::TW_UINT16 ToSource(twain::TW_UINT32 group, twain::TW_UINT16 argument, twain::TW_UINT16 message,
                              void* data);
    void ListSources();
    void Negotiate();
    twain::TW_UINT16 Choose(twain::TW_UINT16 cap, const std::vector<twain::TW_UINT16>& allowed,
                            twain::TW_UINT16 preferred, bool* ok);
    void CloseSource();
    void Transfer();
    Dib* NativeTransfer(const twain::TW_IMAGEINFO& info, bool* cancelled);
    Dib* MemoryTransfer(const twain::TW_IMAGEINFO& info, bool grey16);
    void LoadOptions();
    void SaveOptions() const;

    std::string settingsPath_;
    HWND parent_ = nullptr;
    twain::ModuleHandle module_ = nullptr;
    twain::DSMENTRYPROC entry_ = nullptr;
    twain::TW_IDENTITY app_{};
    twain::TW_IDENTITY source_{};
    bool sourceOpen_ = false;
    bool enabled_ = false;
    std::array<std::uint8_t, kAcquireOptionsSize> options_{};
    UINT message_ = 0;
    std::deque<Dib*> pictures_;
    Negotiated negotiated_;
    std::vector<twain::TW_IDENTITY> sources_;
    DialogRunner runDialog_;
};

} // namespace photoeditor
