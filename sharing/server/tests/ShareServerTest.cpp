// The photo-sharing server on a loopback port over a private catalogue: its pages, its refusals
// of requests that name no share of their own, of symbolic links out of a share, of denied
// addresses and of other methods, password shares, and the pictures it sends.

#include "sharing/server/tests/ShareServerFixture.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <map>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sharetest {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ShareServerPages : public ShareServerTest {
protected:
    void SetUp() override
    {
        ShareServerTest::SetUp();
        trip = Folder("/trip");
        deeper = Folder("/trip/deeper");
        other = Folder("/other");
        first = Picture(trip, "/trip", "beach.jpg", "<script>alert(1)</script>");
        second = Picture(trip, "/trip", "dunes.jpg");
        below = Picture(deeper, "/trip/deeper", "cave.jpg");
        elsewhere = Picture(other, "/other", "secret.jpg");
        tripShare = Share("Trip", DB_SHARE_FOLDER, "", 0, 0);
        ShareFolder(trip, tripShare);
        otherShare = Share("Other", DB_SHARE_FOLDER);
        ShareFolder(other, otherShare);
    }

    std::string TripLink(const std::string& op, std::int64_t picture = 0) const
    {
        std::string link =
            "/index.html?op=" + op + "&shareid=" + std::to_string(tripShare) + "&folderid=" + std::to_string(trip);
        return picture ? link + "&pic=" + std::to_string(picture) : link;
    }

    std::int64_t trip = 0, deeper = 0, other = 0;
    std::int64_t first = 0, second = 0, below = 0, elsewhere = 0;
    std::int64_t tripShare = 0, otherShare = 0;
};

TEST_F(ShareServerPages, StartPageNamesTheServerAndListsShares)
{
    StartServer();
    for (const char* target : {"/", "/index.html"}) {
        auto res = Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, 200);
        EXPECT_NE(res->body.find("Lumvex Share"), std::string::npos);
        EXPECT_EQ(res->get_header_value("Server"), "Lumvex Share");
        EXPECT_NE(res->body.find("shareid=" + std::to_string(tripShare)), std::string::npos);
    }
    // Every answer names the server and keeps browsers from guessing its type or framing it
    // in another site, refusals too.
    auto missing = Get("/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto home = Get("/");
    ASSERT_TRUE(home);
    for (const httplib::Result* res : {&missing, &home}) {
        EXPECT_EQ((*res)->get_header_value("Server"), "Lumvex Share");
        EXPECT_EQ((*res)->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ((*res)->get_header_value("X-Frame-Options"), "SAMEORIGIN");
    }
}

TEST_F(ShareServerPages, BackgroundPicturesComeFromTheSettingsOnly)
{
    const std::string header = pictures.path() + "/trip/beach.jpg";
    settings.html.headerUseBackground = true;
    settings.html.headerBackground = header;
    StartServer();
    auto page = Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("url(images/header)"), std::string::npos);
    EXPECT_EQ(page->body.find("url(images/background)"), std::string::npos);
    auto picture = Get("/images/header");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, ReadFile(header));
    for (const char* target : {"/images/background", "/images/home", "/images/..%2Fheader", "/images/header/x"}) {
        auto refused = Get(target);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404) << target;
    }
}

TEST_F(ShareServerPages, HomePageRedirectsOnlyToAnExistingShare)
{
    settings.html.homePageType = 1;
    settings.html.homePageShareId = otherShare;
    StartServer();
    auto res = Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"),
              "index.html?op=index&shareid=" + std::to_string(otherShare) + "&folderid=" + std::to_string(other));

    StopServer();
    settings.html.homePageShareId = 9999;
    StartServer();
    res = Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "a home page whose share is gone shows the welcome page";
}

TEST_F(ShareServerPages, SharePageListsItsOwnPicturesWithCaptionsEscaped)
{
    settings.html.thumbLabel = 0x21; // file name and caption
    StartServer();
    auto res = Get(TripLink("index"));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const std::string& page = res->body;
    EXPECT_NE(page.find("pic=" + std::to_string(first)), std::string::npos);
    EXPECT_NE(page.find("pic=" + std::to_string(second)), std::string::npos);
    EXPECT_EQ(page.find("pic=" + std::to_string(below)), std::string::npos) << "the share is not recursive";
    EXPECT_EQ(page.find("pic=" + std::to_string(elsewhere)), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("beach.jpg"), std::string::npos);
}

// A share that keeps its default name and title shows the last name of its folder, or its
// category's name, on the start page and as its page's title.
TEST_F(ShareServerPages, SharesWithoutNamesShowTheirFolderOrCategory)
{
    const std::int64_t holiday = Folder("/photos/holiday");
    Picture(holiday, "/photos/holiday", "sea.jpg");
    const std::int64_t folderShare = Share("", DB_SHARE_FOLDER);
    ShareFolder(holiday, folderShare);
    const std::int64_t categoryShare = Share("", DB_SHARE_CATEGORY);
    const std::int64_t category = SharedCategory("Family", categoryShare, {first});
    StartServer();
    auto start = Get("/");
    ASSERT_TRUE(start);
    EXPECT_NE(start->body.find(">holiday</a>"), std::string::npos) << start->body;
    EXPECT_NE(start->body.find(">Family</a>"), std::string::npos);
    EXPECT_EQ(start->body.find(">Share "), std::string::npos);
    const struct {
        std::int64_t share, item;
        std::string title;
    } cases[] = {{folderShare, holiday, "holiday"}, {categoryShare, category, "Family"}};
    for (const auto& c : cases) {
        auto page =
            Get("/index.html?op=index&shareid=" + std::to_string(c.share) + "&folderid=" + std::to_string(c.item));
        ASSERT_TRUE(page);
        EXPECT_NE(page->body.find("<title>" + c.title + "</title>"), std::string::npos) << c.title;
    }
}

