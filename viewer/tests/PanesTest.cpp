// The histogram, magnifier and navigator panes over a real picture area.

#include "ViewerFixture.h"

#include "imaging/Dib.h"
#include "editing/widgets/HistogramCtrl.h"
#include "viewer/ViewerPanes.h"

#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>

namespace viewertest {
namespace {

// Keeps the help topics a pane opens instead of opening them.
template <class Bar> class QuietBar : public Bar {
public:
    QuietBar() : Bar(QStringLiteral("pane")) {}
    std::vector<int> topics;

protected:
    void OpenHelp(int topic) override { topics.push_back(topic); }
};

// A window that counts the wheel turns it receives.
class WheelTarget : public QWidget {
public:
    int turns = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        turns += event->angleDelta().y();
        event->accept();
    }
};

void PressF1(QWidget* pane)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(pane, &release);
}

class PanesTest : public ViewerFixture {
protected:
    int Option(int CViewerOptions::*member)
    {
        LockHolder<CViewerOptions> o(options_->GetViewerOptions());
        return o.Get()->*member;
    }

    // The counts of the graph's first three channels: red, green, blue.
    static std::vector<int> GraphCounts(const HistogramCtrl& graph)
    {
        std::vector<int> counts;
        for (int c = 0; c < 3; ++c)
            counts.insert(counts.end(), graph.Counts(c), graph.Counts(c) + 256);
        return counts;
    }
};

// The counts of every level of red, green and blue over the pixels the viewer decoded, in that
// order: 768 counts, as the graph lists them.
std::vector<int> ChannelCounts(const Dib& decoded)
{
    std::vector<int> counts(768, 0);
    const int bytes = decoded.header->biBitCount / 8;
    for (LONG y = 0; y < decoded.GetHeight(); ++y)
        for (LONG x = 0; x < decoded.GetWidth(); ++x) {
            const BYTE* p = decoded.Row(y) + x * bytes;
            ++counts[p[2]];
            ++counts[256 + p[1]];
            ++counts[512 + p[0]];
        }
    return counts;
}

TEST_F(PanesTest, HistogramCountsAreThoseOfTheDecodedPixels)
{
    // A JPEG of colour gradients and noise, so that every channel spreads over many levels.
    QImage picture(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 7 + y) & 255, (y * 5 + (x * x) % 31) & 255, (x * y) & 255));
    const std::string jpeg = files_.file("gradient.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG", 85));
    MakeViewer();
    ASSERT_EQ(Open({jpeg}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    Image* image = pictures_->GetCurrentImage();

    CHistogramBar bar(QStringLiteral("統計圖"));
    bar.SetOptions(options_->GetViewerOptions());
    bar.SetBitmap(image->GetPageBitmap(-1));
    ASSERT_NE(bar.GetGraph()->Counts(0), nullptr);

    Dib decoded;
    ASSERT_TRUE(decoded.FromBitmapShared(image->GetPageBitmap(-1), false));
    ASSERT_EQ(decoded.GetWidth(), 97);
    ASSERT_EQ(decoded.GetHeight(), 61);
    const std::vector<int> expected = ChannelCounts(decoded);
    decoded.Free();
    // Not one level for the whole picture: the counts tell the levels apart.
    EXPECT_GT(std::count_if(expected.begin(), expected.begin() + 256, [](int n) { return n > 0; }), 50);
    EXPECT_EQ(GraphCounts(*bar.GetGraph()), expected);
}

TEST_F(PanesTest, HistogramSwitchesDrawAndStoreTheChannels)
{
    SetViewerOptions([](CViewerOptions* o) {
        o->histRed = 0;
        o->histGreen = 0;
        o->histBlue = 1;
        o->histGrey = 0;
    });
    QuietBar<CHistogramBar> bar;
    bar.SetOptions(options_->GetViewerOptions());
    bar.show();
    ASSERT_TRUE(bar.IsContentCreated());
    HistogramCtrl* graph = bar.GetGraph();
    EXPECT_EQ(graph->GetSelection(), kHistogramCombined) << "the first show draws a combination";
    EXPECT_EQ(std::vector<bool>({graph->IsChannelShown(0), graph->IsChannelShown(1), graph->IsChannelShown(2),
                                 graph->IsChannelShown(3)}),
              std::vector<bool>({false, false, true, false}));
    CHistogramSettingsWnd* row = bar.GetSwitches();
    row->Box(kHistogramGreenBox)->click();
    EXPECT_EQ(graph->GetSelection(), kHistogramCombined);
    row->Box(kHistogramGreenBox)->click();
    EXPECT_EQ(graph->GetSelection(), kHistogramBlue) << "blue alone";
    EXPECT_EQ(Option(&CViewerOptions::histGreen), 0);

    for (int id : {kHistogramRedBox, kHistogramGreenBox, kHistogramBlueBox, kHistogramGreyBox})
        if (row->Box(id)->isChecked())
            row->Box(id)->click();
    EXPECT_EQ(graph->GetSelection(), kHistogramCombined);
    for (auto member : {&CViewerOptions::histRed, &CViewerOptions::histGreen, &CViewerOptions::histBlue,
                        &CViewerOptions::histGrey})
        EXPECT_EQ(Option(member), 0);
}

TEST_F(PanesTest, HistogramSelectionNamesASingleColourOnlyWithoutGrey)
{
    struct Case {
        bool r, g, b, l;
        int selection;
    };
    const Case cases[] = {{1, 0, 0, 0, kHistogramRed},      {0, 1, 0, 0, kHistogramGreen},
                          {0, 0, 1, 0, kHistogramBlue},     {1, 0, 0, 1, kHistogramCombined},
                          {1, 1, 0, 0, kHistogramCombined}, {0, 0, 0, 0, kHistogramCombined}};
    for (const Case& c : cases)
        EXPECT_EQ(HistogramSelection(c.r, c.g, c.b, c.l), c.selection) << c.r << c.g << c.b << c.l;
}

TEST_F(PanesTest, APictureBeforeTheFirstShowMakesTheGraph)
{
    CHistogramBar bar(QStringLiteral("pane"));
    Dib dib;
    ASSERT_TRUE(dib.Create(4, 2, 24));
    std::fill(dib.bits, dib.bits + dib.GetImageSize(), BYTE{30});
    bar.SetDib(&dib);
    ASSERT_NE(bar.GetGraph(), nullptr);
    ASSERT_NE(bar.GetSwitches(), nullptr);
    EXPECT_EQ(bar.GetGraph()->Counts(0)[30], 8);
    EXPECT_EQ(bar.GetGraph()->Counts(2)[30], 8);
    dib.Free();
}

TEST_F(PanesTest, EachPaneOpensItsHelpTopicOnF1AndPassesTheWheelOn)
{
    QuietBar<CHistogramBar> histogram;
    QuietBar<CMagnifyBar> magnifier;
    QuietBar<CSurveyBar> navigator;
    WheelTarget target;
    const struct {
        CViewerPaneBar* bar;
        std::vector<int>* topics;
        int topic;
    } panes[] = {{&histogram, &histogram.topics, 11510},
                 {&magnifier, &magnifier.topics, 11520},
                 {&navigator, &navigator.topics, 11530}};
    for (const auto& pane : panes) {
        PressF1(pane.bar);
        EXPECT_EQ(*pane.topics, std::vector<int>{pane.topic});
        pane.bar->SetWheelTarget(&target);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pane.bar, &wheel);
    }
    EXPECT_EQ(target.turns, 3 * 120);
}

