#pragma once
// The greeting cards' layouts: for each of the eleven card styles, the picture frames and text
// boxes of page 1 and page 2 with their rectangles, insets, display names and alignments, and
// the making of those tools on the two preview pages.
//
// A one-page card is one sheet folded in four: its top-left panel prints upside down, so the
// text there is turned. Used on the user-interface thread only.

#include "printlayout/engine/Dimensions.h"
#include "printlayout/generators/common/GenerationContext.h"

#include <string>
#include <vector>

class CPage;

// The card styles in the order of the wizard's style list; style 1 has no entry and no layout.
constexpr int kCardStyles[] = {0, 3, 4, 6, 8, 10, 2, 5, 7, 9, 11};
// Pages a style prints on: two for the two-fold cards, else one.
int CardPageCount(int cardStyle);

// The layout area inside the margins (real units) and its centre.
struct CardArea {
    double x = 0, y = 0, w = 0, h = 0;
    double mx() const { return x + w / 2; }
    double my() const { return y + h / 2; }
};

// Display names of the cards' tools (the module's string ids).
enum CardName : int {
    NAME_FRONT_PICTURE = 9,
    NAME_FRONT_TEXT = 10,
    NAME_BACKGROUND = 13,
    NAME_EVENT = 14,
    NAME_PLACE = 15,
    NAME_INSIDE_TEXT = 16,
    NAME_INSIDE_PICTURE = 28,
};
std::string CardNameText(int nameId);

struct CardToolSpec {
    int page = 1; // 1 or 2
    bool picture = false;
    CToolDim rect; // before the inset
    double inset = 0;
    int name = 0;
    int alignment = 17;
    bool frontMost = false;
    bool turned = false;

    // The rectangle the tool gets: inset by `inset` on every side.
    CToolDim InsetRect() const;
};

// The tools of a style in the order they are made; none for style 1 or an unknown style.
std::vector<CardToolSpec> CardLayout(int cardStyle, bool portrait, const CardArea& area);

// Empties both pages and makes the style's tools on them (page2 may be null for one-page
// styles). Tools the tool manager cannot make are left out.
void BuildCard(int cardStyle, bool portrait, const CardArea& area, CPage& page1, CPage* page2);

// Generation: the card's first page, and its second for a two-page style, each appended as a
// page and a template.
class CardContext : public GenerationContext {
public:
    CardContext(GeneratorHost* host, CLayoutDoc* document, CPage* page1, CPage* page2, int cardStyle, int pageStyle,
                int portrait);

protected:
    int LayoutPages() override;

private:
    CPage* page2_;
    int cardStyle_;
};
