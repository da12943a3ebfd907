#pragma once
// CPanelScrollArea: the scrolling holder of a pane whose panel sizes itself to the page it
// shows (the edit panel, or a task panel that holds it). The pane is asked to be as wide as
// the panel needs, up to half the screen's width, and the panel scrolls wherever the pane is
// smaller than it: a low screen, or a page wider than that.
//
// Threads: the user-interface thread only.

#include <QScrollArea>

class CPanelScrollArea : public QScrollArea {
public:
    explicit CPanelScrollArea(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel's size with the frame and a vertical scroll bar beside it, held to half the
    // screen's width.
    QSize Around(QSize panel) const;
};
