#include "ComposerFixture.h"

#include "printlayout/composer/HandOver.h"
#include "printlayout/testing/StandInCaller.h"

#include <QLabel>
#include <QtEndian>

using composertest::CallerNumber;
using composertest::ComposerCase;
using composertest::PageText;
using composertest::PumpUntil;
using printlayouttest::StandInCaller;

namespace {

std::string HandOverLine(long caller)
{
    return "-C" + std::to_string(caller) + " -E";
}

class HandOver : public ComposerCase {};

TEST_F(HandOver, AcceptReturnsTheEditedPageThenTheResult)
{
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "after a save" : "without a save");
        StandInCaller caller(CallerNumber(saved ? 1 : 2));
        ASSERT_TRUE(caller.IsListening());
        ASSERT_TRUE(Start(HandOverLine(caller.Number())));
        ASSERT_TRUE(caller.WaitForFrames(1));
        EXPECT_EQ(caller.Frames()[0].message, WM_TC_HANDOVER);
        EXPECT_EQ(caller.Frames()[0].lParam, 3);
        EXPECT_NE(caller.Frames()[0].wParam, 0);

        const std::string page = PageText();
        ASSERT_FALSE(page.empty());
        ASSERT_TRUE(caller.SendPage(page));
        CChildFrame* child = WaitForPageWindow();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->Document().GetTitle(), "調整頁面");
        EXPECT_TRUE(child->isMaximized());
        EXPECT_FALSE(child->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_NE(Frame()->PaneLabel(3)->text().indexOf(QStringLiteral("直印")), -1);
        if (saved) {
            ASSERT_TRUE(child->Document().DoSave(folder.file("adjusted"), true));
        }

        Frame()->RouteCommand(ID_TC_ACCEPT);
        WaitForFrameGone();
        ASSERT_TRUE(caller.WaitForFrames(3));
        const HandOverFrame& back = caller.Frames()[1];
        EXPECT_EQ(back.message, WM_COPYDATA);
        EXPECT_EQ(back.dataKind, HANDOVER_PAGE_OUT);
        EXPECT_EQ(back.text, page + '\0');
        EXPECT_EQ(caller.Frames()[2].message, WM_TC_HANDOVER);
        EXPECT_EQ(caller.Frames()[2].lParam, saved ? 2 : 1);
        app.reset();
    }
}

TEST_F(HandOver, AcceptWithoutPageAndCancelSendNoText)
{
    for (const UINT command : {UINT(ID_TC_ACCEPT), UINT(ID_TC_EXIT)}) {
        StandInCaller caller(CallerNumber(command == ID_TC_ACCEPT ? 3 : 4));
        ASSERT_TRUE(Start(HandOverLine(caller.Number())));
        ASSERT_TRUE(caller.WaitForFrames(1));
        if (command == ID_TC_EXIT) {
            ASSERT_TRUE(caller.SendPage(PageText()));
            ASSERT_NE(WaitForPageWindow(), nullptr);
        }
        Frame()->RouteCommand(command);
        WaitForFrameGone();
        ASSERT_TRUE(caller.WaitForFrames(2));
        EXPECT_EQ(caller.Frames().size(), 2u);
        EXPECT_EQ(caller.Frames()[1].message, WM_TC_HANDOVER);
        EXPECT_EQ(caller.Frames()[1].lParam, 1);
        app.reset();
    }
}

TEST_F(HandOver, ClosingThePageWindowClosesTheProgramWithoutSending)
{
    StandInCaller caller(CallerNumber(10));
    ASSERT_TRUE(Start(HandOverLine(caller.Number())));
    ASSERT_TRUE(caller.WaitForFrames(1));
    ASSERT_TRUE(caller.SendPage(PageText()));
    CChildFrame* child = WaitForPageWindow();
    ASSERT_NE(child, nullptr);
    child->close();
    WaitForFrameGone();
    ASSERT_TRUE(caller.WaitForFrames(2));
    EXPECT_EQ(caller.Frames().size(), 2u);
    EXPECT_EQ(caller.Frames()[1].message, WM_TC_HANDOVER);
    EXPECT_EQ(caller.Frames()[1].lParam, 1);
}

