#include "printlayout/generators/Greeting/CardPreview.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"

CardPreviewWnd::CardPreviewWnd(CardSettings* settings, QWidget* parent) : PreviewWindow(parent), settings_(settings) {}

bool CardPreviewWnd::CreatePages()
{
    CPageManager* manager = GetGlobalPageManager();
    CPage* pages[2] = {manager->New(0, 0, nullptr), manager->New(0, 0, nullptr)};
    if (!pages[0] || !pages[1]) {
        for (CPage* page : pages)
            if (page)
                manager->Delete(page);
        return false;
    }
    for (CPage* page : pages) {
        page->SetData("Portrait", &settings_->portrait);
        page->SetCurrentStyle(settings_->pageStyle);
    }
    page1_ = pages[0];
    page2_ = pages[1];
    shown_ = 1;
    SetPage(page1_, &settings_->pageStyle, &settings_->portrait);
    ComputeFullSize();
    return true;
}

void CardPreviewWnd::Show(int number)
{
    shown_ = number;
    SetPage(number == 1 ? page1_ : page2_, &settings_->pageStyle, &settings_->portrait);
    FitToWindow();
    viewport()->update();
    if (pageListener_)
        pageListener_();
}

void CardPreviewWnd::ShowPreviousPage()
{
    if (shown_ > 1)
        Show(shown_ - 1);
}

void CardPreviewWnd::ShowNextPage()
{
    if (shown_ < settings_->numSheets)
        Show(shown_ + 1);
}

void CardPreviewWnd::ShowFirstPage()
{
    Show(1);
}

void CardPreviewWnd::ApplyPageStyle()
{
    if (!page1_)
        return;
    // Both pages take the paper; the preview shows the front while it is laid out again.
    if (shown_ != 1)
        Show(1);
    page2_->DeleteAllTools();
    page2_->SetCurrentStyle(settings_->pageStyle);
    PreviewWindow::ApplyPageStyle();
}

void CardPreviewWnd::SwapOrientation()
{
    if (!page1_)
        return;
    if (shown_ != 1)
        Show(1);
    const CPageDim& dim = page2_->GetPageDim();
    page2_->SetPageDim(CPageDim(dim.GetHeight(), dim.GetWidth(), dim.GetUnitType()));
    page2_->SetData("Portrait", &settings_->portrait);
    PreviewWindow::SwapOrientation();
}

CardArea CardPreviewWnd::ComputeArea() const
{
    CardArea area;
    if (!page1_)
        return area;
    const CPageDim& dim = page1_->GetPageDim();
    area.x = margins_.GetRealLeft();
    area.y = margins_.GetRealTop();
    area.w = dim.GetRealWidth() - margins_.GetRealRight() - area.x;
    area.h = dim.GetRealHeight() - margins_.GetRealBottom() - area.y;
    return area;
}

void CardPreviewWnd::BuildPage()
{
    if (!page1_)
        return;
    pictureNames_.clear();
    textNames_.clear();
    const int style = settings_->cardStyle;
    const bool portrait = settings_->portrait != 0;
    const CardArea area = ComputeArea();
    BuildCard(style, portrait, area, *page1_, page2_);
    // Style 1 and unknown styles lay nothing out and leave the page count as it was.
    if (style != 1 && style >= 0 && style <= 11)
        settings_->numSheets = CardPageCount(style);
    for (const CardToolSpec& spec : CardLayout(style, portrait, area)) {
        std::vector<std::string>& names = spec.picture ? pictureNames_ : textNames_;
        const std::string name = CardNameText(spec.name);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    viewport()->update();
}
