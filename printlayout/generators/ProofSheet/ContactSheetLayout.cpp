#include "printlayout/generators/ProofSheet/ContactSheetLayout.h"

#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/common/GeneratorHost.h"

#include <algorithm>

ContactSheetArea LayoutArea(const ContactSheetSettings& settings, double pageWidth, double pageHeight)
{
    const CMarginDim& m = settings.margins;
    return {m.GetRealLeft(), m.GetRealTop(), pageWidth - m.GetRealRight() - m.GetRealLeft(),
            pageHeight - m.GetRealBottom() - m.GetRealTop()};
}

ContactSheetGeometry ComputeGeometry(const ContactSheetSettings& settings, double pageWidth, double pageHeight)
{
    ContactSheetGeometry g;
    g.area = LayoutArea(settings, pageWidth, pageHeight);
    const ContactSheetArea& a = g.area;
    g.bandHeight = a.height;
    double y = a.top;
    if (settings.header) {
        g.header = CToolDim(a.left, a.top, a.width, settings.headerHeight, 0);
        y += settings.headerHeight;
        g.bandHeight -= settings.headerHeight;
    }
    if (settings.footer) {
        g.footer = CToolDim(a.left, a.top + a.height - settings.footerHeight, a.width, settings.footerHeight, 0);
        g.bandHeight -= settings.footerHeight;
    }
    // Loaded settings are clamped, but a grid of 0 must not divide here either.
    const int rows = std::max(1, settings.rows), columns = std::max(1, settings.columns);
    const double cellWidth = a.width / columns, cellHeight = g.bandHeight / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            CToolDim rect(a.left + c * cellWidth + settings.horizontalSpace / 2,
                          y + r * cellHeight + settings.verticalSpace / 2, cellWidth, cellHeight, 0);
            rect.Inflate(-settings.horizontalSpace, -settings.verticalSpace);
            ContactSheetCell cell;
            if (settings.caption) {
                const double pictureHeight = std::max(0.0, rect.GetHeight() - settings.captionHeight);
                cell.caption = CToolDim(rect.GetXPos(), rect.GetYPos() + pictureHeight, rect.GetWidth(),
                                        settings.captionHeight, 0);
                rect = CToolDim(rect.GetXPos(), rect.GetYPos(), rect.GetWidth(), pictureHeight, 0);
            }
            cell.picture = rect;
            g.cells.push_back(cell);
        }
    }
    return g;
}

void ContactSheetPager::Paginate(int numImages, int perPage)
{
    numImages_ = std::max(0, numImages);
    perPage_ = std::max(1, perPage);
    cursor_ = 0;
    pageCount_ = numImages_ / perPage_ + (numImages_ % perPage_ ? 1 : 0);
    onLastPage_ = numImages_ % perPage_ ? numImages_ % perPage_ : perPage_;
    pageCount_ = std::max(1, pageCount_);
    currentPage_ = 1;
}

int ContactSheetPager::TakeNext(int arraySize)
{
    if (cursor_ >= std::min(numImages_, arraySize))
        return -1;
    return cursor_++;
}

bool ContactSheetPager::Next()
{
    if (currentPage_ >= pageCount_)
        return false;
    ++currentPage_;
    return true;
}

bool ContactSheetPager::Previous()
{
    if (currentPage_ <= 1)
        return false;
    cursor_ = std::max(0, cursor_ - ImagesOn(currentPage_));
    --currentPage_;
    return true;
}

void ContactSheetPager::Rewind(int arraySize)
{
    cursor_ = std::clamp(cursor_ - ImagesOn(currentPage_), 0, std::max(0, std::min(numImages_, arraySize)));
}

namespace {

CTool* NewTextTool(CTool* bandTemplate)
{
    CTool* tool = GetGlobalToolManager()->New("Text");
    if (!tool || !bandTemplate)
        return tool;
    auto* from = static_cast<CTextObject*>(bandTemplate->GetData("TextObject"));
    auto* to = static_cast<CTextObject*>(tool->GetData("TextObject"));
    if (from && to)
        to->FullCopy(*from);
    return tool;
}

bool Place(CTool* tool, const CToolDim& rect, CPage& page)
{
    if (!tool)
        return false;
    if (tool->PlaceOnPage(&rect, &page))
        return true;
    GetGlobalToolManager()->Delete(tool);
    return false;
}

void PlaceCell(CPage& page, const ContactSheetCell& cell, const ContactSheetSettings& settings,
               ContactSheetPager& pager, std::vector<CImageSignature>& images, const ContactSheetTemplates& templates)
{
    CTool* picture = GetGlobalToolManager()->New("Image");
    if (!picture)
        return;
    int shrink = settings.shrinkToFit;
    picture->SetData("ShrinkToFit", &shrink);
    if (templates.imageStyle)
        picture->SetData("Image_Apply_Style", templates.imageStyle);
    if (!Place(picture, cell.picture, page))
        return;
    if (CFrame* frame = picture->GetFrame()) {
        CImageSignature& signature = frame->GetSignature();
        signature.SetShrink(settings.shrinkToFit);
        const int index = pager.TakeNext(static_cast<int>(images.size()));
        if (index >= 0) {
            signature.Copy(images[index]);
            signature.SetGeneratorFlag(1);
            signature.SetRequestor(0, page.GetToolIndex(picture));
            images[index].Copy(signature);
        }
    }
    if (settings.caption) {
        CTool* caption = NewTextTool(templates.caption);
        if (Place(caption, cell.caption, page))
            caption->LinkToGroup(picture);
    }
}

} // namespace

