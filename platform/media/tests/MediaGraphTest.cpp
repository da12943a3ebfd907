// Playing short files that ffmpeg makes, with no sound device: the end arrives as a message.
// Skipped with a message where the machine has no media backend or no ffmpeg.

#include "platform/media/MediaGraph.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

class Receiver : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& message) override
    {
        if (message.message == WM_USER + 100)
            codes.push_back(static_cast<long>(message.wParam));
        return 0;
    }
    std::vector<long> codes;
};

class MediaGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        if (!MediaGraph::IsBackendAvailable())
            GTEST_SKIP() << "no media backend on this machine";
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ffmpeg is missing";
    }
    std::string Make(const std::string& name, const std::string& source, std::vector<std::string> codec = {})
    {
        const std::string path = folder_.file(name);
        std::vector<std::string> command = {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
        command.insert(command.end(), codec.begin(), codec.end());
        command.push_back(path);
        EXPECT_EQ(testsupport::RunToolAnswer(command).status, 0) << source;
        return path;
    }
    testsupport::TempDir folder_{"lumvex-media"};
};

TEST_F(MediaGraphTest, ASoundCompletesWithoutASoundDevice)
{
    const std::string sound = Make("beep.wav", "sine=frequency=440:duration=0.3");
    Receiver receiver;
    MediaGraph graph;
    ASSERT_TRUE(graph.Open(sound, nullptr, WindowHandle(&receiver), WM_USER + 100));
    graph.Run();
    ASSERT_TRUE(uitest::RunUntil([&] { return !receiver.codes.empty(); }, 20000));
    EXPECT_EQ(receiver.codes.front(), EC_COMPLETE);
    EXPECT_EQ(graph.GetVideoWindow(), nullptr);
}

TEST_F(MediaGraphTest, AVideoShowsInAChildWindowAndCompletes)
{
    const std::string video = Make("clip.avi", "testsrc=duration=0.5:size=160x120:rate=10", {"-c:v", "mpeg4"});
    Receiver receiver;
    receiver.resize(400, 300);
    receiver.show();
    MediaGraph graph;
    bool sized = false;
    // The handler may ask for the size it is told of (as the slide show does to place the video).
    QSize told;
    graph.SetVideoSizeHandler([&] {
        sized = true;
        told = graph.GetNativeVideoSize();
    });
    ASSERT_TRUE(graph.Open(video, &receiver, WindowHandle(&receiver), WM_USER + 100));
    ASSERT_TRUE(graph.GetVideoWindow());
    EXPECT_EQ(graph.GetVideoWindow()->parentWidget(), &receiver);
    graph.SetVideoRect(QRect(34, 34, 160, 120));
    graph.ShowVideo(true);
    graph.Run();
    ASSERT_TRUE(uitest::RunUntil([&] { return !receiver.codes.empty(); }, 20000));
    EXPECT_EQ(receiver.codes.front(), EC_COMPLETE);
    EXPECT_TRUE(sized);
    EXPECT_EQ(graph.GetNativeVideoSize(), QSize(160, 120));
    EXPECT_EQ(told, QSize(160, 120));
    graph.Close();
    EXPECT_EQ(graph.GetVideoWindow(), nullptr);
}

TEST_F(MediaGraphTest, AFileThatCannotPlayNeverCompletes)
{
    testsupport::TempDir folder("lumvex-media-bad");
    const std::string bad = folder.file("bad.avi");
    { std::ofstream(bad) << "not a video"; }
    Receiver receiver;
    MediaGraph graph;
    EXPECT_TRUE(graph.Open(bad, nullptr, WindowHandle(&receiver), WM_USER + 100));
    graph.Run();
    EXPECT_FALSE(uitest::RunUntil([&] { return !receiver.codes.empty(); }, 1500));
}

}  // namespace
