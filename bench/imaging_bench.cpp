// Conversion to 24-bit and zoomed rendering of a 24-megapixel picture, in megapixels per second,
// beside the same work done by Qt (QImage::convertToFormat and QImage::scaled).
//
//     cmake --build build/bench --target imaging_bench
//     build/bench/bin/imaging_bench [width height]      (6000 x 4000 by default)
//
// Conversions and reductions count the picture's pixels; enlargements the pixels drawn.

#include "BenchTools.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "imaging/ZoomRender.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The median of five runs.
double Seconds(const std::function<void()>& work)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return benchtools::Median(runs);
}

void Line(const char* what, double megapixels, double ours, double qt)
{
    std::printf("%-40s %8.1f MP/s   Qt %8.1f MP/s   ours/Qt %.2f\n", what, megapixels / ours, megapixels / qt,
                qt / ours);
}

Dib* Noise(LONG width, LONG height, WORD bits)
{
    Dib* dib = NewDib(width, height, bits, bits <= 8 ? 256 : 0, nullptr, nullptr, false);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < dib->GetImageSize(); ++i) {
        state = state * 1664525u + 1013904223u;
        dib->bits[i] = static_cast<BYTE>(state >> 24);
    }
    if (bits <= 8)
        for (int i = 0; i < 256; ++i)
            dib->GetColorTable()[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
    return dib;
}

// The picture as a QImage in the same layout, for Qt's side.
QImage AsImage(const Dib& dib, QImage::Format format)
{
    QImage image(dib.GetWidth(), dib.GetHeight(), format);
    for (LONG y = 0; y < dib.GetHeight(); ++y)
        std::memcpy(image.scanLine(y), dib.Row(y), std::min<std::size_t>(dib.GetStride(), image.bytesPerLine()));
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD c = dib.GetColorTable()[i];
            table.append(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
        image.setColorTable(table);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const LONG width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const LONG height = argc > 2 ? std::atoi(argv[2]) : 4000;
    const double mp = width * double(height) / 1e6;
    std::printf("picture %d x %d (%.1f MP)\n", width, height, mp);

    const struct {
        const char* name;
        WORD bits;
        QImage::Format qt;
    } sources[] = {
        {"8-bit palette to 24-bit", 8, QImage::Format_Indexed8},
        {"5-5-5 to 24-bit", 16, QImage::Format_RGB555},
        {"16 bits per channel to 24-bit", 64, QImage::Format_RGBX64},
    };
    for (const auto& s : sources) {
        Dib* dib = Noise(width, height, s.bits);
        const QImage image = AsImage(*dib, s.qt);
        const double ours = Seconds([&] {
            Dib* out = ConvertDibToFormat(dib, PF_RGB24, nullptr, nullptr, nullptr, 0);
            if (out != dib)
                DeleteDib(out);
        });
        const double qt = Seconds([&] { (void)image.convertToFormat(QImage::Format_BGR888); });
        Line(s.name, mp, ours, qt);
        DeleteDib(dib);
    }
    {
        Dib* dib = Noise(width, height, 24);
        Dib* grey = dib->Convert24ToGrey16();
        const QImage image = AsImage(*grey, QImage::Format_Grayscale16);
        const double ours = Seconds([&] { DeleteDib(grey->ConvertGrey16To24()); });
        const double qt = Seconds([&] { (void)image.convertToFormat(QImage::Format_BGR888); });
        Line("16-bit grey to 24-bit", mp, ours, qt);
        DeleteDib(grey);

        const QImage rgb = AsImage(*dib, QImage::Format_BGR888);
        const struct {
            const char* name;
            int sw, sh, W, H;
            int kind; // 0 averaged, 1 cubic, 2 linear, 3 replicated
        } zooms[] = {
            {"reduce whole picture to 25 %", width, height, width / 4, height / 4, 0},
            {"reduce whole picture to 10 %", width, height, width / 10, height / 10, 0},
            {"enlarge 640 x 480 to 300 % (cubic)", 640, 480, 1920, 1440, 1},
            {"enlarge 640 x 480 to 300 % (linear)", 640, 480, 1920, 1440, 2},
            {"enlarge 640 x 480 to 400 % (replicate)", 640, 480, 2560, 1920, 3},
        };
        for (const auto& z : zooms) {
            QImage target(z.W, z.H, QImage::Format_RGB32);
            const double ours = Seconds([&] {
                QPainter painter(&target);
                DeviceContext dc(painter);
                const int x = (width - z.sw) / 2, y = (height - z.sh) / 2;
                switch (z.kind) {
                case 0:
                    DrawDibAveraged(&dc, 0, 0, z.W, z.H, dib->header, dib->bits, nullptr, x, y, z.sw, z.sh, 0, 0, 0, 1,
                                    254, nullptr);
                    break;
                case 1:
                    DrawDibCubic(&dc, 0, 0, z.W, z.H, dib->header, dib->bits, nullptr, x, y, z.sw, z.sh, 0, nullptr);
                    break;
                case 2:
                    DrawDibLinear(&dc, 0, 0, z.W, z.H, dib->header, dib->bits, nullptr, x, y, z.sw, z.sh, 0, nullptr);
                    break;
                default:
                    DrawDibReplicated(&dc, 0, 0, z.W, z.H, dib->header, dib->bits, nullptr, x, y, z.sw, z.sh, 0, 0, 0,
                                      1, 254, nullptr);
                    break;
                }
            });
            const double qt = Seconds([&] {
                QPainter painter(&target);
                const QImage part = rgb.copy((width - z.sw) / 2, (height - z.sh) / 2, z.sw, z.sh);
                painter.drawImage(0, 0,
                                  part.scaled(z.W, z.H, Qt::IgnoreAspectRatio,
                                              z.kind == 3 ? Qt::FastTransformation : Qt::SmoothTransformation));
            });
            // Reducing reads every source pixel; enlarging writes every destination pixel.
            const double work = z.kind == 0 ? z.sw * double(z.sh) : z.W * double(z.H);
            Line(z.name, work / 1e6, ours, qt);
        }
        DeleteDib(dib);
    }
    return 0;
}
