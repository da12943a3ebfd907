#pragma once
// The about box: the product's picture, icon, name, version line and rights notice, a
// scrolling acknowledgements text (or a window of the caller's in its place) and up to two
// links. A double-click on the icon and a code of the caller's open the credits window, which
// presents headlines and then the shuffled names with changing animations.
//
// The hidden code is an ordinary text compared as typed; it guards nothing.
//
// Threads: user-interface thread only.

#include "platform/base/Random.h"
#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class QTimer;

enum : int {
    IDD_ABOUT_BOX = 6501,
    IDD_ABOUT_CREDITS = 6502,
};

struct AboutBoxSettings {
    UINT size = sizeof(AboutBoxSettings);
    QWidget* owner = nullptr;
    HINSTANCE instance = nullptr;  // module of the bitmap and icon
    int modeless = 0;
    std::function<void()> closeCallback;  // after a modeless box is gone
    UINT noticeYear = 0;
    const char* productName = nullptr;
    WORD bitmapId = 0;
    WORD iconId = 0;
    const char* agreementPath = nullptr;  // empty hides its link
    const char* hiddenCode = nullptr;
    const char* creditsFont = nullptr;
    const char* creditsNames = nullptr;  // names separated by ","
    const char* headline1 = nullptr;     // null skips the headline
    const char* headline2 = nullptr;
    const char* headline3 = nullptr;
    const char* acknowledgements = nullptr;  // null hides the text box
    QWidget* embeddedWindow = nullptr;       // takes the text box's place
    COLORREF textColour = 0;
    COLORREF bandColour = 0;
    COLORREF gradientTop = 0;
    COLORREF gradientBottom = 0;
    int titleSize = 0;
    int headlineSize1 = 0;
    int headlineSize2 = 0;
    int headlineSize3 = 0;
    int namesSize = 0;
    int customLinkShown = 0;
    const char* customLinkCaption = nullptr;
    const char* customLinkTarget = nullptr;
};

void InitAboutBoxSettings(AboutBoxSettings* settings);
// The box of a modeless request, null for a modal one (which has ended on return).
QWidget* ShowAboutBox(const AboutBoxSettings& settings);
// Fills the control's "Version %s" with "major.minor (<build word> third)" of the program.
void SetVersionText(HINSTANCE instance, QWidget* dialog, int controlId, const char* buildWord);
// Boxes open now in the program.
int OpenAboutBoxes();

// The names split at ","; then for each position i two numbers are drawn and i swaps with
// 1 + (the second modulo (count - 1)).
std::vector<std::string> ShuffleCreditNames(const std::string& names, CrtRandom& random);

class CAboutCredits : public DialogBase {
public:
    // The seed of the shuffle and of the effects; the tick count by default.
    CAboutCredits(const AboutBoxSettings& settings, QWidget* parent, UINT seed);

    const std::vector<std::string>& Names() const { return names_; }
    int Phase() const { return phase_; }
    int Effect() const { return effect_; }
    const std::string& CurrentText() const { return text_; }
    // One tick of the animation (the timer's work).
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Present(const std::string& text, int pointSize, int effect);
    bool StepEffect();
    QSize TextSize() const;
    void DrawBackground();

    AboutBoxSettings settings_;
    std::vector<std::string> names_;
    CrtRandom random_;
    QImage background_;
    QTimer* timer_;
    std::string text_;
    int pointSize_ = 0;
    int fullSize_ = 0;
    double x_ = 0, y_ = 0;
    int opacity_ = 255;
    int phase_ = 0;
    int effect_ = 0;
    int sub_ = 0;
    int hold_ = 0;
    int next_ = 0;
    int speed_ = 0;
    int steps_ = 0;
    double fallSpeed_ = 0, fallStart_ = 0;
    bool presenting_ = false;
};
