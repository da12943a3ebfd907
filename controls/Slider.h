#pragma once
// CMyMacSliderCtrl: a track bar that paints its own thumb and channel in colours derived from
// three base colours, puts the thumb exactly under a left click or drag (instead of paging),
// and marks a selection range with a right drag.
//
// The parent hears of it through posted messages: WM_HSCROLL with SB_THUMBTRACK or
// SB_THUMBPOSITION in the low word and the position in the high word (lParam: the slider's
// handle), whatever the orientation; and kSliderSelectionDone with zero arguments when a right
// drag ends. The mouse wheel does not move it.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QPen>
#include <QSlider>

#include <optional>

// Posted to the parent when a right drag has set the selection.
inline constexpr UINT kSliderSelectionDone = WM_USER + 1;

class CMyMacSliderCtrl : public QSlider {
public:
    explicit CMyMacSliderCtrl(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // Takes the place of the dialog's control with that id.
    bool SubclassDlgItem(int id, QWidget* dialog);

    void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }
    int GetPos() const { return value(); }
    void SetPos(int position) { setValue(position); }
    // The selected range of the channel; nothing is selected unless start < end.
    void SetSelection(int start, int end);
    void GetSelection(int& start, int& end) const;
    void ClearSel() { SetSelection(0, 0); }

    COLORREF GetThumbColor() const { return shades_.thumb; }
    void SetThumbColor(COLORREF colour);
    void SetChannelColor(COLORREF colour);
    void SetSelectionColor(COLORREF colour);

    // Derives the thumb's shades from the base colours, and the pens from the shades.
    void ComputeColors();
    void CreatePens();

    // Each of red, green and blue gains k unless it would reach 256 (then it stays).
    static COLORREF Lighten(COLORREF colour, int k);
    // Each channel loses k when it is above k - 1, else it stays.
    static COLORREF Darken(COLORREF colour, int k);
    // Each channel of first plus half (rounded down) of the signed difference to second.
    static COLORREF Average(COLORREF first, COLORREF second);

    // The thumb's colour and what is derived from it, with a solid one-pixel pen of each.
    struct Shades {
        COLORREF thumb, light, lighter, dark, dark2, shadowMiddle, faceMiddle, highlight;
    };
    static Shades DeriveShades(COLORREF thumb);
    const Shades& CurrentShades() const { return shades_; }

    // Where the thumb and the channel are drawn, in client coordinates.
    QRect ThumbRect() const;
    QRect ChannelRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The value under client x: min + (max - min) x x / client width; none while the client
    // area has no width.
    std::optional<double> ValueAt(int x) const;
    // The left-button roads: rounded to one decimal, then cut toward zero.
    void SetPosFromPointer(int x);
    // The right drag: rounded to the nearest integer; fallback when the width is 0.
    int NearestValueAt(int x, int fallback) const;
    void PostThumb(WORD code);

    // Painting, in the coordinates of a horizontal slider (a vertical one is drawn turned).
    struct Pens {
        QPen thumb, light, lighter, dark, dark2, shadowMiddle, faceMiddle, highlight;
    };
    static Pens MakePens(const Shades& shades);
    int Along() const;
    int Across() const;
    QRect HorizontalChannel() const;
    QRect HorizontalThumb() const;
    int ChannelX(int value, const QRect& channel) const;
    void PaintTicks(QPainter& painter, const QRect& channel) const;
    void PaintChannel(QPainter& painter, const QRect& channel) const;
    void PaintThumb(QPainter& painter, const QRect& thumb, const Shades& shades, const Pens& pens) const;
    void PaintPointedThumb(QPainter& painter, const QRect& thumb, const Shades& shades, const Pens& pens) const;
    void PaintBoxThumb(QPainter& painter, const QRect& thumb, const Shades& shades, const Pens& pens) const;
    void PaintGrip(QPainter& painter, const QRect& thumb, const Pens& pens) const;

    COLORREF selectionColour_;
    COLORREF channel_;
    Shades shades_{};
    Pens pens_;
    int anchor_ = 0;
    int end_ = 1;
    int tracking_ = 0;
    int notifying_ = 0;
    int selecting_ = 0;
    int moved_ = 0;
    int selStart_ = 0;
    int selEnd_ = 0;
};
