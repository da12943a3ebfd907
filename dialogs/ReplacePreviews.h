#pragma once
// The two previews of the file replace confirmation: image views that know their partner, so
// that a zoom reaches both pictures and, while synchronised scrolling is on, panning one scrolls
// the other to the same place (scaled when the pictures differ in size).
//
// Threads: user-interface thread only.

#include "imageview/ImageView.h"

class MCImageView : public ImageView {
public:
    // scrollUnison: the caller's switch of synchronised scrolling; it must outlive the view.
    MCImageView(QWidget* frame, const bool* scrollUnison);
    ~MCImageView() override;

    void SetPartner(MCImageView* partner) { partner_ = partner; }
    MCImageView* GetPartner() const { return partner_; }

    LRESULT OnMouseMove(int x, int y, DWORD keys) override;
    // A selection made with the pointer zooms both previews to it.
    void OnSelectionMade() override;

    // Fits the selection (the whole picture without one) into the frame in both previews and
    // centres them on it.
    void ZoomToRectangle();
    // Scrolls to the origin, clamped to the scroll range.
    void ScrollTo(POINT origin);

private:
    void FollowScroll();

    MCImageView* partner_ = nullptr;
    const bool* scrollUnison_;
};
