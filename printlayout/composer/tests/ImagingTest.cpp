#include "platform/base/Errors.h"
#include "platform/sync/NamedSync.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/composer/ComposerImaging.h"
#include "printlayout/composer/ImageWorker.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A TIFF of several RGB pages of width x height.
bool WriteTiff(const std::string& path, int pages, int width, int height)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 128);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
        for (int y = 0; y < height; ++y)
            if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) {
                TIFFClose(tiff);
                return false;
            }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

class Decoder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        plugIns_ = new PlugInManager;
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Vellumor";
        host.flag = 1;
        plugIns_->Init(host);
        plugIns_->BeginUnattended();
        plugIns_->ScanFolders(12);
        plugIns_->LoadPlugInByName("IDE_QORStd.zpm");
    }
    static void TearDownTestSuite()
    {
        delete plugIns_;
        plugIns_ = nullptr;
    }

    static PlugInManager* plugIns_;
    testsupport::TempDir folder_{"lumvex-decoder"};
};

PlugInManager* Decoder::plugIns_ = nullptr;

TEST_F(Decoder, PagesAndFitting)
{
    const std::string path = folder_.file("three.tif");
    ASSERT_TRUE(WriteTiff(path, 3, 120, 60));
    ComposerImageDecoder decoder(*plugIns_);
    struct Case {
        int page;
        int flags;
        int result;
        QSize size;
    };
    const Case cases[] = {
        {5, 0, IMAGE_CANNOT_OPEN, QSize(0, 0)},
        {-1, 0, IMAGE_CANNOT_OPEN, QSize(0, 0)},
        {2, 0, IMAGE_DECODED, QSize(120, 60)},
        // Bit 0 fits the picture into the box; bit 2 alone changes nothing.
        {1, DECODE_FIT | DECODE_PALETTE, IMAGE_DECODED, QSize(30, 15)},
        {0, DECODE_PALETTE, IMAGE_DECODED, QSize(120, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " flags " << c.flags);
        QImage out(4, 4, QImage::Format_RGB32);
        EXPECT_EQ(decoder.Decode(path.c_str(), 30, 30, &out, c.page, c.flags), c.result);
        EXPECT_EQ(out.size(), c.size);
        EXPECT_EQ(out.isNull(), c.result != IMAGE_DECODED);
    }
    QImage out;
    EXPECT_EQ(decoder.Decode(folder_.file("none.tif").c_str(), 30, 30, &out, 0, 0), IMAGE_CANNOT_OPEN);
}

// Counts the 1224 messages that reach it.
class ArrivalCounter : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& message) override
    {
        if (message.message == WM_TC_IMAGES_ARRIVED)
            ++arrived;
        return 0;
    }
    int arrived = 0;
};

// Decodes every request into a small picture.
class SolidDecoder : public CImageDecoder {
public:
    int Decode(const char*, int, int, QImage* out, int, int) override
    {
        *out = QImage(2, 2, QImage::Format_RGB32);
        out->fill(Qt::red);
        return IMAGE_DECODED;
    }
};

CImageSignature Request(const char* file, std::intptr_t requestor)
{
    CImageSignature signature;
    signature.SetFile(file);
    signature.SetRequestor(requestor, 0);
    return signature;
}

TEST(ImageFactoryWorker, OneMessagePerRequestorOfFinishedRequests)
{
    uitest::TestApplication();
    struct Case {
        std::vector<std::intptr_t> requestors;
        int messages;
    };
    const Case cases[] = {{{7, 7, 7}, 1}, {{7, 8, 7}, 2}};
    for (const Case& c : cases) {
        ArrivalCounter frame;
        SolidDecoder decoder;
        ComposerImageFactory factory;
        factory.SetupCache();
        factory.StartRequestList();
        factory.SetDecoder(&decoder);
        factory.SetMainWindow(WindowHandle(&frame));
        ImageFactoryLock lock;
        ASSERT_TRUE(lock.Create());
        int n = 0;
        for (std::intptr_t requestor : c.requestors)
            ASSERT_EQ(RequestImage(lock, factory, Request(("/p/" + std::to_string(n++) + ".png").c_str(), requestor)),
                      1);

        ImageFactoryWorker worker;
        worker.factory = &factory;
        worker.lock = &lock;
        auto thread = StartImageFactoryWorker(worker);
        ASSERT_TRUE(thread);
        QDeadlineTimer deadline(20000);
        while (frame.arrived < c.messages && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        StopImageFactoryWorker(worker, thread);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.arrived, c.messages);
        EXPECT_TRUE(factory.IsFinishedListEmpty());
    }
}

TEST(ImageFactoryWorker, BaseThreadEndsAtOnceWithResultOne)
{
    CBaseThread thread;
    ASSERT_TRUE(thread.CreateThread());
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.WorkResult(), 1);
}

} // namespace

namespace {

// Holds the worker inside a decode until the test lets it go.
class BlockingDecoder : public CImageDecoder {
public:
    int Decode(const char*, int, int, QImage* out, int, int) override
    {
        inside.Set();
        release.Wait(20000);
        *out = QImage(1, 1, QImage::Format_RGB32);
        return IMAGE_DECODED;
    }
    Event inside{true, false};
    Event release{true, false};
};

TEST(ImageFactoryWorker, LockIsHeldForTheWholeRun)
{
    BlockingDecoder decoder;
    ComposerImageFactory factory;
    factory.SetupCache();
    factory.StartRequestList();
    factory.SetDecoder(&decoder);
    ImageFactoryLock lock;
    ASSERT_TRUE(lock.Create());
    ASSERT_EQ(RequestImage(lock, factory, Request("/p/held.png", 1)), 1);

    ImageFactoryWorker worker;
    worker.factory = &factory;
    worker.lock = &lock;
    auto thread = StartImageFactoryWorker(worker);
    ASSERT_TRUE(thread);
    ASSERT_EQ(decoder.inside.Wait(20000), WAIT_OBJECT_0);
    // Another holder, as the user-interface thread's requests are, must wait for the run.
    NamedMutex other;
    ASSERT_EQ(other.Open("ImageFactoryLock"), ERROR_SUCCESS);
    EXPECT_EQ(other.Wait(0), WAIT_TIMEOUT);
    decoder.release.Set();
    EXPECT_EQ(other.Wait(20000), WAIT_OBJECT_0);
    other.Release();
    StopImageFactoryWorker(worker, thread);
}

} // namespace
