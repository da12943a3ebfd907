// The conversion of a legacy image database beside the import of the same records from an
// exchange document, in one run. A generated file of one local volume with 100 folders of 1,000
// pictures each (three keywords and a caption per picture) is converted into a new catalogue;
// that catalogue is exported once as an exchange document, which is then imported into another
// new catalogue as the reference. Each measure runs in a child process of its own, so that its
// peak memory is its own; an empty catalogue's connection gives the catalogue's own share.
//
//   legacy_bench [entries] [rounds] [cache budget in MB]      (100,000, 3 and 8 by default)
//
// Goals: the conversion within 1.5 x the import's time, and its peak under the cache budget plus
// the empty catalogue's peak.

#include "BenchCatalogue.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "maintenance/exchange/ImageDBConverter.h"
#include "maintenance/exchange/tests/ImageDBWriter.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace benchcatalogue;
using namespace testimagedb;
constexpr int kFolders = 100;

std::string WriteSource(const std::string& folder, long entries)
{
    Writer writer;
    std::vector<Node> nodes(5);
    nodes[0] = {3, -1, 3, -1, -1, "Root", "", "", 1, 0};
    nodes[1] = {3, -1, 4, -1, 0, "Local", "", "", 10, 0};
    nodes[2] = {3, -1, -1, 1, 0, "Remote", "", "", 11, 0};
    nodes[3] = {3, -1, -1, 2, 0, "Removable", "", "", 12, 0};
    nodes[4] = {3, 1, 5, -1, 1, "C:", "C:\\", "", 20, 0x1234ABCD};
    writer.Add(1, {});
    std::vector<Entry> volumeEntries;
    const long perFolder = (entries + kFolders - 1) / kFolders;
    for (int k = 0; k < kFolders; ++k) {
        const std::string name = "Folder" + std::to_string(k);
        volumeEntries.push_back(Named(name));
        Node node{1, 0, -1, k + 1 < kFolders ? 6 + k : -1, 4, name, "", "", 0, 0};
        std::vector<Entry> pictures;
        for (long i = k * perFolder; i < std::min(entries, (k + 1) * perFolder); ++i) {
            Entry e = Named(NameOf(i));
            e.keywords = "word" + std::to_string(i % 50) + " place" + std::to_string(i % 7) + " year" +
                         std::to_string(1990 + i % 20);
            e.caption = "Picture " + std::to_string(i);
            e.size = 2000000 + std::uint64_t(i), e.width = 4000, e.height = 3000, e.bpp = 24, e.imageType = 5;
            e.date = 130000000000000000ULL + std::uint64_t(i) * 10000000ULL;
            pictures.push_back(e);
        }
        node.block = writer.Add(2, FolderBlock(0, pictures));
        nodes.push_back(node);
    }
    nodes[4].block = writer.Add(2, FolderBlock(0, volumeEntries));
    writer.blocks[0].second = NodeTable(nodes, 0);
    const std::string path = folder + "/ImageDB.ddf";
    Writer::Save(path, writer.Bytes());
    return path;
}

bool NewCatalogue(const std::string& folder, CDBConnection& connection)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CDBConnection maker;
    return maker.CreateCatalog((folder + "/").c_str(), 0, 1) == DB_STATUS_SUCCESS &&
           connection.Connect((folder + "/").c_str(), DB_MODE_EXCLUSIVE) == DB_STATUS_SUCCESS;
}

// The converted drive's root named by a mount point other than "/" before the export, so that
// the document's paths lead the import back to one root.
bool MountRoot(CDBConnection& connection)
{
    FolderRootRecCollection roots(true);
    if (connection.GetFolderInterface()->GetFolderRootList(&roots) != DB_STATUS_SUCCESS || roots.GetCount() != 1)
        return false;
    CDBFolderRootRec root = *roots.GetAt(0);
    root.name = root.systemPath = "/dev/shm";
    if (connection.GetFolderInterface()->EditFolderRoot(&root) != DB_STATUS_SUCCESS)
        return false;
    // The exchange import refuses the files of a folder whose folder entry it took first (it
    // answers "exists" for the folder), so the document carries the pictures alone.
    std::int64_t top = 0;
    int created = 0;
    CollectionClass<CDBAssetRec> assets(true);
    if (connection.GetFolderInterface()->GetFolderID(root.folderRootId, "/", 0, 0, &created, &top) != DB_STATUS_SUCCESS ||
        connection.GetCore().GetCatalog()->Asset().GetAssetsInFolder(top, &assets) != DB_STATUS_SUCCESS)
        return false;
    for (std::int32_t i = 0; i < assets.GetCount(); ++i)
        if (assets.GetAt(i)->fileTypeId == 1 &&
            connection.GetAssetInterface()->DeleteAsset(assets.GetAt(i)->assetId) != DB_STATUS_SUCCESS)
            return false;
    return true;
}

