#include "editing/widgets/HistogramCtrl.h"

#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "imaging/Quantize.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr int kBins = 256;
constexpr int kDeepBins = 65536;

using DibHolder = std::unique_ptr<Dib, void (*)(Dib*)>;

// Decoded pages come with 32 bits per pixel; their colour channels are counted as a 24-bit copy.
DibHolder Copy32As24(const Dib* dib)
{
    DibHolder copy(NewDib(dib->GetWidth(), dib->GetHeight(), 24, 0), &DeleteDib);
    if (!copy)
        return copy;
    for (LONG y = 0; y < dib->GetHeight(); ++y)
        RowRgbxToRgb(dib->Row(y), copy->Row(y), static_cast<int>(dib->GetWidth()));
    return copy;
}

bool CountGrey8(const Dib* dib, int* counts)
{
    for (LONG y = 0; y < dib->GetHeight(); ++y) {
        const BYTE* row = dib->Row(y);
        for (LONG x = 0; x < dib->GetWidth(); ++x)
            ++counts[row[x]];
    }
    return true;
}

int LargestOf(const std::vector<int>& table)
{
    return table.empty() ? 0 : *std::max_element(table.begin(), table.end());
}

} // namespace

// ---- Counting -----------------------------------------------------------------------------

void HistogramData::Free()
{
    *this = HistogramData{};
}

bool HistogramData::Compute(const Dib* dib)
{
    valid = 0;
    if (!dib || !dib->header || !dib->bits || !DibHeaderFits(*dib->header))
        return false;
    binCount = kBins;
    pixelCount = static_cast<int>(
        std::min<std::int64_t>(static_cast<std::int64_t>(dib->GetWidth()) * dib->GetHeight(), INT32_MAX));
    for (std::vector<int>* table : {&red, &green, &blue, &luminance})
        table->assign(kBins, 0);
    bool counted = true;
    const WORD bits = dib->header->biBitCount;
    const PixelFormat format = dib->GetPixelFormat();
    if (bits == 24) {
        counted = CountHistograms(dib->header, dib->bits, red.data(), green.data(), blue.data(), luminance.data(),
                                  nullptr, nullptr) != 0;
    } else if (bits == 64) {
        counted = CountDeep(dib);
    } else if (bits == 32) {
        DibHolder copy = Copy32As24(dib);
        counted = copy && CountHistograms(copy->header, copy->bits, red.data(), green.data(), blue.data(),
                                          luminance.data(), nullptr, nullptr) != 0;
    } else if (format == PF_GREY8) {
        counted = CountGrey8(dib, luminance.data());
    } else if (format == PF_GREY16) {
        counted = CountGrey16Histogram(dib->header, dib->bits, luminance.data(), nullptr, nullptr) != 0;
    }
    if (!counted)
        return false;
    ComputeMaxima();
    valid = 1;
    return true;
}

bool HistogramData::CountDeep(const Dib* dib)
{
    for (std::vector<int>* table : {&deepRed, &deepGreen, &deepBlue, &deepLuminance})
        table->assign(kDeepBins, 0);
    if (!CountHistograms(dib->header, dib->bits, deepRed.data(), deepGreen.data(), deepBlue.data(),
                         deepLuminance.data(), nullptr, nullptr))
        return false;
    FoldDeepTables();
    return true;
}

void HistogramData::FoldDeepTables()
{
    const std::vector<int>* deep[] = {&deepRed, &deepGreen, &deepBlue, &deepLuminance};
    std::vector<int>* folded[] = {&red, &green, &blue, &luminance};
    for (int t = 0; t < 4; ++t) {
        if (deep[t]->size() != kDeepBins)
            continue;
        folded[t]->assign(kBins, 0);
        for (int i = 0; i < kDeepBins; ++i)
            (*folded[t])[i >> 8] += (*deep[t])[i];
    }
}

void HistogramData::ComputeMaxima()
{
    maxRed = LargestOf(red);
    maxGreen = LargestOf(green);
    maxBlue = LargestOf(blue);
    maxLuminance = LargestOf(luminance);
}

// ---- Statistics ---------------------------------------------------------------------------

int HistogramData::GetMaximum(bool showRed, bool showGreen, bool showBlue, bool showLuminance) const
{
    int m = 0;
    if (showRed)
        m = std::max(m, maxRed);
    if (showGreen)
        m = std::max(m, maxGreen);
    if (showBlue)
        m = std::max(m, maxBlue);
    if (showLuminance)
        m = std::max(m, maxLuminance);
    return m;
}

const int* HistogramData::Table(int channel) const
{
    const std::vector<int>& table = channel == kHistogramRed     ? red
                                    : channel == kHistogramBlue  ? blue
                                    : channel == kHistogramGreen ? green
                                                                 : luminance;
    return table.size() == kBins ? table.data() : nullptr;
}

