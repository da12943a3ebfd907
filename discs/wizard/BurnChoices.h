#pragma once
// BurnChoices: what the create-disc wizard's pages chose, read by the sheet and by its build.
//
// Threads: the pages write the choices on the user-interface thread while no build runs; the
// build thread reads them while the media page is shown (which changes none of them). The
// cancel request is the one value both sides touch at once.

#include <atomic>
#include <string>

// Bits of "CreateDiscDiscOptions".
enum : unsigned {
    kDiscOptionCatalogue = 0x01,
    kDiscOptionSlideshow = 0x02,
    kDiscOptionKeepStructure = 0x04,
    kDiscOptionMpv = 0x08,
    kDiscOptionHighMat = 0x10,
    kDiscOptionStandard = 0x20,
    kDiscOptionAmbryx = 0x40,
    kDiscOptionDeleteSources = 0x80,
};

struct BurnChoices {
    // Welcome page: exactly one source is set.
    int fromBurnCategory = 0;
    int fromFileList = 0;
    int fromBasket = 0;

    // Options page.
    int standardDisc = 0;
    int addCatalogue = 0;
    int addSlideshow = 0;
    int addAsAmbryx = 0;
    int deleteSources = 0; // only with addAsAmbryx
    int highMat = 0;
    int mpv = 0;
    int keepStructure = 0;
    std::string tempFolder; // "CategoryBurnImageLocation"
    int optionsShown = 0;

    // Slide-show page.
    int reduceSize = 0;
    int sizeIndex = 0;
    int width = 0;
    int height = 0;
    int slideshowShown = 0;

    // Media page.
    std::string discLabel;
    std::string writerName;
    std::string speedText;
    int deviceIndex = -1;
    int speed = 0;
    int deviceChosen = 0;
    int mediumIsDvd = 0;
    // Usable free blocks of the medium: the image may not grow beyond them.
    unsigned sizeLimit = 0;
    // Set on the user-interface thread when the user cancels; the build thread polls it
    // between steps.
    std::atomic<int> cancel{0};

    bool Cancelled() const { return cancel.load() != 0; }
    bool WantsHtmlSlideshow() const { return standardDisc && addSlideshow; }
    bool WantsCatalogue() const { return standardDisc && addCatalogue; }
    // Extras share the disc, so the content moves into "Data".
    bool HasExtras() const { return WantsCatalogue() || WantsHtmlSlideshow() || mpv || highMat; }
    // The slide show's size limit as the slide-show page gives it: one of its five sizes, or the
    // custom width and height (index 5); false for no choice.
    bool SlideshowBox(int* boxWidth, int* boxHeight) const;
    unsigned OptionBits() const;
    void SetOptionBits(unsigned bits);
};