TEST_F(ShareServerPages, PagesHoldRowsTimesColumnsThumbnails)
{
    settings.html.thumbRows = 1;
    settings.html.thumbCols = 1;
    StartServer();
    auto firstPage = Get(TripLink("index"));
    auto secondPage = Get(TripLink("index") + "&page=1");
    ASSERT_TRUE(firstPage && secondPage);
    const std::string thumb =
        "op=thumb&amp;shareid=" + std::to_string(tripShare) + "&amp;folderid=" + std::to_string(trip) + "&amp;pic=";
    EXPECT_NE(firstPage->body.find(thumb + std::to_string(first) + "\""), std::string::npos);
    EXPECT_EQ(firstPage->body.find(thumb + std::to_string(second) + "\""), std::string::npos);
    EXPECT_NE(secondPage->body.find("&amp;pic=" + std::to_string(second) + "\""), std::string::npos);
}

TEST_F(ShareServerPages, RequestsOutsideTheirShareFindNothing)
{
    // A link from inside the share to a picture outside it.
    ASSERT_EQ(symlink((pictures.path() + "/other/secret.jpg").c_str(), (pictures.path() + "/trip/link.jpg").c_str()),
              0);
    const std::int64_t linked = Picture(trip, "/trip", "link-target.jpg");
    std::filesystem::remove(pictures.path() + "/trip/link-target.jpg");
    ASSERT_EQ(
        symlink((pictures.path() + "/other/secret.jpg").c_str(), (pictures.path() + "/trip/link-target.jpg").c_str()),
        0);
    StartServer();
    const std::string share = std::to_string(tripShare), folder = std::to_string(trip);
    const std::string cases[] = {
        "/index.html?op=index&shareid=4242&folderid=" + folder,
        "/index.html?op=index&shareid=" + share + "&folderid=" + std::to_string(other),
        "/index.html?op=index&shareid=" + share + "&folderid=../" + folder,
        "/index.html?op=index&shareid=" + share + "&folderid=%2E%2E%2F",
        "/index.html?op=../../etc/passwd&shareid=" + share + "&folderid=" + folder,
        "/index.html?op=index&shareid=" + share + "&folderid=" + folder + "&x=..%2F",
        "/index.html?op=index&shareid=" + share + "&shareid=" + share + "&folderid=" + folder,
        "/../index.html?op=index&shareid=" + share + "&folderid=" + folder,
        TripLink("thumb", elsewhere),
        TripLink("full", elsewhere),
        TripLink("image", below),
        TripLink("thumb", linked),
        "/trip/beach.jpg",
        "/images/",
    };
    for (const std::string& target : cases) {
        auto res = Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, 404) << target;
    }
    auto page = Get(TripLink("index"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("pic=" + std::to_string(linked)), std::string::npos);
}

TEST_F(ShareServerPages, PicturesAreJpegAndFullResolutionNeedsTheFlag)
{
    StartServer();
    auto thumb = client->Head(TripLink("thumb", first).c_str());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->status, 200);
    EXPECT_EQ(thumb->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_TRUE(thumb->body.empty());

    // As a command-line client asks for the headers alone.
    const std::string command = "curl -sI 'http://127.0.0.1:" + std::to_string(port) + TripLink("thumb", first) + "'";
    std::string headers;
    if (FILE* curl = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, curl))
            headers += line;
        pclose(curl);
    }
    EXPECT_NE(headers.find("Content-Type: image/jpeg"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Server: Lumvex Share"), std::string::npos) << headers;

    auto image = Get(TripLink("image", first));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/jpeg");
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(image->body.data()),
                                     static_cast<int>(image->body.size()), "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(64, 48)) << "a small picture is not enlarged";

    auto refused = Get(TripLink("full", first));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    auto page = Get(TripLink("picture", first));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("op=full"), std::string::npos);

    const std::string otherLink = "/index.html?op=full&shareid=" + std::to_string(otherShare) +
                                  "&folderid=" + std::to_string(other) + "&pic=" + std::to_string(elsewhere);
    auto full = Get(otherLink);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(full->body, ReadFile(pictures.path() + "/other/secret.jpg"));
}

