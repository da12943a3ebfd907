// The photo-sharing server beside python3's http.server and nginx: a 500-picture folder share,
// pages of 4 x 4 thumbnails. One "load" of the first page is its HTML and its 16 thumbnails; the
// first load (thumbnails made from the pictures) is timed alone, then 200 requests cycling over
// the page and its thumbnails, cached, beside http.server and nginx serving the same page and
// thumbnail files prebuilt in a folder, every request on its own connection, as http.server's
// HTTP/1.0 does. Then the throughput of one kept connection, as a browser keeps it, for a
// picture's page and for its full-resolution file, beside nginx serving the same two files.
//
// Then each server in turn is attacked on loopback while a visitor asks for the page: its
// latency alone, while 50 slow senders (a header line each a second) and 400 idle connections
// are held open, coming from other loopback addresses (127.0.0.2 on), and while four
// connections send 50 MB of header lines each, with the server's resident memory before, at its
// peak and after. Every load is bounded in count and time and ends by itself.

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

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace benchtools;

namespace {

constexpr int kPictures = 500;
constexpr int kRequests = 200;
constexpr int kRounds = 5;
constexpr int kKeptRequests = 2000;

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
    definition.enableFreshDownload = 1;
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

// The first link of the page to the op ("picture", "full"), as a target; empty when none.
std::string FirstLink(const std::string& html, const std::string& op)
{
    std::smatch found;
    if (!std::regex_search(html, found, std::regex("href=\"(index\\.html\\?op=" + op + "[^\"]*)\"")))
        return std::string();
    return "/" + std::regex_replace(found[1].str(), std::regex("&amp;"), "&");
}

// Requests a second of count requests of the target over one kept connection; -1 when one
// failed.
double KeptRate(int port, const std::string& target, int count)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    const double began = Now();
    for (int i = 0; i < count; ++i) {
        auto res = client.Get(target.c_str());
        if (!res || res->status != 200)
            return -1;
    }
    return count / (Now() - began);
}

std::string Nginx()
{
    return Tool("LUMVEX_BENCH_NGINX", "/usr/sbin/nginx");
}

// The name a peer's program gives itself with the option ("nginx/1.22.1", "Python 3.11.2"), else
// its file's name: the figures name the program that ran, whatever the variables pointed at.
std::string PeerName(const std::string& program, const char* versionOption)
{
    std::string said;
    RunReading({program, versionOption}, &said, true);
    said = said.substr(0, said.find('\n'));
    if (const std::size_t at = said.find("version: "); at != std::string::npos)
        said.erase(0, at + 9);
    return said.empty() ? fs::path(program).filename().string() : said;
}

// nginx serving the folder on the loopback port, one process, no logs but errors, with a
// configuration written beside its own temporary folders under base.
pid_t StartNginx(const fs::path& base, const fs::path& folder, int port)
{
    const fs::path home = base / "nginx";
    fs::create_directories(home / "temp");
    std::ofstream(home / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                                       << "error_log " << (home / "error.log").string() << ";\n"
                                       << "pid " << (home / "nginx.pid").string() << ";\n"
                                       << "events { worker_connections 1024; }\n"
                                       << "http {\n  access_log off;\n"
                                       << "  types { text/html html; image/jpeg jpg; }\n"
                                       << "  default_type application/octet-stream;\n"
                                       << "  keepalive_requests 100000;\n"
                                       << "  client_body_temp_path " << (home / "temp").string() << ";\n"
                                       << "  proxy_temp_path " << (home / "temp").string() << ";\n"
                                       << "  fastcgi_temp_path " << (home / "temp").string() << ";\n"
                                       << "  uwsgi_temp_path " << (home / "temp").string() << ";\n"
                                       << "  scgi_temp_path " << (home / "temp").string() << ";\n"
                                       << "  server { listen 127.0.0.1:" << port << "; root " << folder.string()
                                       << "; }\n}\n";
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t nginx = Spawn({Nginx(), "-p", home.string(), "-e",
                               (home / "error.log").string(), "-c", (home / "nginx.conf").string()},
                              quiet, true);
    close(quiet);
    return nginx;
}

// Waits until the server answers the target, five seconds at most.
bool Answers(int port, const std::string& target)
{
    for (int tries = 0; tries < 100; ++tries) {
        httplib::Client probe("127.0.0.1", port);
        if (auto res = probe.Get(target.c_str()); res && res->status == 200)
            return true;
        usleep(50000);
    }
    return false;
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

constexpr int kSlowSenders = 50;
constexpr int kIdleConnections = 400;
constexpr int kPerAddress = 16;
constexpr int kVisits = 60;
constexpr std::size_t kFloodBytes = 50u << 20;
constexpr int kFloods = 4;

// A connection to the port from 127.0.0.n that has sent the text; -1 when it failed.
int OpenFrom(int port, int n, const std::string& text)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(n));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 ||
        (!text.empty() && send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))) {
        close(fd);
        return -1;
    }
    return fd;
}

