#pragma once
// The greeting-card wizard's preview: the card's two pages (the front, or the whole sheet of a
// one-page card, and the inside), one shown at a time, laid out for the chosen style inside
// half-inch margins. It owns neither page.
//
// Used on the user-interface thread only.

#include "printlayout/generators/Greeting/CardLayout.h"
#include "printlayout/generators/common/PreviewWindow.h"

#include <string>
#include <vector>

struct CardSettings {
    int cardStyle = 0;
    int pageStyle = 0;
    int portrait = 1;
    // Pages the chosen style fills, as the last build left it.
    int numSheets = 1;
};

class CardPreviewWnd : public PreviewWindow {
public:
    explicit CardPreviewWnd(CardSettings* settings, QWidget* parent = nullptr);

    // Makes both pages in the settings' paper and orientation and shows page 1; false when the
    // page manager makes none (nothing is kept then). The caller owns the pages.
    bool CreatePages();
    CPage* GetPage1() const { return page1_; }
    CPage* GetPage2() const { return page2_; }
    int GetShownPage() const { return shown_; }
    int GetNumSheets() const { return settings_->numSheets; }

    void ShowPreviousPage();
    void ShowNextPage();
    // Back to page 1 and fitted (a new style starts on its front).
    void ShowFirstPage();

    void ApplyPageStyle() override;
    void SwapOrientation() override;
    void BuildPage() override;

    const std::vector<std::string>& GetPictureNames() const { return pictureNames_; }
    const std::vector<std::string>& GetTextNames() const { return textNames_; }
    CardArea ComputeArea() const;

    // Told after the shown page changed.
    void SetPageListener(std::function<void()> listener) { pageListener_ = std::move(listener); }

private:
    void Show(int number);

    CardSettings* settings_;
    CPage* page1_ = nullptr;
    CPage* page2_ = nullptr;
    int shown_ = 1;
    CMarginDim margins_{0.5, 0.5, 0.5, 0.5, 1};
    std::vector<std::string> pictureNames_;
    std::vector<std::string> textNames_;
    std::function<void()> pageListener_;
};