// A picture edited while the server runs is sent as it is now: its thumbnail and picture are
// made again, and browsers, told to ask again each time, are told "not modified" only while the
// file stays as it was.
TEST_F(ShareServerPages, AnEditedPictureIsSentAsItIsNow)
{
    StartServer();
    const std::string full = "/index.html?op=full&shareid=" + std::to_string(otherShare) +
                             "&folderid=" + std::to_string(other) + "&pic=" + std::to_string(elsewhere);
    const std::string links[] = {TripLink("thumb", second), TripLink("image", second), full};
    std::map<std::string, std::string> tags;
    for (const std::string& link : links) {
        auto before = Get(link);
        ASSERT_TRUE(before) << link;
        ASSERT_EQ(before->status, 200) << link;
        tags[link] = before->get_header_value("ETag");
        EXPECT_FALSE(tags[link].empty()) << link;
        EXPECT_EQ(before->get_header_value("Cache-Control").find("max-age"), std::string::npos) << link;
        auto kept = Get(link, {{"If-None-Match", tags[link]}});
        ASSERT_TRUE(kept) << link;
        EXPECT_EQ(kept->status, 304) << link;
        EXPECT_TRUE(kept->body.empty()) << link;
    }

    for (const char* file : {"/trip/dunes.jpg", "/other/secret.jpg"}) {
        const std::string path = pictures.path() + file;
        QImage edited(32, 24, QImage::Format_RGB32);
        edited.fill(Qt::red);
        ASSERT_TRUE(edited.save(QString::fromStdString(path), "JPEG"));
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(10));
    }
    for (const std::string& link : links) {
        auto after = Get(link, {{"If-None-Match", tags[link]}});
        ASSERT_TRUE(after) << link;
        EXPECT_EQ(after->status, 200) << link;
        EXPECT_NE(after->get_header_value("ETag"), tags[link]) << link;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(after->body.data()),
                                         static_cast<int>(after->body.size()), "JPEG"))
            << link;
        EXPECT_EQ(decoded.size(), QSize(32, 24)) << link << " is the picture as it was";
    }
}

// A share's pictures are listed again off the visitors' way: while a new listing is slow, the
// share's pages come at once from the last one, and what it found shows once it is done.
TEST_F(ShareServerPages, ASlowListingHoldsNoVisitorUp)
{
    StartServer();
    auto listed = Get(TripLink("index"));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->status, 200);
    std::mutex mutex;
    std::condition_variable changed;
    bool listing = false, released = false;
    server->SetListingHook([&] {
        std::unique_lock<std::mutex> lock(mutex);
        listing = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
    });
    const std::int64_t later = Picture(trip, "/trip", "later.jpg");
    const auto release = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    };
    client->set_read_timeout(3);
    bool seenWhileListing = false;
    const auto began = std::chrono::steady_clock::now();
    while (!seenWhileListing && std::chrono::steady_clock::now() - began < std::chrono::seconds(8)) {
        bool during = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            during = listing;
        }
        auto page = Get(TripLink("index"));
        if (!page || page->status != 200) {
            release();
            FAIL() << "a visitor waited for the listing";
        }
        seenWhileListing = during;
    }
    release();
    EXPECT_TRUE(seenWhileListing) << "the pictures were not listed again";
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        auto page = Get(TripLink("index"));
        return page && page->body.find("pic=" + std::to_string(later)) != std::string::npos;
    })) << "the new listing was not swapped in";
}

// While a writer of the catalogue holds the Asset table's index, as the main program does through
// a batch of new pictures, the pages visitors saw come at once, labels and all: they are answered
// from the snapshot without reading the catalogue. Labels edited meanwhile show once a refresh has
// read them again.
TEST_F(ShareServerPages, PagesSeenBeforeComeWhileAWriterHoldsTheCatalogue)
{
    settings.html.thumbLabel = settings.html.imageLabel = 0x21; // file name and caption
    std::mutex mutex;
    std::condition_variable listed;
    int listings = 0;
    StartServer();
    server->SetListingHook([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++listings;
        listed.notify_all();
    });
    const std::string pages[] = {TripLink("index"), TripLink("picture", first)};
    for (const std::string& page : pages) {
        auto res = Get(page);
        ASSERT_TRUE(res) << page;
        ASSERT_EQ(res->status, 200) << page;
    }
    {
        // The first listing, a refresh's that saw the pages and a later one's: the refresh in between
        // has swapped its snapshot in.
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(listed.wait_for(lock, std::chrono::seconds(10), [&] { return listings >= 3; }));
    }
    const int held = open((catalogueFolder + "Asset.cdx").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock update = {};
    update.l_type = F_WRLCK;
    update.l_whence = SEEK_SET;
    update.l_start = 0x7FFFFFFE; // the family's index update lock
    update.l_len = 1;
    // Waited for: a refresh reading the catalogue at this moment holds it for as long.
    ASSERT_EQ(fcntl(held, F_OFD_SETLKW, &update), 0) << std::strerror(errno);
    client->set_read_timeout(2);
    for (const std::string& page : pages) {
        auto res = Get(page);
        EXPECT_TRUE(res && res->status == 200) << page << " waited for the writer";
        EXPECT_TRUE(res && res->body.find("&lt;script&gt;") != std::string::npos) << page << " lost its labels";
    }
    close(held);
    client->set_read_timeout(5);

    CDBAssetRec edited;
    ASSERT_EQ(writer->GetAssetInterface()->GetAssetInfo(first, kAllAssetColumns, nullptr, &edited), DB_STATUS_SUCCESS);
    edited.caption = "edited caption";
    edited.modifiedMask = ASSET_FIELD_CAPTION;
    ASSERT_EQ(writer->GetAssetInterface()->EditAsset(&edited), DB_STATUS_SUCCESS);
    for (const std::string& page : pages)
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            auto res = Get(page);
            return res && res->body.find("edited caption") != std::string::npos;
        })) << page << " kept the old label";
    StopServer(); // before the hook's counter goes
}

