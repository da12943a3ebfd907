// The layout thread and its two passes: one picture page per printed page, or a grid of cells
// per page, written into the page table that the preview, the print job and the contact-sheet
// output read.

#include "printing/PrintDlgState.h"

#include "core/ThreadLib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "platform/locale/Locale.h"
#include "platform/ui/Drawing.h"
#include "plugins/host/Image.h"
#include "printing/DeviceUnits.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

using printing::AlignedFormat;
using printing::BandHeight;
using printing::CutToLong;
using printing::Saturate;

namespace {

enum : std::uint32_t { kTagXResolution = 282, kTagYResolution = 283, kTagResolutionUnit = 296 };

struct StandardSize {
    double width, height;  // inches
};

// nSize 2 to 5.
const StandardSize kStandardSizes[] = {{5.0, 3.5}, {6.0, 4.0}, {7.0, 5.0}, {8.0, 10.0}};

bool IsEmpty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

}  // namespace

// ---- The layout thread -------------------------------------------------------------------------

bool CPrintDlgState::StopLayout(DWORD timeoutMs)
{
    if (!threadId_)
        return true;
    layoutStop_.store(true);
    if (!ThreadLib::WaitForThreadEnd(threadId_, timeoutMs))
        return false;
    threadId_ = 0;
    return true;
}

bool CPrintDlgState::StartLayout()
{
    if (!StopLayout(3000))
        return false;
    layoutStop_.store(false);
    pages.clear();
    pageCount = 0;
    // The thread keeps the state alive; a state nobody shares is kept alive by its destructor's wait.
    auto* hold = new std::shared_ptr<CPrintDlgState>(weak_from_this().lock());
    if (!*hold)
        hold->reset(this, [](CPrintDlgState*) {});
    const DWORD id = ThreadLib::CreateThread(&CPrintDlgState::LayoutThread, hold);
    if (!id) {
        delete hold;
        return false;
    }
    ThreadLib::SetThreadName(id, "Print layout");
    ThreadLib::SetThreadPriority(id, kThreadPriorityBelowNormal);
    running_.store(true);
    threadId_ = id;
    if (!ThreadLib::StartThread(id)) {
        ThreadLib::TerminateThread(id);  // a thread never started ends without running
        delete hold;
        running_.store(false);
        threadId_ = 0;
        return false;
    }
    return true;
}

unsigned CPrintDlgState::LayoutThread(void* context)
{
    const std::unique_ptr<std::shared_ptr<CPrintDlgState>> hold(static_cast<std::shared_ptr<CPrintDlgState>*>(context));
    CPrintDlgState* self = hold->get();
    if (self->mode == 1) {
        self->RunFullPagePass();
    } else {
        self->RunContactSheetPass();
        if (self->layoutFailed && self->beep)
            self->beep();
    }
    const HWND window = self->window;
    const int count = self->pageCount;
    self->running_.store(false);
    if (window)
        PostMessage(window, WM_PRINT_LAYOUT_DONE, static_cast<WPARAM>(count), 0);
    return 0;
}

void CPrintDlgState::OwnPictures(std::vector<std::unique_ptr<Image>> owned)
{
    ownedPictures = std::move(owned);
    pictures.clear();
    for (const auto& picture : ownedPictures)
        pictures.push_back(picture.get());
}

// The page on screen is complete once the page after it is begun.
void CPrintDlgState::NotePagesStarted(std::size_t pagesBefore)
{
    const auto next = static_cast<std::size_t>(std::max(currentPage.load(), 0)) + 1;
    if (window && pagesBefore < next && pages.size() >= next)
        PostMessage(window, WM_PRINT_PREVIEW_PAGE_READY, 0, 0);
}

// Pictures handed in from memory have no entries: they get no caption, and nothing is read
// beyond the entry table.
std::string CPrintDlgState::CaptionFor(int pictureIndex) const
{
    const bool full = mode == 1;
    const std::string& text = full ? fullPage.strCaptionText : contactSheet.strCaptionText;
    const bool use = (full ? fullPage.fUseCaption : contactSheet.fUseCaption) != 0;
    if (text.empty() || !use || !context || !entries || pictureIndex < 0 || pictureIndex >= entries->GetCount())
        return std::string();
    const DirEntryRefCountPtr entry = entries->GetAtOrNull(pictureIndex);
    return entry ? context->GetFieldText(entry, text) : std::string();
}

// ---- Full-page pass -----------------------------------------------------------------------------

