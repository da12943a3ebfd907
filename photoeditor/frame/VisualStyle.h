#pragma once
// The editor window's look: tool bars shaded from the window colour to the button face, pane
// captions with a gradient from white, selected tabs as raised faces, thin separators in the
// grey-text colour.
//
// Threads: the main thread.

#include <QColor>
#include <QProxyStyle>

class QPainter;
class QPalette;
class QRect;

class CQXVisualStyle : public QProxyStyle {
public:
    CQXVisualStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // One line per column (horizontal) or per row, line i of n blended t = i / n from from to to.
    static void DrawGradient(QPainter& painter, const QRect& rect, QColor from, QColor to, bool horizontal);
    // A tool bar's background: from the window colour at the top to the button face at the bottom.
    static void FillToolBar(QPainter& painter, const QRect& rect, const QPalette& palette);
    // An inactive caption's end colour: each channel of the window colour halved, then 0x60 added.
    static QColor InactiveCaptionColour(QColor window);
};
