#pragma once
// What the overlay tools draw with and what lies under them: ScaledImageContent, the overlay
// client of a picture (the editing manager's copy of the working picture at the bottom of the
// layer), and DibSectionCanvas, a picture record with a painter on its pixels.
//
// Threads: the user-interface thread only.

#include "editing/view/OverlayLayer.h"
#include "imaging/Dib.h"

#include <QImage>
#include <QPainter>

#include <memory>

// The client of a picture and an optional 8-bit mask, both borrowed: its object gets copies of
// them at their own size (a picture of 16 bits per channel as 24 bits), or both resampled to
// another size.
class ScaledImageContent : public CLayerContent {
public:
    ScaledImageContent(const Dib* picture, const Dib* mask, int option)
        : picture_(picture), mask_(mask), option_(option)
    {
    }

    void SetSize(int width, int height) override;
    void Render() override;

    const Dib* GetPicture() const { return picture_; }

private:
    const Dib* picture_;
    const Dib* mask_;
    int option_;
};

// A black 24-bit, or 8-bit grey (colour table entry i = (i, i, i)), picture with a painter on
// its pixels. Rows are stored bottom-up as in every picture record; the painter draws with the
// top row first. ToDib hands out a copy; Destroy (also the destructor) ends the painter and
// frees the picture.
class DibSectionCanvas {
public:
    DibSectionCanvas() = default;
    ~DibSectionCanvas() { Destroy(); }
    DibSectionCanvas(const DibSectionCanvas&) = delete;
    DibSectionCanvas& operator=(const DibSectionCanvas&) = delete;

    bool Create(int width, int height, bool grey);
    // A canvas that starts as a copy of a 24-bit picture.
    bool CreateFrom(const Dib& picture);
    // Null before Create.
    QPainter* Painter() { return painter_.get(); }
    // A new copy of the pixels drawn so far (the painter's work flushed first).
    Dib* ToDib();
    void Destroy();

private:
    bool Wrap();

    Dib* dib_ = nullptr;
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPainter> painter_;
};
