#pragma once
// AM_PlugIn, the host's wrapper of the archive-manager family: archives opened, listed and
// closed, members extracted whole into a file or a buffer, or progressively into a buffer.
// The common call rule of PlugIn holds: -12 when disabled, unloadable or faulting, -7 for a
// missing export; every other answer is the plug-in's own, passed through unchanged.
//
// Threads: as PlugIn. An archive handle is used by one thread at a time.

#include "plugins/host/DecoderPlugIn.h"

#include <vector>

extern const PlugInFamily kArchiveFamily;

class AM_PlugIn : public IDP_FormatPlugIn {
public:
    // Export indices in binding order.
    enum Export {
        kInit,
        kFree,
        kGetPlugInInfo,
        kGetError,
        kShowPlugInDialog,
        kOpenArchive,
        kCloseArchive,
        kGetArchiveInfo,
        kFileDecode,
        kFileDecodeStart,
        kFileDecodeStep,
        kFileDecodeStop,
        kCreateArchive,
        kDeleteFiles,
        kAddFiles,
        kRenameFiles,
        kGetDefaultAddParams,
        kShowAddParamsDialog,
        kHelp,
        kErrorHandler,
        kExportCount
    };
    static constexpr LONG kDisabled = LVX_AMP_DISABLED;
    static constexpr LONG kMissing = LVX_AMP_NOT_IMPLEMENTED;

    explicit AM_PlugIn(PlugInManager& manager) : IDP_FormatPlugIn(manager, kArchiveFamily) {}

    // A fault while an archive is opened or read blames the archive's file.
    LONG OpenArchive(const AmpOpenRecord* record, LvxArchiveHandle* archive);
    LONG CloseArchive(LvxArchiveHandle archive, const AmpCloseRecord* record);
    LONG GetArchiveInfo(LvxArchiveHandle archive, AmpArchiveInfo* info);
    LONG FileDecode(LvxArchiveHandle archive, const AMP_FileInfoS* member, const AmpDecodeTarget* target);
    LONG FileDecodeStart(LvxArchiveHandle archive, LvxExtractState* state, const AMP_FileInfoS* member,
                         const AmpDecodeTarget* target);
    LONG FileDecodeStep(LvxExtractState state, AmpDecodeProgress* progress);
    LONG FileDecodeStop(LvxExtractState state);
    // Writing: a fault blames the archive being written.
    LONG CreateArchive(const AmpCreateRecord* record, LvxArchiveHandle* archive);
    LONG AddFiles(LvxArchiveHandle archive, const void* params, const AmpAddRequest* request,
                  const AMP_FileInfoS** added);
    // A null block asks for the block's size (the plug-in answers -5).
    LONG GetDefaultAddParams(DWORD formatCode, uint32_t* size, void* params);
    LONG ShowAddParamsDialog(DWORD formatCode, LvxWindow parent, void* params);

    // Whether one of the formats lists the extension (without dot, any case).
    bool ListsExtension(const char* extension);
    // The formats that can be written (flag 0x01 or 0x04), as copies.
    std::vector<IDP_FormatInfoS> GetWritableFormats();
};
