#pragma once
// Files on the clipboard and in drags, in the forms the desktop's file managers read and write:
// text/uri-list (file URIs, percent-encoded, one a line ended by CR LF), the copy-or-cut mark
// x-special/gnome-copied-files ("copy" or "cut", then the URIs) and, for a cut,
// application/x-kde-cutselection ("1"). A copied picture travels beside them as image/png.
// These stand for the file-drop list and its "Preferred DropEffect" of the clipboard formats.
//
// Threads: user-interface thread only (the clipboard's rule).

#include "platform/base/Types.h"

#include <QByteArray>

#include <string>
#include <vector>

class QImage;
class QMimeData;

inline constexpr char kFileUriListMime[] = "text/uri-list";
inline constexpr char kGnomeCopiedFilesMimeType[] = "x-special/gnome-copied-files";
inline constexpr char kKdeCutSelectionMimeType[] = "application/x-kde-cutselection";
inline constexpr char kPngMimeType[] = "image/png";

// The drop effect that a clipboard's files carry: copy (1) or move, that is a cut (2).
enum : DWORD { kFilesEffectCopy = 1, kFilesEffectMove = 2 };

// The longest path taken from another program's list (the folders' own limit on this system).
inline constexpr std::size_t kMaxForeignPathLength = 4096;

// The URI list of the paths.
QByteArray FileUriList(const std::vector<std::string>& paths);

// Puts the files into mime: the URI list, the copy-or-cut mark of both desktops, and the
// paths as plain text (one a line).
void SetFilesMimeData(QMimeData* mime, const std::vector<std::string>& paths, DWORD effect);
// Adds the picture as image/png (and as Qt's image, which other Qt programs read).
void SetImageMimeData(QMimeData* mime, const QImage& image);

// The local files that mime names (the copy-or-cut list first, else the URI list): only
// absolute local paths of at most kMaxForeignPathLength bytes without a zero byte, in their
// order. *effect (when given) becomes kFilesEffectMove for a cut, else kFilesEffectCopy.
std::vector<std::string> LocalFilesOfMimeData(const QMimeData* mime, DWORD* effect = nullptr);

// The local files of a URI list's lines as LocalFilesOfMimeData takes them: comment lines,
// other addresses and paths that may not be used are left out.
std::vector<std::string> LocalFilesOfUriList(const QByteArray& list);

// Replaces the clipboard with the files (and the picture, when image is not null); false when
// paths is empty and there is no picture.
bool PutFilesOnClipboard(const std::vector<std::string>& paths, DWORD effect, const QImage* image = nullptr);
// The clipboard's files, as LocalFilesOfMimeData reads them.
std::vector<std::string> ClipboardFiles(DWORD* effect = nullptr);
bool ClipboardHasFiles();