void HistogramData::GetStatistics(int channel, int from, int to, double* belowPercent, int* below,
                                  double* insidePercent, int* inside, double* abovePercent, int* above, int* mean,
                                  int* median) const
{
    const int* counts = Table(channel);
    if (!counts)
        return;
    from = std::clamp(from, 0, kBins - 1);
    to = std::clamp(to, from, kBins - 1);
    std::int64_t parts[3] = {0, 0, 0};
    std::int64_t weighted = 0;
    int medianLevel = 0;
    std::int64_t running = 0;
    bool medianFound = false;
    for (int i = 0; i < kBins; ++i) {
        parts[i < from ? 0 : i <= to ? 1 : 2] += counts[i];
        weighted += static_cast<std::int64_t>(i) * counts[i];
        running += counts[i];
        if (!medianFound && running < pixelCount / 2)
            medianLevel = i;
        else
            medianFound = true;
    }
    const std::int64_t total = parts[0] + parts[1] + parts[2];
    auto percent = [total](std::int64_t n) { return total ? static_cast<double>(n) / total * 100.0 : 0.0; };
    auto put = [](auto* out, auto value) {
        if (out)
            *out = value;
    };
    put(belowPercent, percent(parts[0]));
    put(below, total ? static_cast<int>(parts[0]) : 0);
    put(insidePercent, percent(parts[1]));
    put(inside, total ? static_cast<int>(parts[1]) : 0);
    put(abovePercent, percent(parts[2]));
    put(above, total ? static_cast<int>(parts[2]) : 0);
    put(mean, total ? static_cast<int>(weighted / total) : 0);
    put(median, total ? medianLevel : 0);
}

int HistogramData::FindLevel(int channel, double fraction, bool fromDark) const
{
    const int* counts = Table(channel);
    if (!counts)
        return 0;
    const std::int64_t n = static_cast<std::int64_t>(pixelCount * fraction);
    std::int64_t running = 0;
    for (int k = 0; k < kBins; ++k) {
        const int level = fromDark ? k : kBins - 1 - k;
        running += counts[level];
        if (running > n)
            return level;
    }
    return 0;
}

// ---- The control --------------------------------------------------------------------------

HistogramCtrl::HistogramCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

bool HistogramCtrl::SetDib(const Dib* dib)
{
    const bool counted = data_.Compute(dib);
    update();
    return counted;
}

void HistogramCtrl::SetDisplay(int stripChannel, int showRed, int showGreen, int showBlue, int showLuminance,
                               const LevelsCurve* curve, int shading)
{
    stripChannel_ = stripChannel;
    shown_[0] = showRed;
    shown_[1] = showGreen;
    shown_[2] = showBlue;
    shown_[3] = showLuminance;
    hasCurve_ = curve != nullptr;
    if (curve)
        curve_ = *curve;
    shading_ = shading;
    update();
}

const int* HistogramCtrl::Counts(int channel) const
{
    const std::vector<int>* tables[] = {&data_.red, &data_.green, &data_.blue, &data_.luminance};
    if (channel < 0 || channel > 3 || tables[channel]->size() != kBins)
        return nullptr;
    return tables[channel]->data();
}

int HistogramCtrl::StripHeight() const
{
    const int s = stripHeight_ == -1 ? width() / 30 : stripHeight_;
    return std::clamp(s, 3, 10);
}

int HistogramCtrl::LevelAt(int x) const
{
    const int w = width();
    if (w <= 1)
        return 0;
    // Past either edge the pointer counts as on that edge.
    if (x < 1)
        x = 0;
    else if (x > w - 1)
        x = w;
    return std::clamp(static_cast<int>((x - 1.0) / (w - 1) * 255 + 0.5), 0, 255);
}

void HistogramCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rangeEnabled) {
        dragging = 1;
        rangeStarted_ = false;
    }
    event->accept();
}

void HistogramCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rangeEnabled) {
        dragging = 0;
        update();
    }
    event->accept();
}

void HistogramCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int level = LevelAt(static_cast<int>(event->position().x()));
    if (dragging) {
        if (!rangeStarted_) {
            rangeStart = level;
            rangeStarted_ = true;
        } else {
            rangeEnd = level;
        }
        update();
    } else {
        rangeStart = rangeEnd = level;
    }
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), WM_HISTOGRAM_HOVER, 0, 0);
}

// ---- Painting -----------------------------------------------------------------------------

