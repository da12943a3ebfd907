// The navigation buttons of a slide show: a white circle under each, and the glyph in four
// copies for the button's up, over, down and hit-test states. They sit in one row on the bottom
// edge of the stage, right-aligned: play, pause, stop, prev, next.

#include "creators/flash/FlashSlideShow.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

struct ButtonLook {
    int depth; // of the circle; the button sits one above
    int slot;  // from the right edge, in button sizes
    FlashColor color;
    bool ratioOnPlacement;
};

ButtonLook LookOf(int kind)
{
    static const ButtonLook looks[] = {
        {301, 2, FlashColor(0, 0, 255), true},   // prev
        {305, 1, FlashColor(0, 0, 255), false},  // next
        {309, 3, FlashColor(255, 0, 0), false},  // stop
        {311, 5, FlashColor(0, 255, 0), false},  // play
        {315, 4, FlashColor(255, 255, 0), true}, // pause
    };
    return looks[kind];
}

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

// One closed outline of a glyph: where it starts (twips from the glyph's corner) and its edges.
struct Stroke {
    int moveX;
    int moveY;
    std::vector<std::pair<int, int>> edges;
};

constexpr double kSide = 14.14212;
constexpr double kDiagonal = 28.28424;
constexpr double kBar = 3.4000000000000004;
constexpr double kPlayWidth = 17.320500000000003;

// A bar and a triangle pointing left (direction -1) or right (+1) from its start.
Stroke Arrow(double x, double startX, int direction)
{
    auto t = [x](double c) { return Trunc(x * c); };
    return {Trunc(startX) * 20,
            Trunc(x) * 20,
            {{0, t(-kSide)},
             {direction * t(-kBar), 0},
             {0, t(kDiagonal)},
             {direction * t(kBar), 0},
             {0, t(-kSide)},
             {direction * t(kSide), direction * t(-kSide)},
             {0, direction * t(kDiagonal)},
             {direction * t(-kSide), direction * t(-kSide)}}};
}

Stroke Bar(double x, double startX, int direction)
{
    auto t = [x](double c) { return Trunc(x * c); };
    return {Trunc(startX) * 20,
            Trunc(x) * 20,
            {{0, t(-kSide)}, {direction * t(-kBar), 0}, {0, t(kDiagonal)}, {direction * t(kBar), 0}, {0, t(-kSide)}}};
}

std::vector<Stroke> GlyphStrokes(int kind, double x)
{
    auto t = [x](double c) { return Trunc(x * c); };
    switch (kind) {
    case 0:
        return {Arrow(x, x - x * 0.33, 1)};
    case 1:
        return {Arrow(x, x * 1.33, -1)};
    case 2: {
        const int m = Trunc(x * 1.4666890000000001 * 20);
        const double g = x * 0.933337;
        return {{m, m, {{0, Trunc(-g * 20)}, {Trunc(-g * 20), 0}, {0, Trunc(g * 20)}, {Trunc(g * 20), 0}}}};
    }
    case 3:
        return {{Trunc(x * 1.5 * 20), Trunc(x * 20), {{t(-kPlayWidth), t(10)}, {0, t(-20)}, {t(kPlayWidth), t(10)}}}};
    default:
        return {Bar(x, x - x * 0.08, 1), Bar(x, x * 1.08, -1)};
    }
}

std::vector<std::unique_ptr<FlashAction>> ActionsOf(int kind)
{
    std::vector<std::unique_ptr<FlashAction>> actions;
    switch (kind) {
    case 0:
    case 1:
        // Go to the label the variable names, and stop there.
        actions.push_back(std::make_unique<FlashActionPush>(kind == 0 ? "prev" : "next"));
        actions.push_back(std::make_unique<FlashActionGetVariable>());
        actions.push_back(std::make_unique<FlashActionGotoFrame2>(false));
        break;
    case 2:
        actions.push_back(std::make_unique<FlashActionStop>());
        actions.push_back(std::make_unique<FlashActionGotoFrame>(1));
        break;
    case 3:
        actions.push_back(std::make_unique<FlashActionPlay>());
        break;
    default:
        actions.push_back(std::make_unique<FlashActionStop>());
        break;
    }
    return actions;
}

FlashColorTransform ButtonFade(int alpha)
{
    return FlashColorTransform::Multiply(255, 255, 255, alpha);
}

} // namespace

double FlashSlideShow::ButtonSize() const
{
    return std::min(width_ * 0.1, height_ * 0.1);
}

