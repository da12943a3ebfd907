#pragma once
// The photo editor as the desktop's picture program: the table of file types that drives it,
// built from the decoder plug-ins' formats and from the user's defaults; making the program the
// default of a type (the type's previous default kept in the user settings so that it can be
// put back) or only offering it to edit the type; the association list ("/setassoc" and the
// Options dialog's page); and the removal at "/uninstall".
//
// The desktop learns of the program through its application entry "QORPhotoEditor3.desktop"
// (MimeType= the offered types, an "Edit" action) written in the user's applications folder.
// A type is the program's when the user's defaults file ([Default Applications] of
// mimeapps.list) names the entry first; the edit offer is the entry's id in the type's
// [Added Associations] line. Nothing outside those lines and the entry is ever changed.
//
// Threads: the main thread only.

#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <vector>

class PlugInManager;
class QWidget;

inline constexpr char kPhotoEditorDesktopId[] = "QORPhotoEditor3.desktop";
// Below kPhotoEditorSettingsPath: one value per MIME type that the program took, holding the
// user's line for it before ("line:" and its value) or "none" when there was no line.
inline constexpr char kPreviousDefaultsKey[] = "PreviousDefaults";

struct FileType {
    std::string extension; // lower case, without the dot
    int plugInFormat = 0;  // a format of an enabled decoder lists the extension
    int registered = 0;    // the desktop has a default program for the type
    int ours = 0;          // that default is this program's entry
    int chosen = 0;        // the user's own defaults line names this program's entry
    int associate = 0;     // the wanted state; initially ours
    int offered = 0;       // plug-in formats, types found with this program, types the user typed
    std::string mimeType;  // the shared-mime-info type of "*.extension"; "" when none
};

// FileType records sorted by extension (compared without regard to case).
class FileTypeTable {
public:
    // Adds the record in its place; answers its index.
    int Insert(FileType record);
    FileType* Find(const std::string& extension);
    const FileType* Find(const std::string& extension) const;
    void Remove(const FileType* record);
    void Clear() { records_.clear(); }
    std::vector<FileType>& Records() { return records_; }
    const std::vector<FileType>& Records() const { return records_; }

private:
    std::vector<FileType> records_;
};

// One format of an enabled decoder, as the association list shows it.
struct DecoderFormat {
    std::string shortName; // upper case
    std::string longName;
    std::vector<std::string> extensions; // lower case, without dots
};
// The formats of the enabled decoders whose records have bit 0 of their flags clear.
std::vector<DecoderFormat> DecoderFormatsOf(PlugInManager& manager);

// The shared-mime-info type that names files "*.extension"; "" for none.
std::string MimeTypeOfExtension(const std::string& extension);

// Empties the table and adds the formats' extensions, then the types the user's defaults give
// to this program; "qsx" (image sequences) is never offered.
void BuildFileTypeTable(FileTypeTable& table, const std::vector<DecoderFormat>& formats);

// Applies every record's associate flag: a type wanted is made this program's default (its
// previous user line kept once); a type of this program no longer wanted gets its previous line
// back. Offered plug-in formats and associated types get the edit offer, the others lose it.
// The application entry is rewritten with the program's path. Answers the number of types that
// could not be applied (no MIME type, or a file that could not be written).
int RegisterFileTypes(const FileTypeTable& table, const std::string& programPath);

// What the association list answers: a tick per format (in the formats' order), the "Other"
// box and its text. The ticks set the formats' extensions; offered types that are not plug-in
// formats are cleared, then, with "Other" ticked, every piece of the text split at spaces and
// dots is offered and associated.
struct AssociationChoices {
    std::vector<bool> ticked;
    bool other = false;
    std::string otherText;
};
void ApplyAssociationChoices(FileTypeTable& table, const std::vector<DecoderFormat>& formats,
                             const AssociationChoices& choices);
// What the list shows first: a format ticked when all its extensions are associated; "Other"
// with the associated offered types that are not plug-in formats, each followed by a space.
AssociationChoices InitialAssociationChoices(const FileTypeTable& table, const std::vector<DecoderFormat>& formats);

// The association list (resource 109); true when it ended with OK. Replaceable for tests; null
// restores the window.
using AssociationDialogRunner =
    std::function<bool(QWidget* owner, const std::vector<DecoderFormat>& formats, AssociationChoices& choices)>;
void SetAssociationDialogRunner(AssociationDialogRunner runner);
// The window itself: list 2128 (format, description, extensions, a tick each), select all 2050,
// remove all 2046, "Other" 2068 with its edit 2097; typing in the edit ticks "Other", a double
// click toggles a row.
bool RunFileTypesDialog(QWidget* owner, const std::vector<DecoderFormat>& formats, AssociationChoices& choices);

// The "/setassoc" entry. Flags: 1 show the list; 2 also associate every offered type that has
// no default or that the user chose for this program; 4 associate every type. 1 applied, 0
// cancelled.
int SetFileAssociations(const std::vector<DecoderFormat>& formats, QWidget* owner, int flags,
                        const std::string& programPath);

// The "/uninstall" entry: every type this program took gets its previous user line back, the
// edit offers and the kept previous lines go, and the application entry is deleted.
void RemoveFileAssociations();