TEST_F(PanesTest, MagnifierPowerStartsAtOneStoresSliderMovesAndStepsWithinItsRange)
{
    MakeViewer();
    CMagnifyBar bar(QStringLiteral("放大鏡"));
    bar.SetImageView(pictures_->GetImageView());
    bar.SetOptions(options_->GetViewerOptions());
    bar.resize(300, 300);
    bar.show();
    CMagnifySettingsWnd* row = bar.GetSettings();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(pictures_->GetImageView()->GetMagnifierWindow(), nullptr) << "the magnifier is docked in the pane";
    EXPECT_EQ(pictures_->GetImageView()->GetMagnifierWindow()->parentWidget(), bar.Area());
    EXPECT_EQ(row->PowerSlider()->value(), 10) << "the unset power 4 is below the range";
    EXPECT_EQ(row->PowerText()->text(), QStringLiteral("1.0  X"));

    row->PowerSlider()->setValue(35);
    EXPECT_EQ(Option(&CViewerOptions::magnifyingGlassPower), 35);
    EXPECT_EQ(row->PowerText()->text(), QStringLiteral("3.5  X"));

    bar.PowerUp();
    EXPECT_EQ(row->PowerSlider()->value(), 36);
    EXPECT_EQ(row->PowerText()->text(), QStringLiteral("3.6  X"));
    EXPECT_EQ(Option(&CViewerOptions::magnifyingGlassPower), 35) << "the commands do not store";
    row->PowerSlider()->setValue(200);
    bar.PowerUp();
    EXPECT_EQ(row->PowerSlider()->value(), 200);
    row->PowerSlider()->setValue(10);
    bar.PowerDown();
    EXPECT_EQ(row->PowerSlider()->value(), 10);

    row->SmoothBox()->click();
    EXPECT_EQ(Option(&CViewerOptions::magnifyingGlassSmoothing), 0);
}

TEST_F(PanesTest, NavigatorSliderFollowsTheZoomAndZoomsTheViewer)
{
    MakeViewer();
    ASSERT_EQ(Open({Ppm("a.ppm", 120, 90)}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    CSurveyBar bar(QStringLiteral("導覽器"));
    bar.SetWindows(pictures_->GetImageView(), [this](double zoom) { pictures_->SetZoom(zoom, false); });
    bar.resize(220, 220);
    bar.show();
    CSurveyWindowControls* row = bar.GetZoomRow();
    ASSERT_NE(row, nullptr);
    bar.ShowOverview();
    ASSERT_NE(pictures_->GetImageView()->GetOverviewWindow(), nullptr);
    EXPECT_EQ(pictures_->GetImageView()->GetOverviewWindow()->parentWidget(), bar.Area());
    EXPECT_LE(pictures_->GetImageView()->GetOverviewWindow()->geometry().bottom(), bar.Area()->height() - 25)
        << "above the zoom row";

    bar.SetZoom(105);
    EXPECT_EQ(row->ZoomSlider()->value(), 10);
    EXPECT_EQ(row->ZoomText()->text(), QStringLiteral("100%"));
    bar.SetZoom(5);
    EXPECT_EQ(row->ZoomSlider()->value(), 1);

    row->ZoomSlider()->setValue(25);
    EXPECT_DOUBLE_EQ(pictures_->GetImageView()->GetZoom(), 2.5);
    EXPECT_EQ(row->ZoomText()->text(), QStringLiteral("250%"));
}

} // namespace
} // namespace viewertest