void BuildContactSheetPage(CPage& page, const ContactSheetSettings& settings, ContactSheetPager& pager,
                           std::vector<CImageSignature>& images, const ContactSheetTemplates& templates)
{
    page.DeleteAllTools();
    const CPageDim& size = page.GetPageDim();
    const ContactSheetGeometry g = ComputeGeometry(settings, size.GetRealWidth(), size.GetRealHeight());
    if (settings.header)
        Place(NewTextTool(templates.header), g.header, page);
    if (settings.footer)
        Place(NewTextTool(templates.footer), g.footer, page);
    for (const ContactSheetCell& cell : g.cells)
        PlaceCell(page, cell, settings, pager, images, templates);
}

namespace {

struct IntItem {
    const char* key;
    int ContactSheetSettings::*field;
};

constexpr IntItem kFrameItems[] = {
    {"ShrinkToFit", &ContactSheetSettings::shrinkToFit}, {"AutoRotate", &ContactSheetSettings::autoRotate},
    {"Border", &ContactSheetSettings::border},           {"DropShadow", &ContactSheetSettings::dropShadow},
    {"UseBGColor", &ContactSheetSettings::background},
};

struct ColorItem {
    const char* key;
    std::uint32_t ContactSheetSettings::*field;
};

constexpr ColorItem kFrameColors[] = {
    {"BorderColor", &ContactSheetSettings::borderColor},
    {"DSColor", &ContactSheetSettings::shadowColor},
    {"BGColor", &ContactSheetSettings::backgroundColor},
};

} // namespace

void GiveFrameStyle(CTool& imageStyle, ContactSheetSettings& settings)
{
    for (const IntItem& item : kFrameItems)
        imageStyle.SetData(item.key, &(settings.*item.field));
    for (const ColorItem& item : kFrameColors) {
        int color = static_cast<int>(settings.*item.field);
        imageStyle.SetData(item.key, &color);
    }
    imageStyle.SetData("BorderWidth", &settings.borderWidth);
}

void TakeFrameStyle(CTool& imageStyle, ContactSheetSettings& settings)
{
    for (const IntItem& item : kFrameItems)
        if (const int* value = static_cast<const int*>(imageStyle.GetData(item.key)))
            settings.*item.field = *value;
    for (const ColorItem& item : kFrameColors)
        if (const int* value = static_cast<const int*>(imageStyle.GetData(item.key)))
            settings.*item.field = static_cast<std::uint32_t>(*value);
    if (const double* width = static_cast<const double*>(imageStyle.GetData("BorderWidth")))
        settings.borderWidth = *width;
}

ContactSheetContext::ContactSheetContext(GeneratorHost* host, CLayoutDoc* document, CPage* pending,
                                         const ContactSheetSettings& settings, std::vector<CImageSignature>& images)
    : GenerationContext(host, document, pending, settings.pageStyle, settings.portrait), settings_(settings),
      images_(images)
{
}

int ContactSheetContext::LayoutPages()
{
    const int pictures = static_cast<int>(images_.size());
    const int perPage = std::max(1, settings_.perPage);
    const int pageCount = std::max(1, pictures / perPage + (pictures % perPage ? 1 : 0));
    int next = 0;
    for (int k = 0; k < pageCount; ++k) {
        for (int j = 0; j < pending_->GetNumTools(); ++j) {
            CTool* tool = pending_->GetToolAt(j);
            CFrame* frame = tool ? tool->GetFrame() : nullptr;
            if (!frame) {
                if (tool)
                    tool->DoCommand(7, nullptr);
                continue;
            }
            CImageSignature& signature = frame->GetSignature();
            if (next < pictures) {
                signature.Copy(images_[next++]);
                signature.SetGeneratorFlag(0);
                signature.SetRequestor(k, j);
            } else {
                signature.RemoveImage();
            }
        }
        AppendPage();
    }
    return FinishLayout();
}
