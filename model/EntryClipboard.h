#pragma once
// The clipboard and drag data of entries, as the desktop's file managers speak it:
// - DirEntriesDataObject, the data that a drag of entries offers (the file list, the image
//   basket, the folder tree and the other drag sources hand it to QDrag);
// - CCutPasteDataSource, the clipboard data of the browser's copy and cut commands, which
//   hears when this program's paste has finished a cut;
// - DropDataReader, which turns dropped or pasted data into a list of file paths;
// - CanPasteFromClipboard, which tells the menus whether anything pasteable is there.
//
// Formats: the files travel as text/uri-list; the copy also offers text/plain (one path a
// line), text/html (one <IMG> per picture) and the cut-or-copy mark of the desktops
// (x-special/gnome-copied-files, application/x-kde-cutselection); the two private formats
// carry the files for the category pane and mark a category drop. Virtual files and shell
// item lists have no counterpart on this desktop: the reader never finds them.
//
// Threads: user-interface thread only (the clipboard's and Qt's rule).

#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <QByteArray>
#include <QMimeData>

#include <optional>
#include <string>
#include <vector>

class IEntryBrowser;

inline constexpr const char* kUriListMime = "text/uri-list";
inline constexpr const char* kPlainTextMime = "text/plain";
inline constexpr const char* kHtmlMime = "text/html";
inline constexpr const char* kGnomeCopiedFilesMime = "x-special/gnome-copied-files";
inline constexpr const char* kKdeCutSelectionMime = "application/x-kde-cutselection";
inline constexpr const char* kFilesToCategoryMime = "application/x-lumvex-files-to-category";
inline constexpr const char* kCategoryDropMime = "application/x-lumvex-category-drop";

enum : DWORD { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };

// The drop actions of a drop-effect word.
Qt::DropActions DropActionsOfEffects(DWORD effects);

// The data of a drag of entries. It holds handles of its own, so a drop target that keeps
// the data after the drag has ended still reads live entries.
class DirEntriesDataObject : public QMimeData {
public:
    DirEntriesDataObject() = default;

    // Keeps the entries and works out the effects that the drag may offer: copy, move and
    // link, less copy or move where an entry's folder refuses it. 0 for an empty table.
    int SetEntries(const CDirRefTable& entries);
    DWORD GetAllowedEffects() const { return allowedEffects_; }

    // Offers the files; the category pane's format is rendered on request without being
    // offered.
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    // The files as their paths for outside use (shortcuts followed); nothing at all when one
    // entry has none. The category format holds the full paths.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    CDirRefTable entries_;
    DWORD allowedEffects_ = 0;
};

// The clipboard data of the browser's copy and cut.
class CCutPasteDataSource : public QMimeData {
public:
    // owner (may be null) hears when this program's paste finished a cut.
    explicit CCutPasteDataSource(IEntryBrowser* owner);

    // Fills in every format for the entries (text/html only with withHtml), marked as a cut
    // or a copy.
    void SetEntries(const CDirRefTable& entries, bool cut, bool withHtml);
    // The same from the paths already worked out: the paths the files travel as (transfer)
    // and their full paths for the category pane; the plain text joins the transfer paths
    // with the line break.
    void SetPaths(const std::vector<std::string>& transfer, const std::vector<std::string>& full, bool cut,
                  bool withHtml, const char* lineBreak);
    bool IsCut() const { return cut_; }

    // A paste target performed the cut's effect (DROPEFFECT_MOVE done, anything else not):
    // the owner, while its frame window is there, is told; then the clipboard is emptied.
    // This object is deleted with it, so nothing may touch it afterwards.
    void OnSetData(DWORD performedEffect);

private:
    IEntryBrowser* owner_;
    HWND frame_ = nullptr;
    bool cut_ = false;
};

// Puts a CCutPasteDataSource for the entries on the clipboard; false for no entries.
bool PlaceEntriesOnClipboard(const CDirRefTable& entries, bool cut, bool withHtml, IEntryBrowser* owner);

// Reads dropped or pasted data into file paths. A local object of one drop or paste: it
// copies what it reads, so the data may go away afterwards.
class DropDataReader {
public:
    enum : DWORD {
        kFolderItem = 0x1,
        kItemCannotCopy = 0x2,
        kItemCannotMove = 0x4,
        kFromVirtualFiles = 0x8, // paste and drop map it to FILEOP_FROM_TEMPORARY
        kTemporaryFiles = 0x10,
    };

    // Forgets what it read before and copies the formats it knows from the data.
    void ReadFormats(const QMimeData* data);
    // The paths of the files (local files only): from the category format when asked and
    // present, else from the files. extract is for virtual files, which this desktop does not
    // have. True when a path was collected.
    bool CollectEntries(bool extract, bool useCategoryFormat);
    // The cut-or-copy mark: DROPEFFECT_MOVE for a cut, DROPEFFECT_COPY for a copy; false when
    // the data carry none (callers start from a copy).
    bool GetPreferredDropEffect(DWORD* effect) const;
    // Whether the data carry files in any form the reader knows.
    bool HasFiles() const { return uriList_ || gnomeFiles_ || categoryFiles_; }
    void Clear();

    const std::vector<std::string>& GetFiles() const { return files_; }
    DWORD GetFlags() const { return flags_; }

private:
    DWORD flags_ = 0;
    std::vector<std::string> files_;
    // Each format as read; empty when the data did not carry it.
    std::optional<QByteArray> uriList_;
    std::optional<QByteArray> gnomeFiles_;
    std::optional<QByteArray> kdeCut_;
    std::optional<QByteArray> categoryFiles_;
};

// Whether the clipboard holds files, a category drop, or (unless entriesOnly) a picture.
bool CanPasteFromClipboard(bool entriesOnly);
