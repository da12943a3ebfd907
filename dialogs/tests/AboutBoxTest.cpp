// The about box: its picture, lines and hidden or embedded text box in a grab, the links opened
// through the desktop's opener, the icon's double-click and the code opening the credits, and
// the credits' seeded shuffle and phases.

#include "dialogs/AboutBox.h"

#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OpenerStub.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace about_box_test {

namespace {

constexpr QRgb kPictureColour = qRgb(200, 40, 90);

HINSTANCE TestModule()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("AboutBoxTest", nullptr, 0);
        QImage bitmap(300, 80, QImage::Format_RGB32);
        bitmap.fill(kPictureColour);
        RegisterBitmap(module, 100, bitmap);
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        RegisterIconGroup(module, 101, {icon});
        return module;
    }();
    return instance;
}

void Click(QWidget* widget, bool twice)
{
    const QPointF at(3, 3);
    const QPointF global(widget->mapToGlobal(QPoint(3, 3)));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    if (twice)
        QApplication::sendEvent(widget, &dbl);
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        InitAboutBoxSettings(&settings_);
        settings_.instance = TestModule();
        settings_.modeless = 1;
        settings_.productName = "Lumvex";
        settings_.noticeYear = 2026;
        settings_.bitmapId = 100;
        settings_.iconId = 101;
        settings_.hiddenCode = "q7";
        settings_.creditsNames = "Ann,Bo,Cy";
        settings_.headline1 = "Thanks";
        settings_.closeCallback = [this] { ++closed_; };
    }
    void TearDown() override { SetDialogShownHook({}); }

    std::unique_ptr<DialogBase> Open()
    {
        return std::unique_ptr<DialogBase>(dynamic_cast<DialogBase*>(ShowAboutBox(settings_)));
    }

    AboutBoxSettings settings_;
    int closed_ = 0;
};

TEST_F(AboutBox, DefaultsAreTheDocumentedColoursAndSizes)
{
    AboutBoxSettings s;
    InitAboutBoxSettings(&s);
    EXPECT_EQ(s.textColour, 0xFFFFFFu);
    EXPECT_EQ(s.bandColour, COLORREF(4 | 138 << 8 | 84 << 16));
    EXPECT_EQ(s.gradientBottom, COLORREF(160 | 252 << 8 | 216 << 16));
    EXPECT_EQ(s.titleSize, 20);
    EXPECT_EQ(s.headlineSize3, 40);
    EXPECT_EQ(s.hiddenCode, nullptr);
}

TEST_F(AboutBox, ShowsPictureNameVersionAndNoticeAndHidesTheEmptyParts)
{
    std::unique_ptr<DialogBase> box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(OpenAboutBoxes(), 1);
    EXPECT_TRUE(box->windowTitle().endsWith(" Lumvex"));
    EXPECT_EQ(GetDlgItemText(box.get(), 6602), "Lumvex");
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^版本 \\d+\\.\\d+ \\(組建 \\d+\\)$"))
                    .match(QString::fromStdString(GetDlgItemText(box.get(), 6603)))
                    .hasMatch())
        << GetDlgItemText(box.get(), 6603);
    EXPECT_NE(GetDlgItemText(box.get(), 6604).find("2026"), std::string::npos);
    EXPECT_TRUE(box->Item(6616)->isHidden()) << "no acknowledgements, no embedded window";
    EXPECT_TRUE(box->Item(6610)->isHidden()) << "no agreement document";
    EXPECT_TRUE(box->Item(6617)->isHidden());
    const QImage shot = uitest::Grab(box.get());
    const QPoint inPicture = box->Item(6600)->geometry().center();
    EXPECT_EQ(shot.pixel(inPicture), kPictureColour);
    box.reset();
    EXPECT_EQ(OpenAboutBoxes(), 0);
}

TEST_F(AboutBox, EmbeddedWindowTakesTheTextBoxsPlace)
{
    settings_.acknowledgements = "With thanks to everyone.";
    auto* embedded = new QWidget;
    settings_.embeddedWindow = embedded;
    std::unique_ptr<DialogBase> box = Open();
    EXPECT_EQ(embedded->parentWidget(), box.get());
    EXPECT_EQ(embedded->geometry(), box->Item(6616)->geometry());
    EXPECT_TRUE(box->Item(6616)->isHidden());
    EXPECT_FALSE(embedded->isHidden());
}