bool CPrintDlgState::FullPageArea(RECT* area)
{
    *area = GetPrintableRect();
    SIZE available{area->right - area->left, area->bottom - area->top};
    MeasureTextAreas(area, &available, nullptr);
    return !IsEmpty(*area);
}

void CPrintDlgState::RunFullPagePass()
{
    layoutFailed = false;
    pages.clear();
    pageCount = 0;
    RECT area;
    if (!FullPageArea(&area)) {
        layoutFailed = true;
        return;
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Image* picture = pictures[i];
        if (!picture)
            continue;
        picture->LoadAllPageInfo();
        const int subPages = picture->GetPageCount();
        for (int copy = 0; copy < copiesPerPicture; ++copy) {
            for (int p = 0; p < subPages; ++p) {
                if (StopRequested())
                    return;
                PrintCell cell;
                cell.picture = picture;
                cell.pictureIndex = static_cast<int>(i);
                cell.pictureSubPage = p;
                LayOutFullPageCell(cell, area);
                if (cell.width < 1 || cell.height < 1) {
                    layoutFailed = true;
                    pages.clear();
                    return;
                }
                const std::size_t before = pages.size();
                pages.push_back(PrintPage{cell});
                pageCount = static_cast<int>(pages.size());
                NotePagesStarted(before);
            }
        }
    }
    pageCount = static_cast<int>(pages.size());
}

void CPrintDlgState::LayOutFullPageCell(PrintCell& cell, const RECT& area)
{
    int captionHeight = 0;
    cell.captionText = CaptionFor(cell.pictureIndex);
    if (!cell.captionText.empty())
        MeasureFullPageCaption(cell, area, &captionHeight);
    const RECT source = SourceRectOf(cell.picture, cell.pictureSubPage);
    int sourceWidth = source.right - source.left;
    int sourceHeight = source.bottom - source.top;
    if (fullPage.fIsAutoRotate && FullPageOrientation(area, captionHeight, sourceWidth, sourceHeight)) {
        cell.rotated = 1;
        std::swap(sourceWidth, sourceHeight);
    }
    FullPageSize(cell, cell.picture, cell.pictureSubPage, area, captionHeight, sourceWidth, sourceHeight);
    FullPagePlace(cell, area, captionHeight);
}

