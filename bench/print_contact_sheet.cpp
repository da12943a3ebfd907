// Printing's device drawing on 12-megapixel JPEG files read through the standard picture plug-in:
//
//  - a contact sheet: one A4 page at 300 dpi of 30 pictures (5 x 6) with a frame, a drop shadow
//    and an edge fade, laid out and drawn at device size, beside ImageMagick's
//    `montage -define jpeg:size=WxH -tile 5x6 -geometry WxH+40+40 -shadow` of the same files
//    (W x H the sheet's picture box: without a size montage keeps every picture whole, and
//    without the JPEG size it decodes each whole, which ImageMagick's default resource policy
//    refuses for 30 such pictures; the sheet too decodes at a reduced scale). The peak memory of the layout and the drawing is given beside
//    one decoded picture plus the page, its target.
//  - a full page: one picture drawn 8 x 6 inches at 300 dpi with Lanczos resampling, beside
//    `convert -filter Lanczos -resize`.
//
// Target: at most 1.5 x the reference tool's time for each. The pictures are made once in
// build/<tree>/bench-print-jpegs.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target print_contact_sheet
//     build/release/bin/print_contact_sheet [rounds]

#include "BenchPictures.h"
#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "core/ThreadLib.h"
#include "imaging/Resize.h"
#include "platform/print/PrintDevice.h"
#include "platform/ui/Application.h"
#include "plugins/host/Image.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlgState.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchtools;

constexpr int kPictures = 30;
constexpr int kWidth = 4000;  // 12 megapixels
constexpr int kHeight = 3000;
constexpr int kColumns = 5;
constexpr int kRows = 6;

// 30 different photograph-like JPEG files at quality 90; made once.
std::vector<std::string> MakePictures(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    std::unique_ptr<Dib, void (*)(Dib*)> photo(nullptr, DeleteDib);
    for (int i = 0; i < kPictures; ++i) {
        const std::filesystem::path path = folder / ("p" + std::to_string(i) + ".jpg");
        paths.push_back(path.string());
        if (std::filesystem::exists(path))
            continue;
        if (!photo)
            photo.reset(Photo(kWidth, kHeight));
        // Each file its own: the photograph shifted and mirrored.
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y) {
            const BYTE* row = photo->Row((y + i * 97) % kHeight);
            uchar* out = image.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const int from = i % 2 ? kWidth - 1 - x : x;
                out[3 * x] = row[3 * from + 2];
                out[3 * x + 1] = row[3 * from + 1];
                out[3 * x + 2] = row[3 * from];
            }
        }
        if (!image.save(QString::fromStdString(path.string() + ".part"), "JPG", 90))
            return {};
        std::filesystem::rename(path.string() + ".part", path);
    }
    return paths;
}

DeviceMetrics A4At300()
{
    DeviceMetrics a4;
    a4.physicalWidth = 2480;
    a4.physicalHeight = 3508;
    a4.logPixelsX = a4.logPixelsY = 300;
    return a4;
}

// A print dialog's state over the pictures, its renderer drawing with the plug-in manager.
struct Job {
    Job(PlugInManager& manager, const std::vector<std::string>& paths)
    {
        state.SetPageMetrics(A4At300());
        state.CreateTextFonts();
        for (const std::string& path : paths) {
            pictures.push_back(std::make_unique<Image>(manager, path.c_str()));
            pictures.back()->LoadAllPageInfo();
            state.pictures.push_back(pictures.back().get());
        }
        renderer = std::make_unique<CPageRenderer>(state);
        renderer->plugIns = &manager;
        renderer->title = "Lumvex";
        renderer->shown = false;
    }
    ~Job()
    {
        renderer.reset();
        state.pictures.clear();
    }

    std::vector<std::unique_ptr<Image>> pictures;
    CPrintDlgState state;
    std::unique_ptr<CPageRenderer> renderer;
};