TEST_F(AboutBox, LinksOpenThroughTheDesktop)
{
    testsupport::OpenerStub opener;
    settings_.agreementPath = "/usr/share/doc/lumvex/agreement.html";
    settings_.customLinkShown = 1;
    settings_.customLinkCaption = "Support";
    settings_.customLinkTarget = "https://www.example.com/support";
    std::unique_ptr<DialogBase> box = Open();
    for (int id : {6610, 6617}) {
        ASSERT_FALSE(box->Item(id)->isHidden());
        box->Item(id)->resize(300, 20);
        Click(box->Item(id), false);
    }
    ASSERT_TRUE(uitest::RunUntil([&] { return opener.Opened().size() == 2; }));
    EXPECT_EQ(opener.Opened(), (std::vector<std::string>{"/usr/share/doc/lumvex/agreement.html",
                                                          "https://www.example.com/support"}));
}

TEST_F(AboutBox, DoubleClickOnTheIconAndTheCodeOpenTheCredits)
{
    int credits = 0;
    std::string caption;
    SetDialogShownHook([&](HWND handle) {
        if (auto* window = dynamic_cast<CAboutCredits*>(WidgetFromHandle(handle))) {
            ++credits;
            caption = window->windowTitle().toStdString();
            window->OnCancel();
        }
    });
    std::unique_ptr<DialogBase> box = Open();
    auto* hidden = qobject_cast<QLineEdit*>(box->Item(6615));
    ASSERT_NE(hidden, nullptr);
    hidden->setText("q7");
    EXPECT_EQ(credits, 0) << "the field is not there before the double-click";
    hidden->clear();
    Click(box->Item(6601), true);
    EXPECT_FALSE(hidden->isHidden());
    EXPECT_EQ(hidden->geometry(), QRect(-40, -40, 10, 10));
    hidden->setText("Q7");
    EXPECT_EQ(credits, 0) << "compared as typed";
    hidden->setText("q7");
    EXPECT_EQ(credits, 1);
    EXPECT_EQ(caption, "Lumvex 鳴謝");
    EXPECT_TRUE(hidden->text().isEmpty());
    box->OnOK();
    ASSERT_TRUE(uitest::RunUntil([&] { return closed_ == 1; }));
    box.release();  // deleted by its own close
    uitest::DeleteDeferred();
}

TEST(CreditNames, SeededShuffleRepeatsAndOneNameStaysAlone)
{
    CrtRandom a(42), b(42);
    const auto first = ShuffleCreditNames("Ann,Bo,Cy,Di,Ed", a);
    EXPECT_EQ(first, ShuffleCreditNames("Ann,Bo,Cy,Di,Ed", b));
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Ann", "Bo", "Cy", "Di", "Ed"}));
    CrtRandom c(1);
    EXPECT_EQ(ShuffleCreditNames("Solo", c), std::vector<std::string>{"Solo"});
    EXPECT_TRUE(ShuffleCreditNames("", c).empty());
}

TEST_F(AboutBox, CreditsShowTheHeadlineThenTheNamesOverAndOver)
{
    settings_.creditsNames = "Solo";
    CAboutCredits credits(settings_, nullptr, 7);
    credits.resize(320, 240);
    std::set<std::string> seen;
    int ticks = 0;
    for (; ticks < 4000 && seen.size() < 2; ++ticks) {
        credits.Tick();
        if (!credits.CurrentText().empty())
            seen.insert(credits.CurrentText());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Thanks", "Solo"}));
    EXPECT_EQ(credits.Phase(), 4);
    for (int i = 0; i < 3000; ++i)
        credits.Tick();
    EXPECT_EQ(credits.CurrentText(), "Solo");

    settings_.creditsNames = "";
    CAboutCredits empty(settings_, nullptr, 7);
    empty.resize(320, 240);
    for (int i = 0; i < 2000; ++i)
        empty.Tick();
    EXPECT_EQ(empty.Phase(), 4);
    EXPECT_TRUE(empty.CurrentText().empty());
}

} // namespace

} // namespace about_box_test