namespace {

QColor StripColour(int channel, int v)
{
    switch (channel) {
    case kHistogramRed:
        return QColor(v, 0, 0);
    case kHistogramBlue:
        return QColor(0, 0, v);
    case kHistogramGreen:
        return QColor(0, v, 0);
    default:
        return QColor(v, v, v);
    }
}

// Table order: red, green, blue, luminance; d darkens the shading passes.
QColor CurveColour(int table, int d)
{
    switch (table) {
    case 0:
        return QColor(255 - d, 0, 0);
    case 1:
        return QColor(0, 255 - d, 0);
    case 2:
        return QColor(0, 0, 255 - d);
    default:
        return QColor(128 - d, 128 - d, 128 - d);
    }
}

double LevelX(int level, int width)
{
    return 1.0 + level * ((width - 2) / 255.0);
}

} // namespace

void HistogramCtrl::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    // One off-screen picture per paint, so the curves never flicker while a range is dragged.
    QImage image(size(), QImage::Format_RGB888);
    Paint(image);
    if (height() == StripHeight())
        return;
    QPainter(this).drawImage(0, 0, image);
}

void HistogramCtrl::Paint(QImage& image) const
{
    const int w = width(), h = height(), s = StripHeight();
    image.fill(Qt::white);
    QPainter painter(&image);
    if (frame) {
        painter.setPen(QColor(200, 200, 200));
        painter.drawRect(0, 0, w - 1, h - 1);
    }
    if (dragging && rangeEnd >= rangeStart)
        painter.fillRect(QRectF(QPointF(LevelX(rangeStart, w), 0), QPointF(LevelX(rangeEnd, w), h)),
                         QColor(192, 192, 192));
    if (h == s)
        return;
    const int maximum = data_.GetMaximum(shown_[0], shown_[1], shown_[2], shown_[3]);
    const int scale = std::max(1, maximum / (h - s));
    painter.setPen(Qt::black);
    painter.drawLine(0, h - s, w, h - s);
    for (int i = 0; i < w; ++i) {
        painter.setPen(StripColour(stripChannel_, static_cast<int>(static_cast<double>(i) / w * 255)));
        painter.drawLine(i, h, i, h - s);
    }
    if (!data_.valid) {
        painter.fillRect(0, 0, w, h, palette().color(QPalette::Disabled, QPalette::Text));
    } else {
        const std::vector<int>* tables[] = {&data_.red, &data_.green, &data_.blue, &data_.luminance};
        for (int t = 0; t < 4; ++t)
            if (shown_[t])
                DrawChannel(painter, tables[t]->data(), t, !dragging, maximum, scale);
        for (int t = 0; t < 3; ++t)
            if (shown_[t])
                DrawChannel(painter, tables[t]->data(), t, false, maximum, scale);
    }
    if (hasCurve_)
        DrawLevelsCurve(painter);
}

void HistogramCtrl::DrawChannel(QPainter& painter, const int* counts, int table, bool filled, int maximum,
                                int scale) const
{
    if (std::all_of(counts, counts + kBins, [](int n) { return n == 0; }) || maximum <= 0)
        return;
    const int w = width(), bottom = height(), s = StripHeight();
    const int passes = shading_ && filled ? 20 : 1;
    for (int j = 0; j < passes; ++j) {
        const int d = j == 0 ? 0 : 5 * (passes - j);
        const QColor colour = CurveColour(table, d);
        QPolygon points;
        for (int k = 0; k < kBins; ++k) {
            const int bar = static_cast<int>(std::pow(static_cast<double>(counts[k]) / maximum, 0.625) * maximum);
            int y = bottom - bar / scale - s + j;
            y = std::clamp(y, 0, bottom - s);
            points << QPoint(static_cast<int>(LevelX(k, w)), y);
        }
        points << QPoint(w - 1, bottom - s) << QPoint(1, bottom - s);
        painter.setPen(colour);
        if (j == 0 && filled) {
            painter.setBrush(colour);
            painter.drawPolygon(points);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.drawPolyline(points);
        }
    }
    painter.setPen(Qt::white);
    painter.drawLine(0, bottom - s, w, bottom - s);
}

void HistogramCtrl::DrawLevelsCurve(QPainter& painter) const
{
    const int w = width(), bottom = height(), s = StripHeight();
    const double scaleY = bottom > s ? 255.0 / (bottom - s) : 0.0001;
    const LevelsCurve& c = curve_;
    QPolygonF line;
    for (int a = 0; a < 255; ++a) {
        double t;
        if (a > c.inputWhite)
            t = 1;
        else if (a < c.inputBlack)
            t = 0;
        else if (c.inputWhite == c.inputBlack || c.inputWhite == 0 || c.gamma <= 0)
            t = 1;
        else
            t = std::pow(static_cast<double>(c.outputWhite) * (a - c.inputBlack) / (c.inputWhite - c.inputBlack) /
                             c.inputWhite,
                         1.0 / c.gamma);
        const double out = std::min<double>(t * std::abs(c.outputWhite - c.outputBlack) + c.outputBlack, c.outputWhite);
        line << QPointF(LevelX(a, w), bottom - s - out / scaleY);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPolyline(line);
}
