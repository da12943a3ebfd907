// The photo editor's undo list with packed snapshots: 20 full-picture steps of a 6000 x 4000
// 24-bit picture pushed with "CompressUndoBuffer" 1 and the default "UndoBufferSize". Beside
// it, in the same rounds, `gzip -1` packing the same raw pixels once per step. Targets: the
// packing takes at most 1.3 x gzip's time, and the list never holds more than the budget.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target editor_undo_bench
//     build/release/bin/editor_undo_bench [steps] [width] [height] [rounds]

#include "BenchPictures.h"
#include "BenchTools.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/UndoInfo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace benchtools;

UndoEntry Snapshot(const Dib& picture, int step)
{
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kPicture;
    entry->fullSnapshot = 1;
    entry->image = NewDib(picture.GetWidth(), picture.GetHeight(), 24, 0, nullptr, picture.bits);
    entry->image->bits[0] = static_cast<BYTE>(step); // the steps differ
    entry->description = "step " + std::to_string(step);
    return entry;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int width = argc > 2 ? std::max(16, std::atoi(argv[2])) : 6000;
    const int height = argc > 3 ? std::max(16, std::atoi(argv[3])) : 4000;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    PrintMachine();
    const std::size_t budget = static_cast<std::size_t>(ProgramOptions{}.UndoBufferSize);
    std::unique_ptr<Dib, void (*)(Dib*)> picture(Photo(width, height), DeleteDib);
    const std::filesystem::path raw =
        std::filesystem::temp_directory_path() / ("editor_undo_bench." + std::to_string(getpid()) + ".raw");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture->bits), static_cast<std::streamsize>(picture->GetImageSize()));
    const std::string gzip = Tool("LUMVEX_BENCH_GZIP", "gzip");

    std::vector<double> ours, tools;
    std::size_t most = 0;
    for (int round = 0; round < rounds; ++round) {
        UndoLists lists;
        double packing = 0;
        for (int step = 0; step < steps; ++step) {
            UndoEntry entry = Snapshot(*picture, step);
            const double start = Now();
            lists.PushUndo(std::move(entry), true, true, budget);
            packing += Now() - start;
            most = std::max(most, UndoLists::TotalSize(lists.Undos()));
        }
        ours.push_back(packing);
        const double start = Now();
        bool ok = true;
        for (int step = 0; step < steps && ok; ++step)
            ok = Run({"sh", "-c", gzip + " -1 -c '" + raw.string() + "' > /dev/null"});
        tools.push_back(ok ? Now() - start : -1);
    }
    std::filesystem::remove(raw);
    std::printf("%d steps of %d x %d x 24, %d rounds (medians)\n", steps, width, height, rounds);
    std::printf("  packing:  %8.3f s  (%.2f x gzip -1, target 1.3)\n", Median(ours), Median(ours) / Median(tools));
    std::printf("  gzip -1:  %8.3f s\n", Median(tools));
    std::printf("  most held: %zu bytes of %zu (%s)\n", most, budget, most <= budget ? "within" : "OVER");
    return most <= budget ? 0 : 1;
}
