// The frame's life cycle: panes hidden until the layout, the saved layout and placement, the
// default snapshot and reset layout, pane extensions at load and close, and the changed-folder
// queue.

#include "browser/tests/BrowserTestSupport.h"

#include "core/WindowUtils.h"
#include "platform/ui/ValueStore.h"

#include <QDockWidget>
#include <QToolBar>

namespace browsertest {
namespace {

class BrowserLifeCycle : public BrowserFixture {};

TEST_F(BrowserLifeCycle, PanesStartHiddenAndTheFirstStartShowsTheFourDefaults)
{
    CBrowser& browser = Open(false);
    EXPECT_EQ(PaneVisibility(browser), std::vector<bool>(7, false)) << "hidden until a layout decides";
    browser.EnsureDefaultLayout();
    // Folders, organise, properties, calendar, preview, search, basket.
    EXPECT_EQ(PaneVisibility(browser), (std::vector<bool>{true, true, false, true, true, false, false}));
    EXPECT_TRUE(browser.isVisible());
    EXPECT_NE(browser.menuBar(), nullptr);
    EXPECT_FALSE(browser.GetMainToolBar()->isHidden());
    EXPECT_FALSE(browser.GetStatusBar()->isHidden());
}

TEST_F(BrowserLifeCycle, ASecondStartShowsThePanesAndPlacementOfTheFirst)
{
    CBrowser& first = Open();
    first.GetPreviewPane()->hide();
    first.GetImageBasketPane()->show();
    first.setGeometry(120, 90, 900, 640);
    uitest::RunPending();
    const QRect placed = first.geometry();
    const std::vector<bool> shown = PaneVisibility(first);
    Close(first);

    CBrowser& second = Open();
    EXPECT_EQ(PaneVisibility(second), shown);
    EXPECT_TRUE(second.GetPreviewPane()->isHidden());
    EXPECT_EQ(second.geometry().topLeft(), placed.topLeft());
    EXPECT_EQ(second.geometry().size(), placed.size());
    EXPECT_EQ(host.closedBrowsers.size(), 1u);
}

TEST_F(BrowserLifeCycle, TheSnapshotIsWrittenOncePerLanguageAndResetRestoresIt)
{
    std::vector<BYTE> snapshot;
    const std::string chtKey = CBrowser::LayoutKeyPath("CHT", true);
    CBrowser& first = Open();
    ASSERT_TRUE(UserValueStore().Load(chtKey, "Layout", snapshot));
    Close(first);

    CBrowser& second = Open();
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_CALENDAR, ID_PANE_PREVIEW})
        second.GetPane(id)->hide();
    second.GetImageBasketPane()->show();
    second.GetSearchPane()->setFloating(true);
    second.GetSearchPane()->show();
    second.EnsureDefaultLayout();
    std::vector<BYTE> after;
    ASSERT_TRUE(UserValueStore().Load(chtKey, "Layout", after));
    EXPECT_EQ(after, snapshot) << "never overwritten";

    second.OnResetLayout();
    EXPECT_EQ(PaneVisibility(second), (std::vector<bool>{true, true, false, true, true, false, false}));
    EXPECT_FALSE(second.GetSearchPane()->isFloating());

    host.language = "ENU";
    std::vector<BYTE> other;
    EXPECT_FALSE(UserValueStore().Load(CBrowser::LayoutKeyPath("ENU", true), "Layout", other));
    second.EnsureDefaultLayout();
    EXPECT_TRUE(UserValueStore().Load(CBrowser::LayoutKeyPath("ENU", true), "Layout", other)) << "a new language";
}

TEST_F(BrowserLifeCycle, AMinimisedPlacementOpensNormal)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = 2; // SW_SHOWMINIMIZED
    placement.rcNormalPosition = {50, 60, 850, 660};
    RegKey key;
    key.CreateWriteKey(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteBinary("BrowserWndPos", &placement, sizeof placement);

    CBrowser& browser = Open();
    EXPECT_FALSE(browser.isMinimized());
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(browser.geometry().size(), QSize(800, 600));
}

TEST_F(BrowserLifeCycle, PaneExtensionsStayHiddenUnlessAutoOpenIsOn)
{
    for (int autoOpen : {0, 1}) {
        QDockWidget* pane = nullptr;
        CBrowser& browser = Open(false, [&](CBrowser& b) {
            SetAutoOpenPaneExtensions(b, autoOpen);
            pane = new QDockWidget(QStringLiteral("extension"), &b);
            pane->setObjectName(QStringLiteral("extension%1").arg(autoOpen));
            b.addDockWidget(Qt::RightDockWidgetArea, pane);
            b.PaneExtensions().push_back({2601, "PX_Sample.zpm", "Sample", pane, [] { return true; }});
        });
        EXPECT_EQ(pane->isHidden(), autoOpen == 0) << autoOpen;
        pane->show();
        Close(browser);
        EXPECT_EQ(pane->isHidden(), autoOpen == 0) << "hidden before the layout is saved";
    }
}