void CPrintDlgState::MeasureFullPageCaption(PrintCell& cell, const RECT& area, int* captionHeight)
{
    const UINT alignment = AlignedFormat(fullPage.capAlign, DT_CENTER);
    RECT measured = area;
    const int oneLine =
        MeasureDrawText(captionFont, cell.captionText, &measured, alignment | DT_NOPREFIX | DT_SINGLELINE | DT_CALCRECT);
    measured = area;
    const int wrapped =
        MeasureDrawText(captionFont, cell.captionText, &measured, alignment | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
    *captionHeight = BandHeight(oneLine, wrapped, fullPage.bCaptionNumLines != 0, fullPage.CaptionNumLines,
                                area.bottom - area.top);
    cell.captionFlags = alignment | DT_NOPREFIX | DT_WORDBREAK | DT_EXTERNALLEADING;
}

RECT CPrintDlgState::SourceRectOf(Image* picture, int subPage) const
{
    const LONG width = picture->GetPageWidth(subPage);
    const LONG height = picture->GetPageHeight(subPage);
    if (IsEmpty(sourceRect))
        return RECT{0, 0, width, height};
    return RECT{std::max<LONG>(sourceRect.left, 0), std::max<LONG>(sourceRect.top, 0),
                std::min<LONG>(sourceRect.right, width), std::min<LONG>(sourceRect.bottom, height)};
}

// True when the picture is turned: its orientation differs from the one the size wants (a
// square picture counts as landscape).
bool CPrintDlgState::FullPageOrientation(const RECT& area, int captionHeight, int sourceWidth, int sourceHeight)
{
    const LONG areaWidth = area.right - area.left;
    const LONG areaHeight = area.bottom - area.top;
    bool portrait = false;
    switch (fullPage.nSize) {
    case kSizeActual: portrait = areaHeight > areaWidth; break;
    case kSize5x35:
    case kSize6x4:
    case kSize7x5: portrait = false; break;
    case kSize8x10: portrait = true; break;
    case kSizeCustom: {
        double w = 0, h = 0;
        portrait = CustomSize(&w, &h) ? w < h : areaHeight - captionHeight > areaWidth;
        break;
    }
    default: portrait = areaHeight - captionHeight > areaWidth; break;
    }
    return (sourceHeight > sourceWidth) != portrait;
}

// The custom size the format list names (entries 6 and on), height then width in inches.
bool CPrintDlgState::CustomSize(double* width, double* height) const
{
    const int index = fullPage.iLastUsedFormat - 6;
    if (index < 0)
        return false;
    std::istringstream entries(fullPage.CustomFormats);
    std::string entry;
    for (int i = 0; std::getline(entries, entry, '|'); ++i) {
        if (i != index)
            continue;
        const std::size_t blank = entry.find(' ');
        if (blank == std::string::npos)
            return false;
        *height = ParseCNumber(entry.c_str());
        *width = ParseCNumber(entry.c_str() + blank + 1);
        return *width > 0 && *height > 0;
    }
    return false;
}

// Pixels per inch of the picture from its page's resolution tags; 72 without all three.
double CPrintDlgState::PictureResolution(Image* picture, int subPage, bool vertical) const
{
    Metadata* metadata = picture->GetPageMetadata(subPage);
    MetadataItem* x = metadata ? metadata->Find(kTagXResolution) : nullptr;
    MetadataItem* y = metadata ? metadata->Find(kTagYResolution) : nullptr;
    MetadataItem* unit = metadata ? metadata->Find(kTagResolutionUnit) : nullptr;
    double resolution = 0;
    std::int32_t unitValue = 0;
    if (!x || !y || !unit || !(vertical ? y : x)->GetDouble(&resolution) || !unit->GetInteger(&unitValue) ||
        resolution <= 0)
        return 72.0;
    return unitValue == 3 ? resolution * 2.54 : resolution;
}

void CPrintDlgState::FullPageSize(PrintCell& cell, Image* picture, int subPage, const RECT& area, int captionHeight,
                                  int sourceWidth, int sourceHeight)
{
    double width = 0, height = 0;
    const std::int8_t size = fullPage.nSize;
    if (size == kSizeActual) {
        if (scale != 1.0) {
            width = static_cast<double>(sourceWidth) * pixelsPerInchX / screenPixelsPerInchX * scale;
            height = static_cast<double>(sourceHeight) * pixelsPerInchY / screenPixelsPerInchY * scale;
        } else {
            width = static_cast<double>(sourceWidth) * pixelsPerInchX / PictureResolution(picture, subPage, cell.rotated != 0);
            height = static_cast<double>(sourceHeight) * pixelsPerInchY / PictureResolution(picture, subPage, cell.rotated == 0);
        }
        cell.width = CutToLong(width);
        cell.height = CutToLong(height);
        return;
    }
    if (size >= kSize5x35 && size <= kSize8x10) {
        width = kStandardSizes[size - kSize5x35].width * pixelsPerInchX;
        height = kStandardSizes[size - kSize5x35].height * pixelsPerInchY;
    } else if (size == kSizeCustom && CustomSize(&width, &height)) {
        width *= pixelsPerInchX;
        height *= pixelsPerInchY;
    } else {
        width = area.right - area.left;
        height = static_cast<double>(area.bottom - area.top) - captionHeight;
    }
    int boxWidth = CutToLong(width), boxHeight = CutToLong(height);
    if (fullPage.fMaintainAspect && fullPage.fIsCropToFit && sourceWidth > 0 && sourceHeight > 0 && boxWidth > 0 &&
        boxHeight > 0) {
        const double cover = std::max(static_cast<double>(boxWidth) / sourceWidth, static_cast<double>(boxHeight) / sourceHeight);
        const double scaledWidth = sourceWidth * cover, scaledHeight = sourceHeight * cover;
        cell.cropX = (scaledWidth - boxWidth) / scaledWidth / 2;
        cell.cropY = (scaledHeight - boxHeight) / scaledHeight / 2;
    } else if (fullPage.fMaintainAspect) {
        int fitWidth = sourceWidth, fitHeight = sourceHeight;
        FitSize(&fitWidth, &fitHeight, boxWidth, boxHeight);
        boxWidth = fitWidth;
        boxHeight = fitHeight;
    }
    cell.width = boxWidth;
    cell.height = boxHeight;
}

void CPrintDlgState::FullPagePlace(PrintCell& cell, const RECT& area, int captionHeight)
{
    const int position = std::clamp<int>(fullPage.nPosition, 0, 8);
    const int column = position % 3, row = position / 3;
    const std::int64_t areaWidth = std::int64_t{area.right} - area.left;
    const std::int64_t roomHeight = std::int64_t{area.bottom} - area.top - captionHeight;
    std::int64_t left = area.left;
    if (column == 1)
        left += (areaWidth - cell.width) / 2;
    else if (column == 2)
        left = std::int64_t{area.right} - cell.width;
    std::int64_t top = area.top;
    if (row == 1)
        top += (roomHeight - cell.height) / 2;
    else if (row == 2)
        top = std::max<std::int64_t>(std::int64_t{area.bottom} - captionHeight - cell.height, area.top);
    cell.left = Saturate(left);
    cell.top = Saturate(top);
    const LONG bottom = Saturate(top + cell.height);
    cell.caption = RECT{area.left, bottom, area.right, Saturate(std::int64_t{bottom} + captionHeight)};
}

// ---- Contact-sheet pass --------------------------------------------------------------------------

struct CPrintDlgState::Grid {
    RECT area{};
    std::int64_t spacingX = 0, spacingY = 0;
    std::int64_t frameX = 0, frameY = 0;  // both sides together
    std::int64_t shadow = 0;
    std::int64_t pitchX = 0, pitchY = 0;
    int columns = 0, rows = 0;
    std::int64_t cellWidth = 0, cellHeight = 0, rowPitch = 0;
    int captionHeight = 0;
};

void CPrintDlgState::TakeOverOutputPage()
{
    const SIZE output = contactSheet.siOutputPage;
    if (output.cx == pageWidth && output.cy == pageHeight)
        return;
    pageWidth = output.cx;
    pageHeight = output.cy;
    if (!IsEmpty(previewArea_))
        PlacePreviewPage(previewArea_);
}

void CPrintDlgState::RunContactSheetPass()
{
    layoutFailed = false;
    columnsChanged = rowsChanged = false;
    if (mode == 3)
        TakeOverOutputPage();
    pages.clear();
    pageCount = 0;
    Grid grid;
    if (!ContactSheetGrid(grid)) {
        layoutFailed = true;
        return;
    }
    const int perPage = grid.columns * grid.rows;
    int cellIndex = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Image* picture = pictures[i];
        if (!picture)
            continue;
        picture->LoadAllPageInfo();
        const int subPages = picture->GetPageCount();
        for (int copy = 0; copy < copiesPerPicture; ++copy) {
            for (int p = 0; p < subPages; ++p, ++cellIndex) {
                if (StopRequested())
                    return;
                const int onPage = cellIndex % perPage;
                const std::size_t before = pages.size();
                if (onPage == 0)
                    pages.emplace_back();
                PrintCell cell;
                cell.picture = picture;
                cell.pictureIndex = static_cast<int>(i);
                cell.pictureSubPage = p;
                if (!PlaceContactSheetCell(grid, cell, onPage % grid.columns, onPage / grid.columns)) {
                    layoutFailed = true;
                    pages.clear();
                    pageCount = 0;
                    return;
                }
                pages.back().push_back(std::move(cell));
                pageCount = static_cast<int>(pages.size());
                NotePagesStarted(before);
            }
        }
    }
    pageCount = static_cast<int>(pages.size());
}

