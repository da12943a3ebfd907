#pragma once
// CTwainSession: the acquire wizard's conversation with a TWAIN source manager (platform/twain:
// our own over SANE). It loads the manager, lists and opens sources, negotiates how images
// come, enables the source's dialog, takes every pending image natively or in blocks of rows,
// saves it through the chosen encoder and files it under the name template.
//
// State numbers follow TWAIN: 1 nothing loaded, 2 manager loaded, 3 manager open, 4 source
// open, 5 source enabled, 6 transfer ready, 7 transferring.
//
// Everything the source hands over is checked against what it said before: blocks of rows
// against the image buffer, a packed DIB's header and colours against the block; a block that
// does not fit fails the image. Images are saved first into a private folder (mode 0700 in the
// per-user runtime folder, made on first need and removed with the session) under a name
// created exclusively with its final extension, then moved to their templated name.
//
// Threads: the user-interface thread, inside the wizard's message handling.

#include "acquire/devices/AcquireTwain.h"
#include "acquire/wizard/AcquireNaming.h"
#include "platform/twain/Twain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class PlugInManager;

class CTwainCallback {
public:
    virtual ~CTwainCallback() = default;
    virtual void OnSourceClosed(bool transferred) = 0;
};

// Rows reversed in place when the length is a whole number of rows.
void FlipRows(std::uint8_t* buffer, std::size_t length, std::size_t rowLength);
// Three planes of length / 3 bytes become red, green, blue triples; the length must be a
// multiple of 3.
void InterleavePlanes(std::uint8_t* buffer, std::size_t length);
// CMYK becomes RGB in place (three bytes a pixel, packed), planar RGB is interleaved; other
// pixel types are left. The length is the rows' bytes.
void PostProcessBuffer(const twain::TW_IMAGEINFO& info, std::uint8_t* buffer, std::size_t length);

class CTwainSession : public ITwainPendingTransfers {
public:
    explicit CTwainSession(CDataManagerContext* context);
    ~CTwainSession() override;
    CTwainSession(const CTwainSession&) = delete;
    CTwainSession& operator=(const CTwainSession&) = delete;

    bool OpenSourceManager(HWND parent);
    void ListSources(std::vector<std::string>* names);
    bool OpenSource(int index);
    void CloseSource();
    bool EnableSource();
    void DisableSource();
    bool ProcessEvent(Message& message, CTwainCallback* callback);
    int GetPendingCount();
    int GetPendingTransfers() override { return GetPendingCount(); }
    void CloseAll();

    void SetDestinationFolder(const std::string& folder) { destination_ = folder; }
    void SetNameTemplate(const std::string& text) { template_ = text; }
    void SetEncoderFormat(DWORD code) { format_ = code; }
    // Takes the block (malloc'd; null for the encoder's defaults).
    void SetEncodeParams(void* options);
    void SetSequence(long long sequence) { sequence_ = sequence; }
    long long GetSequence() const { return sequence_; }
    void TakeSavedFiles(std::vector<std::string>* files);
    const twain::TW_IDENTITY* GetSourceIdentity(int index) const;

    int GetState() const { return state_; }
    // What was negotiated: units, pixel type, bit depth, planar, mechanism.
    struct Negotiated {
        twain::TW_UINT16 units = twain::TWUN_PIXELS, pixelType = twain::TWPT_RGB, bitDepth = 8,
                         planar = twain::TWPC_CHUNKY, mechanism = twain::TWSX_NATIVE;
    };
    const Negotiated& GetNegotiated() const { return negotiated_; }
    const twain::TW_IDENTITY& GetAppIdentity() const { return app_; }
    // The choice of a taken name (the duplicate-name dialog unless set); -1 cancels.
    void SetConflictAsker(acquire::ConflictAsker asker) { asker_ = std::move(asker); }
    // The encoders (the folder model's unless set).
    void SetPlugInManager(PlugInManager* manager) { manager_ = manager; }
    // Negotiates one capability (public for the wizard's tests of odd sources).
    bool SetCapabilityChoice(twain::TW_UINT16 cap, const std::vector<twain::TW_UINT16>& wanted, int preferred,
                             twain::TW_UINT16* value);

private:
    twain::TW_UINT16 Call(twain::TW_IDENTITY* destination, twain::TW_UINT32 group, twain::TW_UINT16 argument,
                          twain::TW_UINT16 message, void* data);
    twain::TW_UINT16 ToSource(twain::TW_UINT32 group, twain::TW_UINT16 argument, twain::TW_UINT16 message, void* data);
    void NegotiateCapabilities();
    void TransferImages();
    // One image: false stops the run.
    bool TransferOne(int* remembered);
    struct Picture;
    bool NativeTransfer(const twain::TW_IMAGEINFO& info, Picture* picture);
    bool MemoryTransfer(const twain::TW_IMAGEINFO& info, bool grey16, Picture* picture);
    bool SaveAndFile(Picture& picture, int* remembered);
    bool FilePicture(const std::string& temporary, const std::string& extension, int* remembered);
    std::string PrivateFolder();

    CDataManagerContext* context_;
    PlugInManager* manager_ = nullptr;
    int state_ = 1;
    twain::ModuleHandle module_ = nullptr;
    twain::DSMENTRYPROC entry_ = nullptr;
    HWND parent_ = nullptr;
    int sourceIndex_ = -1;
    twain::TW_IDENTITY app_{};
    bool listed_ = false;
    std::vector<twain::TW_IDENTITY> sources_;
    std::string destination_, template_;
    DWORD format_ = 0;
    void* options_ = nullptr;
    bool transferred_ = false;
    std::vector<std::string> saved_;
    long long sequence_ = 1;
    Negotiated negotiated_;
    acquire::ConflictAsker asker_;
    std::string privateFolder_;
};
