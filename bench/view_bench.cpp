// Repainting the image view: a 1920 x 1080 view of a 24-megapixel picture (6000 x 4000, 24 bits)
// at 10 %, 33 %, 100 % and 800 %, whole-window repaints in frames per second, beside Qt's own
// scaled drawing of the same visible part (QPainter::drawImage with smoothing for reductions,
// without for enlargements) into the same window. Then a 16 x 16 repaint at 10000 %, which must
// cost about as little as at 100 %: painting follows the painted area, not the picture.
//
//     cmake --build build/bench --target view_bench
//     QT_QPA_PLATFORM=offscreen build/bench/bin/view_bench [seconds per measure]

#include "BenchTools.h"
#include "imageview/ImageView.h"
#include "platform/ui/Application.h"
#include "plugins/host/PlugInManager.h"

#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs work until the time is used, in five slices; answers the median of the slices' runs
// per second.
double Rate(double seconds, const std::function<void()>& work)
{
    work(); // warm up
    std::vector<double> rates;
    for (int slice = 0; slice < 5; ++slice) {
        int runs = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        do {
            work();
            ++runs;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < seconds / 5);
        rates.push_back(runs / elapsed);
    }
    return benchtools::Median(rates);
}

// Qt's scaled drawing of the visible part of the picture, for comparison.
class ReferenceWindow : public QWidget {
public:
    ReferenceWindow(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    double zoom = 1.0;
    QPointF origin;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1.0);
        const QRectF source(origin / zoom, QSizeF(width(), height()) / zoom);
        painter.drawImage(QRectF(0, 0, width(), height()), picture_, source);
    }

private:
    const QImage& picture_;
};

// Counts its paints, so a measure that painted nothing shows.
class CountingView : public ImageView {
public:
    using ImageView::ImageView;
    void DrawImage(QPainter& painter, const QRect& paint) override
    {
        ++paints;
        ImageView::DrawImage(painter, paint);
    }
    long paints = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);

    constexpr int kWidth = 6000;
    constexpr int kHeight = 4000;
    Dib picture;
    if (!picture.Create(kWidth, kHeight, 24)) {
        std::fprintf(stderr, "no memory for the picture\n");
        return 1;
    }
    for (int y = 0; y < kHeight; ++y) {
        BYTE* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = static_cast<BYTE>(x * 7 + y);
            row[3 * x + 1] = static_cast<BYTE>(y * 3);
            row[3 * x + 2] = static_cast<BYTE>((x ^ y) & 255);
        }
    }
    PlugInManager manager;
    auto* image = new Image(manager, "bench.ppm");
    image->SetFromDib(&picture);
    const QImage reference = DibSectionImage(image->GetPageBitmap(0)).convertToFormat(QImage::Format_RGB32);

    QWidget owner;
    owner.resize(1920, 1080);
    owner.show();
    QCoreApplication::processEvents();
    {
        CountingView view(&owner);
        view.SetImage(image, kSetImageOwned, 0);
        ReferenceWindow qt(reference, &owner);
        qt.setGeometry(0, 0, 1920, 1080);
        qt.hide();

        std::printf("%-8s %14s %14s %8s\n", "zoom", "view fps", "Qt fps", "ratio");
        for (const double zoom : {0.10, 0.33, 1.0, 8.0}) {
            view.SetZoom(zoom);
            view.CenterImageWindow();
            const POINT limits = view.GetScrollLimits();
            view.ScrollBy(limits.x / 2, limits.y / 2);
            QWidget* window = view.GetImageWindow();
            window->show();
            QCoreApplication::processEvents();
            const long before = view.paints;
            const double ours = Rate(seconds, [&] { window->repaint(); });
            if (view.paints == before)
                std::printf("(the view did not paint)\n");
            window->hide();
            qt.zoom = zoom;
            qt.origin = QPointF(view.GetOrigin().x, view.GetOrigin().y);
            qt.setGeometry(window->geometry());
            qt.show();
            QCoreApplication::processEvents();
            const double theirs = Rate(seconds, [&] { qt.repaint(); });
            qt.hide();
            std::printf("%6.0f %% %14.1f %14.1f %8.2f\n", zoom * 100, ours, theirs, ours / theirs);
        }

        std::printf("\n16 x 16 repaints per second\n");
        for (const double zoom : {1.0, 100.0}) {
            view.SetZoom(zoom);
            view.CenterImageWindow();
            const POINT limits = view.GetScrollLimits();
            view.ScrollBy(limits.x / 2, limits.y / 2);
            QWidget* window = view.GetImageWindow();
            window->show();
            QCoreApplication::processEvents();
            const double rate = Rate(seconds, [&] { window->repaint(100, 100, 16, 16); });
            std::printf("%6.0f %% %14.1f\n", zoom * 100, rate);
        }
    }
    picture.Free();
    return 0;
}
