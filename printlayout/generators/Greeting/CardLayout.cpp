#include "printlayout/generators/Greeting/CardLayout.h"

#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"

#include <algorithm>

namespace {

constexpr double kFold = 1270;

CToolDim R(double x, double y, double w, double h)
{
    return CToolDim(x, y, w, h, 0);
}

CardToolSpec Spec(int page, bool picture, const CToolDim& rect, double inset, int name)
{
    CardToolSpec s;
    s.page = page;
    s.picture = picture;
    s.rect = rect;
    s.inset = inset;
    s.name = name;
    return s;
}

CardToolSpec Front(CardToolSpec s)
{
    s.frontMost = true;
    return s;
}

CardToolSpec Turned(CardToolSpec s)
{
    s.turned = true;
    return s;
}

// The four-fold cards' inside text: the top-left panel, printed upside down.
CardToolSpec FourFoldInsideText(const CardArea& a)
{
    return Turned(Spec(1, false, R(a.x, a.y, a.w / 2 - kFold, a.h / 2 - kFold), 635, NAME_INSIDE_TEXT));
}

} // namespace

int CardPageCount(int cardStyle)
{
    switch (cardStyle) {
    case 3:
    case 4:
    case 6:
    case 8:
    case 10:
        return 2;
    default:
        return 1;
    }
}

std::string CardNameText(int nameId)
{
    switch (nameId) {
    case NAME_FRONT_PICTURE:
        return "正頁圖像";
    case NAME_FRONT_TEXT:
        return "正頁文字";
    case NAME_BACKGROUND:
        return "背景圖像";
    case NAME_EVENT:
        return "事件";
    case NAME_PLACE:
        return "位置";
    case NAME_INSIDE_TEXT:
        return "內文";
    case NAME_INSIDE_PICTURE:
        return "內頁圖像";
    default:
        return {};
    }
}

CToolDim CardToolSpec::InsetRect() const
{
    CToolDim r = rect;
    r.Inflate(-2 * inset, -2 * inset);
    r.Move(r.GetXPos() + inset, r.GetYPos() + inset);
    return r;
}

