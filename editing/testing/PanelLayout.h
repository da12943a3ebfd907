#pragma once
// What a user would find wrong with a panel on the screen: a control outside the part of the
// panel that shows, or two controls drawn over one another. For on-screen tests of the panes
// that hold the editing library's pages.

#include <QRect>

#include <string>
#include <vector>

class QWidget;

namespace editingtest {

// The controls of a window that the user reads or works with: its shown widgets that carry a
// dialog control id, and tab bars; not the group boxes that frame them, nor the parts of a
// control that is one already.
std::vector<QWidget*> ShownControls(QWidget& window);

// Each fault in words: a control not wholly inside the shown area (screen coordinates), and
// each pair of controls that overlap. Empty when the controls are laid out as they should be.
std::vector<std::string> LayoutFaults(const std::vector<QWidget*>& controls, const QRect& shownArea);

// Where the widget is on the screen.
QRect ScreenRect(const QWidget& widget);

} // namespace editingtest
