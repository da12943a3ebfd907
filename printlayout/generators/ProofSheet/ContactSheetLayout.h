#pragma once
// How the contact sheet's pictures become pages: the layout area inside the margins, the
// header and footer bands, the grid of thumbnail cells with their caption bands, the spread of
// the pictures over pages, the building of one page and the generation of all of them.
//
// Used on the user-interface thread only.

#include "printlayout/engine/Dimensions.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/generators/ProofSheet/ContactSheetSettings.h"
#include "printlayout/generators/common/GenerationContext.h"

#include <vector>

class CPage;
class CTool;

// The part of the page inside the margins, in real units.
struct ContactSheetArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
ContactSheetArea LayoutArea(const ContactSheetSettings& settings, double pageWidth, double pageHeight);

struct ContactSheetCell {
    CToolDim picture;
    // Empty unless the caption band is on: the band under the picture.
    CToolDim caption;
};

// The rectangles of one page (real units, unit type 0).
struct ContactSheetGeometry {
    ContactSheetArea area;
    CToolDim header;
    CToolDim footer;
    // The height the rows share, after the header and footer bands.
    double bandHeight = 0;
    std::vector<ContactSheetCell> cells;
};
ContactSheetGeometry ComputeGeometry(const ContactSheetSettings& settings, double pageWidth, double pageHeight);

// Which pictures the shown page holds: the page count, the current page (1-based, 0 before
// the first pagination) and the cursor, the index of the next picture to place.
class ContactSheetPager {
public:
    // Starts over at page 1 for numImages pictures, perPage to a page; one page at least.
    void Paginate(int numImages, int perPage);
    int GetPageCount() const { return pageCount_; }
    int GetCurrentPage() const { return currentPage_; }
    int GetCursor() const { return cursor_; }
    int GetNumImages() const { return numImages_; }
    // The index of the next picture for a cell, the cursor moving on; -1 once all are placed.
    int TakeNext(int arraySize);
    // To the next page; false on the last. The cursor already stands at its first picture.
    bool Next();
    // To the previous page; false on the first. The cursor goes back by the page being left;
    // Rewind then puts it at the start of the new current page.
    bool Previous();
    // Back to the first picture of the current page, before it is built again; never below 0
    // nor beyond the pictures still there (arraySize) when the array shrank.
    void Rewind(int arraySize);

private:
    int ImagesOn(int page) const { return page == pageCount_ ? onLastPage_ : perPage_; }

    int currentPage_ = 0;
    int perPage_ = 0;
    int onLastPage_ = 0;
    int numImages_ = 0;
    int pageCount_ = 1;
    int cursor_ = 0;
};

// The band templates whose texts every page copies; null ones give empty bands.
struct ContactSheetTemplates {
    CTool* header = nullptr;
    CTool* footer = nullptr;
    CTool* caption = nullptr;
    // The picture tool whose frame style every cell takes; null leaves the frames plain.
    CTool* imageStyle = nullptr;
};

// The settings' frame style given to the image-style template, and read back from it.
void GiveFrameStyle(CTool& imageStyle, ContactSheetSettings& settings);
void TakeFrameStyle(CTool& imageStyle, ContactSheetSettings& settings);

// Replaces the page's tools with the current page of the contact sheet: bands, then each cell's
// picture frame (taking the pager's next picture) and caption.
void BuildContactSheetPage(CPage& page, const ContactSheetSettings& settings, ContactSheetPager& pager,
                           std::vector<CImageSignature>& images, const ContactSheetTemplates& templates);

// Generation: one copy of the pending page per page of pictures, each frame pointed at its
// picture and the frames past the last picture emptied.
class ContactSheetContext : public GenerationContext {
public:
    ContactSheetContext(GeneratorHost* host, CLayoutDoc* document, CPage* pending, const ContactSheetSettings& settings,
                        std::vector<CImageSignature>& images);

protected:
    int LayoutPages() override;

private:
    const ContactSheetSettings& settings_;
    std::vector<CImageSignature>& images_;
};
