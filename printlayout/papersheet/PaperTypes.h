#pragma once
// The paper-type catalogue "Styles.pff": the paper types every page offers, one section each
// (a data run with the name, Text "Units" with the unit's name, Real "Width" and "Height"
// portrait), in the page folder the machine settings name ("PageDir" under
// kTessalineKey; the value ends with a path separator).
//
// Used on the user-interface thread.

#include <string>
#include <vector>

class CPaperSheetPage;

namespace papersheet {

constexpr const char* kTessalineKey = "SOFTWARE\\Qor Systems\\Tessaline\\31";
constexpr const char* kCatalogueName = "Styles.pff";

// The catalogue's path; "" when the folder is not set (or its value is empty or longer than
// 259 bytes).
std::string CataloguePath();
// The user's own catalogue beside it (engine/OwnFolders.h): the types the user added where the
// installed catalogue could not take them.
std::string OwnCataloguePath();

// One paper type as the catalogue keeps it: unit 1 inches, 2 millimetres; portrait sizes.
struct PaperType {
    std::string name;
    int unit = 0;
    double width = 0;
    double height = 0;
};

// Writes the types, in order, as a catalogue at the path, through a temporary file renamed
// into place; 1 when written, 0 when not (nothing is written when a type cannot be).
int WriteCatalogue(const std::vector<PaperType>& types, const std::string& path);

} // namespace papersheet

// Replaces the page's paper types with the catalogue's (warning 49 and keeping what was read
// when it holds invalid data), followed by the user's own types of names the catalogue does not
// have; in the editor the placeholder follows. Always 1.
int LoadPaperTypes(CPaperSheetPage& page);
// Writes the page's paper types (never the placeholder) as the catalogue, through a
// temporary file renamed into place. Where the catalogue cannot be written, the types it does
// not hold go into the user's own catalogue instead, provided the page still has every type of
// the installed one. 1 when written, 0 when not.
int SavePaperTypes(const CPaperSheetPage& page);