bool CPrintDlgState::ContactSheetGrid(Grid& grid)
{
    const ContactSheetFormat& sheet = contactSheet;
    const bool output = mode == 3;
    grid.area = GetPrintableRect();
    grid.spacingX = output ? CutToLong(sheet.xThumbSpacing) : CutToLong(static_cast<double>(sheet.xThumbSpacing) * pixelsPerInchX);
    grid.spacingY = output ? CutToLong(sheet.yThumbSpacing) : CutToLong(static_cast<double>(sheet.yThumbSpacing) * pixelsPerInchY);
    const std::int64_t thickX =
        output ? CutToLong(sheet.xFrameThickness) : CutToLong(static_cast<double>(sheet.xFrameThickness) * pixelsPerInchX);
    const std::int64_t thickY =
        output ? CutToLong(sheet.yFrameThickness) : CutToLong(static_cast<double>(sheet.yFrameThickness) * pixelsPerInchY);
    grid.frameX = sheet.fUseFrame ? 2 * thickX : 0;
    grid.frameY = sheet.fUseFrame ? 2 * thickY : 0;
    grid.pitchX = grid.spacingX + grid.frameX + 32;
    grid.pitchY = grid.spacingY + grid.frameY + 32;
    if (sheet.fUseDropShadow) {
        grid.shadow = GetDropShadowExtent(Saturate(std::min(grid.pitchX, grid.pitchY)));
        grid.pitchX += grid.shadow;
        grid.pitchY += grid.shadow;
    }
    return GridColumns(grid) && GridRows(grid);
}