TEST_F(ShareServerPages, ThumbnailsFitTheirBox)
{
    const std::int64_t wide = Picture(trip, "/trip", "wide.jpg", "", 800, 200);
    settings.html.thumbWidth = 100;
    settings.html.thumbHeight = 100;
    StartServer();
    auto thumb = Get(TripLink("thumb", wide));
    ASSERT_TRUE(thumb);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(thumb->body.data()),
                                     static_cast<int>(thumb->body.size()), "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(100, 25));
}

TEST_F(ShareServerPages, CategorySharesShowTheirFiledPictures)
{
    const std::int64_t albumShare = Share("Album", DB_SHARE_CATEGORY);
    const std::int64_t category = SharedCategory("Album", albumShare, {below, elsewhere});
    StartServer();
    auto res =
        Get("/index.html?op=index&shareid=" + std::to_string(albumShare) + "&folderid=" + std::to_string(category));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("pic=" + std::to_string(below)), std::string::npos);
    EXPECT_NE(res->body.find("pic=" + std::to_string(elsewhere)), std::string::npos);
    EXPECT_EQ(res->body.find("pic=" + std::to_string(first)), std::string::npos);
}

TEST_F(ShareServerPages, PasswordShareAsksUntilThePasswordIsGiven)
{
    const std::int64_t locked = Share("Locked", DB_SHARE_FOLDER, "open sesame");
    const std::int64_t folder = Folder("/locked");
    const std::int64_t picture = Picture(folder, "/locked", "private.jpg");
    ShareFolder(folder, locked);
    StartServer();
    const std::string ids = "shareid=" + std::to_string(locked) + "&folderid=" + std::to_string(folder);
    for (const char* op : {"index", "thumb", "full"}) {
        auto res = Get(std::string("/index.html?op=") + op + "&" + ids + "&pic=" + std::to_string(picture));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << op;
        EXPECT_EQ(res->body.find("private.jpg"), std::string::npos);
    }

    auto wrong = client->Post("/login", ids + "&password=guess", "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));

    auto right = client->Post("/login", ids + "&password=open+sesame", "application/x-www-form-urlencoded");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 303);
    const std::string cookie = right->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    const std::string session = cookie.substr(0, cookie.find(';'));
    auto page = Get("/index.html?op=index&" + ids, {{"Cookie", session}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("private.jpg"), std::string::npos);
    // The session opens this share only.
    auto forged = Get("/index.html?op=index&" + ids, {{"Cookie", "LumvexShareSession=00112233"}});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);
}

TEST_F(ShareServerPages, DeniedAddressesAndOtherMethodsAreRefused)
{
    StartServer();
    auto post = client->Post("/index.html", "op=index", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
    auto put = client->Put("/", "x", "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
    auto huge = Get("/index.html?" + std::string(3000, 'a'));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 414);

    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        settings.ipRestrictions.entries = {"10.1.2.3", "127.0.0.1"};
    }
    // The server reads its settings again after a short while; a new server sees them at once.
    StopServer();
    StartServer();
    auto denied = Get("/");
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 403);
    EXPECT_EQ(denied->body.find("Trip"), std::string::npos);
}

// A password share and the form posts of its visitors.
class ShareServerLogins : public ShareServerPages {
protected:
    void SetUp() override
    {
        ShareServerPages::SetUp();
        lockedFolder = Folder("/locked");
        Picture(lockedFolder, "/locked", "private.jpg");
        locked = Share("Locked", DB_SHARE_FOLDER, "4711");
        ShareFolder(lockedFolder, locked);
        secondFolder = Folder("/second");
        second = Share("Second", DB_SHARE_FOLDER, "0815");
        ShareFolder(secondFolder, second);
    }

    std::string Ids(std::int64_t share, std::int64_t folder) const
    {
        return "shareid=" + std::to_string(share) + "&folderid=" + std::to_string(folder);
    }

    httplib::Result LogIn(httplib::Client& from, std::int64_t share, std::int64_t folder, const std::string& password,
                          const std::string& cookie = std::string())
    {
        httplib::Headers headers;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        return from.Post("/login", headers, Ids(share, folder) + "&password=" + password,
                         "application/x-www-form-urlencoded");
    }

    // The session cookie the answer sets ("LumvexShareSession=..."), empty when none.
    static std::string Session(const httplib::Result& res)
    {
        const std::string cookie = res ? res->get_header_value("Set-Cookie") : std::string();
        return cookie.substr(0, cookie.find(';'));
    }

    int PageStatus(std::int64_t share, std::int64_t folder, const std::string& cookie)
    {
        auto res = Get("/index.html?op=index&" + Ids(share, folder), {{"Cookie", cookie}});
        return res ? res->status : -1;
    }

