#pragma once
// A small window that shows a picture its caller owns, stretched over its client area, inside
// a 2-pixel sunken edge: the rotate tool's preview. It never copies or frees what it shows;
// the caller keeps the header (with its colour table) and the rows alive while they are shown.
// Without a picture it shows the button face.
//
// Dialog templates name it by its class "DibViewWndClass" once RegisterDibViewClass ran.
//
// Threads: user-interface thread only.

#include "platform/base/DibLayout.h"
#include "platform/base/Types.h"

#include <QWidget>

class DibViewWnd : public QWidget {
public:
    explicit DibViewWnd(QWidget* parent = nullptr);

    // Shows the picture whose header is followed by its colour table. Answers 1.
    int SetDib(const BITMAPINFOHEADER* header, const void* bits);
    // Shows a packed DIB: its header, then biClrUsed colours (2^biBitCount when that is 0 and
    // the picture has 8 bits or fewer), then its rows. 0 without a block.
    int SetPackedDib(const void* block);
    // Sizes the window to the picture, at most the rectangle (parent coordinates), plus the
    // edge, and centres it on the rectangle; a larger picture is squeezed into the rectangle.
    // 0 without a rectangle or without a picture, and the window stays where it is.
    int FitToRect(const RECT* rect);

    const BITMAPINFOHEADER* Header() const { return header_; }
    const void* Bits() const { return bits_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const BITMAPINFOHEADER* header_ = nullptr;
    const void* bits_ = nullptr;
};

// Lets dialog templates make the window by its class name. Answers 1.
int RegisterDibViewClass();
