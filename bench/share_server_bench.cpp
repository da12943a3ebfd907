// The photo-sharing server beside python3's http.server: a 500-picture folder share, pages of
// 4 x 4 thumbnails. One "load" of the first page is its HTML and its 16 thumbnails; the first
// load (thumbnails made from the pictures) is timed alone, then 200 requests cycling over the
// page and its thumbnails, cached, beside http.server serving the same page and thumbnail files
// prebuilt in a folder. Every request opens its own connection, as http.server's HTTP/1.0 does.

#include "bench/BenchTools.h"
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "core/DBStatus.h"
#include "platform/base/LargeBlock.h"
#include "sharing/server/ShareServer.h"

#include <QCoreApplication>
#include <QImage>

#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace benchtools;

namespace {

constexpr int kPictures = 500;
constexpr int kRequests = 200;
constexpr int kRounds = 5;

struct Share {
    std::int64_t id = 0;
    std::int64_t folder = 0;
};

bool MakeShare(const std::string& catalogue, const std::string& pictures, Share* share)
{
    CDBConnection maker;
    if (maker.CreateCatalog(catalogue.c_str(), 0, 1) != DB_STATUS_SUCCESS)
        return false;
    CDBConnection writer;
    if (writer.Connect(catalogue.c_str(), DB_MODE_SHARED) != DB_STATUS_SUCCESS)
        return false;
    CDBFolderRootRec root;
    root.name = root.systemPath = pictures;
    root.rootType = "Local";
    root.discId = "0000BE0C";
    std::int64_t top = 0;
    int created = 0;
    if (writer.GetFolderInterface()->AddFolderRoot(&root, &top) != DB_STATUS_SUCCESS ||
        writer.GetFolderInterface()->GetFolderID(root.folderRootId, "/album", 1, 0, &created, &share->folder) !=
            DB_STATUS_SUCCESS)
        return false;
    fs::create_directories(pictures + "/album");
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int i = 0; i < kPictures; ++i) {
        image.fill(QColor::fromHsv(i * 7 % 360, 160, 200));
        char name[32];
        std::snprintf(name, sizeof name, "picture%03d.jpg", i);
        if (!image.save(QString::fromStdString(pictures + "/album/" + name), "JPEG", 85))
            return false;
        CDBAssetRec asset;
        asset.folderId = share->folder;
        asset.name = name;
        asset.fileTypeId = 2;
        asset.width = 1600;
        asset.height = 1200;
        if (writer.GetAssetInterface()->AddAsset(&asset) != DB_STATUS_SUCCESS)
            return false;
    }
    CDBShareDefinitionRec definition;
    definition.name = "Album";
    definition.shareType = DB_SHARE_FOLDER;
    if (writer.GetPhotoShareInterface()->AddShareDefinition(&definition) != DB_STATUS_SUCCESS)
        return false;
    share->id = definition.shareDefinitionId;
    CDBFolderRec folder;
    writer.GetFolderInterface()->GetFolderInfo(share->folder, &folder);
    folder.shareDefinitionId = share->id;
    const bool linked = writer.GetFolderInterface()->EditFolder(&folder) == DB_STATUS_SUCCESS;
    writer.Disconnect();
    return linked;
}

// The page's address and its thumbnails' addresses, as its HTML names them.
std::vector<std::string> PageTargets(const std::string& page, const std::string& html)
{
    std::vector<std::string> targets = {page};
    const std::regex thumb("src=\"(index\\.html\\?op=thumb[^\"]*)\"");
    for (std::sregex_iterator i(html.begin(), html.end(), thumb), end; i != end; ++i)
        targets.push_back("/" + std::regex_replace((*i)[1].str(), std::regex("&amp;"), "&"));
    return targets;
}

// Every target fetched over a connection of its own, in turn until count requests were made;
// the seconds, or -1 when one failed.
double Fetch(int port, const std::vector<std::string>& targets, int count)
{
    const double began = Now();
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get(targets[static_cast<std::size_t>(i) % targets.size()].c_str());
        if (!res || res->status != 200)
            return -1;
    }
    return Now() - began;
}

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// The page and thumbnails the server sent, as files under the same names for http.server.
std::vector<std::string> WriteStaticCopy(int port, const std::vector<std::string>& targets, const fs::path& folder)
{
    fs::create_directories(folder);
    std::vector<std::string> copies;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get(targets[i].c_str());
        const std::string name = i == 0 ? "page.html" : "thumb" + std::to_string(i) + ".jpg";
        std::ofstream(folder / name, std::ios::binary) << (res ? res->body : std::string());
        copies.push_back("/" + name);
    }
    return copies;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    QCoreApplication app(argc, argv);
    PrintMachine();
    char pattern[] = "/tmp/lumvex-share-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path base(pattern);
    const std::string catalogue = (base / "catalogue").string() + "/";
    Share share;
    if (!MakeShare(catalogue, (base / "pictures").string(), &share)) {
        std::fprintf(stderr, "the share could not be made\n");
        return 1;
    }
    PhotoServerSettings settings;
    settings.paths.dbPath = catalogue;
    settings.network.ipAddress = "127.0.0.1";
    ShareServer server([&settings] { return settings; });
    const int port = server.Open(0);
    std::thread serving([&server] { server.Run(); });

    const std::string page =
        "/index.html?op=index&shareid=" + std::to_string(share.id) + "&folderid=" + std::to_string(share.folder);
    double began = Now();
    httplib::Client client("127.0.0.1", port);
    auto first = client.Get(page.c_str());
    const std::vector<std::string> targets = PageTargets(page, first ? first->body : std::string());
    const double firstLoad =
        Fetch(port, std::vector<std::string>(targets.begin() + 1, targets.end()), static_cast<int>(targets.size()) - 1);
    const double firstPage = Now() - began;
    std::printf("first page of the share (HTML and %zu thumbnails made from %d-picture folder): %.3f s%s\n",
                targets.size() - 1, kPictures, firstPage, firstLoad < 0 ? " (a request failed)" : "");

    const fs::path copy = base / "static";
    const std::vector<std::string> copies = WriteStaticCopy(port, targets, copy);
    const int pythonPort = FreePort();
    const pid_t python = Spawn({Python(), "-m", "http.server", std::to_string(pythonPort), "--bind", "127.0.0.1",
                                "--directory", copy.string()},
                               -1, true);
    for (int tries = 0; tries < 100; ++tries) {
        httplib::Client probe("127.0.0.1", pythonPort);
        if (probe.Get("/page.html"))
            break;
        usleep(50000);
    }

    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(Fetch(port, targets, kRequests));
        reference.push_back(Fetch(pythonPort, copies, kRequests));
    }
    kill(python, SIGTERM);
    Wait(python, nullptr);
    server.Stop();
    serving.join();
    const double a = Median(ours), b = Median(reference);
    std::printf("%d requests of the cached page and its thumbnails: Lumvex Share %.3f s, python3 http.server "
                "%.3f s, ratio %.2f (median of %d rounds)\n",
                kRequests, a, b, b > 0 ? a / b : 0.0, kRounds);
    fs::remove_all(base);
    return a < 0 || b < 0 ? 1 : 0;
}