namespace {

// How many pitches fit in a length; the last one needs no spacing. 0 when none does (or when
// stored spacings and frames leave no positive pitch).
int CellsThatFit(std::int64_t length, std::int64_t pitch, std::int64_t spacing)
{
    if (pitch <= 0 || length <= 0)
        return 0;
    std::int64_t count = length / pitch;
    if (length >= (count + 1) * pitch - spacing)
        ++count;
    return static_cast<int>(std::min<std::int64_t>(count, INT16_MAX));
}

// The user's count cut to what fits; a stored count below 1 counts as 1.
int ChosenCount(int fit, std::int32_t& maxCount, std::int16_t& chosen, bool* changed)
{
    if (fit != maxCount || fit < chosen) {
        maxCount = fit;
        chosen = static_cast<std::int16_t>(std::min<int>(chosen, fit));
        *changed = true;
    }
    return std::max<int>(chosen, 1);
}

}  // namespace

bool CPrintDlgState::GridColumns(Grid& grid)
{
    const std::int64_t areaWidth = std::int64_t{grid.area.right} - grid.area.left;
    const int fit = CellsThatFit(areaWidth, grid.pitchX, grid.spacingX);
    if (fit < 1)
        return false;
    grid.columns = ChosenCount(fit, contactSheet.iMaxColumns, contactSheet.iThumbColumns, &columnsChanged);
    grid.cellWidth = (areaWidth - grid.spacingX * (grid.columns - 1)) / grid.columns;
    contactSheet.siThumbFrame.cx = Saturate(grid.cellWidth);
    SIZE available{grid.area.right - grid.area.left, grid.area.bottom - grid.area.top};
    MeasureTextAreas(&grid.area, &available, &grid.captionHeight);
    contactSheet.nCaptionHeight = grid.captionHeight;
    return true;
}

bool CPrintDlgState::GridRows(Grid& grid)
{
    const std::int64_t areaHeight = std::int64_t{grid.area.bottom} - grid.area.top;
    const int fit = CellsThatFit(areaHeight, grid.pitchY, grid.spacingY);
    if (fit < 1)
        return false;
    grid.rows = ChosenCount(fit, contactSheet.iMaxRows, contactSheet.iThumbRows, &rowsChanged);
    const std::int64_t caption = contactSheet.fUseCaption ? grid.captionHeight : 0;
    grid.cellHeight = (areaHeight - (grid.rows - 1) * grid.spacingY - caption * grid.rows) / grid.rows;
    grid.rowPitch = grid.cellHeight + caption;
    contactSheet.siThumbFrame.cy = Saturate(grid.cellHeight);
    contactSheet.siThumbnail.cx = Saturate(grid.cellWidth - grid.frameX - grid.shadow);
    contactSheet.siThumbnail.cy = Saturate(grid.cellHeight - grid.frameY - grid.shadow);
    return true;
}

bool CPrintDlgState::PlaceContactSheetCell(const Grid& grid, PrintCell& cell, int column, int row)
{
    const ContactSheetFormat& sheet = contactSheet;
    std::int64_t left = grid.area.left + (grid.cellWidth + grid.spacingX) * column;
    std::int64_t top = grid.area.top + (grid.spacingY + grid.rowPitch) * row;
    const std::int64_t caption = sheet.fUseCaption ? grid.captionHeight : 0;
    cell.captionText = CaptionFor(cell.pictureIndex);
    cell.captionFlags = captionFormat;
    if (sheet.fCaptionBelow) {
        const std::int64_t below = top + grid.cellHeight + 1;
        cell.caption = RECT{Saturate(left), Saturate(below), Saturate(left + grid.cellWidth), Saturate(below + caption)};
    } else {
        cell.caption = RECT{Saturate(left), Saturate(top), Saturate(left + grid.cellWidth), Saturate(top + caption)};
        top += caption + 1;
    }
    cell.cellLeft = Saturate(left);
    cell.cellTop = Saturate(top);
    const std::int64_t boxLeft = left + grid.frameX / 2, boxTop = top + grid.frameY / 2;
    cell.pictureBox = RECT{Saturate(boxLeft), Saturate(boxTop), Saturate(boxLeft + sheet.siThumbnail.cx),
                           Saturate(boxTop + sheet.siThumbnail.cy)};
    int width = cell.picture->GetDisplayWidth(cell.pictureSubPage);
    int height = cell.picture->GetDisplayHeight(cell.pictureSubPage);
    FitSize(&width, &height, sheet.siThumbnail.cx, sheet.siThumbnail.cy);
    if (width < 1 || height < 1)
        return false;
    cell.width = width;
    cell.height = height;
    cell.left = Saturate(boxLeft + (sheet.siThumbnail.cx - width) / 2);
    cell.top = Saturate(boxTop + (sheet.siThumbnail.cy - height) / 2);
    return true;
}
