#include "viewer/HistogramCtrl.h"

#include "imaging/Convert.h"
#include "imaging/Dib.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

struct DibRelease {
    const Dib* keep;
    void operator()(Dib* dib) const
    {
        if (dib != keep)
            DeleteDib(dib);
    }
};
using CountedDib = std::unique_ptr<Dib, DibRelease>;

// The picture as 24-bit pixels, which the counting reads: the very same picture when it has
// them, else a converted copy.
CountedDib As24Bits(const Dib* dib)
{
    const WORD bits = dib->header->biBitCount;
    if (bits == 24)
        return CountedDib(const_cast<Dib*>(dib), DibRelease{dib});
    if (bits == 64)
        return CountedDib(dib->ConvertDeepTo24(), DibRelease{dib});
    if (bits == 32) {
        auto* copy = new Dib;
        if (!copy->Create(dib->GetWidth(), dib->GetHeight(), 24)) {
            DeleteDib(copy);
            return CountedDib(nullptr, DibRelease{dib});
        }
        for (LONG y = 0; y < dib->GetHeight(); ++y)
            RowRgbxToRgb(dib->Row(y), copy->Row(y), static_cast<int>(dib->GetWidth()));
        return CountedDib(copy, DibRelease{dib});
    }
    return CountedDib(ConvertDibToFormat(const_cast<Dib*>(dib), PF_RGB24, nullptr, nullptr, nullptr, 0),
                      DibRelease{dib});
}

} // namespace

HistogramCtrl::HistogramCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HistogramCtrl::SetDib(const Dib* dib)
{
    histogram_.Clear();
    if (dib && dib->header && dib->bits) {
        CountedDib pixels = As24Bits(dib);
        if (!pixels || !histogram_.Compute(pixels.get(), nullptr, nullptr))
            histogram_.Clear();
    }
    update();
}

void HistogramCtrl::SetDisplay(int selection, int red, int green, int blue, int grey, const void*, int repaint)
{
    selection_ = selection;
    shown_[0] = red;
    shown_[1] = green;
    shown_[2] = blue;
    shown_[3] = grey;
    if (repaint)
        update();
}

const int* HistogramCtrl::Counts(int channel) const
{
    if (!histogram_.bins)
        return nullptr;
    const int* counts[] = {histogram_.red, histogram_.green, histogram_.blue, histogram_.luminance};
    return channel >= 0 && channel < 4 ? counts[channel] : nullptr;
}

void HistogramCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!histogram_.bins || width() <= 0 || height() <= 0)
        return;
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(192, 192, 192)};
    int tallest = 1;
    for (int c = 0; c < 4; ++c)
        if (shown_[c])
            tallest = std::max(tallest, *std::max_element(Counts(c), Counts(c) + histogram_.bins));
    // Light adds up: where channels overlap their colours mix as on the screen.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double step = static_cast<double>(width()) / histogram_.bins;
    for (int c = 0; c < 4; ++c) {
        if (!shown_[c])
            continue;
        const int* counts = Counts(c);
        for (int i = 0; i < histogram_.bins; ++i) {
            const int h = static_cast<int>(static_cast<double>(counts[i]) * height() / tallest + 0.5);
            if (h > 0)
                painter.fillRect(QRectF(i * step, height() - h, std::max(step, 1.0), h), colours[c]);
        }
    }
}