std::vector<CardToolSpec> CardLayout(int style, bool p, const CardArea& a)
{
    const double X = a.x, Y = a.y, W = a.w, H = a.h, MX = a.mx(), MY = a.my();
    // The two-fold card's front panel.
    const CToolDim F = p ? R(X, MY + kFold, W, H / 2 - kFold) : R(MX + kFold, Y, W / 2 - kFold, H);
    switch (style) {
    case 0: {
        CardToolSpec background = Spec(1, true, R(X, Y, W, H), 0, NAME_BACKGROUND);
        background.alignment = p ? 37 : 33;
        return {background, Front(Spec(1, false, p ? R(X, Y, W, H / 2) : R(X, Y, W / 2, H), 635, NAME_EVENT)),
                Front(Spec(1, false, p ? R(X, MY, W, H / 2) : R(MX, Y, W / 2, H), 635, NAME_PLACE))};
    }
    case 2:
        return {FourFoldInsideText(a),
                Spec(1, true, R(MX + kFold, MY + kFold, W / 2 - 2 * kFold, H / 2 - 2 * kFold), 0, NAME_FRONT_PICTURE)};
    case 3:
        return {Spec(1, true, F, 635, NAME_FRONT_PICTURE), Spec(2, false, F, 635, NAME_INSIDE_TEXT)};
    case 4:
        return {Spec(1, true, F, 635, NAME_FRONT_PICTURE),
                Front(Spec(1, false, p ? R(X, MY + H / 4, W, H / 4) : R(MX + kFold, MY, W / 2 - kFold, H / 2), kFold,
                           NAME_FRONT_TEXT)),
                Spec(2, false, F, 635, NAME_INSIDE_TEXT)};
    case 5: {
        const CToolDim front = R(MX + kFold, MY + kFold, W / 2 - 2 * kFold, H / 2 - 2 * kFold);
        CardToolSpec picture = Spec(1, true, front, 0, NAME_FRONT_PICTURE);
        picture.alignment = 33;
        return {FourFoldInsideText(a), picture, Front(Spec(1, false, front, 635, NAME_FRONT_TEXT))};
    }
    case 6: {
        const CToolDim A = p ? R(X, MY + kFold, W, H / 4 - kFold) : R(MX + kFold, Y, W / 2 - kFold, H / 2);
        const CToolDim B = p ? R(X, MY + H / 4, W, H / 4 - kFold) : R(MX + kFold, MY, W / 2 - kFold, H / 2);
        return {Spec(1, true, A, 250, NAME_FRONT_PICTURE), Spec(2, true, A, 250, NAME_INSIDE_PICTURE),
                Spec(1, false, B, 250, NAME_FRONT_TEXT), Spec(2, false, B, 250, NAME_INSIDE_TEXT)};
    }
    case 7:
        return {Turned(Spec(1, false, R(X, Y, W / 2 - kFold, H / 4), 635, NAME_INSIDE_TEXT)),
                Spec(1, true, R(X, Y + H / 4 - 635, W / 2 - kFold, H / 4), 635, NAME_INSIDE_PICTURE),
                Spec(1, true, R(MX + kFold, MY + kFold, W / 2 - kFold, H / 4), 635, NAME_FRONT_PICTURE),
                Spec(1, false, R(MX + kFold, MY + H / 4 + 635, W / 2 - kFold, H / 4), 635, NAME_FRONT_TEXT)};
    case 8:
        return {Spec(1, true, p ? R(X, MY + kFold, W / 2, H / 2 - kFold) : R(MX + kFold, Y, W / 4 - kFold, H), 250,
                     NAME_FRONT_PICTURE),
                Spec(1, false, p ? R(MX, MY + kFold, W / 2, H / 2 - kFold) : R(MX + W / 4, Y, W / 4 - kFold, H), 250,
                     NAME_FRONT_TEXT),
                Spec(2, false, F, 635, NAME_INSIDE_TEXT)};
    case 9:
        return {FourFoldInsideText(a),
                Spec(1, false, R(MX + kFold + W / 4, MY + kFold, W / 4 - kFold, H / 2 - kFold), 250, NAME_FRONT_TEXT),
                Spec(1, true, R(MX + kFold, MY + kFold, W / 4, H / 2 - kFold), 250, NAME_FRONT_PICTURE)};
    case 10:
        return {Spec(1, true, p ? R(X, MY + H / 4, W, H / 4 - kFold) : R(MX + kFold, MY, W / 2 - kFold, H / 2), 250,
                     NAME_FRONT_PICTURE),
                Spec(1, false, p ? R(X, MY + kFold, W, H / 4 - kFold) : R(MX + kFold, Y, W / 2 - kFold, H / 2), 250,
                     NAME_FRONT_TEXT),
                Spec(2, false, F, 635, NAME_INSIDE_TEXT)};
    case 11:
        return {FourFoldInsideText(a),
                Spec(1, true, R(MX + kFold, MY + kFold, W / 2 - kFold, H / 4), 635, NAME_FRONT_PICTURE),
                Spec(1, false, R(MX + kFold, MY + H / 4 + 635, W / 2 - kFold, H / 4), 635, NAME_FRONT_TEXT)};
    default:
        return {};
    }
}

void BuildCard(int cardStyle, bool portrait, const CardArea& area, CPage& page1, CPage* page2)
{
    page1.DeleteAllTools();
    if (page2)
        page2->DeleteAllTools();
    for (const CardToolSpec& spec : CardLayout(cardStyle, portrait, area)) {
        CPage* page = spec.page == 2 ? page2 : &page1;
        if (!page)
            continue;
        CTool* tool = GetGlobalToolManager()->New(spec.picture ? "Image" : "Text");
        if (!tool)
            continue;
        tool->SetShowDisplayName(1);
        tool->SetDisplayName(CardNameText(spec.name));
        tool->SetDisplayNameAlignment(spec.alignment);
        const CToolDim rect = spec.InsetRect();
        tool->SetDim(rect);
        if (!tool->PlaceOnPage(&rect, page)) {
            GetGlobalToolManager()->Delete(tool);
            continue;
        }
        if (spec.frontMost)
            page->MoveToolToFront(tool);
        if (CFrame* frame = tool->GetFrame()) {
            frame->GetSignature().SetGeneratorFlag(1);
            frame->GetMaskSignature().SetGeneratorFlag(1);
        }
        if (spec.turned)
            if (auto* text = static_cast<CTextObject*>(tool->GetData("TextObject")))
                text->SetRotation(180);
    }
}

CardContext::CardContext(GeneratorHost* host, CLayoutDoc* document, CPage* page1, CPage* page2, int cardStyle,
                         int pageStyle, int portrait)
    : GenerationContext(host, document, page1, pageStyle, portrait), page2_(page2), cardStyle_(cardStyle)
{
}

int CardContext::LayoutPages()
{
    AppendPage();
    if (CardPageCount(cardStyle_) > 1)
        AppendPageFrom(page2_);
    return FinishLayout();
}
