// The editing manager's brightness road: a 6000 x 4000 24-bit picture in a 1600 x 1000 edit view
// at the fitting zoom (1/4), the exposure sheet's brightness page with a gamma change; timed are
// one preview tick (the page rendered on the cached quarter-size copy) and one Apply (the whole
// picture); beside them, in the same rounds, `vips maplut` with the same tone table on the same
// inputs (.v copies of the picture and of the quarter-size copy, so vips reads no compressed
// file). Targets: Apply at most 1.3 x vips, the preview at most 1.5 x. Apply's memory rise
// should stay near one result (the picture and its two scaled copies exist before it).
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target editmgr_bench
//     QT_QPA_PLATFORM=offscreen build/release/bin/editmgr_bench [rounds]

#include "BenchPictures.h"
#include "BenchTools.h"
#include "editing/EditMgr.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "imaging/Color.h"
#include "imaging/Operations.h"
#include "imaging/Scaler.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace benchtools;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;
constexpr int kGammaSteps[] = {60, 70};

// Takes each applied picture and frees the one before; answers every progress report.
class BenchHost : public IHostAppCB {
public:
    ~BenchHost() override { DeleteDib(last_); }
    int ReportProgress(int, int) override { return 1; }
    int BeginProgress(BOOL, const char*) override { return 1; }
    void EndProgress() override {}
    void SetEditedImage(Dib* picture, Dib*, const char*, BOOL) override
    {
        previous_ = last_;
        last_ = picture;
    }
    // The picture before the newest, no longer shown anywhere.
    void DropPrevious()
    {
        DeleteDib(previous_);
        previous_ = nullptr;
    }
    int EndEditSession() override { return 1; }
    void HostUndo() override {}
    void HostRedo() override {}
    int GetUndoCount() override { return 0; }
    int GetRedoCount() override { return 0; }
    const char* GetUndoDescription() override { return ""; }
    const char* GetRedoDescription() override { return ""; }
    void ShowPanes(BOOL) override {}
    void ShowEditTabAndFocus(const char*) override {}
    void OnFilterOpened(const char*) override {}
    void SelectEditTabPage() override {}
    void SelectViewTabPage() override {}
    void ShowEditTab(const char*) override {}
    void OnViewMouseUp(UINT, int, int) override {}
    void OnViewMouseDown(UINT, int, int) override {}
    const QCursor* SetToolCursor(UINT, int, int) override { return nullptr; }
    void OnViewSetCursor(UINT, UINT) override {}
    int GetPreviewLimit() override { return kPreviewFit; }
    int QueryPanel(int level) override { return level; }
    void FitImage() override {}

private:
    Dib* last_ = nullptr;
    Dib* previous_ = nullptr;
};

// The page's tone table at these settings as a 256 x 1 picture of three equal bands.
bool WriteLut(int gamma, const std::string& path)
{
    Dib* ramp = NewDib(256, 1, 24);
    for (int i = 0; i < 256; ++i)
        ramp->Row(0)[3 * i] = ramp->Row(0)[3 * i + 1] = ramp->Row(0)[3 * i + 2] = static_cast<BYTE>(i);
    ToneMapParams params;
    params.gamma = CExposureBrightnessDlg::GammaExponent(gamma);
    Dib* table = ApplyToneMapDib(ramp, params, false, nullptr, nullptr);
    const bool ok = table && WritePpm(*table, path);
    DeleteDib(table);
    DeleteDib(ramp);
    return ok;
}

double Timed(const std::vector<std::string>& arguments)
{
    const double start = Now();
    return Run(arguments) ? Now() - start : -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    KeepHeapTop();
    MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("editmgr_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = [&folder](const char* name) { return (folder / name).string(); };
    Dib* picture = Photo(6000, 4000);
    Dib* quarter = ScaleDib(picture, 1500, 1000, 2, nullptr, nullptr);
    if (!picture || !quarter || !WritePpm(*picture, file("big.ppm")) || !WritePpm(*quarter, file("small.ppm")) ||
        !Run({vips, "copy", file("big.ppm"), file("big.v")}) ||
        !Run({vips, "copy", file("small.ppm"), file("small.v")})) {
        std::fprintf(stderr, "cannot write the inputs or run %s\n", vips.c_str());
        return 1;
    }
    for (int gamma : kGammaSteps)
        WriteLut(gamma, file(("lut" + std::to_string(gamma) + ".ppm").c_str()));

    CEditPanelDlg panel;
    panel.Create(nullptr);
    CEditPreviewBar bar;
    bar.Create(nullptr);
    CEditDIBView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameStyle(QFrame::NoFrame);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QCoreApplication::processEvents();
    BenchHost host;
    CEditMgr manager;
    manager.Attach(&view, &panel, &bar, &host, 0);
    view.SetZoom(1, 4, FALSE);
    manager.SetImage(picture, nullptr, FALSE);
    manager.OpenFilter("EXPOSURE", 1); // the brightness page
    auto* sheet = dynamic_cast<CExposureDlg*>(manager.GetCurrentSheet());
    if (!sheet) {
        std::fprintf(stderr, "the exposure sheet did not open\n");
        return 1;
    }
    SliderEditCtrl& gamma = sheet->BrightnessPage().GammaSlider();

    std::vector<double> previews, applies, vipsPreviews, vipsApplies;
    long applyRiseKb = 0;
    PrintMachine();
    for (int round = 0; round < rounds; ++round) {
        const int step = kGammaSteps[round % 2];
        const std::string lut = file(("lut" + std::to_string(step) + ".ppm").c_str());
        gamma.SetPos(step);
        double start = Now();
        manager.OnTimer(CEditMgr::kPreviewTimer);
        previews.push_back(Now() - start);

        PeakMemory peak;
        const bool measured = peak.Start();
        start = Now();
        manager.ApplyFilter(TRUE);
        applies.push_back(Now() - start);
        if (measured)
            applyRiseKb = std::max(applyRiseKb, peak.RiseKb());
        // Back to the first picture, so that every round starts alike.
        manager.SetImage(picture, nullptr, FALSE);
        host.DropPrevious();

        vipsPreviews.push_back(Timed({vips, "maplut", file("small.v"), file("out-small.v"), lut}));
        vipsApplies.push_back(Timed({vips, "maplut", file("big.v"), file("out-big.v"), lut}));
    }
    const double previewMs = Median(previews) * 1000, applyMs = Median(applies) * 1000;
    const double vipsPreviewMs = Median(vipsPreviews) * 1000, vipsApplyMs = Median(vipsApplies) * 1000;
    std::printf("picture 6000 x 4000 x 24 (%.1f MB), view %d x %d at 1/4, %d rounds (medians)\n",
                picture->GetImageSize() / 1e6, kViewWidth, kViewHeight, rounds);
    std::printf("%-34s %10s %10s %8s\n", "", "ms", "vips ms", "ratio");
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "preview (1500 x 1000 copy)", previewMs, vipsPreviewMs,
                previewMs / vipsPreviewMs);
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "apply (6000 x 4000)", applyMs, vipsApplyMs, applyMs / vipsApplyMs);
    std::printf("apply memory rise %ld kB (one result %.0f kB)\n", applyRiseKb, picture->GetImageSize() / 1024.0);
    std::printf("targets: apply <= 1.3 x vips maplut, preview <= 1.5 x\n");
    manager.CloseCurrentFilter();
    manager.ResetViews();
    QCoreApplication::processEvents();
    DeleteDib(quarter);
    DeleteDib(picture);
    std::filesystem::remove_all(folder);
    return 0;
}
