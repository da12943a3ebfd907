// The user's systemd through systemctl: a stand-in systemctl records its arguments and answers
// as the case says, so the mapping of states, start types and requests is checked without a
// session bus.

#include "platform/service/Services.h"
#include "platform/service/testing/FakeServices.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace service {
namespace {

class SystemctlStandIn : public ::testing::Test {
protected:
    // The stand-in prints answer and exits with status for every call, logging its arguments.
    void Answer(const std::string& answer, int status)
    {
        const std::string program = folder.file("systemctl");
        std::ofstream script(program);
        script << "#!/bin/sh\n"
               << "echo \"$*\" >> '" << folder.file("log") << "'\n"
               << "printf '%s' '" << answer << "'\n"
               << "exit " << status << "\n";
        script.close();
        chmod(program.c_str(), 0755);
        systemd = SystemdUserServices(program);
    }

    std::string Log()
    {
        std::ifstream in(folder.file("log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TempDir folder;
    SystemdUserServices systemd{"/nonexistent/systemctl"};
};

TEST(ServiceUnitName, IsLowerCaseWithEveryOtherByteADash)
{
    EXPECT_EQ(UnitName("Lumvex Share"), "lumvex-share.service");
    EXPECT_EQ(UnitName("a/../b"), "a----b.service");
}

TEST_F(SystemctlStandIn, IsActiveWordsMapToServiceStates)
{
    const struct {
        const char* word;
        int status;
        DWORD state;
    } cases[] = {
        {"active\n", 0, SERVICE_RUNNING},
        {"reloading\n", 0, SERVICE_RUNNING},
        {"activating\n", 3, SERVICE_START_PENDING},
        {"deactivating\n", 3, SERVICE_STOP_PENDING},
        {"inactive\n", 3, SERVICE_STOPPED},
        {"failed\n", 3, SERVICE_STOPPED},
        {"maintenance\n", 3, SERVICE_STATE_UNKNOWN},
    };
    for (const auto& c : cases) {
        Answer(c.word, c.status);
        DWORD state = 99;
        ASSERT_TRUE(systemd.QueryState("Lumvex Share", &state)) << c.word;
        EXPECT_EQ(state, c.state) << c.word;
    }
    EXPECT_NE(Log().find("--user is-active -- lumvex-share.service"), std::string::npos) << Log();
    Answer("", 1);
    DWORD state = 99;
    EXPECT_FALSE(systemd.QueryState("Lumvex Share", &state));
}

TEST_F(SystemctlStandIn, InstalledIsAKnownUnit)
{
    Answer("loaded\n", 0);
    EXPECT_TRUE(systemd.IsInstalled("Lumvex Share"));
    Answer("masked\n", 0);
    EXPECT_TRUE(systemd.IsInstalled("Lumvex Share"));
    Answer("not-found\n", 0);
    EXPECT_FALSE(systemd.IsInstalled("Lumvex Share"));
    Answer("", 1);
    EXPECT_FALSE(systemd.IsInstalled("Lumvex Share"));
    EXPECT_FALSE(systemd.IsAvailable());
    EXPECT_FALSE(SystemdUserServices("/nonexistent/systemctl").IsAvailable());
}

TEST_F(SystemctlStandIn, StartTypesAndRequestsBecomeUnitCommands)
{
    Answer("", 0);
    EXPECT_TRUE(systemd.SetStartType("Lumvex Share", SERVICE_AUTO_START));
    EXPECT_TRUE(systemd.SetStartType("Lumvex Share", SERVICE_DEMAND_START));
    EXPECT_TRUE(systemd.SetStartType("Lumvex Share", SERVICE_DISABLED));
    EXPECT_FALSE(systemd.SetStartType("Lumvex Share", 1));
    EXPECT_TRUE(systemd.Start("Lumvex Share"));
    EXPECT_TRUE(systemd.Stop("Lumvex Share"));
    EXPECT_EQ(Log(), "--user unmask -- lumvex-share.service\n"
                     "--user enable -- lumvex-share.service\n"
                     "--user unmask -- lumvex-share.service\n"
                     "--user disable -- lumvex-share.service\n"
                     "--user mask -- lumvex-share.service\n"
                     "--user start --no-block -- lumvex-share.service\n"
                     "--user stop --no-block -- lumvex-share.service\n");
    Answer("", 1);
    EXPECT_FALSE(systemd.Start("Lumvex Share"));
}

TEST(ServiceStartType, NeedsTheManagerAndTheService)
{
    FakeServices fake;
    EXPECT_FALSE(SetServiceStartType("Lumvex Share", SERVICE_DISABLED));
    fake.Add("Lumvex Share");
    EXPECT_TRUE(SetServiceStartType("Lumvex Share", SERVICE_DISABLED));
    EXPECT_EQ(fake.Find("Lumvex Share")->startType, DWORD{SERVICE_DISABLED});
    EXPECT_FALSE(fake.Start("Lumvex Share")) << "a disabled service does not start";
    fake.available = false;
    EXPECT_FALSE(SetServiceStartType("Lumvex Share", SERVICE_AUTO_START));
}

} // namespace
} // namespace service