void FlashSlideShow::AddButtons()
{
    if (manualAdvance) {
        // The movie waits on its first frame until a button is pressed.
        auto stop = std::make_unique<FlashDoAction>();
        stop->AddAction(std::make_unique<FlashActionStop>());
        movie_.AddTag(std::move(stop));
        AddButton(kPrev);
        AddButton(kNext);
    } else if (showButtons) {
        for (ButtonKind kind : {kPrev, kNext, kStop, kPlay, kPause})
            AddButton(kind);
    }
}

int FlashSlideShow::DefineButtonCircle()
{
    const int S = Trunc(ButtonSize()) * 20;
    auto circle = std::make_unique<FlashShape3>(FlashRect::Sized(S, S));
    const int id = circle->GetId();
    circle->AddSolidFill(FlashColor(255, 255, 255, 255));
    circle->AddLineStyle(20, FlashColor(0, 0, 0, 255));
    circle->FinishStyles();
    auto start = std::make_unique<FlashStyleChange>();
    start->SetLineStyle(1);
    start->SetFillStyle1(1);
    start->MoveTo(Trunc(0.8535 * S), Trunc(0.8535 * S));
    circle->AddRecord(std::move(start));
    const int a = Trunc(0.1465 * S);
    const int b = Trunc(0.207 * S);
    const int curves[8][4] = {{-a, a, -b, 0}, {-b, 0, -a, -a}, {-a, -a, 0, -b}, {0, -b, a, -a},
                              {a, -a, b, 0},  {b, 0, a, a},    {a, a, 0, b},    {0, b, -a, a}};
    for (const auto& c : curves)
        circle->AddRecord(std::make_unique<FlashCurvedEdge>(c[0], c[1], c[2], c[3]));
    circle->AddRecord(std::make_unique<FlashEndShape>());
    movie_.AddTag(std::move(circle));
    return id;
}

int FlashSlideShow::DefineGlyph(ButtonKind kind)
{
    const double x = ButtonSize() * 0.5;
    const int side = Trunc(x * 40);
    auto glyph = std::make_unique<FlashShape3>(FlashRect::Sized(side, side));
    const int id = glyph->GetId();
    FlashColor color = LookOf(kind).color;
    color.alpha = 255;
    glyph->AddSolidFill(color);
    glyph->FinishStyles();
    for (const Stroke& stroke : GlyphStrokes(kind, x)) {
        auto start = std::make_unique<FlashStyleChange>();
        start->SetFillStyle1(1);
        start->MoveTo(stroke.moveX, stroke.moveY);
        glyph->AddRecord(std::move(start));
        for (const auto& [dx, dy] : stroke.edges)
            glyph->AddRecord(std::make_unique<FlashStraightEdge>(dx, dy));
    }
    glyph->AddRecord(std::make_unique<FlashEndShape>());
    movie_.AddTag(std::move(glyph));
    return id;
}

void FlashSlideShow::AddButton(ButtonKind kind)
{
    const ButtonLook look = LookOf(kind);
    const double F = ButtonSize();
    const FlashMatrix at(Trunc((width_ - look.slot * F) * 20), Trunc((height_ - F) * 20));

    auto circle = std::make_unique<FlashPlaceObject>(look.depth);
    circle->SetCharacter(DefineButtonCircle()).SetRatio(0);
    movie_.AddTag(std::move(circle));
    auto shift = std::make_unique<FlashPlaceObject>(look.depth);
    shift->SetMove().SetRatio(0).SetMatrix(at).SetColorTransform(ButtonFade(84));
    movie_.AddTag(std::move(shift));

    int copies[4];
    for (int& copy : copies)
        copy = DefineGlyph(kind);
    auto button = std::make_unique<FlashButton>();
    const int buttonId = button->GetId();
    button->AddRecord({false, false, false, true, copies[0], 1, FlashMatrix(), ButtonFade(63)});
    button->AddRecord({false, false, true, false, copies[1], 1, FlashMatrix(), FlashColorTransform()});
    button->AddRecord({false, true, false, false, copies[2], 1, FlashMatrix(), FlashColorTransform()});
    button->AddRecord({true, false, false, false, copies[3], 1, FlashMatrix(), FlashColorTransform()});
    auto released = std::make_unique<FlashButtonCondAction>();
    released->SetCondition(6);
    for (auto& action : ActionsOf(kind))
        released->AddAction(std::move(action));
    button->AddCondAction(std::move(released));
    movie_.AddTag(std::move(button));

    auto place = std::make_unique<FlashPlaceObject>(look.depth + 1);
    place->SetCharacter(buttonId).SetMatrix(at);
    if (look.ratioOnPlacement)
        place->SetRatio(0);
    movie_.AddTag(std::move(place));
}