    std::int64_t lockedFolder = 0, locked = 0, secondFolder = 0, second = 0;
};

// A token planted in the visitor's browser before the login never opens anything: every login
// issues a new one, which carries the shares the old one had opened.
TEST_F(ShareServerLogins, EveryLoginIssuesAFreshToken)
{
    StartServer();
    const std::string first = Session(LogIn(*client, locked, lockedFolder, "4711"));
    ASSERT_FALSE(first.empty());
    const std::string fresh = Session(LogIn(*client, second, secondFolder, "0815", first));
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, first) << "the presented token came back";
    EXPECT_EQ(PageStatus(second, secondFolder, first), 401);
    EXPECT_EQ(PageStatus(locked, lockedFolder, first), 401) << "the old token ended";
    EXPECT_EQ(PageStatus(second, secondFolder, fresh), 200);
    EXPECT_EQ(PageStatus(locked, lockedFolder, fresh), 200);
    // A made-up token presented at a login is not taken over either.
    const std::string planted = "LumvexShareSession=00112233445566778899aabbccddeeff";
    EXPECT_NE(Session(LogIn(*client, locked, lockedFolder, "4711", planted)), planted);
}

// A cookie of the same name planted for a sibling host comes before the server's own: the
// visitor's session still opens the share, and a login ends both.
TEST_F(ShareServerLogins, APlantedCookieBeforeTheSessionKeepsNobodyOut)
{
    StartServer();
    const std::string session = Session(LogIn(*client, locked, lockedFolder, "4711"));
    ASSERT_FALSE(session.empty());
    const std::string planted = "LumvexShareSession=0011223344556677; theme=dark; ";
    EXPECT_EQ(PageStatus(locked, lockedFolder, planted + session), 200);
    const std::string fresh = Session(LogIn(*client, second, secondFolder, "0815", planted + session));
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(PageStatus(locked, lockedFolder, fresh), 200) << "the login took the session's shares over";
    EXPECT_EQ(PageStatus(locked, lockedFolder, session), 401) << "the old session ended";
}

// The owner changes a share's password: the sessions opened with the old one no longer open
// it, the new password does, and the visitor's other share stays open.
TEST_F(ShareServerLogins, AChangedPasswordEndsTheSessionsOfTheOldOne)
{
    StartServer();
    const std::string session = Session(LogIn(*client, locked, lockedFolder, "4711"));
    const std::string both = Session(LogIn(*client, second, secondFolder, "0815", session));
    ASSERT_FALSE(both.empty());
    ASSERT_EQ(PageStatus(locked, lockedFolder, both), 200);

    ShareDefinitionRecCollection list(true);
    ASSERT_EQ(writer->GetPhotoShareInterface()->GetShareDefinitionList(&list), DB_STATUS_SUCCESS);
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->shareDefinitionId == locked) {
            CDBShareDefinitionRec changed = *list.GetAt(i);
            changed.password = "1234";
            ASSERT_EQ(writer->GetPhotoShareInterface()->EditShareDefinition(&changed), DB_STATUS_SUCCESS);
        }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return PageStatus(locked, lockedFolder, both) == 401; }))
        << "the old password's session still opens the share";
    EXPECT_EQ(PageStatus(second, secondFolder, both), 200);
    const std::string renewed = Session(LogIn(*client, locked, lockedFolder, "1234", both));
    ASSERT_FALSE(renewed.empty());
    EXPECT_EQ(PageStatus(locked, lockedFolder, renewed), 200);
    EXPECT_EQ(PageStatus(second, secondFolder, renewed), 200);
}