// Lays the sheet out and draws its page; the picture box of a cell (for montage), or an empty
// size when it failed.
QSize ContactSheet(PlugInManager& manager, const std::vector<std::string>& paths, long* peakKb)
{
    PeakMemory peak;
    peak.Start();
    QSize box;
    {
        Job job(manager, paths);
        job.state.mode = 2;
        ContactSheetFormat& sheet = job.state.contactSheet;
        sheet.iThumbColumns = kColumns;
        sheet.iThumbRows = kRows;
        sheet.fUseFrame = 1;
        sheet.fUseFrameSolidColor = 1;
        sheet.fUseDropShadow = 1;
        sheet.fUseColorEdgeFrame = 1;
        job.state.RunContactSheetPass();
        if (job.state.layoutFailed || job.state.pageCount != 1 || job.state.pages[0].size() != kPictures)
            return {};
        job.renderer->firstLayoutDone = true;
        PrintCanvas device;
        const QImage page = job.renderer->RenderContactSheetPage(1, device);
        if (page.isNull())
            return {};
        box = QSize(sheet.siThumbnail.cx, sheet.siThumbnail.cy);
    }
    *peakKb = peak.RiseKb();
    return box;
}

// One picture drawn 8 x 6 inches on the page with the Lanczos filter at 300 dpi.
bool FullPage(PlugInManager& manager, const std::string& path)
{
    Job job(manager, {path});
    job.state.mode = 1;
    job.state.fullPage.netDPI = 300;
    job.state.fullPage.nFilter = kFilterLanczos3;
    PrintCell cell;
    cell.picture = job.pictures[0].get();
    cell.left = cell.top = 40;
    cell.width = 2400;
    cell.height = 1800;
    job.state.pages.push_back({cell});
    job.state.pageCount = 1;
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PrintCanvas canvas(&painter);
    return job.renderer->DrawCellPicture(job.state.pages[0][0], canvas, false, true) == 1;
}

double Timed(const std::vector<std::string>& arguments)
{
    const double start = Now();
    return Run(arguments) ? Now() - start : -1;
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs, const char* tool)
{
    const double a = Median(ours), b = Median(theirs);
    std::printf("%-34s ours %7.3f s, %s %7.3f s, ratio %.2f (target 1.5)\n", what, a, tool, b, b > 0 ? a / b : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("print_contact_sheet." + std::to_string(getpid()));
    PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);
    Application app(argc, argv);
    ThreadLib::Initialize();
    const std::vector<std::string> paths = MakePictures(LUMVEX_BENCH_PRINT_FOLDER);
    PlugInManager manager;
    if (paths.size() != kPictures || !LoadStandardPlugIn(manager, root)) {
        std::fprintf(stderr, "cannot make the pictures or load the standard plug-in\n");
        return 1;
    }
    const std::string montage = Tool("LUMVEX_BENCH_MONTAGE", "montage");
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "convert");
    const std::string out = (root / "out.ppm").string();

    PrintMachine();
    std::vector<double> sheet, sheetMontage, full, fullConvert;
    long peakKb = -1;
    for (int round = 0; round < rounds; ++round) {
        double start = Now();
        long roundPeak = -1;
        const QSize box = ContactSheet(manager, paths, &roundPeak);
        if (box.isEmpty()) {
            std::fprintf(stderr, "the contact sheet was not laid out or drawn\n");
            return 1;
        }
        sheet.push_back(Now() - start);
        peakKb = std::max(peakKb, roundPeak);
        const std::string size = std::to_string(box.width()) + "x" + std::to_string(box.height());
        std::vector<std::string> arguments = {montage, "-define", "jpeg:size=" + size, "-tile", "5x6",
                                              "-geometry", size + "+40+40", "-shadow"};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        arguments.push_back(out);
        sheetMontage.push_back(Timed(arguments));

        start = Now();
        if (!FullPage(manager, paths[round % kPictures]))
            return 1;
        full.push_back(Now() - start);
        fullConvert.push_back(
            Timed({convert, paths[round % kPictures], "-filter", "Lanczos", "-resize", "2400x1800!", out}));
    }
    Report("contact sheet, 30 x 12 MP, A4 300 dpi", sheet, sheetMontage, "montage");
    Report("full page 8 x 6 in, Lanczos", full, fullConvert, "convert");
    const long targetKb = (long(kWidth) * kHeight * 4 + 2480L * 3508 * 4) / 1024;
    std::printf("contact sheet peak memory %ld MB; one decoded picture plus the page %ld MB\n", peakKb / 1024,
                targetKb / 1024);
    std::filesystem::remove_all(root);
    return 0;
}
