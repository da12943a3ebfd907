#include "printlayout/generators/ProofSheet/ContactSheetPreview.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"

ContactSheetPreviewWnd::ContactSheetPreviewWnd(ContactSheetSettings* settings, std::vector<CImageSignature>* images,
                                               QWidget* parent)
    : PreviewWindow(parent), settings_(settings), images_(images)
{
}

CPage* ContactSheetPreviewWnd::CreatePage()
{
    CPage* page = GetGlobalPageManager()->New(0, 0, nullptr);
    if (!page)
        return nullptr;
    page->SetData("Portrait", &settings_->portrait);
    page->SetCurrentStyle(settings_->pageStyle);
    page->SetMargins(settings_->margins);
    SetPage(page, &settings_->pageStyle, &settings_->portrait);
    ComputeFullSize();
    return page;
}

void ContactSheetPreviewWnd::Paginate()
{
    pager_.Paginate(static_cast<int>(images_->size()), settings_->perPage);
    settings_->pageCount = pager_.GetPageCount();
    FitToWindow();
    BuildPage();
    viewport()->update();
}

void ContactSheetPreviewWnd::NextPage()
{
    if (!pager_.Next())
        return;
    FitToWindow();
    BuildPage();
    viewport()->update();
}

void ContactSheetPreviewWnd::PreviousPage()
{
    if (!pager_.Previous())
        return;
    FitToWindow();
    Relayout();
}

void ContactSheetPreviewWnd::Relayout()
{
    pager_.Rewind(static_cast<int>(images_->size()));
    BuildPage();
    viewport()->update();
}

void ContactSheetPreviewWnd::BuildPage()
{
    if (GetPage())
        BuildContactSheetPage(*GetPage(), *settings_, pager_, *images_, templates_);
}
