#pragma once
// The four category sheets made of slider effect pages: light, colour effects, artistic and
// distortion. Each builds its pages from a fixed table (caption, help topic, preview flags,
// effect type, sliders, and the optional angle dial, colour button, button group, random seed
// and centre-point tool) and adds those that take the picture's pixel format. The artistic sheet
// also holds the coloured-edges, furry-edges and wind pages, and offers a page only when the
// editing manager's filter catalogue knows it and, for a page marked photo-editor-only, when the
// photo editor is installed.
//
// Threads: the user-interface thread only.

#include "editing/pages/ColoredEdgesPage.h"
#include "editing/pages/EdgeStrokePages.h"
#include "editing/pages/SliderTabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"

#include <array>

// The rows of the tables, in tab order; a null caption marks a dedicated page of the artistic
// sheet.
struct SliderRow {
    const char* caption;
    int minimum, maximum, value;
};
struct SliderGroupRow {
    const char* caption; // null: no group
    const char* button1;
    const char* button2; // null: one button
    int exclusive;
    int checked1, checked2;
};
struct SliderPageRow {
    const char* caption;
    int helpId;
    int previewFlags;
    int effectType;
    std::array<SliderRow, 5> sliders;
    int sliderCount;
    bool compact;
    const char* angleCaption; // null: no angle dial
    double angle;
    const char* colourCaption; // null: no colour button
    const char* colourCheck;   // null: no check box
    int colourChecked;
    SliderGroupRow group;
    bool randomSeed;
    int centreX, centreY; // slider numbers from 0; -1 none
};

// The tables, for the sheets and the tests.
const std::array<SliderPageRow, 1>& LightPageRows();
const std::array<SliderPageRow, 2>& EffectsColorPageRows();
const std::array<SliderPageRow, 12>& ArtisticPageRows();
const std::array<SliderPageRow, 7>& DistortPageRows();

// The "Light" sheet: the sun flare.
class CLightDlg : public CTabFilterSheet {
public:
    explicit CLightDlg(int pixelFormat);
    CSliderTabFilterPage& SliderPage(int index) { return pages_[static_cast<std::size_t>(index)]; }

private:
    std::array<CSliderTabFilterPage, 1> pages_;
};

// The "Effects Color" sheet: posterize and solarize.
class CEffectsColorDlg : public CTabFilterSheet {
public:
    explicit CEffectsColorDlg(int pixelFormat);
    CSliderTabFilterPage& SliderPage(int index) { return pages_[static_cast<std::size_t>(index)]; }

private:
    std::array<CSliderTabFilterPage, 2> pages_;
};

// The "Distort" sheet: mirror, bulge, pleats, pixelate, ripple, dislocation and swirl.
class CDistortDlg : public CTabFilterSheet {
public:
    explicit CDistortDlg(int pixelFormat);
    CSliderTabFilterPage& SliderPage(int index) { return pages_[static_cast<std::size_t>(index)]; }

private:
    std::array<CSliderTabFilterPage, 7> pages_;
};

// The "Artistic" sheet: nine slider pages and the coloured-edges, furry-edges and wind pages,
// each offered only as the catalogue allows (above); without a manager or catalogue none is.
class CArtisticDlg : public CTabFilterSheet {
public:
    CArtisticDlg(int pixelFormat, IFilterCB* manager);
    // The slider page of that table row (rows of the dedicated pages have none).
    CSliderTabFilterPage& SliderPage(int row) { return sliders_[static_cast<std::size_t>(row)]; }

private:
    bool CatalogueOffers(const std::string& name) const;

    IFilterCB* manager_;
    std::array<CSliderTabFilterPage, 12> sliders_;
    CColoredEdgesDlg colored_;
    CFurryEdgesDlg furry_;
    CWindDlg wind_;
};
