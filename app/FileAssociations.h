#pragma once
// The association check at start-up, in place of the association manager's
// CheckFileAssociations: whether the desktop opens the picture types with this program, and
// an offer to make it their default program. Nothing is changed without the user's yes; the
// user may also ask never to be asked again, which clears VerifyFileAssocs.
//
// The types are the association file's (one MIME type a line; blank lines and lines that
// start with '#' are skipped) or, without that file, the common picture types. The desktop
// learns of the program through its application entry "lumvex7.desktop", written for the
// user when the system has none.
//
// Threads: CheckFileAssociations runs on the association-check thread: it only reads files
// and posts its question. The question is asked and answered on the user-interface thread.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

inline constexpr char kDesktopEntryId[] = "lumvex7.desktop";
// Posted to the tray window; payload AssociationQuestion.
inline constexpr UINT WM_ASSOCIATION_QUESTION = WM_APP + 0x100;

struct AssociationQuestion {
    std::vector<std::string> types; // the types another program (or none) opens
    std::string programPath;
};

// What the user answered.
struct AssociationAnswer {
    bool madeDefault = false;
    bool askAgain = true;
};

std::vector<std::string> AssociationTypes(const std::string& associationFile);
// The types among them that the desktop does not open with this program.
std::vector<std::string> TypesOpenedByOthers(const std::vector<std::string>& types);

// When verify is set and some type opens with another program, posts the question to the
// window. 1 when the question was posted.
int CheckFileAssociations(const std::string& associationFile, int mode, const std::string& programPath,
                          const int* verify, HWND window);

// Asks the question; after a yes the program becomes the default for the types (its error,
// if any, is shown).
AssociationAnswer AskAboutAssociations(HWND owner, const AssociationQuestion& question);

// The program's application entry (when the desktop has none) and the user's defaults.
LONG MakeDefaultProgram(const std::vector<std::string>& types, const std::string& programPath);
