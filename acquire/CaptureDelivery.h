#pragma once
// Where a finished screen capture goes, after the settings dialog has closed: the frames the
// dialog minimised come back, and the picture is saved through the program's Save As flow or
// written as a BMP file and opened in the chosen editor. The dialog fills the process-wide
// buffers below; the capture library calls the three callbacks on its capture thread, which
// hand every window to the user-interface thread by a blocking queued call.
//
// Threads: the setters on the user-interface thread while the dialog is open; the callbacks on
// the capture thread (or the user-interface thread).

#include "platform/ui/Window.h"

#include <cstddef>
#include <string>
#include <vector>

class PlugInManager;

// The process-wide buffers.
void SetCaptureHiddenWindows(const std::vector<HWND>& windows);
void SetCaptureEditorPath(const std::string& path);
void SetCaptureGivenFolder(const std::string& folder);
void SetCaptureUseGivenFolder(bool use);
void SetCapturePlugInManager(PlugInManager* manager);
std::vector<HWND> CaptureHiddenWindows();

// Minimises the windows of the table in order, stopping at the first that is disabled or
// hidden.
void MinimiseHiddenWindows();

// The library's callbacks: pfnClipboardDone, and pfnImageReady for the file and the editor
// destinations (each frees the block).
int RestoreHiddenWindows();
int SaveCaptureAs(void* packedDib, std::size_t size);
int OpenCaptureInEditor(void* packedDib, std::size_t size);

// Writes a packed DIB with a 40-byte header as a BMP file over the existing file at path and
// frees the block. 0 written (also for a header of another size, when nothing is written);
// 7 no block; 3 the file cannot be opened, the header's sizes do not fit the block, or the
// write failed.
int WriteDibToBmpFile(void* packedDib, std::size_t size, const std::string& path);

// The arguments the editor is started with for a capture file: ("/[TEMP]", path) for the
// temporary mode, (path, "/ee") for the program's own editors, else (path).
std::vector<std::string> EditorArguments(const std::string& editor, const std::string& file, bool temporaryMode);
