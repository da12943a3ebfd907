// Scheduled tasks as user units: names as systemd-escape writes them, argument vectors that
// come back word for word, units that systemd-analyze accepts, and the manager requests of
// writing and removing a task. The manager is a fake: nothing here reaches the user's systemd.

#include "platform/service/TimerTasks.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/shell/Shell.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace service {
namespace {

class TimerTasks : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove_all(TimerUnitFolder()); }
    void TearDown() override { std::filesystem::remove_all(TimerUnitFolder()); }

    // A program that exists, so that the verifier finds it.
    std::string Program()
    {
        const std::string path = folder.file("run me");
        std::ofstream(path) << "#!/bin/sh\nexit 0\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    TimerTask Task(std::vector<std::string> arguments)
    {
        TimerTask task;
        task.argv = {Program()};
        task.argv.insert(task.argv.end(), arguments.begin(), arguments.end());
        task.workingDirectory = folder.path();
        task.description = "QOR Task 100%";
        task.scheduled = true;
        task.schedule.kind = TimerSchedule::Weekly;
        task.schedule.weekday = 3;
        task.schedule.hour = 7;
        task.schedule.minute = 5;
        return task;
    }

    testsupport::TempDir folder;
    FakeServices services;
};

TEST_F(TimerTasks, UnitNamesAreTheOnesSystemdEscapeWrites)
{
    for (const std::string name : {"QOR_Holiday sync", "QOR_a/b-c", ".hidden", "QOR_同步化1", "QOR_x\\y:z_w.v",
                                   "QOR_\"quoted\" 'name' $HOME %n"}) {
        SCOPED_TRACE(name);
        std::string escaped;
        ASSERT_TRUE(shell::RunProcessForOutput({"systemd-escape", "--", name}, &escaped));
        EXPECT_EQ(TimerUnitBase(name) + "\n", escaped);
    }
}

TEST_F(TimerTasks, LongNamesStayWithinTheUnitNameLimitAndApart)
{
    std::string first = "QOR_";
    for (int i = 0; i < 66; ++i)
        first += "同";
    const std::string second = first + "x";
    EXPECT_LE(TimerUnitBase(first).size(), 247u);
    EXPECT_NE(TimerUnitBase(first), TimerUnitBase(second));
    // The cut never splits an escape.
    const std::string base = TimerUnitBase(first);
    const std::size_t tail = base.rfind('_');
    EXPECT_EQ(base.substr(tail - 4, 2), "\\x");
}

TEST_F(TimerTasks, CalendarExpressionsRoundTrip)
{
    TimerSchedule daily;
    daily.hour = 23;
    daily.minute = 59;
    TimerSchedule weekly;
    weekly.kind = TimerSchedule::Weekly;
    weekly.weekday = 7;
    TimerSchedule once;
    once.kind = TimerSchedule::Once;
    once.year = 2027;
    once.month = 1;
    once.day = 31;
    once.hour = 8;
    const std::pair<TimerSchedule, std::string> cases[] = {
        {daily, "*-*-* 23:59:00"}, {weekly, "Sun *-*-* 00:00:00"}, {once, "2027-01-31 08:00:00"}};
    for (const auto& [schedule, text] : cases) {
        EXPECT_EQ(CalendarOf(schedule), text);
        TimerSchedule back;
        ASSERT_TRUE(ParseCalendar(text, &back)) << text;
        EXPECT_EQ(back, schedule);
    }
    TimerSchedule unused;
    for (const char* text : {"hourly", "Mon,Tue *-*-* 08:00:00", "*-*-* 24:00:00", "Xyz *-*-* 08:00:00"})
        EXPECT_FALSE(ParseCalendar(text, &unused)) << text;
}

TEST_F(TimerTasks, ArgumentsComeBackWordForWordAndTheUnitsVerify)
{
    const TimerTask task = Task({"schrun ", "a \"quoted\" name.ini", "back\\slash $HOME %n ${X}", "tab\there"});
    const std::string name = "QOR_a \"quoted\" name";
    ASSERT_TRUE(WriteTimerTask(name, task));
    TimerTask back;
    ASSERT_TRUE(ReadTimerTask(name, &back));
    EXPECT_EQ(back.argv, task.argv);
    EXPECT_EQ(back.workingDirectory, task.workingDirectory);
    EXPECT_EQ(back.description, task.description);
    EXPECT_TRUE(back.scheduled);
    EXPECT_EQ(back.schedule, task.schedule);
    EXPECT_EQ(services.requests,
              (std::vector<std::string>{"reload", "enable " + TimerUnitBase(name) + ".timer"}));

    const std::string base = TimerUnitFolder() + "/" + TimerUnitBase(name);
    std::string output;
    EXPECT_TRUE(shell::RunProcessForOutput(
        {"sh", "-c", "systemd-analyze verify --user \"$1\" \"$2\" 2>&1", "verify", base + ".service", base + ".timer"},
        &output))
        << output;
    // Settings it could not read are only warnings.
    EXPECT_EQ(output.find("ignoring"), std::string::npos) << output;
}

TEST_F(TimerTasks, ATaskWithoutScheduleHasNoTimerAndDeleteRemovesBoth)
{
    const std::string name = "QOR_plain";
    TimerTask task = Task({"x.ini"});
    ASSERT_TRUE(WriteTimerTask(name, task));
    task.scheduled = false;
    services.requests.clear();
    ASSERT_TRUE(WriteTimerTask(name, task));
    EXPECT_FALSE(std::filesystem::exists(TimerUnitFolder() + "/QOR_plain.timer"));
    EXPECT_EQ(services.requests, (std::vector<std::string>{"disable QOR_plain.timer", "reload"}));
    TimerTask back;
    ASSERT_TRUE(ReadTimerTask(name, &back));
    EXPECT_FALSE(back.scheduled);

    task.scheduled = true;
    ASSERT_TRUE(WriteTimerTask(name, task));
    services.requests.clear();
    EXPECT_TRUE(DeleteTimerTask(name));
    EXPECT_FALSE(TimerTaskExists(name));
    EXPECT_FALSE(std::filesystem::exists(TimerUnitFolder() + "/QOR_plain.timer"));
    EXPECT_EQ(services.requests, (std::vector<std::string>{"disable QOR_plain.timer", "reload"}));
    // Nothing to remove is no failure and asks nothing.
    services.requests.clear();
    EXPECT_TRUE(DeleteTimerTask(name));
    EXPECT_TRUE(services.requests.empty());
}

TEST_F(TimerTasks, RefusesWhatAUnitCannotHoldAndFilesItDidNotWrite)
{
    TimerTask relative = Task({});
    relative.argv = {"lumvex-sync"};
    TimerTask lineEnd = Task({});
    lineEnd.workingDirectory = "/tmp/a\nExecStartPre=/bin/rm";
    for (const TimerTask& task : {relative, lineEnd, TimerTask{}})
        EXPECT_FALSE(WriteTimerTask("QOR_bad", task));
    EXPECT_FALSE(TimerTaskExists("QOR_bad"));

    std::filesystem::create_directories(TimerUnitFolder());
    std::ofstream(TimerUnitFolder() + "/QOR_other.service") << "[Service]\nExecStart=\"/bin/true\"\n";
    TimerTask read;
    EXPECT_FALSE(ReadTimerTask("QOR_other", &read));
}

} // namespace
} // namespace service
