#include "photoeditor/RequestChannel.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace request_channel_test {

namespace {

class RecordingHost : public ICommandLineHost {
public:
    void OpenStartWindow() override { ++startWindows; }
    void OpenPath(const std::string& path, int temporary) override { opened.push_back(path); }
    void OpenFileList(const std::string&, int) override {}
    void CloseAllWindows() override { ++closeAll; }
    bool IsArchiveFile(const std::string&) override { return false; }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    std::string ListFileFolder() override { return std::string(); }

    int startWindows = 0;
    int closeAll = 0;
    std::vector<std::string> opened;
    std::vector<std::string> warnings;
};

// The hand-over blocks as a later start does, so it runs beside the event loop.
bool HandOverBeside(const std::string& line, const std::string& folder)
{
    auto result = std::async(std::launch::async, [&] { return HandOverCommandLine(line, folder); });
    EXPECT_TRUE(uitest::RunUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                 5000));
    return result.get();
}

TEST(RequestChannel, HandOverCarriesTheSendersFolder)
{
    uitest::TestApplication();
    testsupport::TempDir dir("pe-channel");
    std::ofstream(dir.file("a b.jpg")) << "x";
    RecordingHost host;
    RequestServer server(host);
    ASSERT_EQ(server.Start(), ERROR_SUCCESS);
    RequestServer second(host);
    EXPECT_EQ(second.Start(), ERROR_ALREADY_EXISTS);

    EXPECT_TRUE(HandOverBeside("\"a b.jpg\"", dir.path()));
    EXPECT_EQ(host.opened, std::vector<std::string>{dir.file("a b.jpg")});
    EXPECT_TRUE(HandOverBeside("/kill", dir.path()));
    EXPECT_EQ(host.closeAll, 1);
}

TEST(RequestChannel, NothingListeningGivesUpAfterItsAttempts)
{
    EXPECT_FALSE(HandOverCommandLine("x", "/", 2, 10));
}

TEST(RequestChannel, ServerStopsAndAnotherMayStart)
{
    uitest::TestApplication();
    RecordingHost host;
    {
        RequestServer server(host);
        ASSERT_EQ(server.Start(), ERROR_SUCCESS);
    }
    RequestServer next(host);
    EXPECT_EQ(next.Start(), ERROR_SUCCESS);
}

} // namespace

} // namespace request_channel_test
