#pragma once
// The contact sheet's choices: the thumbnail grid, gaps, bands, frame style, paper and unit,
// kept under the user's "Contact Sheet" key with the three band texts.
//
// A value, used on the user-interface thread.

#include "printlayout/engine/Dimensions.h"

#include <cstdint>
#include <string>

struct ContactSheetSettings {
    static constexpr int kMaxGrid = 10;
    // The band texts are kept to this many characters.
    static constexpr int kMaxTextCharacters = 2048;

    int rows = 5;
    int columns = 5;
    int perPage = 25;
    int pageCount = 1;
    double verticalSpace = 635;
    double horizontalSpace = 635;
    double footerHeight = 1270;
    double headerHeight = 1270;
    double captionHeight = 635;
    std::uint32_t backgroundColor = 0xFFFFFF;
    std::uint32_t shadowColor = 0xFFFFFF;
    std::uint32_t borderColor = 0xFFFFFF;
    // Not reset by SetDefaults: it lives as long as the module.
    int autoRotate = 0;
    int border = 0;
    int dropShadow = 0;
    int shrinkToFit = 1;
    int background = 0;
    int bevelEdge = 0;
    double borderWidth = 0;
    int header = 0;
    int footer = 0;
    int caption = 0;
    int pageStyle = 0;
    int portrait = 1;
    int usePrinterMargins = 1;
    int metric = 0;
    CMarginDim margins{0, 0, 0, 0, 1};

    void SetDefaults();
    void RecomputePerPage() { perPage = rows * columns; }
    // Reads the saved values over the current ones, then brings every one into its range:
    // a stored value outside it must not make an empty grid or a band larger than the page
    // (pageWidth and pageHeight in real units).
    void Load(double pageWidth, double pageHeight);
    void Save() const;
    // Brings the grid, gaps and band heights into their ranges for a page of that size.
    void Clamp(double pageWidth, double pageHeight);

    // The three band texts, read whole and saved cut to kMaxTextCharacters characters.
    static std::string LoadText(const char* name);
    static void SaveText(const char* name, const std::string& text);
};

// The key of the contact sheet's values.
std::string ContactSheetKey();
// The text cut to at most maxCharacters characters, never inside a UTF-8 sequence.
std::string CutToCharacters(const std::string& text, int maxCharacters);
