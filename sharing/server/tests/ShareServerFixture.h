#pragma once
// A private catalogue with shared folders and categories over real picture files, and the
// photo-sharing server over it on a free loopback port, answering in its own thread.

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "core/DBStatus.h"
#include "sharing/server/ShareServer.h"
#include "testsupport/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sharetest {

// A port that nothing listens on now, on every address.
inline int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// A connection to the port from 127.0.0.n that has sent the text and waits; -1 when it failed.
inline int OpenFrom(int port, int n, const std::string& text)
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

// Whether the server closed the connection (its end read, or reset).
inline bool ClosedByPeer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) != 1)
        return false;
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

// What the server sends on the connection until it has sent the answers or the time is up.
inline std::string ReadAnswers(int fd, int answers, std::chrono::seconds time)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + time;
    const auto count = [&] {
        int n = 0;
        for (std::size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
             at = received.find("HTTP/1.1 ", at + 1))
            ++n;
        return n;
    };
    while (count() < answers && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) != 1)
            continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

// Senders of a byte a second, perAddress connections from each of the addresses 127.0.0.first
// on, each sending half a request and reconnecting (at most every half second) whenever the
// server cuts it, until they are destroyed.
class TricklingSenders {
public:
    TricklingSenders(int port, int first, int addresses, int perAddress) : port_(port)
    {
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < perAddress; ++i)
                slots_.push_back({first + a, -1, {}});
        thread_ = std::thread([this] { Run(); });
    }
    ~TricklingSenders()
    {
        stop_ = true;
        thread_.join();
    }
    // Every connection was opened once.
    bool AllOpened() const { return opened_ >= static_cast<int>(slots_.size()); }