TEST_F(HandOver, OnlyPageTextsOpenWindows)
{
    StandInCaller caller(CallerNumber(11));
    ASSERT_TRUE(Start(HandOverLine(caller.Number())));
    ASSERT_TRUE(caller.WaitForFrames(1));
    HandOverFrame other;
    other.message = WM_COPYDATA;
    other.dataKind = HANDOVER_PAGE_OUT;
    other.text = PageText();
    ASSERT_TRUE(caller.SendRaw(EncodeHandOverFrame(other)));
    ASSERT_TRUE(caller.SendPage("<NotAPage"));
    ASSERT_TRUE(caller.SendPage(PageText()));
    ASSERT_NE(WaitForPageWindow(), nullptr);
    EXPECT_EQ(Frame()->Children().size(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(HandOver, WithoutCallerNothingIsSent)
{
    StandInCaller caller(CallerNumber(5));
    ASSERT_TRUE(Start("-E"));
    EXPECT_EQ(app->Channel(), nullptr);
    ASSERT_TRUE(Frame());
    Frame()->RouteCommand(ID_TC_ACCEPT);
    WaitForFrameGone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(caller.Frames().empty());
}

TEST_F(HandOver, TextIsCutAtItsFirstZeroByte)
{
    StandInCaller caller(CallerNumber(6));
    ASSERT_TRUE(Start(HandOverLine(caller.Number())));
    ASSERT_TRUE(caller.WaitForFrames(1));
    // What follows the zero would not parse as part of the page.
    ASSERT_TRUE(caller.SendPage(PageText() + std::string(1, '\0') + "<trailing>"));
    EXPECT_NE(WaitForPageWindow(), nullptr);
}

TEST_F(HandOver, OversizedTextIsRefusedAndTheChannelDropped)
{
    StandInCaller caller(CallerNumber(7));
    ASSERT_TRUE(Start(HandOverLine(caller.Number())));
    ASSERT_TRUE(caller.WaitForFrames(1));
    HandOverFrame frame;
    frame.message = WM_COPYDATA;
    frame.dataKind = HANDOVER_PAGE_IN;
    QByteArray bytes = EncodeHandOverFrame(frame);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(kMaxHandOverText + 1), bytes.data() + 24);
    ASSERT_TRUE(caller.SendRaw(bytes));
    EXPECT_TRUE(PumpUntil([this] { return !app->Channel()->IsConnected(); }));
    EXPECT_EQ(Frame()->ActiveChild(), nullptr);
}

TEST(HandOverFrames, DecodeWaitsForWholeFramesAndRefusesLongLengths)
{
    HandOverFrame frame;
    frame.message = WM_COPYDATA;
    frame.dataKind = HANDOVER_PAGE_OUT;
    frame.wParam = -5;
    frame.lParam = 1LL << 40;
    frame.text = std::string("a\0b", 3);
    QByteArray bytes = EncodeHandOverFrame(frame) + EncodeHandOverFrame(HandOverFrame{});
    QByteArray partial = bytes.left(30);
    HandOverFrame read;
    EXPECT_EQ(DecodeHandOverFrame(partial, &read), FrameRead::NeedMore);
    ASSERT_EQ(DecodeHandOverFrame(bytes, &read), FrameRead::Frame);
    EXPECT_EQ(read.message, frame.message);
    EXPECT_EQ(read.dataKind, frame.dataKind);
    EXPECT_EQ(read.wParam, frame.wParam);
    EXPECT_EQ(read.lParam, frame.lParam);
    EXPECT_EQ(read.text, frame.text);
    EXPECT_EQ(DecodeHandOverFrame(bytes, &read), FrameRead::Frame);
    EXPECT_TRUE(bytes.isEmpty());

    QByteArray huge = EncodeHandOverFrame(HandOverFrame{});
    qToLittleEndian<std::uint32_t>(0xFFFFFFFFu, huge.data() + 24);
    EXPECT_EQ(DecodeHandOverFrame(huge, &read), FrameRead::Refused);
}

} // namespace