TEST_F(BrowserLifeCycle, AnExtensionThatRefusesKeepsTheFrameItsTimersAndWatch)
{
    bool refuse = true;
    int asked = 0;
    CBrowser& browser = Open(true, [&](CBrowser& b) {
        auto* pane = new QDockWidget(QStringLiteral("extension"), &b);
        b.PaneExtensions().push_back({2601, "PX_Other.zpm", "Other", pane, [&] {
                                          ++asked;
                                          return !refuse;
                                      }});
        // The photo-goods extension is never asked.
        auto* goods = new QDockWidget(QStringLiteral("goods"), &b);
        b.PaneExtensions().push_back({2602, "px_photogoods.ZPM", "Goods", goods, [] {
                                          ADD_FAILURE() << "asked to close";
                                          return true;
                                      }});
    });
    ASSERT_TRUE(uitest::RunUntil([&] { return browser.IsStarted(); }));
    browser.WatchedFolders().push_back(MakeFolder("watched"));
    browser.StartFolderWatch();

    browser.close();
    uitest::RunPending();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(browser.isVisible());
    EXPECT_TRUE(browser.IsTimerRunning(kCommandStateTimer));
    EXPECT_EQ(browser.WatchedFolders().size(), 1u);
    EXPECT_TRUE(host.closedBrowsers.empty());
    EXPECT_TRUE(browser.ClosePaneExtension(browser.PaneExtensions()[1].window)) << "photo goods: kept, answered 1";
    EXPECT_FALSE(browser.ClosePaneExtension(browser.PaneExtensions()[0].window));

    refuse = false;
    Close(browser);
    EXPECT_FALSE(browser.IsTimerRunning(kCommandStateTimer));
    EXPECT_TRUE(browser.WatchedFolders().empty());
    EXPECT_EQ(host.closedBrowsers.size(), 1u);
}

TEST_F(BrowserLifeCycle, ChangesOfAFolderQueueOnePathAndRestartTimer8)
{
    CBrowser& browser = Open();
    auto change = [&](const std::string& path) {
        Message message;
        message.message = WM_FOLDER_CHANGED;
        message.payload = std::make_unique<PayloadOf<std::string>>(path);
        SendMessage(browser.Handle(), message);
    };
    change("/pictures/a");
    change("/pictures/a");
    EXPECT_EQ(browser.GetChangedFolderQueue(), std::vector<std::string>{"/pictures/a"});
    EXPECT_TRUE(browser.IsTimerRunning(kChangedFolderTimer));
    change("/pictures/A");
    EXPECT_EQ(browser.GetChangedFolderQueue().size(), 2u) << "paths compare exactly";

    SendMessage(browser.Handle(), WM_TIMER, kChangedFolderTimer, 0);
    EXPECT_TRUE(browser.GetChangedFolderQueue().empty());
    EXPECT_FALSE(browser.IsTimerRunning(kChangedFolderTimer));
    EXPECT_EQ(browser.GetRefreshedFolders(), (std::vector<std::string>{"/pictures/a", "/pictures/A"}));
}

TEST_F(BrowserLifeCycle, TheStartUpMessageStartsTheCommandStateTimer)
{
    CBrowser& browser = Open();
    ASSERT_TRUE(uitest::RunUntil([&] { return browser.IsStarted(); }));
    EXPECT_TRUE(browser.IsTimerRunning(kCommandStateTimer));
    EXPECT_FALSE(browser.GetAudioTempFile().empty());
    EXPECT_TRUE(std::filesystem::exists(browser.GetAudioTempFile()));
    EXPECT_EQ(std::filesystem::path(browser.GetAudioTempFile()).extension(), ".wav");
}

TEST_F(BrowserLifeCycle, PlugInButtonsLeaveTheMainToolBarUnlessTheirCommandIsInstalled)
{
    CBrowser& bare = Open();
    for (UINT id : {2066u, 2069u, 2070u, 2071u, 2072u, 2073u, 2074u, 2397u})
        EXPECT_FALSE(bare.GetMainToolBar()->actions().contains(bare.FindAction(id))) << id;
    CBrowser& packer = Open(true, [](CBrowser& b) { b.CommandExtensions().push_back({"cx_packer.ZPM", 0}); });
    EXPECT_TRUE(packer.GetMainToolBar()->actions().contains(packer.FindAction(2070)));
    EXPECT_FALSE(packer.GetMainToolBar()->actions().contains(packer.FindAction(2073)));
}

} // namespace
} // namespace browsertest
