#pragma once
// A check of how a window's controls lie, as a user would see them: a control partly outside
// its window or its group box, two sibling controls over one another (a group box or frame and
// what lies in it excepted), a control whose text does not fit it (the font's measured width
// and height). Tests run it over every dialog template, property page and wizard page of a
// module at the default font and larger text scales, and over frames' panes and bars.
//
// Threads: the user-interface thread.

#include "platform/resources/Resources.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class QChar;
class QString;
class QWidget;

// One line per fault: "<control>: <what is wrong>", controls named by class, id and text.
// Looks at the visible children of the window, and into the children of those that hold other
// controls (pages, panels), each set of siblings against its own parent.
// A window that scrolls its controls itself (they lie past its edges until scrolled to) says so
// with the property named by kScrollsItsControls set to true: its controls are checked against
// one another and their texts, not against its edges.
std::vector<std::string> CheckLayout(const QWidget* window);
// The same, as the window shows now: of a stack of pages (a sheet's, a wizard's) only the page
// it shows. For windows laid out in code, whose pages are laid out only once shown.
std::vector<std::string> CheckShownLayout(const QWidget* window);
inline constexpr char kScrollsItsControls[] = "lumvexScrollsItsControls";

// The text scales a check covers: the default text size and 125 and 150 %.
inline const std::vector<double> kCheckedTextScales{1.0, 1.25, 1.5};
// A text scale as the faults name it: "125 %".
std::string TextScalePercent(double scale);

// Builds the template as its dialog would be built, at the text scale, and checks it; a line
// naming the template when the module has none.
std::vector<std::string> CheckDialogTemplate(HINSTANCE instance, UINT dialogId, double textScale);

// Checks every template registered so far at each scale (or only the module's, when one is
// given). The faults name the module, template and scale; checked counts the templates per
// module name, faulty names each template with a fault by module and id.
struct LayoutReport {
    std::map<std::string, int> checked;
    std::vector<std::string> faults;
    std::set<std::pair<std::string, UINT>> faulty;
};
LayoutReport CheckRegisteredDialogs(const std::vector<double>& textScales = kCheckedTextScales,
                                    HINSTANCE onlyModule = nullptr);

// What a module's test reports against its list of templates known to be faulty: every fault
// of a template not on the list, and every listed template that no longer has one (the list
// may only shrink). Empty when the report matches the list.
std::vector<std::string> UnexpectedLayout(const LayoutReport& report, HINSTANCE module,
                                          const std::vector<UINT>& knownFaulty);

// "<module>: <n> dialogs checked, <m> known faulty" per module, for the test's log.
std::string LayoutSummary(const LayoutReport& report);

// Access keys: the controls of one window (each page of a stack of pages on its own) whose texts
// mark the same letter, which then reaches only one of them from the keyboard; one line per
// letter, "&X: <control>, <control>". Hidden controls are left out.
std::vector<std::string> AccessKeyClashes(const QWidget* window);
// The access key of a control's or menu item's text: the letter after a single "&", upper-cased
// ("&&" is a plain ampersand); a null character for a text without one.
QChar AccessKeyOf(const QString& text);
// The same over every template registered so far (or only the module's), each built as its
// dialog would be; the report reads as the layout's (UnexpectedLayout, LayoutSummary).
LayoutReport CheckRegisteredAccessKeys(HINSTANCE onlyModule = nullptr);