private:
    struct Slot {
        int n = 0;
        int fd = -1;
        std::chrono::steady_clock::time_point opened;
    };

    void Run()
    {
        const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        auto nextByte = std::chrono::steady_clock::now();
        while (!stop_) {
            const auto now = std::chrono::steady_clock::now();
            const bool byteDue = now >= nextByte;
            if (byteDue)
                nextByte = now + std::chrono::seconds(1);
            std::vector<pollfd> watched;
            for (Slot& slot : slots_) {
                if (slot.fd >= 0 && ClosedByPeer(slot.fd)) {
                    close(slot.fd);
                    slot.fd = -1;
                }
                if (slot.fd < 0 && now - slot.opened > std::chrono::milliseconds(500)) {
                    slot.fd = OpenFrom(port_, slot.n, head);
                    slot.opened = now;
                    ++opened_;
                } else if (slot.fd >= 0 && byteDue) {
                    send(slot.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                if (slot.fd >= 0)
                    watched.push_back({slot.fd, POLLIN | POLLRDHUP, 0});
            }
            // Until the next byte is due, or the server cuts one of them.
            poll(watched.data(), watched.size(), 500);
        }
        for (Slot& slot : slots_)
            if (slot.fd >= 0)
                close(slot.fd);
    }

    int port_;
    std::vector<Slot> slots_;
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};

// A visitor asking for the targets in turn for the time, each within three seconds: whether
// every request was answered 200, else the first failure in *failure.
inline bool EveryVisitAnswered(httplib::Client& visitor, const std::vector<std::string>& targets,
                               std::chrono::seconds time, std::string* failure)
{
    visitor.set_read_timeout(3);
    const auto began = std::chrono::steady_clock::now();
    for (std::size_t i = 0; std::chrono::steady_clock::now() - began < time; ++i) {
        const std::string& target = targets[i % targets.size()];
        auto res = visitor.Get(target.c_str());
        if (!res || res->status != 200) {
            *failure = target + ": " + (res ? std::to_string(res->status) : httplib::to_string(res.error()));
            return false;
        }
    }
    return true;
}

class ShareServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDBConnection maker;
        ASSERT_EQ(maker.CreateCatalog(catalogueFolder.c_str(), 0, 1), DB_STATUS_SUCCESS);
        writer = std::make_unique<CDBConnection>();
        ASSERT_EQ(writer->Connect(catalogueFolder.c_str(), DB_MODE_SHARED), DB_STATUS_SUCCESS);
        CDBFolderRootRec root;
        root.name = pictures.path();
        root.systemPath = pictures.path();
        root.rootType = "Local";
        root.discId = "0000ABCD";
        std::int64_t top = 0;
        ASSERT_EQ(writer->GetFolderInterface()->AddFolderRoot(&root, &top), DB_STATUS_SUCCESS);
        rootId = root.folderRootId;
        settings.paths.dbPath = catalogueFolder;
        settings.network.ipAddress = "127.0.0.1";
    }

    void TearDown() override
    {
        StopServer();
        if (writer)
            writer->Disconnect();
    }

    // A folder below the pictures' root, made on disk and in the catalogue.
    std::int64_t Folder(const std::string& relative)
    {
        std::filesystem::create_directories(pictures.path() + relative);
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(writer->GetFolderInterface()->GetFolderID(rootId, relative.c_str(), 1, 0, &created, &id),
                  DB_STATUS_SUCCESS);
        return id;
    }

    // A JPEG picture of the size in the folder, catalogued with the caption.
    std::int64_t Picture(std::int64_t folderId, const std::string& relativeFolder, const std::string& name,
                         const std::string& caption = std::string(), int width = 64, int height = 48)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(QString::fromStdString(pictures.path() + relativeFolder + "/" + name), "JPEG"));
        CDBAssetRec record;
        record.folderId = folderId;
        record.name = name;
        record.fileTypeId = 2;
        record.width = width;
        record.height = height;
        record.caption = caption;
        EXPECT_EQ(writer->GetAssetInterface()->AddAsset(&record), DB_STATUS_SUCCESS) << name;
        return record.assetId;
    }

    std::int64_t Share(const std::string& name, std::int32_t type, const std::string& password = std::string(),
                       BYTE fullResolution = 1, BYTE recursive = 1)
    {
        CDBShareDefinitionRec share;
        share.name = name;
        share.shareType = type;
        share.password = password;
        share.enableFreshDownload = fullResolution;
        share.isRecursive = recursive;
        EXPECT_EQ(writer->GetPhotoShareInterface()->AddShareDefinition(&share), DB_STATUS_SUCCESS);
        return share.shareDefinitionId;
    }

    void ShareFolder(std::int64_t folderId, std::int64_t shareId)
    {
        CDBFolderRec folder;
        ASSERT_EQ(writer->GetFolderInterface()->GetFolderInfo(folderId, &folder), DB_STATUS_SUCCESS);
        folder.shareDefinitionId = shareId;
        ASSERT_EQ(writer->GetFolderInterface()->EditFolder(&folder), DB_STATUS_SUCCESS);
    }

    // A top category with the assets filed in it, shared by the share.
    std::int64_t SharedCategory(const std::string& name, std::int64_t shareId, std::vector<std::int64_t> assets)
    {
        CDBCategoryInterface& categories = *writer->GetCategoryInterface();
        CDBCategoryRootRec root;
        root.name = name;
        std::int64_t top = 0;
        EXPECT_EQ(categories.AddCategoryRoot(&root, &top, 1), DB_STATUS_SUCCESS);
        EXPECT_EQ(categories.AddAssetsToCategory(top, assets.data(), static_cast<std::int32_t>(assets.size())),
                  DB_STATUS_SUCCESS);
        CDBCategoryRec category;
        EXPECT_EQ(categories.GetCategoryInfo(top, &category), DB_STATUS_SUCCESS);
        category.shareDefinitionId = shareId;
        EXPECT_EQ(categories.EditCategory(&category), DB_STATUS_SUCCESS);
        return top;
    }

    void StartServer()
    {
        server = std::make_unique<ShareServer>([this] {
            std::lock_guard<std::mutex> lock(settingsMutex);
            return settings;
        });
        server->SetClock([this] { return ShareClock::time_point(ShareClock::duration(clock.load())); });
        port = server->Open(0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->Run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_connection_timeout(5);
        client->set_read_timeout(5);
    }

    void StopServer()
    {
        if (server)
            server->Stop();
        if (thread.joinable())
            thread.join();
        server.reset();
    }

    httplib::Result Get(const std::string& target, const httplib::Headers& headers = {})
    {
        return client->Get(target.c_str(), headers);
    }

    // The server's clock (sessions, login waits) moves only when a test moves it.
    void Advance(std::chrono::seconds time) { clock += std::chrono::duration_cast<ShareClock::duration>(time).count(); }

    // A client whose connections come from another loopback address (127.0.0.n).
    std::unique_ptr<httplib::Client> ClientFrom(int n)
    {
        auto other = std::make_unique<httplib::Client>("127.0.0.1", port);
        other->set_interface("127.0.0." + std::to_string(n));
        other->set_connection_timeout(5);
        other->set_read_timeout(5);
        return other;
    }

    testsupport::TempDir dir{"lumvex-share"};
    testsupport::TempDir pictures{"lumvex-share-pictures"};
    std::string catalogueFolder = dir.path() + "/";
    std::unique_ptr<CDBConnection> writer;
    std::int64_t rootId = 0;
    std::mutex settingsMutex;
    PhotoServerSettings settings;
    std::atomic<ShareClock::rep> clock{ShareClock::now().time_since_epoch().count()};
    std::unique_ptr<ShareServer> server;
    std::thread thread;
    int port = 0;
    std::unique_ptr<httplib::Client> client;
};

} // namespace sharetest
