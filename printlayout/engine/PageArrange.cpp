// Alignment, abutting and spacing of the selected tools, in real units.
#include "printlayout/engine/Page.h"

#include "printlayout/engine/Tool.h"

#include <algorithm>
#include <functional>

namespace {

using Tools = std::vector<CTool*>;

// Applies change to every selected tool and answers how many there were; nothing for fewer
// than two.
int ForSelected(const Tools& selected, const std::function<void(CToolDim&)>& change)
{
    if (selected.size() < 2)
        return 0;
    for (CTool* tool : selected)
        change(tool->GetDim());
    return static_cast<int>(selected.size());
}

Tools SortedBy(Tools tools, double (CToolDim::*key)() const, bool descending)
{
    std::stable_sort(tools.begin(), tools.end(), [&](CTool* a, CTool* b) {
        const double ka = (a->GetDim().*key)(), kb = (b->GetDim().*key)();
        return descending ? ka > kb : ka < kb;
    });
    return tools;
}

} // namespace

namespace {

struct Bounds {
    double left = 0, top = 0, right = 0, bottom = 0;
};

bool SelectionBounds(const CPage& page, Bounds& b)
{
    return page.FindSelectedToolsRect(b.left, b.top, b.right, b.bottom);
}

// Several tools are centred on the middle of the rectangle around them; one tool alone, which
// that would leave where it is, on the middle of the page.
bool CentringBounds(const CPage& page, Bounds& b)
{
    if (page.GetNumSelected() == 1) {
        b = {0, 0, page.GetPageDim().GetRealWidth(), page.GetPageDim().GetRealHeight()};
        return true;
    }
    return SelectionBounds(page, b);
}

// The centring of every selected tool, one alone too; how many were moved.
int ForCentred(const Tools& selected, const std::function<void(CToolDim&)>& change)
{
    for (CTool* tool : selected)
        change(tool->GetDim());
    return static_cast<int>(selected.size());
}

} // namespace

int CPage::LeftAlignSelectedTools()
{
    Bounds b;
    if (!SelectionBounds(*this, b))
        return 0;
    return ForSelected(Selected(), [&](CToolDim& d) { d.SetRealXPos(b.left); });
}

int CPage::RightAlignSelectedTools()
{
    Bounds b;
    if (!SelectionBounds(*this, b))
        return 0;
    return ForSelected(Selected(), [&](CToolDim& d) { d.SetRealXPos(b.right - d.GetRealWidth()); });
}

int CPage::TopAlignSelectedTools()
{
    Bounds b;
    if (!SelectionBounds(*this, b))
        return 0;
    return ForSelected(Selected(), [&](CToolDim& d) { d.SetRealYPos(b.top); });
}

int CPage::BottomAlignSelectedTools()
{
    Bounds b;
    if (!SelectionBounds(*this, b))
        return 0;
    return ForSelected(Selected(), [&](CToolDim& d) { d.SetRealYPos(b.bottom - d.GetRealHeight()); });
}

int CPage::CenterHorizontalSelectedTools()
{
    Bounds b;
    if (!CentringBounds(*this, b))
        return 0;
    const double centre = (b.left + b.right) / 2;
    return ForCentred(Selected(), [&](CToolDim& d) { d.SetRealXPos(centre - d.GetRealWidth() / 2); });
}

int CPage::CenterVerticalSelectedTools()
{
    Bounds b;
    if (!CentringBounds(*this, b))
        return 0;
    const double centre = (b.top + b.bottom) / 2;
    return ForCentred(Selected(), [&](CToolDim& d) { d.SetRealYPos(centre - d.GetRealHeight() / 2); });
}

int CPage::WidthAlignSelectedTools()
{
    const Tools selected = Selected();
    const double width = selected.empty() ? 0 : selected.front()->GetDim().GetRealWidth();
    return ForSelected(selected, [&](CToolDim& d) { d.SetRealWidth(width); });
}

int CPage::HeightAlignSelectedTools()
{
    const Tools selected = Selected();
    const double height = selected.empty() ? 0 : selected.front()->GetDim().GetRealHeight();
    return ForSelected(selected, [&](CToolDim& d) { d.SetRealHeight(height); });
}

int CPage::SizeAlignSelectedTools()
{
    const int sized = WidthAlignSelectedTools();
    HeightAlignSelectedTools();
    return sized;
}

namespace {

// Puts each tool after the first against the one before it, along x (horizontal) or y.
int Abut(const Tools& ordered, bool horizontal, bool forward)
{
    if (ordered.size() < 2)
        return 0;
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        const CToolDim& before = ordered[i - 1]->GetDim();
        CToolDim& d = ordered[i]->GetDim();
        if (horizontal)
            d.SetRealXPos(forward ? before.GetRealRight() : before.GetRealXPos() - d.GetRealWidth());
        else
            d.SetRealYPos(forward ? before.GetRealBottom() : before.GetRealYPos() - d.GetRealHeight());
    }
    return static_cast<int>(ordered.size());
}

int Space(const Tools& selected, bool horizontal)
{
    if (selected.size() < 3)
        return 0;
    const Tools ordered = SortedBy(selected, horizontal ? &CToolDim::GetRealXPos : &CToolDim::GetRealYPos, false);
    auto start = [&](const CToolDim& d) { return horizontal ? d.GetRealXPos() : d.GetRealYPos(); };
    auto extent = [&](const CToolDim& d) { return horizontal ? d.GetRealWidth() : d.GetRealHeight(); };
    double sizes = 0;
    for (CTool* tool : ordered)
        sizes += extent(tool->GetDim());
    const CToolDim& last = ordered.back()->GetDim();
    const double span = start(last) + extent(last) - start(ordered.front()->GetDim());
    const double gap = (span - sizes) / static_cast<double>(ordered.size() - 1);
    double at = start(ordered.front()->GetDim());
    for (CTool* tool : ordered) {
        CToolDim& d = tool->GetDim();
        horizontal ? d.SetRealXPos(at) : d.SetRealYPos(at);
        at += extent(d) + gap;
    }
    return static_cast<int>(ordered.size());
}

} // namespace

int CPage::AbutLeftToRight()
{
    return Abut(SortedBy(Selected(), &CToolDim::GetRealXPos, false), true, true);
}

int CPage::AbutRightToLeft()
{
    return Abut(SortedBy(Selected(), &CToolDim::GetRealRight, true), true, false);
}

int CPage::AbutTopToBottom()
{
    return Abut(SortedBy(Selected(), &CToolDim::GetRealYPos, false), false, true);
}

int CPage::AbutBottomToTop()
{
    return Abut(SortedBy(Selected(), &CToolDim::GetRealBottom, true), false, false);
}

int CPage::SpaceHorizontalSelectedTools()
{
    return Space(Selected(), true);
}

int CPage::SpaceVerticalSelectedTools()
{
    return Space(Selected(), false);
}
