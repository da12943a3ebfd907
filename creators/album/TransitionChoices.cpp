#include "creators/album/TransitionChoices.h"

#include "platform/resources/Resources.h"

namespace {

enum : UINT {
    kIdsNone = 1542,
    kIdsRandom = 1543,
    kIdsBox = 1544,
    kIdsWipeLeftRight = 10405,
    kIdsGlitter = 10406,
};

const StringResource kTransitionStrings[] = {
    {kIdsNone, "(無)"},
    {kIdsRandom, "(隨機)"},
    {kIdsBox, "方塊"},
    {kIdsWipeLeftRight, "左右擦去"},
    {kIdsGlitter, "閃爍"},
};

std::string Text(UINT id)
{
    static HINSTANCE module = RegisterStringTable("Lumvex7", kTransitionStrings);
    const char* text = FindResourceString(module, id);
    return text ? std::string(text) : std::string();
}

std::string NameOf(const std::vector<std::string>& names, int id)
{
    return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(id)] : std::string();
}

} // namespace

std::vector<TransitionChoice> BuildTransitionChoices(int mode, const std::vector<std::string>& names)
{
    std::vector<TransitionChoice> choices{{-1, Text(kIdsNone)}};
    if (mode == 1) {
        for (int id : {2, 0, 4, 9, 7})
            choices.push_back({id, NameOf(names, id)});
    } else if (mode == 2) {
        choices.push_back({0, NameOf(names, 0)});
        choices.push_back({1, NameOf(names, 1)});
        choices.push_back({8, Text(kIdsBox)});
        choices.push_back({3, Text(kIdsWipeLeftRight)});
        choices.push_back({2, Text(kIdsGlitter)});
    } else {
        for (int id = 0; id < static_cast<int>(names.size()); ++id)
            choices.push_back({id, names[static_cast<std::size_t>(id)]});
    }
    choices.push_back({-2, Text(kIdsRandom)});
    return choices;
}

int FindTransitionChoice(const std::vector<TransitionChoice>& choices, int id)
{
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].id == id)
            return static_cast<int>(i);
    return 0;
}

std::string TransitionChoiceName(const std::vector<TransitionChoice>& choices, int id)
{
    if (id < 0)
        return {};
    for (const TransitionChoice& choice : choices)
        if (choice.id == id)
            return choice.label;
    return {};
}
