#pragma once
// The two documents made from a list of JPEG pictures, one page each: a plain document that
// may open full screen, and a self-running full-screen slide show with page transitions,
// display times, an order and the two viewer scripts that save, set and restore the viewer's
// full-screen settings. Both keep their picture list across an export; the caller empties it.
//
// Threads: as the writer, one document at a time on the thread that asked for it.

#include "creators/pdf/PDFObjects.h"
#include "platform/base/Random.h"

#include <vector>

// What both documents share: the full-screen flag, the pictures, and the making of a page.
class PDFPictureDocument : public PDFExport {
public:
    void AddImage(const PDFImageRecord& record) { pictures_.push_back(record); }
    const std::vector<PDFImageRecord>& Images() const { return pictures_; }
    void ClearImages() { pictures_.clear(); }

    bool fullScreen = false;

protected:
    // Content stream, page and image of one picture, made (and so numbered) in this order and
    // added to the document; the page is listed in the page tree. Answers the page.
    PDFPage* AddPicturePage(PDFPages& tree, const PDFImageRecord& record);

    std::vector<PDFImageRecord> pictures_;
};

class PDFImageExport : public PDFPictureDocument {
public:
    // False at once, nothing written, for an empty picture list.
    bool Export(const std::string& path) override;
};

class PDFSlideShowExport : public PDFPictureDocument {
public:
    enum Order { Forward = 0, Reverse = 1, Random = 2 };

    PDFSlideShowExport();

    // Always full screen, whatever the inherited flag says; false for an empty list.
    bool Export(const std::string& path) override;

    // 0, 1 and 2 are taken; anything else keeps the order.
    void SetOrder(int order);
    int GetOrder() const { return order_; }
    void ApplyOrder();
    void SeedRandom(UINT seed) { random_.srand(seed); }

    // The pages do not turn by themselves: the timer is off and pages carry no display time.
    bool manualAdvance = false;
    bool loop = false;
    int red = 0, green = 0, blue = 0;

private:
    int order_ = Forward;
    CrtRandom random_;
};
