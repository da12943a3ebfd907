#pragma once
// The pages of the editor window's picture and the rules the window's commands follow over
// them: the zlib copies of edited pages in the work folder, the unsaved-page test, the names of
// exported pages, the zoom steps and fit, the suggested Save As name, the path lists other
// windows send, and which temporary files the window may delete. Plain functions over what the
// window holds, so that they are tried without a window.
//
// Threads: any; one page record is used by one thread at a time.

#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <vector>

struct Dib;

// One page of the window's picture. An edited page that the user left lives in a private file
// of the work folder as its packed picture compressed with zlib.
struct CQORPhotoEditorPage {
    int modified = 0;
    std::string temporaryFileName;
    int hasCopy = 0;          // the file holds the page's whole current picture
    long long packedSize = 0; // bytes of the packed picture
    int file = -1;            // the open copy, -1 when none
    long long compressedSize = 0;

    CQORPhotoEditorPage() = default;
    CQORPhotoEditorPage(const CQORPhotoEditorPage&) = delete;
    CQORPhotoEditorPage& operator=(const CQORPhotoEditorPage&) = delete;
    // Closes and deletes the copy.
    ~CQORPhotoEditorPage();
};

// Writes the picture as the page's copy, in a file made exclusively with mode 0600 in the
// folder ("QOR" and a random part) on the first store and reused later. The copy counts only
// once it is completely written: false leaves has-copy clear.
bool SavePageCopy(CQORPhotoEditorPage& page, const Dib& picture, const std::string& folder);
// The page's copy as a new picture; null when there is none or it cannot be read or unpacked
// to exactly the size it was stored with.
Dib* LoadPageCopy(const CQORPhotoEditorPage& page);
// Closes and deletes the page's copy and clears has-copy.
void DeletePageCopy(CQORPhotoEditorPage& page);
// True when a picture is open and some page is modified or has a copy.
bool IsAnyPageChanged(bool hasPicture, const std::vector<std::unique_ptr<CQORPhotoEditorPage>>& pages);

// The file of page index (from 0) of count pages exported beside path: the path without the
// file name's extension, "_p", the page number zero-padded to the digits of count + 1, ".",
// extension. A dot in a folder name is not taken for an extension.
std::string PageExportName(const std::string& path, int index, int count, const std::string& extension);

// The zoom index that fits a picture into the client area, never enlarging it: the highest of
// the reductions and 1:1 that does not exceed the smaller ratio; 0 (1:17) when none does.
int ZoomToFitIndex(int clientWidth, int clientHeight, int width, int height);
// One step in or out; the index itself at either end of the table.
int ZoomInIndex(int index);
int ZoomOutIndex(int index);

// The name Save As suggests: the current file's name for a read-only picture, else the display
// path's name with a doubled ".bmp.bmp" made single, else "Image" and counter + 1.
std::string SuggestedSaveName(bool readOnly, const std::string& currentPath, const std::string& displayPath,
                              int counter, bool* usedCounter);

// Message 0x8008's text: the entries ended by "\r\n" or "\n" (a last one without it is not
// taken; empty lines are skipped), at most maximum of them (-1 for no limit).
std::vector<std::string> SplitPathList(const std::string& text, int maximum);

// Whether the window may delete the temporary picture file: only when its real folder is the
// work folder (or another of the program's own folders given), never a file elsewhere whose
// path merely contains one of them.
bool IsOwnTemporaryFile(const std::string& path, const std::vector<std::string>& ownFolders);