// A page of another site posts wrong passwords from the visitor's browser: they are refused
// unread and count against nobody, while forms from the server's own pages are taken.
TEST_F(ShareServerLogins, FormsPostedFromOtherSitesAreRefusedUncounted)
{
    StartServer();
    const std::string own = "http://127.0.0.1:" + std::to_string(port);
    const struct {
        const char* header;
        std::string value;
        int status;
    } cases[] = {
        {"Origin", "http://evil.example", 403},
        {"Origin", "null", 403},
        {"Origin", "http://127.0.0.1:" + std::to_string(port + 1), 403},
        {"Referer", "http://evil.example/" + own, 403},
        {"Origin", own, 401},
        {"Referer", own + "/index.html?op=index", 401},
        {"Origin", "HTTP://127.0.0.1:" + std::to_string(port), 401},
    };
    const auto post = [&](const char* header, const std::string& value, const std::string& password) {
        auto res = client->Post("/login", {{header, value}}, Ids(locked, lockedFolder) + "&password=" + password,
                                "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    };
    for (int round = 0; round < 5; ++round)
        for (const auto& c : cases)
            if (c.status == 403)
                EXPECT_EQ(post(c.header, c.value, "0000"), 403) << c.header << ": " << c.value;
    for (const auto& c : cases)
        if (c.status != 403)
            EXPECT_EQ(post(c.header, c.value, "0000"), c.status) << c.header << ": " << c.value;
    // The twenty forged posts spent none of the visitor's tries.
    EXPECT_EQ(post("Origin", own, "4711"), 303);
}

// The pages speak the program's language and say which it is; no English is left in them.
TEST_F(ShareServerLogins, PagesAreInTheProgramsLanguage)
{
    StartServer();
    const std::string full = "/index.html?op=picture&shareid=" + std::to_string(otherShare) +
                             "&folderid=" + std::to_string(other) + "&pic=" + std::to_string(elsewhere);
    const struct {
        std::string what;
        httplib::Result res;
        int status;
        const char* shows;
        const char* english;
    } cases[] = {
        {"the password form", Get("/index.html?op=index&" + Ids(locked, lockedFolder)), 401, "密碼", "Password"},
        {"a wrong password", LogIn(*client, locked, lockedFolder, "0000"), 401, "密碼不正確。", "not right"},
        {"a picture page", Get(full), 200, "完整解析度", "Full resolution"},
        {"an unknown page", Get("/nothing-here"), 404, "找不到您要的網頁。", "Not found"},
        {"a share without downloads", Get(TripLink("full", first)), 403, "完整解析度", "full-resolution"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.res) << c.what;
        EXPECT_EQ(c.res->status, c.status) << c.what;
        EXPECT_NE(c.res->body.find("<html lang=\"zh-Hant\">"), std::string::npos) << c.what;
        EXPECT_NE(c.res->body.find(c.shows), std::string::npos) << c.what;
        EXPECT_EQ(c.res->body.find(c.english), std::string::npos) << c.what;
    }
}

// A session lasts its lifetime from its last use, not from the login.
TEST_F(ShareServerLogins, ASessionInUseStaysOpen)
{
    settings.advanced.sessionExpirationSeconds = 90;
    StartServer();
    const std::string session = Session(LogIn(*client, locked, lockedFolder, "4711"));
    ASSERT_FALSE(session.empty());
    for (int minute = 1; minute <= 3; ++minute) {
        Advance(std::chrono::seconds(60));
        EXPECT_EQ(PageStatus(locked, lockedFolder, session), 200) << "browsing, minute " << minute;
    }
    Advance(std::chrono::seconds(91));
    EXPECT_EQ(PageStatus(locked, lockedFolder, session), 401) << "left unused longer than its lifetime";
}

// Wrong passwords from one address make it wait, longer each time, whatever it sends then; another
// address is not held up by them; after the wait the right password opens the share.
TEST_F(ShareServerLogins, WrongPasswordsFromOneAddressMakeItWait)
{
    StartServer();
    for (int i = 0; i <= LoginLimit::kFreeAddressFailures; ++i) {
        auto wrong = LogIn(*client, locked, lockedFolder, "0000");
        ASSERT_TRUE(wrong);
        ASSERT_EQ(wrong->status, 401) << "attempt " << i + 1;
    }
    auto early = LogIn(*client, locked, lockedFolder, "0000");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->status, 429);
    EXPECT_EQ(early->get_header_value("Retry-After"), "1");
    Advance(std::chrono::seconds(1));
    auto checked = LogIn(*client, locked, lockedFolder, "0000");
    ASSERT_TRUE(checked);
    ASSERT_EQ(checked->status, 401) << "after the wait the next guess is checked";
    auto right = LogIn(*client, locked, lockedFolder, "4711");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 429) << "even the right password waits";
    EXPECT_EQ(right->get_header_value("Retry-After"), "2") << "the wait doubles";
    EXPECT_EQ(Session(right), "");

    auto neighbour = ClientFrom(2);
    EXPECT_FALSE(Session(LogIn(*neighbour, locked, lockedFolder, "4711")).empty());

    Advance(std::chrono::seconds(2));
    EXPECT_FALSE(Session(LogIn(*client, locked, lockedFolder, "4711")).empty());
    auto after = LogIn(*client, locked, lockedFolder, "0000");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401) << "the right password ended the address's count";
}

// Guesses spread over many addresses, one now and then from a new one, make the share wait (half
// a minute at most) for every address that has guessed wrong, while the owner, who has not, gets
// in at every try however long the guessing goes on.
TEST_F(ShareServerLogins, GuessesFromManyAddressesHoldOnlyTheGuessers)
{
    StartServer();
    int longest = 0;
    for (int n = 2; n < 2 + LoginLimit::kFreeShareFailures + 10; ++n) {
        auto guesser = ClientFrom(n);
        auto guess = LogIn(*guesser, locked, lockedFolder, std::to_string(n));
        ASSERT_TRUE(guess);
        EXPECT_EQ(guess->status, 401) << "a new address has its try, guess " << n - 1;
        auto again = LogIn(*guesser, locked, lockedFolder, std::to_string(n + 1000));
        ASSERT_TRUE(again);
        if (again->status == 429)
            longest = std::max(longest, std::stoi(again->get_header_value("Retry-After")));
        else
            EXPECT_LE(n - 1, LoginLimit::kFreeShareFailures) << "a guesser went on while the share waits";
        EXPECT_FALSE(Session(LogIn(*ClientFrom(250), locked, lockedFolder, "4711")).empty())
            << "the owner was kept out after guess " << n - 1;
        Advance(std::chrono::seconds(20));
    }
    EXPECT_EQ(longest, 30) << "the share's wait grows to half a minute and no further";
    // The other share was never tried.
    EXPECT_FALSE(Session(LogIn(*ClientFrom(251), second, secondFolder, "0815")).empty());
}

