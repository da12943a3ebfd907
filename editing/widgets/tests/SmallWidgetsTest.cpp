// The survey button hands its moves to the survey window; link buttons turn hot over their text
// (bold ones over their width) and stay hot while pressed; the font list holds the installed
// families drawn in their own faces; the number-only edit lets through one leading sign and one
// point; the object saver puts back what a drawing routine changed.

#include "editing/widgets/FontComboBox.h"
#include "editing/widgets/LinkButtons.h"
#include "editing/widgets/NumEdit.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QFontDatabase>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using controlstest::NotingParent;

// ---- Survey button -------------------------------------------------------------------------

TEST(SurveyButton, TellsTheParentAndHandsEachMoveToTheSurveyWindow)
{
    uitest::TestApplication();
    NotingParent bar;
    NotingParent survey;
    auto* button = new CSurveyButton(&bar);
    button->setGeometry(10, 10, 20, 20);
    button->baseX = 100;
    button->baseY = 50;
    button->target = WindowHandle(&survey);
    controlstest::Press(button, QPoint(5, 6));
    EXPECT_EQ(button->pressX, 5);
    EXPECT_EQ(button->pressY, 6);
    controlstest::Move(button, QPoint(8, 2));
    controlstest::Release(button, QPoint(8, 2));
    ASSERT_EQ(bar.noted.size(), 2u);
    EXPECT_EQ(bar.noted[0].message, kSurveyPressed);
    EXPECT_EQ(bar.noted[1].message, kSurveyReleased);
    ASSERT_EQ(survey.noted.size(), 2u);
    EXPECT_EQ(survey.noted[0].message, kSurveyMouseMove);
    EXPECT_EQ(survey.noted[0].lParam, 103 | (46 << 16)) << "the base plus the move since the press";
    EXPECT_EQ(survey.noted[1].message, kSurveyTrack);
    EXPECT_EQ(survey.noted[1].lParam, 1);

    survey.noted.clear();
    button->baseX = 0;
    controlstest::Press(button, QPoint(5, 6));
    controlstest::Move(button, QPoint(1, 6));
    EXPECT_EQ(survey.noted[0].lParam & 0xFFFF, 0xFFFC) << "16-bit words: -4";
}

// ---- Link button ---------------------------------------------------------------------------

class LinkButton : public ::testing::Test {
protected:
    LinkButton()
    {
        uitest::TestApplication();
        parent = std::make_unique<NotingParent>();
        link = new CHyperlinkBtn(parent.get());
        link->setGeometry(0, 0, 300, 24);
        parent->show();
    }

    HINSTANCE Module()
    {
        static HINSTANCE module = [] {
            static const StringResource strings[] = {{501, "色彩"}};
            HINSTANCE m = RegisterStringTable("LinkButtonTest", strings);
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(QColor(200, 0, 0));
            RegisterIconGroup(m, 601, {icon});
            return m;
        }();
        return module;
    }

    // The hot and cold notices posted since the last call, as 'H' and 'C'.
    std::string Notices()
    {
        uitest::RunPending();
        std::string seen;
        for (const auto& n : parent->noted) {
            if (n.message == kLinkHot || n.message == kLinkCold) {
                EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(WindowHandle(link)));
                seen += n.message == kLinkHot ? 'H' : 'C';
            }
        }
        parent->noted.clear();
        return seen;
    }

    std::unique_ptr<NotingParent> parent;
    CHyperlinkBtn* link = nullptr;
};

TEST_F(LinkButton, ANonBoldLinkIsHotOnlyOverItsText)
{
    link->Setup(Module(), 601, 501u, 16, FALSE, FALSE);
    const int extent = link->TextExtent();
    LOGFONT gui{};
    GetDefaultGuiFont(&gui);
    EXPECT_EQ(extent, 16 + QFontMetrics(FontFromLogFont(gui)).horizontalAdvance("色彩") + 15);
    const struct {
        int x;
        bool hot;
    } rows[] = {{10, false}, {19, false}, {20, true}, {extent, true}, {extent + 1, false}, {290, false}};
    for (const auto& row : rows) {
        controlstest::Move(link, QPoint(row.x, 12), Qt::NoButton);
        EXPECT_EQ(link->IsHot(), row.hot) << row.x;
    }
    EXPECT_EQ(Notices(), "HC");
}

