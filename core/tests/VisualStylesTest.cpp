// Visual styles answer as without the library; hyperlink windows draw as links, tell their
// parent or open their text, and open nothing but web and mail addresses.

#include "core/VisualStyles.h"

#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Tools.h"

#include <QDialog>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

TEST(VisualStyles, EveryCallTakesItsFallback)
{
    EXPECT_FALSE(UxThemeAvailable());
    ThemeHandle handle(nullptr, "BUTTON");
    EXPECT_EQ(handle.theme, nullptr);
    EXPECT_FALSE(UxOpenThemeData(handle, nullptr, "BUTTON"));
    EXPECT_EQ(handle.theme, nullptr);
    RECT rect{0, 0, 10, 10};
    EXPECT_EQ(UxDrawThemeBackground(handle, nullptr, 1, 1, &rect, nullptr), E_FAIL);
    EXPECT_FALSE(UxIsAppThemed());
    EXPECT_EQ(UxEnableThemeDialogTexture(nullptr, 6), E_FAIL);
    EXPECT_EQ(UxDrawThemeParentBackground(nullptr, nullptr, &rect), E_FAIL);
}

TEST(HyperLinks, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char* text;
        bool opens;
    } cases[] = {
        {"http://www.example.com/", true},   {"HTTPS://example.com/a?b=c", true}, {"mailto:someone@example.com", true},
        {"http://", false},                  {"file:///etc/passwd", false},       {"/usr/bin/xterm", false},
        {"--help", false},                   {"javascript:alert(1)", false},      {"http://a\nb", false},
        {"ftp://example.com/", false},       {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableLinkTarget(c.text), c.opens) << c.text;
    EXPECT_FALSE(IsOpenableLinkTarget(nullptr));
}

class HyperLinkWindows : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    static void Click(QWidget* link, QPoint at)
    {
        const QPointF local(at);
        const QPointF global(link->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(link, &press);
        QApplication::sendEvent(link, &release);
    }

    std::vector<std::string> Opened() const { return opener_.Opened(); }

    testsupport::OpenerStub opener_;
};

TEST_F(HyperLinkWindows, AClickOnTheTextOpensAWebAddressAndNothingElse)
{
    QWidget parent;
    QWidget* unsafe = CreateHyperLinkWindow(&parent, "/usr/bin/xterm", 7, 0);
    QWidget* web = CreateHyperLinkWindow(&parent, "https://www.example.com/", 8, 0);
    for (QWidget* link : {unsafe, web})
        link->resize(300, 20);
    Click(unsafe, QPoint(3, 5));
    Click(web, QPoint(290, 5)); // beyond the text: no click
    Click(web, QPoint(3, 5));
    ASSERT_TRUE(uitest::RunUntil([&] { return !Opened().empty(); }));
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://www.example.com/"});
}

TEST_F(HyperLinkWindows, TheNotifyStyleTellsTheParentOrNobody)
{
    QWidget parent;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    SetMessageProc(WindowHandle(&parent), [&](Message& m) -> LRESULT {
        if (m.message == WM_COMMAND)
            commands.emplace_back(m.wParam, m.lParam);
        return 0;
    });
    QWidget* link = CreateHyperLinkWindow(&parent, "http://example.com/", 1042, HLS_NOTIFY | HLS_RIGHT);
    link->resize(300, 20);
    Click(link, QPoint(3, 5)); // right-aligned: the left edge is no text
    Click(link, QPoint(295, 5));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, 1042u);
    EXPECT_EQ(commands[0].second, reinterpret_cast<LPARAM>(WindowHandle(link)));

    std::unique_ptr<QWidget> orphan(CreateHyperLinkWindow(nullptr, "http://example.com/", 5, HLS_NOTIFY));
    orphan->resize(300, 20);
    Click(orphan.get(), QPoint(3, 5));
    uitest::RunPending();
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_TRUE(Opened().empty()) << "a notifying link without a parent opens nothing";
}

TEST_F(HyperLinkWindows, TemplatesMakeLinksOfTheRegisteredClass)
{
    ASSERT_TRUE(RegisterHyperLinkWndClass(nullptr));
    static const DialogItemResource items[] = {
        {"HyperLinkWndClass", "http://www.example.com/", 1100, 7, 7, 120, 10, 0x50000000 | HLS_CENTER},
    };
    DialogTemplate dialogTemplate;
    dialogTemplate.cx = 140;
    dialogTemplate.cy = 30;
    dialogTemplate.items.assign(std::begin(items), std::end(items));
    QDialog dialog;
    BuildDialogControls(&dialog, dialogTemplate);
    QWidget* link = GetDlgItem(&dialog, 1100);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(GetDlgItemText(&dialog, 1100), "http://www.example.com/");
    dialog.show();
    uitest::RunPending();
    // Blue text, centred: the middle of the window is drawn, the left edge is not.
    const QImage image = uitest::Grab(link);
    bool blueInMiddle = false;
    for (int y = 0; y < image.height(); ++y)
        blueInMiddle = blueInMiddle || image.pixelColor(image.width() / 2, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blueInMiddle);
    EXPECT_NE(image.pixelColor(0, image.height() / 2), QColor(0, 0, 255));
    ReleaseHyperLinkResources();
}

} // namespace