// A Range header asks for one part of a picture; one of many parts gets the whole picture once,
// never more bytes than the picture has.
TEST_F(ShareServerPages, RangesSelectOnePartAndNeverEnlargeTheAnswer)
{
    StartServer();
    const std::string link = "/index.html?op=full&shareid=" + std::to_string(otherShare) +
                             "&folderid=" + std::to_string(other) + "&pic=" + std::to_string(elsewhere);
    const std::string file = ReadFile(pictures.path() + "/other/secret.jpg");
    const std::size_t size = file.size();
    std::string thousand = "bytes=0-99";
    for (int i = 1; i < 1000; ++i)
        thousand += ",0-" + std::to_string(size - 1);
    const struct {
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    } cases[] = {
        {"bytes=0-99", 206, file.substr(0, 100), "bytes 0-99/" + std::to_string(size)},
        {"bytes=100-", 206, file.substr(100), "bytes 100-" + std::to_string(size - 1) + "/" + std::to_string(size)},
        {"bytes=-10", 206, file.substr(size - 10),
         "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + "/" + std::to_string(size)},
        {"bytes=0-" + std::to_string(10 * size), 206, file,
         "bytes 0-" + std::to_string(size - 1) + "/" + std::to_string(size)},
        {"bytes=" + std::to_string(size) + "-", 416, "", "bytes */" + std::to_string(size)},
        {thousand, 200, file, ""},
        {"bytes=0-1,5-6", 200, file, ""},
        {"lines=0-1", 200, file, ""},
    };
    for (const auto& c : cases) {
        auto res = Get(link, {{"Range", c.range}});
        ASSERT_TRUE(res) << c.range.substr(0, 40);
        EXPECT_EQ(res->status, c.status) << c.range.substr(0, 40);
        EXPECT_TRUE(res->body == c.body) << c.range.substr(0, 40) << ": " << res->body.size() << " bytes";
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.range.substr(0, 40);
    }
}

// Connections that send slowly or nothing at all cost the server no worker: a visitor's request
// is answered while many are held open, and one address holds only a limited number.
TEST_F(ShareServerPages, SlowAndIdleConnectionsDoNotHoldVisitorsUp)
{
    StartServer();
    // From 127.0.0.2 to 127.0.0.11: each sent half a request, or nothing.
    std::vector<int> held;
    for (int n = 2; n < 12; ++n)
        for (int i = 0; i < 16; ++i)
            held.push_back(OpenFrom(port, n, i % 4 == 0 ? "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: 1\r\n" : ""));
    EXPECT_EQ(std::count(held.begin(), held.end(), -1), 0);
    client->set_read_timeout(3);
    for (int i = 0; i < 4; ++i) {
        auto res = Get(i % 2 ? TripLink("index") : "/");
        ASSERT_TRUE(res) << "a visitor's request " << i + 1 << " was not answered";
        EXPECT_EQ(res->status, 200);
    }
    for (int fd : held)
        if (fd >= 0)
            close(fd);

    // More connections from one address than it may hold: the extra ones are closed at once.
    std::vector<int> crowd;
    for (int i = 0; i < 40; ++i)
        crowd.push_back(OpenFrom(port, 20, ""));
    const auto closed = [&] {
        return std::count_if(crowd.begin(), crowd.end(), [](int fd) { return fd < 0 || ClosedByPeer(fd); });
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return closed() >= 8; })) << closed() << " closed";
    for (int fd : crowd)
        if (fd >= 0)
            close(fd);
}

// Senders of a byte now and then from forty addresses, sixteen connections each, reconnecting
// whenever they are cut, for as long as the visitor browses: a visitor from another address has
// every request answered.
TEST_F(ShareServerPages, TricklingSendersFromManyAddressesDoNotLockVisitorsOut)
{
    StartServer();
    TricklingSenders senders(port, 30, 40, 16);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return senders.AllOpened(); }));
    std::string failure;
    EXPECT_TRUE(EveryVisitAnswered(*ClientFrom(200), {"/", TripLink("index")}, std::chrono::seconds(8), &failure))
        << failure;
}

// A request sent over IPv6 to the loopback address ::1; what the server answered.
std::string AskOverIpv6(int port, const std::string& request)
{
    const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_addr = in6addr_loopback;
    target.sin6_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        pollfd p{fd, POLLIN, 0};
        char buffer[4096];
        while (poll(&p, 1, 5000) == 1) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (fd >= 0)
        close(fd);
    return answer;
}

// With no address chosen the server listens on every address, IPv6 and IPv4 alike, and still
// knows an IPv4 visitor by the address the Deny list names.
TEST_F(ShareServerPages, EveryAddressMeansIpv6AndIpv4)
{
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool hasIpv6 = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0;
    if (probe >= 0)
        close(probe);
    if (!hasIpv6)
        GTEST_SKIP() << "this computer has no IPv6 loopback";
    settings.network.ipAddress = "";
    settings.ipRestrictions.entries = {"127.0.0.9"};
    StartServer();
    const std::string answer =
        AskOverIpv6(port, "GET / HTTP/1.1\r\nHost: [::1]:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer.find("HTTP/1.1 200"), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Lumvex Share"), std::string::npos);
    auto overIpv4 = Get("/");
    ASSERT_TRUE(overIpv4);
    EXPECT_EQ(overIpv4->status, 200);
    auto denied = ClientFrom(9)->Get("/");
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 403) << "an IPv4 visitor is known by its dotted address";
}

