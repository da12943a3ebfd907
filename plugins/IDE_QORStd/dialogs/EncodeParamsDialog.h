#pragma once
// The options dialogs of the standard picture plug-in's encoders live in a module of their own
// beside IDE_QORStd.zpm, so that the plug-in itself links no user-interface library: the
// plug-in loads it the first time a host asks for a dialog, and keeps it loaded.

#include <cstdint>

// The module's file name, in the plug-in's own folder.
constexpr const char* kQorStdDialogsModule = "IDE_QORStdDialogs.so";

// Its one export: edits a JPEG, PNG or TIFF encode-parameters block (of the format's size, its
// values in range) in a modal dialog. 1 when the user confirmed (the fields are written), 0
// when he cancelled (the block is as it was), LVX_IEP_NOT_NOW on a thread other than the
// application's user-interface thread or in a process without a widget application.
constexpr const char* kEditEncodeParamsExport = "QorStdEditEncodeParams";
using QorStdEditEncodeParamsFn = int32_t (*)(uint32_t formatCode, void* block);
