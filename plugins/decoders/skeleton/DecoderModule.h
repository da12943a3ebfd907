#pragma once
// The module side of every image-decoder plug-in: its information and format records, the
// handshake with the host, making and validating decoder objects, and its help file. A
// decoder plug-in defines its IDP_ exports in its own sources (the exports of a static
// library stay hidden in the module) and forwards them here.
//
// Threads: InitDecoderModule runs once, before any other call of the module; everything else
// may run on any thread and only reads the module state.

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <string>

// What a decoder plug-in supplies.
struct DecoderModuleRecords {
    const char* description;        // at most 39 bytes
    const IDP_FormatInfoS* formats; // the records, their lists static
    std::uint32_t formatCount;
};

// A maker of one decoder class: the object, or null when it cannot be made.
using IdpDecoderMaker = IdpDecoder* (*)(const IdpOpenRecord& source);

// Fills the information record and runs the handshake: 0 when the host answered it, -1
// otherwise (the module then stays uninitialised).
int32_t InitDecoderModule(const PlugInInitRecord* init, const DecoderModuleRecords& records);
bool IsDecoderModuleInitialised();
// For a plug-in whose format records are made at run time: the information record points at
// these from now on (they stay the caller's).
void SetDecoderModuleFormats(const IDP_FormatInfoS* formats, std::uint32_t count);
const PlugInInfoRecord* GetDecoderModuleInfo();

// The plug-in side of the handshake alone: true when the host's answer is right.
bool RunHandshake(const PlugInInitRecord* init);

// IDP_OpenImage: -1 while uninitialised (handle untouched); else tries each maker in turn,
// keeping the first object whose GetImageInfo succeeds: 0 with the handle, or -6 with a null
// handle.
int32_t OpenDecoder(const IdpOpenRecord* source, LvxImageHandle* image, const IdpDecoderMaker* makers, int count);
// 0 when page is one of the decoder's pages; -9 when it is outside them, or the decoder's own
// answer when its image information cannot be read.
int32_t CheckDecoderPage(IdpDecoder* decoder, int32_t page);
// IDP_CloseImage; a null handle is ignored.
int32_t CloseDecoder(LvxImageHandle image);

inline IdpDecoder* AsDecoder(LvxImageHandle image)
{
    return static_cast<IdpDecoder*>(image);
}

// The help file of a module: its path with the extension of the file name replaced by ".chm"
// (appended when the file name has none; a dot in a folder name does not count).
std::string HelpFilePath(const std::string& modulePath);
// The path of the module that holds this code; "" when unknown.
std::string ThisModulePath();
// Opens the module's help file at a topic in the desktop's viewer. A file that is missing, or
// that the viewer does not show, is told in the program's message box over parent (a QWidget,
// or null) captioned with the file's path. User-interface thread only.
void OpenHelpTopic(LvxWindow parent, int topic);
// IDP_Help of a plug-in with one format and two topics: type 1 opens the first topic, type 2
// the second, whatever the format index; any other type answers -1 and opens nothing.
int32_t OpenSkeletonHelp(LvxWindow parent, int32_t type, int firstTopic, int secondTopic);

// A version shown in the about box: "%d.%d.%d.%.4d" of the four 16-bit parts. A module
// without a version record shows 0.0.0.0000.
std::string FormatModuleVersion(unsigned majorHigh, unsigned majorLow, unsigned minorHigh, unsigned minorLow);