// A browser fetching an album's thumbnails keeps one connection for all of them and may send
// its requests one behind the other: each is answered, and the connection stays open after.
TEST_F(ShareServerPages, ConnectionsAreKeptForTheNextRequest)
{
    StartServer();
    const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string thumb = "GET " + TripLink("thumb", first) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const int fd = OpenFrom(port, 5, get + thumb);
    ASSERT_GE(fd, 0);
    const std::string both = ReadAnswers(fd, 2, std::chrono::seconds(5));
    EXPECT_EQ(both.find("HTTP/1.1 200"), 0u) << both.substr(0, 200);
    EXPECT_NE(both.find("HTTP/1.1 200", 1), std::string::npos) << "the second request was dropped";
    EXPECT_EQ(both.find("Connection: close"), std::string::npos);
    ASSERT_EQ(send(fd, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()))
        << "the connection was closed after its answers";
    EXPECT_EQ(ReadAnswers(fd, 1, std::chrono::seconds(5)).find("HTTP/1.1 200"), 0u);
    close(fd);
}

// Targets as some clients write them: one holding a NUL byte is refused, not cut to the start
// page; one in absolute form, as a proxy is asked, is answered as its path.
TEST_F(ShareServerPages, TargetsWithANulOrAHostAreReadWhole)
{
    StartServer();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const struct {
        std::string target;
        std::string status;
        const char* shows;
    } cases[] = {
        {std::string("/\0", 2) + "../../etc/passwd", "400", nullptr},
        {std::string("/index.html\0", 12) + "x", "400", nullptr},
        {"http://" + host + TripLink("index"), "200", "beach.jpg"},
        {"HTTP://" + host + "/", "200", "Lumvex Share"},
        {"http://" + host, "200", "Lumvex Share"},
        {"http://" + host + "/nothing-here", "404", nullptr},
    };
    for (const auto& c : cases) {
        const std::string request = "GET " + c.target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
        const int fd = OpenFrom(port, 6, request);
        ASSERT_GE(fd, 0);
        const std::string answer = ReadAnswers(fd, 1, std::chrono::seconds(5));
        close(fd);
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << c.target;
        if (c.shows)
            EXPECT_NE(answer.find(c.shows), std::string::npos) << c.target;
    }
}

// A request that comes a byte now and then is cut at the connection time-out, however often its
// bytes come.
TEST_F(ShareServerPages, ARequestThatComesTooSlowlyIsCutAtTheTimeOut)
{
    settings.network.connectionTimeoutSec = 2;
    StartServer();
    const int fd = OpenFrom(port, 4, "GET / HTTP/1.1\r\n");
    ASSERT_GE(fd, 0);
    const auto opened = std::chrono::steady_clock::now();
    bool cut = false;
    while (!cut && std::chrono::steady_clock::now() - opened < std::chrono::seconds(10)) {
        // A byte, then a short wait for the server's end, which comes only with the cut.
        send(fd, "X", 1, MSG_NOSIGNAL);
        pollfd end{fd, POLLIN | POLLRDHUP, 0};
        cut = poll(&end, 1, 300) == 1 && ClosedByPeer(fd);
    }
    const auto held = std::chrono::steady_clock::now() - opened;
    close(fd);
    EXPECT_TRUE(cut) << "the connection was still open after ten seconds";
    EXPECT_GE(held, std::chrono::seconds(2)) << "cut before its time";
    auto res = Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// A header that goes on and on is refused once it passes the limit, while it is still coming,
// not after all of it was taken into memory.
TEST_F(ShareServerPages, AnEndlessHeaderIsRefusedWhileItComes)
{
    StartServer();
    const int fd = OpenFrom(port, 3, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_GE(fd, 0);
    const std::string line = "X-Pad: " + std::string(1000, 'a') + "\r\n";
    std::string block;
    while (block.size() < 256 * 1024)
        block += line;
    constexpr std::size_t kFlood = 50u << 20;
    std::size_t sent = 0;
    while (sent < kFlood) {
        const ssize_t n = send(fd, block.data(), block.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    close(fd);
    EXPECT_LT(sent, kFlood) << "the server took the whole flood";
    auto res = Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// A stop that comes while the server is still starting - after its own stop check, before the
// listening loop runs - ends the run instead of being lost, and stopping again does no harm.
TEST_F(ShareServerTest, AStopWhileTheServerStartsEndsItsRun)
{
    ShareServer early([this] {
        std::lock_guard<std::mutex> lock(settingsMutex);
        return settings;
    });
    ASSERT_GT(early.Open(0), 0);
    early.SetRunStartingHook([&early] { early.Stop(); });
    std::future<bool> run = std::async(std::launch::async, [&early] { return early.Run(); });
    const bool ended = run.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the stop was lost";
    early.Stop();
    run.get();
}

} // namespace
} // namespace sharetest