struct Measure {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs job in a child; its time comes back through a pipe, its peak from the kernel.
Measure InChild(const std::function<bool()>& job)
{
    int pipes[2];
    Measure m;
    if (pipe(pipes) != 0)
        return m;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipes[0]);
        const Clock::time_point start = Clock::now();
        double seconds = job() ? Seconds(start) : -1;
        (void)!write(pipes[1], &seconds, sizeof seconds);
        _exit(0);
    }
    close(pipes[1]);
    double seconds = -1;
    const bool read_ = read(pipes[0], &seconds, sizeof seconds) == sizeof seconds;
    close(pipes[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.ok = read_ && seconds >= 0;
    m.seconds = seconds;
    m.peakKb = usage.ru_maxrss;
    return m;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const long entries = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::uint64_t budget = std::uint64_t(argc > 3 ? std::atol(argv[3]) : 8) << 20;
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("processors %ld, load %.2f %.2f %.2f\n", sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2]);

    char pattern[] = "/tmp/legacy_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string work = pattern;
    const std::string source = WriteSource(work, entries);
    const std::string document = work + "/exchange.xml";
    std::printf("source: %ld entries, %.1f MB; cache budget %.0f MB\n", entries,
                double(std::filesystem::file_size(source)) / 1e6, double(budget) / 1048576.0);

    auto convert = [&](const std::string& folder, bool exportAfter) {
        return [=] {
            CDBConnection connection;
            if (!NewCatalogue(folder, connection))
                return false;
            CImageDBConverter converter(&connection.GetCore(), source, ConversionIdsOf(connection.GetCore()), false,
                                        nullptr, nullptr);
            converter.SetCacheBudget(budget);
            if (converter.Run() != DB_STATUS_SUCCESS)
                return false;
            return !exportAfter || (MountRoot(connection) && connection.GetMaintenanceInterface()->ExportCatalog(
                                       0, 0, 7, document.c_str(), nullptr, 0, "/home/me/Documents",
                                       "/home/me/Desktop", nullptr) == DB_STATUS_SUCCESS);
        };
    };
    auto import = [&](const std::string& folder) {
        return [=] {
            CDBConnection connection;
            if (!NewCatalogue(folder, connection))
                return false;
            const int status = connection.GetMaintenanceInterface()->ImportCatalog(0, document.c_str(), 0, 0, 0, nullptr);
            if (status != DB_STATUS_SUCCESS)
                std::fprintf(stderr, "import: status %d\n", status);
            return status == DB_STATUS_SUCCESS;
        };
    };
    if (!InChild(convert(work + "/prepared", true)).ok) {
        std::fprintf(stderr, "the exchange document could not be made\n");
        return 1;
    }
    const Measure empty = InChild([&] {
        CDBConnection connection;
        return NewCatalogue(work + "/empty", connection);
    });

    std::vector<double> conversion, reference;
    long conversionPeak = 0, referencePeak = 0;
    for (int r = 0; r < rounds; ++r) {
        const Measure c = InChild(convert(work + "/converted", false));
        const Measure i = InChild(import(work + "/imported"));
        if (!c.ok || !i.ok) {
            std::fprintf(stderr, "round %d failed (conversion %d, import %d)\n", r, c.ok, i.ok);
            return 1;
        }
        conversion.push_back(c.seconds), reference.push_back(i.seconds);
        conversionPeak = std::max(conversionPeak, c.peakKb), referencePeak = std::max(referencePeak, i.peakKb);
    }
    const double ratio = Median(conversion) / std::max(Median(reference), 1e-9);
    const double limitKb = double(budget) / 1024.0 + double(empty.peakKb);
    std::printf("conversion       median %.2f s, peak %.1f MB\n", Median(conversion), conversionPeak / 1024.0);
    std::printf("exchange import  median %.2f s, peak %.1f MB\n", Median(reference), referencePeak / 1024.0);
    std::printf("empty catalogue  peak %.1f MB\n", empty.peakKb / 1024.0);
    std::printf("time ratio %.2f (goal <= 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "missed");
    std::printf("conversion peak %.1f MB against budget + catalogue %.1f MB: %s\n", conversionPeak / 1024.0,
                limitKb / 1024.0, conversionPeak <= limitKb ? "met" : "missed");
    std::filesystem::remove_all(work);
    return 0;
}