TEST_F(LinkButton, ABoldLinkIsHotOverItsWholeWidth)
{
    link->Setup(Module(), 601, std::string("預設值"), 16, TRUE, FALSE);
    controlstest::Move(link, QPoint(2, 12), Qt::NoButton);
    EXPECT_TRUE(link->IsHot());
    controlstest::Move(link, QPoint(298, 12), Qt::NoButton);
    EXPECT_TRUE(link->IsHot());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->IsHot());
    EXPECT_EQ(Notices(), "HC");
}

TEST_F(LinkButton, APressedLinkStaysHotUntilTheRelease)
{
    link->Setup(Module(), 601, 501u, 16, FALSE, FALSE);
    int clicks = 0;
    QObject::connect(link, &QPushButton::clicked, [&] { ++clicks; });
    controlstest::Press(link, QPoint(250, 12));
    controlstest::Release(link, QPoint(250, 12));
    EXPECT_FALSE(link->IsPressed()) << "a press off the hot area does nothing";

    controlstest::Move(link, QPoint(25, 12), Qt::NoButton);
    controlstest::Press(link, QPoint(25, 12));
    EXPECT_TRUE(link->IsPressed());
    EXPECT_EQ(link->DrawState(), 2);
    controlstest::Move(link, QPoint(280, 12));
    EXPECT_TRUE(link->IsHot()) << "moved off the text while pressed";
    controlstest::Move(link, QPoint(320, 12));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_TRUE(link->IsHot()) << "and off the button";
    controlstest::Release(link, QPoint(320, 12));
    EXPECT_FALSE(link->IsHot()) << "released off the link";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Notices(), "HC");

    controlstest::Move(link, QPoint(25, 12), Qt::NoButton);
    controlstest::Press(link, QPoint(25, 12));
    controlstest::Release(link, QPoint(25, 12));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(link->IsHot()) << "released on the link";
}

TEST_F(LinkButton, DrawsItsIconGradientAndText)
{
    link->Setup(Module(), 601, 501u, 16, FALSE, FALSE);
    link->SetBackgroundColors(RGB(255, 255, 255), RGB(0, 0, 255));
    QImage shot = uitest::Grab(link);
    EXPECT_EQ(shot.pixelColor(0, 1), QColor(255, 255, 255)) << "the left colour at the left edge";
    EXPECT_EQ(shot.pixelColor(150, 1), QColor(0, 0, 255)) << "the right colour in the middle band";
    EXPECT_GT(shot.pixelColor(299, 1).red(), 200) << "back to the left colour at the right edge";
    EXPECT_EQ(shot.pixelColor(28, 12), QColor(200, 0, 0)) << "the icon at x = 20, centred";
    link->setEnabled(false);
    shot = uitest::Grab(link);
    const QColor grey = shot.pixelColor(28, 12);
    EXPECT_EQ(grey.red(), grey.green()) << "a disabled link's icon is grey";
}

// ---- Font list -----------------------------------------------------------------------------

