#pragma once
// CGradientBar: the title strip of the photo wizard's steps. A rounded bar with a two-colour
// gradient, a bold one-line caption, an optional 24 x 24 picture of a command on the left and
// an optional state icon on the right; a left click tells the parent and toggles the state.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <QString>
#include <QWidget>

class CGradientBar : public QWidget {
public:
    explicit CGradientBar(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return text_; }
    // The picture becomes the 24 x 24 image of the icon that has the command's number; a
    // command without one leaves no picture.
    void SetCommandPicture(UINT command);
    // Any picture, scaled to 24 x 24 (a null one leaves none).
    void SetPicture(const QImage& picture);
    bool HasPicture() const { return !picture_.isNull(); }
    // What a left click sends to the parent (a message of 0 sends nothing).
    void SetNotify(UINT message, WPARAM wParam, LPARAM lParam);
    // The right-hand icon shows the state (icon 203 on, 204 off); off at first.
    void SetDrawStateIcon(bool on);
    bool DrawsStateIcon() const { return drawStateIcon_ != 0; }
    int State() const { return state_; }
    // The left half in the first colour alone, the gradient on the right half.
    void SetSplit(bool on);

    COLORREF FirstColour() const { return first_; }
    COLORREF SecondColour() const { return second_; }

    // Each channel c becomes f * (255 - c) + c for 0 < f <= 1 (rounded half up, at most 255);
    // any other f keeps the colour.
    static COLORREF Lighten(COLORREF colour, double f);
    // Each channel becomes f * a + (1 - f) * b, rounded half up, at most 255.
    static COLORREF Blend(COLORREF a, COLORREF b, double f);

    // Room for the 24 x 24 picture and a margin above and below; a layout gives no less.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Read when painting; nothing in the wizard turns it on, so it starts off.
    int drawStateIcon_ = 0;
    int state_ = 1;
    QString text_;
    QImage picture_;
    bool split_ = false;
    COLORREF first_;
    COLORREF second_;
    COLORREF background_;
    COLORREF textColour_;
    UINT notifyMessage_ = 0;
    WPARAM notifyWParam_ = 0;
    LPARAM notifyLParam_ = 0;
};
