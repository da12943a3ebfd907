// The archive manager over libarchive beside the archive tools, on a ZIP of 20,000 members:
// - the listing as the archive folder reads it (open, every member record copied and sorted
//   without regard to case, close), beside bsdtar -tf and unzip -l;
// - 200 members spread over the archive extracted into memory through one open archive,
//   beside bsdtar -xOf naming the same 200 members in one run.
// Each runs several rounds in turn; the medians of the wall times are printed with their ratios.

#include "BenchTools.h"
#include "PlugInBench.h"

#include "plugins/host/ArchivePlugIn.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

bool MakeArchive(const std::string& path, int members)
{
    return benchtools::Run({"python3", "-c",
                            "import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                            "for i in range(int(sys.argv[2])):\n"
                            "    z.writestr('folder%03d/IMG_%05d.JPG' % (i % 500, i),\n"
                            "               (b'picture %d ' % i) * (20 + i % 300))\n"
                            "z.close()\n",
                            path, std::to_string(members)});
}

LvxArchiveHandle Open(AM_PlugIn& plugIn, const std::string& archive)
{
    AmpOpenRecord record{1, archive.c_str(), nullptr, nullptr};
    LvxArchiveHandle handle = nullptr;
    return plugIn.OpenArchive(&record, &handle) == 0 ? handle : nullptr;
}

std::vector<AMP_FileInfoS> List(AM_PlugIn& plugIn, LvxArchiveHandle handle)
{
    AmpArchiveInfo info{};
    if (plugIn.GetArchiveInfo(handle, &info) != 0)
        return {};
    std::vector<AMP_FileInfoS> members(info.files, info.files + info.count);
    std::sort(members.begin(), members.end(),
              [](const AMP_FileInfoS& a, const AMP_FileInfoS& b) { return strcasecmp(a.path, b.path) < 0; });
    return members;
}

} // namespace

int main(int argc, char** argv)
{
    const int members = argc > 1 ? std::max(200, std::atoi(argv[1])) : 20000;
    constexpr int kRounds = 3;
    constexpr int kExtracted = 200;
    benchtools::PrintMachine();
    benchtools::PrivatePlugInFolder folder;
    PlugInManager manager;
    if (!folder.Make(LUMVEX_ARCHIVE_MODULE) || folder.StartManager(manager, LVX_FAMILY_ARCHIVE) != 1) {
        std::fprintf(stderr, "the archive plug-in did not load\n");
        return 1;
    }
    Table<AM_PlugIn> archives;
    manager.GetArchivePlugIns(archives);
    AM_PlugIn& plugIn = *archives[0];
    const std::string archive = (folder.root / "out" / "bench.zip").string();
    if (!MakeArchive(archive, members)) {
        std::fprintf(stderr, "cannot make the bench's data\n");
        return 1;
    }
    const std::string bsdtar = benchtools::Tool("LUMVEX_BENCH_BSDTAR", "bsdtar");
    const std::string unzip = benchtools::Tool("LUMVEX_BENCH_UNZIP", "unzip");

    // The members to extract: every (count / 200)th of the archive's order.
    std::vector<std::string> chosen;
    {
        LvxArchiveHandle handle = Open(plugIn, archive);
        AmpArchiveInfo info{};
        if (!handle || plugIn.GetArchiveInfo(handle, &info) != 0 || info.count < kExtracted) {
            std::fprintf(stderr, "the archive does not list\n");
            return 1;
        }
        for (int i = 0; i < kExtracted; ++i)
            chosen.emplace_back(info.files[static_cast<std::size_t>(i) * info.count / kExtracted].path);
        AmpCloseRecord close{};
        plugIn.CloseArchive(handle, &close);
    }
    std::vector<std::string> extractTool{bsdtar, "-xOf", archive};
    extractTool.insert(extractTool.end(), chosen.begin(), chosen.end());

    std::vector<double> listOurs, listBsdtar, listUnzip, extractOurs, extractBsdtar;
    bool ran = true;
    std::size_t listed = 0;
    std::uint64_t bytes = 0;
    for (int round = 0; round < kRounds && ran; ++round) {
        double start = benchtools::Now();
        LvxArchiveHandle handle = Open(plugIn, archive);
        std::vector<AMP_FileInfoS> records = handle ? List(plugIn, handle) : std::vector<AMP_FileInfoS>{};
        AmpCloseRecord close{};
        if (handle)
            plugIn.CloseArchive(handle, &close);
        listOurs.push_back(benchtools::Now() - start);
        listed = records.size();
        ran = listed == static_cast<std::size_t>(members);

        start = benchtools::Now();
        ran = ran && benchtools::Run({bsdtar, "-tf", archive});
        listBsdtar.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        ran = ran && benchtools::Run({unzip, "-l", archive});
        listUnzip.push_back(benchtools::Now() - start);

        start = benchtools::Now();
        handle = Open(plugIn, archive);
        AmpArchiveInfo info{};
        ran = ran && handle && plugIn.GetArchiveInfo(handle, &info) == 0;
        bytes = 0;
        for (int i = 0; ran && i < kExtracted; ++i) {
            const AMP_FileInfoS& member = info.files[static_cast<std::size_t>(i) * info.count / kExtracted];
            std::vector<char> buffer(member.size);
            AmpDecodeTarget target{0, nullptr, buffer.data(), nullptr, nullptr, buffer.size()};
            ran = plugIn.FileDecode(handle, &member, &target) == 0;
            bytes += member.size;
        }
        if (handle)
            plugIn.CloseArchive(handle, &close);
        extractOurs.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        ran = ran && benchtools::Run(extractTool);
        extractBsdtar.push_back(benchtools::Now() - start);
    }
    if (!ran) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double lo = benchtools::Median(listOurs), lb = benchtools::Median(listBsdtar),
                 lu = benchtools::Median(listUnzip);
    const double eo = benchtools::Median(extractOurs), eb = benchtools::Median(extractBsdtar);
    std::printf("list %zu members (sorted records): %.3f s; bsdtar -tf %.3f s (ratio %.2f); unzip -l %.3f s (ratio %.2f)\n",
                listed, lo, lb, lo / lb, lu, lo / lu);
    std::printf("extract %d members (%llu bytes) into memory: %.3f s; bsdtar -xOf %.3f s; ratio %.2f\n", kExtracted,
                static_cast<unsigned long long>(bytes), eo, eb, eo / eb);
    return 0;
}