TEST(FontComboBox, ListsTheFamiliesAndMarksOutlineFonts)
{
    uitest::TestApplication();
    CFontComboBox combo;
    EXPECT_EQ(combo.GetSelectedFace(), "") << "nothing selected";
    combo.FillFonts();
    ASSERT_EQ(combo.count(), QFontDatabase::families().size());
    const int dejaVu = combo.SelectFace("dejavu sans");
    ASSERT_GE(dejaVu, 0) << "scripts/setup installs DejaVu";
    EXPECT_TRUE(combo.GetSelectedFace().rfind("DejaVu Sans", 0) == 0) << combo.GetSelectedFace();
    EXPECT_EQ(combo.itemData(dejaVu).toInt(), TRUETYPE_FONTTYPE);
    EXPECT_EQ(combo.SelectFace("no such face"), -1);
    EXPECT_EQ(combo.currentIndex(), dejaVu) << "an unknown face keeps the selection";

    // Each item in its own face: the same text drawn in two faces differs.
    const int cjk = combo.SelectFace("Noto Sans CJK");
    ASSERT_GE(cjk, 0) << "scripts/setup installs Noto CJK";
    auto draw = [&](int index) {
        QImage item(200, CFontComboBox::kItemHeight, QImage::Format_RGB32);
        item.fill(Qt::white);
        QPainter painter(&item);
        combo.DrawItem(painter, item.rect(), index, false, false);
        return item;
    };
    const QImage a = draw(dejaVu);
    const QImage b = draw(cjk);
    EXPECT_NE(a, b);
    EXPECT_NE(a.pixelColor(5 + 4, 4 + 1), QColor(Qt::white)) << "the outline mark at (5, 4)";
    QStyleOptionViewItem option;
    EXPECT_EQ(combo.itemDelegate()->sizeHint(option, combo.model()->index(0, 0)).height(), 20);
}

// ---- Number-only edit ----------------------------------------------------------------------

TEST(NumEdit, LetsThroughOneLeadingSignAndOnePoint)
{
    uitest::TestApplication();
    const struct {
        int flags;
        const char* text;
        int selStart, selLength; // a cursor when the length is 0
        char typed;
        bool accepted;
    } rows[] = {
        {3, "12", 1, 0, '-', false},                               // mid-number
        {3, "12", 0, 0, '-', true},                                // at the start
        {3, "-12", 0, 0, '-', false},                              // a sign already
        {3, "-12", 0, 3, '-', true},                               // replacing the whole text
        {2, "12", 0, 0, '-', true},   {1, "12", 0, 0, '-', false}, // no negatives
        {3, "1.2", 3, 0, '.', false},                              // a second point
        {3, "1.2", 0, 2, '.', true},                               // the first one is being replaced
        {2, "12", 2, 0, '.', false},                               // no decimals
        {3, "12", 0, 0, '+', false},                               // always refused
        {3, "12", 2, 0, 'e', false},  {3, "12", 2, 0, ',', false}, {3, "12", 2, 0, '7', true},
        {3, "12", 2, 0, ' ', true},   {3, "12", 2, 0, '"', true},
    };
    for (const auto& row : rows) {
        CNumEdit edit(row.flags);
        edit.setText(row.text);
        if (row.selLength)
            edit.setSelection(row.selStart, row.selLength);
        else
            edit.setCursorPosition(row.selStart);
        const QString before = edit.text();
        controlstest::Type(&edit, QChar(row.typed));
        EXPECT_EQ(edit.text() != before, row.accepted)
            << row.text << " at " << row.selStart << "+" << row.selLength << ": " << row.typed;
    }
    CNumEdit edit(3);
    edit.setText("5");
    edit.setCursorPosition(1);
    controlstest::Type(&edit, '\b');
    EXPECT_EQ(edit.text(), "") << "backspace passes";
}

// ---- Object saver --------------------------------------------------------------------------

TEST(DcObjectSaver, PutsBackWhatChangedOnce)
{
    uitest::TestApplication();
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::blue);
    QFont font("DejaVu Sans", 9);
    painter.setFont(font);
    {
        DcObjectSaver saver(painter);
        painter.setPen(Qt::green);
        painter.setFont(QFont("DejaVu Serif", 20));
        saver.Restore();
        EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
        EXPECT_EQ(painter.font(), font);
        EXPECT_EQ(painter.brush().color(), QColor(Qt::blue));
        painter.setPen(Qt::yellow);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::yellow)) << "disarmed by the first restore";
    {
        DcObjectSaver saver(painter);
        painter.setBrush(Qt::black);
    }
    EXPECT_EQ(painter.brush().color(), QColor(Qt::blue)) << "put back when the saver ends";
}

} // namespace
