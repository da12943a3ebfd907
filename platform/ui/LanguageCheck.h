#pragma once
// A check of the language a window speaks, as a user reads it: the suite's windows are in
// Traditional Chinese, so a visible text (a label, a button, a group box's title, a tab, a
// window's title) made of Latin words with no Chinese character among them was left in another
// language. Words that every language writes alike are allowed: format and standard names
// (JPEG, EXIF, RGB, ...), units, product names, and texts that are file names, paths, numbers
// or addresses.
//
// Threads: the user-interface thread.

#include "platform/resources/Resources.h"

#include <string>
#include <vector>

class QMenu;
class QWidget;

// A control that shows words from outside as they are (a printer's make and model, a device's
// own name) says so with the property named by kShowsOutsideText set to true: it is not read.
inline constexpr char kShowsOutsideText[] = "lumvexShowsOutsideText";

// True when the text, as shown, speaks another language than the program's.
bool IsForeignText(const std::string& utf8Text);

// One line per foreign text: "<control>: text in another language: "<text>"". Looks at the
// window's own title and, like the layout check, at its visible children and into those that
// hold other controls (every page of a stack).
std::vector<std::string> CheckLanguage(const QWidget* window);

// The same for a dialog template, built as its dialog would be.
std::vector<std::string> CheckDialogTemplateLanguage(HINSTANCE instance, UINT dialogId);

// The same for a menu as the user opens it: every item (each menu is brought up to date as it
// opens, so that the items it makes then are read too) and every menu below it, each fault
// named by its path of titles ("檔案(&F) › Save As..."). A tool tip or status text is read too.
std::vector<std::string> CheckMenuLanguage(QMenu& menu);
