#pragma once
// The entries of the transition dialog's list: "none" first, then by mode (0 every transition
// of the slide-show window, 1 the Flash ones, 2 the PDF ones) and "random" last. Each entry's
// id is what the picture stores (-1 none, -2 random, else the transition's index).

#include <string>
#include <utility>
#include <vector>

struct TransitionChoice {
    int id;
    std::string label;
};

// names: the slide-show window's transition names, in its order.
std::vector<TransitionChoice> BuildTransitionChoices(int mode, const std::vector<std::string>& names);
// The index of the entry holding the id; the first entry (none) when no entry holds it.
int FindTransitionChoice(const std::vector<TransitionChoice>& choices, int id);
// The label the list showed for the id; empty for a negative id or one the list did not hold.
std::string TransitionChoiceName(const std::vector<TransitionChoice>& choices, int id);