// A process's resident size in kB (VmRSS of /proc/<pid>/status), 0 when unknown.
long ResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct Latency {
    double median = -1, slowest = -1;
    int failed = 0;
};

// The visitor: kVisits requests of the page, each on a connection of its own.
Latency Visit(int port, const std::string& target)
{
    std::vector<double> times;
    Latency latency;
    for (int i = 0; i < kVisits; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(10);
        client.set_read_timeout(10);
        const double began = Now();
        auto res = client.Get(target.c_str());
        if (!res || res->status != 200)
            ++latency.failed;
        else
            times.push_back((Now() - began) * 1000);
    }
    if (!times.empty()) {
        latency.median = Median(times);
        latency.slowest = *std::max_element(times.begin(), times.end());
    }
    return latency;
}

// 50 slow senders and 400 idle connections held open while the visitor asks; the slow ones send
// a header line each second until the visits end.
Latency VisitUnderSlowAndIdle(int port, const std::string& target, int* held)
{
    std::vector<int> slow, idle;
    for (int i = 0; i < kSlowSenders; ++i)
        slow.push_back(OpenFrom(port, 2 + i / kPerAddress, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    for (int i = 0; i < kIdleConnections; ++i)
        idle.push_back(OpenFrom(port, 10 + i / kPerAddress, ""));
    std::atomic<bool> done{false};
    std::thread dripping([&] {
        for (int line = 0; !done && line < 600; ++line) {
            for (int fd : slow)
                if (fd >= 0)
                    send(fd, "X-Slow: a\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int tick = 0; tick < 10 && !done; ++tick)
                usleep(100000);
        }
    });
    const Latency latency = Visit(port, target);
    done = true;
    dripping.join();
    *held = 0;
    for (int fd : slow)
        *held += fd >= 0 ? 1 : 0;
    for (int fd : idle)
        *held += fd >= 0 ? 1 : 0;
    for (int fd : slow)
        if (fd >= 0)
            close(fd);
    for (int fd : idle)
        if (fd >= 0)
            close(fd);
    return latency;
}

struct Flood {
    long beforeKb = 0, peakKb = 0, afterKb = 0;
    double acceptedMb = 0; // what the server took before it refused, per connection
    Latency latency;
};

// Four connections each send up to 50 MB of header lines while the visitor asks; the server's
// resident size is sampled throughout.
Flood VisitUnderHeaderFlood(int port, const std::string& target, pid_t server)
{
    Flood flood;
    flood.beforeKb = ResidentKb(server);
    std::atomic<bool> done{false};
    std::atomic<long> peak{flood.beforeKb};
    std::thread sampling([&] {
        while (!done) {
            peak = std::max(peak.load(), ResidentKb(server));
            usleep(5000);
        }
    });
    const std::string line = "X-Pad: " + std::string(1000, 'a') + "\r\n";
    std::string block;
    while (block.size() < 256 * 1024)
        block += line;
    std::atomic<std::size_t> sent{0};
    std::vector<std::thread> flooding;
    for (int i = 0; i < kFloods; ++i)
        flooding.emplace_back([&, i] {
            const int fd = OpenFrom(port, 40 + i, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            std::size_t mine = 0;
            while (fd >= 0 && mine < kFloodBytes) {
                const ssize_t n = send(fd, block.data(), block.size(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                mine += static_cast<std::size_t>(n);
            }
            sent += mine;
            if (fd >= 0)
                close(fd);
        });
    flood.latency = Visit(port, target);
    for (std::thread& t : flooding)
        t.join();
    done = true;
    sampling.join();
    flood.peakKb = peak;
    flood.afterKb = ResidentKb(server);
    flood.acceptedMb = static_cast<double>(sent) / kFloods / (1 << 20);
    return flood;
}

void PrintLatency(const char* who, const char* when, const Latency& l)
{
    std::printf("  %-28s %-44s median %7.2f ms, slowest %8.2f ms, %d of %d failed\n", who, when, l.median, l.slowest,
                l.failed, kVisits);
}

void PrintFlood(const char* who, const Flood& f)
{
    std::printf("  %-28s resident %6.1f MB before, %6.1f MB at the peak (+%.1f), %6.1f MB after; %.1f MB sent "
                "per connection before it stopped taking them\n",
                who, f.beforeKb / 1024.0, f.peakKb / 1024.0, (f.peakKb - f.beforeKb) / 1024.0, f.afterKb / 1024.0,
                f.acceptedMb);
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
    const std::string httpServer = PeerName(Python(), "--version") + " http.server";
    const std::string nginxName = PeerName(Nginx(), "-v");
    std::printf("peers: %s (%s), %s (%s)\n", httpServer.c_str(), Python().c_str(), nginxName.c_str(), Nginx().c_str());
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
    // Its log of every request, and of the connections the attacks break, goes nowhere.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t python = Spawn({Python(), "-m", "http.server", std::to_string(pythonPort), "--bind", "127.0.0.1",
                                "--directory", copy.string()},
                               quiet, true);
    close(quiet);
    // The picture's page and its full-resolution file, as files for nginx too.
    const std::string picturePage = FirstLink(first ? first->body : std::string(), "picture");
    httplib::Client pageClient("127.0.0.1", port);
    auto pictureHtml = pageClient.Get(picturePage.c_str());
    const std::string fullPicture = FirstLink(pictureHtml ? pictureHtml->body : std::string(), "full");
    const fs::path keptCopy = base / "kept";
    WriteStaticCopy(port, {picturePage, fullPicture}, keptCopy);
    fs::rename(keptCopy / "page.html", copy / "picture.html");
    fs::rename(keptCopy / "thumb1.jpg", copy / "full.jpg");
    const int nginxPort = FreePort();
    const pid_t nginx = StartNginx(base, copy, nginxPort);
    if (!Answers(pythonPort, "/page.html") || !Answers(nginxPort, "/page.html"))
        std::fprintf(stderr, "a reference server does not answer\n");

    std::vector<double> ours, reference, nginxTimes;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(Fetch(port, targets, kRequests));
        reference.push_back(Fetch(pythonPort, copies, kRequests));
        nginxTimes.push_back(Fetch(nginxPort, copies, kRequests));
    }
    const double a = Median(ours), b = Median(reference), c = Median(nginxTimes);
    std::printf("%d requests of the cached page and its thumbnails, a connection each: Lumvex Share %.3f s, "
                "%s %.3f s (ratio %.2f), %s %.3f s (ratio %.2f) (median of %d rounds)\n",
                kRequests, a, httpServer.c_str(), b, b > 0 ? a / b : 0.0, nginxName.c_str(), c, c > 0 ? a / c : 0.0,
                kRounds);

    const struct {
        const char* what;
        std::string ours, theirs;
        int count;
    } keptLoads[] = {{"the picture's page", picturePage, "/picture.html", kKeptRequests},
                     {"the full-resolution picture", fullPicture, "/full.jpg", kKeptRequests / 8}};
    bool keptFailed = false;
    for (const auto& load : keptLoads) {
        std::vector<double> ourRates, nginxRates;
        for (int round = 0; round < kRounds; ++round) {
            ourRates.push_back(KeptRate(port, load.ours, load.count));
            nginxRates.push_back(KeptRate(nginxPort, load.theirs, load.count));
        }
        const double ourRate = Median(ourRates), nginxRate = Median(nginxRates);
        keptFailed = keptFailed || ourRate < 0 || nginxRate < 0;
        std::printf("%s, %d requests over one kept connection: Lumvex Share %.0f requests/s, %s %.0f "
                    "requests/s, ratio %.2f (median of %d rounds)\n",
                    load.what, load.count, ourRate, nginxName.c_str(), nginxRate,
                    nginxRate > 0 ? ourRate / nginxRate : 0.0, kRounds);
    }

    std::printf("a visitor's %d requests of the page, each on a new connection:\n", kVisits);
    const struct {
        std::string name;
        int port;
        std::string target;
        pid_t pid;
    } servers[] = {{"Lumvex Share", port, targets[0], getpid()}, {httpServer, pythonPort, copies[0], python}};
    for (const auto& peer : servers) {
        PrintLatency(peer.name.c_str(), "alone", Visit(peer.port, peer.target));
        int held = 0;
        const Latency attacked = VisitUnderSlowAndIdle(peer.port, peer.target, &held);
        const std::string when = std::to_string(held) + " of " + std::to_string(kSlowSenders + kIdleConnections) +
                                 " slow and idle connections held";
        PrintLatency(peer.name.c_str(), when.c_str(), attacked);
        const Flood flood = VisitUnderHeaderFlood(peer.port, peer.target, peer.pid);
        PrintLatency(peer.name.c_str(), "during four 50 MB header floods", flood.latency);
        PrintFlood(peer.name.c_str(), flood);
    }

    kill(python, SIGTERM);
    Wait(python, nullptr);
    kill(nginx, SIGTERM);
    Wait(nginx, nullptr);
    server.Stop();
    serving.join();
    fs::remove_all(base);
    return a < 0 || b < 0 || c < 0 || keptFailed ? 1 : 0;
}
