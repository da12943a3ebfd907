#pragma once
// The font chooser of the calendar's texts: the font dialog with a colour, the chosen size kept
// between a smallest and a largest, and a box that applies the font to all of the calendar's
// texts.
//
// Used on the user-interface thread only.

#include <QFontDialog>

#include <cstdint>

class CTextObject;
class QCheckBox;
class QPushButton;

class CModFontDialog : public QFontDialog {
public:
    explicit CModFontDialog(const QFont& initial = QFont(), QWidget* parent = nullptr);

    void SetSizeLimits(int smallest, int largest);
    // The chosen font with its size brought within the limits.
    QFont GetLimitedFont() const;
    void SetColor(std::uint32_t color) { color_ = color; }
    std::uint32_t GetColor() const { return color_; }
    void SetApplyFontToAll(bool all);
    bool GetApplyFontToAll() const;
    // Kept for the callers that switch it; the dialog sizes itself either way.
    void AutoSizing(int on) { autoSizing_ = on; }

private:
    QCheckBox* applyAll_;
    QPushButton* colorButton_;
    std::uint32_t color_ = 0;
    int smallest_ = 1;
    int largest_ = 1000;
    int autoSizing_ = 0;
};

// The font dialog run on a calendar text: after OK the text takes the font's name, style and
// colour (not its size) and applyToAll the box's state; false after Cancel.
bool CalendarFontDialog(CTextObject& text, bool& applyToAll, QWidget* parent);
