// The resize page on a 6000 x 4000 24-bit picture: its render (Lanczos) to 50 % beside
// `vips resize 0.5 --kernel lanczos3`, and one file-size estimate (the worker's own copy of the
// picture, a box resample to 50 % and a JPEG written through the standard picture plug-in)
// beside `vips resize 0.5 --kernel linear` saving the JPEG in the same run. vips reads a .v
// copy of the picture, so it decodes nothing. Target: at most 1.5 x vips for each.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target resize_page_bench
//     build/release/bin/resize_page_bench [rounds]

#include "BenchPictures.h"
#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "core/ThreadLib.h"
#include "editing/pages/FileSizeEstimate.h"
#include "editing/pages/ResizeDlg.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace benchtools;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// What the page asks of the editing manager: the picture, and nothing else.
class PictureOnly : public IFilterCB {
public:
    explicit PictureOnly(Dib* picture) : picture_(picture) {}
    BOOL RequestPreview(BOOL) override { return TRUE; }
    Dib* GetSourceDib(BOOL) override { return picture_; }
    void SelectTool(const GUID&) override {}
    CEditViewTool* GetTool() override { return nullptr; }
    void RemoveTool() override {}
    void SetFilterInfo(FilterInfo, BOOL) override {}
    void SavePresets() override {}
    void ApplyFilter(BOOL) override {}
    void ClearPreview() override {}
    void SetAcceleratorId(int) override {}
    int GetAcceleratorId() override { return 0; }
    int IsEmbedded() override { return 0; }
    int GetHostKind() override { return 0; }
    Histogram* GetHistogram(Dib*) override { return nullptr; }
    void SavePreviewBarState() override {}
    void RestorePreviewBarState() override {}
    void SetOwnerWindow(void*) override {}
    void* GetOwnerWindow() override { return nullptr; }
    void OpenFilter(const char*, int) override {}
    void SetScriptMode(BOOL, BOOL) override {}
    IHostAppCB* GetHost() override { return nullptr; }
    FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
    int IsPhotoEditorInstalled() override { return 0; }
    void ShowEditPage(BOOL) override {}
    void SetShowWarning(BOOL) override {}

private:
    Dib* picture_;
};

bool StartPlugIns(PlugInManager& manager, const std::filesystem::path& root)
{
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", (root / "plugins").c_str());
    }
    manager.SetJournalFolder((root / "journal").string());
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    return manager.Init(host) && manager.ScanFolders(PlugInManager::kAllFamilies) >= 1;
}

double TimedRun(const std::vector<std::string>& arguments)
{
    const double start = Now();
    return Run(arguments) ? Now() - start : -1;
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& vips)
{
    const double a = Median(ours), b = Median(vips);
    std::printf("%-28s ours %7.3f s, vips %7.3f s, ratio %.2f (target 1.5)\n", what, a, b, b > 0 ? a / b : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    KeepHeapTop();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("resize_page_bench." + std::to_string(getpid()));
    PreparePlugInRoot(folder, LUMVEX_QORSTD_MODULE);
    Application app(argc, argv);
    ThreadLib::Initialize();
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    const auto file = [&folder](const char* name) { return (folder / name).string(); };
    Dib* picture = Photo(kWidth, kHeight);
    PlugInManager manager;
    if (!picture || !WritePpm(*picture, file("big.ppm")) || !Run({vips, "copy", file("big.ppm"), file("big.v")}) ||
        !StartPlugIns(manager, folder)) {
        std::fprintf(stderr, "cannot write the inputs, run %s or load the standard plug-in\n", vips.c_str());
        return 1;
    }
    std::filesystem::remove(file("big.ppm"));
    SetEstimatePlugInManager(&manager);

    PictureOnly host(picture);
    QWidget parent;
    CResizeDlg page;
    FilterInfo info{};
    page.GetPageInfo(&info, &host);
    page.CreatePage(&parent);
    page.ChooseMode(CResizeDlg::kModePercent);
    page.SetFieldText(CResizeDlg::kPercentWidth, "50");
    QWidget window;
    const HWND estimates = WindowHandle(&window);

    PrintMachine();
    std::vector<double> render, renderVips, estimate, estimateVips;
    for (int round = 0; round < rounds; ++round) {
        double start = Now();
        Dib* result = nullptr;
        if (!page.RenderFilter(picture, &result, nullptr, 1, 1, nullptr, nullptr, nullptr))
            return 1;
        render.push_back(Now() - start);
        DeleteDib(result);
        renderVips.push_back(TimedRun({vips, "resize", file("big.v"), file("half.v"), "0.5", "--kernel", "lanczos3"}));

        start = Now();
        FileSizeEstimator estimator;
        int w = 0, h = 0;
        page.ComputeTargetSize(&w, &h);
        if (!estimator.Start(*picture, 0, w, h, estimates))
            return 1;
        while (estimator.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        estimate.push_back(Now() - start);
        estimateVips.push_back(
            TimedRun({vips, "resize", file("big.v"), file("half.jpg"), "0.5", "--kernel", "linear"}));
        QCoreApplication::processEvents();
    }
    Report("render 24 MP to 50 %", render, renderVips);
    Report("estimate (box + JPEG)", estimate, estimateVips);
    SetEstimatePlugInManager(nullptr);
    DeleteDib(picture);
    std::filesystem::remove_all(folder);
    return 0;
}
