// The compare-list pane on a real X server: three pictures with captions, two of them tagged,
// grabbed in thumbnail mode and in report mode, one grab above the other.

#include "comparator/addfile/AddFileBar.h"

#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <fstream>

namespace {

constexpr int kPaneWidth = 480;
constexpr int kPaneHeight = 300;

class CaptionContext : public modeltest::TestDataManagerContext {
public:
    std::string GetFieldText(const DirEntryRefCountPtr&, const std::string&) override { return "ISO 200 f/2.8"; }
};

// Thumbnail mode above, report mode below: both halves show more than a plain ground, and the
// upper one the scripted pictures' colours.
void CheckShot(const QImage& shot)
{
    ASSERT_EQ(shot.size(), QSize(kPaneWidth, 2 * kPaneHeight));
    const auto colours = [&](int top) {
        std::set<QRgb> seen;
        for (int y = top; y < top + kPaneHeight; y += 2)
            for (int x = 0; x < kPaneWidth; x += 2)
                seen.insert(shot.pixel(x, y));
        return seen.size();
    };
    EXPECT_GT(colours(0), 20u) << "thumbnails drawn";
    EXPECT_GT(colours(kPaneHeight), 3u) << "report rows drawn";
}

TEST(AddFileOnScreen, ThePaneInThumbnailAndReportModes)
{
    testsupport::RunOnScreenCase({.filter = "AddFileOnScreenRun.DISABLED_GrabBothModes",
                                  .width = 800,
                                  .height = 700,
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .ignoreLeaks = true,
                                  .inspect = CheckShot});
}

QImage GrabWhenDrawn(QWidget& window)
{
    uitest::RunUntilDrawn();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(AddFileOnScreenRun, DISABLED_GrabBothModes)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by AddFileOnScreen.ThePaneInThumbnailAndReportModes";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir plugIns, journal, files;
    auto manager = plugintest::StartPlugInManager(plugIns.path(), journal.path(), {LUMVEX_SCRIPT_MODULE});
    ASSERT_NE(manager, nullptr);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    std::vector<std::string> paths;
    for (const char* script : {"w=120 h=80", "w=60 h=90", "w=100 h=100 grey=1"}) {
        paths.push_back(files.file("picture" + std::to_string(paths.size()) + ".lvs"));
        std::ofstream(paths.back(), std::ios::binary) << "LVXS " << script;
    }
    CaptionContext context;
    QMainWindow frame;
    auto* pane = new CAddFileBar(*manager, &frame);
    frame.setCentralWidget(pane);
    frame.resize(kPaneWidth, kPaneHeight);
    CAddFileView* list = pane->List();
    list->SetDataManagerContext(&context);
    ThumbDisplayOptions options;
    options.metadataTemplate = "<Image:ISO speed ratings><Image:F-number>";
    list->SetDisplayOptions(options);
    list->AddFiles(paths, false);
    list->SetTag(0, true, true);
    list->SetTag(2, true, true);
    frame.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return frame.windowHandle() && frame.windowHandle()->isExposed(); }, 10000));
    ASSERT_TRUE(uitest::RunUntil([&] {
        return list->GetCache().Lookup(paths[0]) && list->GetCache().Lookup(paths[1]) && list->GetCache().Lookup(paths[2]);
    }));
    const QImage thumbnails = GrabWhenDrawn(frame);

    list->SetViewMode(kViewReport); // empties the list
    list->AddFiles(paths, false);
    list->SetTag(1, true, true);
    const QImage report = GrabWhenDrawn(frame);

    QImage both(kPaneWidth, 2 * kPaneHeight, QImage::Format_RGB32);
    QPainter painter(&both);
    painter.drawImage(0, 0, thumbnails);
    painter.drawImage(0, kPaneHeight, report);
    painter.end();
    ASSERT_TRUE(both.save(shot));
    list->SetDataManagerContext(nullptr);
}

} // namespace
