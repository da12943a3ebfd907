#pragma once
// The wrappers of the two extension families: CX_PlugIn for command extensions (commands in the
// browser's and viewer's menus, run on the selected files) and PX_PlugIn for pane extensions
// (docking panes of the browser). Both follow the common call rule of PlugIn: command
// extensions answer -11 when disabled, unloadable or faulting and -4 for a missing export;
// pane extensions -6 and -4. The hosts that number, place and run the commands and panes live
// above the entry model (plugins/extensions).
//
// Descriptions are copied with their records checked first: a count beyond a sane bound (a
// negative one included) or a pane record whose own length is below 136 bytes or beyond a sane
// bound refuses the whole description, so a broken plug-in never makes the host read past its
// records.
//
// Threads: as PlugIn. The use count is kept by the hosts on the user-interface thread.

#include "plugins/host/PlugIn.h"

#include <string>
#include <vector>

extern const PlugInFamily kCommandFamily;
extern const PlugInFamily kPaneFamily;

class CX_PlugIn : public PlugIn {
public:
    enum Export { kInit, kFree, kGetPlugInInfo, kShowPlugInDialog, kInvokeCommand, kHelp, kErrorHandler, kExportCount };
    static constexpr LONG kDisabled = LVX_CXP_DISABLED;
    static constexpr LONG kMissing = LVX_CXP_NOT_IMPLEMENTED;
    // More commands than any menu could show.
    static constexpr std::uint32_t kMaxCommands = 256;

    explicit CX_PlugIn(PlugInManager& manager) : PlugIn(manager, kCommandFamily) {}

    // A fault inside the command blames no file (the command runs on many).
    LONG InvokeCommand(const CxInvokeContext* context, int32_t* result);

    // The copies of the command records (short-form records padded with zeros); null and 0
    // without a description. Valid as GetInfo's answer is.
    const CxpCommandRecord* GetCommands(int* count) const;
    int GetCommandCount() const;
    // Whether the first command asks for shortcuts as they are (its flag bit 1).
    bool TakesShortcutsAsTheyAre() const;

protected:
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};

class PX_PlugIn : public PlugIn {
public:
    enum Export {
        kInit,
        kFree,
        kGetPlugInInfo,
        kStartPane,
        kPreTranslateMessage,
        kShowPlugInDialog,
        kHelp,
        kErrorHandler,
        kExportCount
    };
    static constexpr LONG kDisabled = LVX_PXP_DISABLED;
    static constexpr LONG kMissing = LVX_PXP_NOT_IMPLEMENTED;
    static constexpr std::uint32_t kMaxPanes = 256;
    // A pane record's own bytes beyond this are refused (the cache keeps a record in one chunk).
    static constexpr std::uint32_t kMaxPaneRecord = 16384;

    explicit PX_PlugIn(PlugInManager& manager) : PlugIn(manager, kPaneFamily) {}

    LONG StartPane(PxpStartRecord* record);
    // The export; -4 when the module does not have it.
    LONG PreTranslateMessage(LvxWindow pane, const LvxMessage* message);
    bool HasPreTranslateMessage() const { return IsBound(kPreTranslateMessage); }

    // The copy of the pane information record (size 64 on every width is what the plug-in
    // sees; the copy's size field says sizeof), null without a description.
    const PxpInfoRecord* GetPaneInfo() const;
    int GetPaneCount() const;
    // The copy of pane record i (its whole length), null for a bad index.
    const PxpPaneRecord* GetPane(int index) const;

protected:
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};

// The placement of a command or pane by its placement flags: 1 the first command menu, 2 the
// second, 0 none.
int PlacementOfFlags(std::uint32_t flags);
