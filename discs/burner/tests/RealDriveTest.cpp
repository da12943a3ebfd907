// Checks against a real drive, where the machine has one with a disc in it; skipped elsewhere.

#include "discs/burner/BurnerWrapper.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace {

constexpr char kDrive[] = "/dev/sr0";

// "0  -dev '/dev/sr0' rwrw-- :  'VENDOR  ' 'PRODUCT   '" gives "VENDOR PRODUCT".
std::string XorrisoDriveName(const std::string& devices)
{
    std::istringstream lines(devices);
    std::string line;
    const std::regex pattern(R"(-dev '([^']*)'.*:\s*'([^']*)'\s*'([^']*)')");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, pattern) || match[1] != kDrive)
            continue;
        auto trim = [](std::string text) {
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return text;
        };
        const std::string vendor = trim(match[2]), product = trim(match[3]);
        return vendor.empty() ? product : vendor + " " + product;
    }
    return {};
}

std::set<DWORD> XorrisoSpeedCodes(const std::string& listing, bool dvd)
{
    std::set<DWORD> codes;
    const std::regex pattern(R"(Write speed\s*[LH]?\s*:\s*([0-9]+)k)");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), pattern); it != std::sregex_iterator(); ++it)
        codes.insert(disc::SpeedCodeFromRate(std::stoi((*it)[1]), dvd));
    codes.erase(0);
    return codes;
}

} // namespace

TEST(RealDrive, NameAndSpeedsMatchXorriso)
{
    if (access(kDrive, R_OK | W_OK) != 0)
        GTEST_SKIP() << "no writable " << kDrive;
    const std::string name = XorrisoDriveName(testsupport::RunToolAnswer({"xorriso", "-devices"}).output);
    const std::string listing = testsupport::RunToolAnswer({"xorriso", "-outdev", kDrive, "-list_speeds"}).output;
    ASSERT_FALSE(name.empty());

    CBurnerWrapper burner;
    CBurnerWrapper::DeviceList writers;
    ASSERT_TRUE(burner.EnumerateDevices(writers, false));
    auto found = std::find_if(writers.begin(), writers.end(), [&](const auto& w) { return w.name == name; });
    ASSERT_NE(found, writers.end()) << name;
    ASSERT_TRUE(burner.SelectDevice(found->deviceIndex, false, false)) << burner.LastError;
    if (!burner.LoadMedium())
        GTEST_SKIP() << "no disc in " << kDrive << " (" << burner.LastError << ")";
    int dvd = 0;
    ASSERT_TRUE(burner.IsDvdMedium(&dvd));
    std::vector<DWORD> speeds;
    ASSERT_TRUE(burner.GetWriteSpeeds(speeds));
    EXPECT_EQ(std::set<DWORD>(speeds.begin(), speeds.end()), XorrisoSpeedCodes(listing, dvd != 0));
    EXPECT_TRUE(burner.ReleaseMedium());
}
