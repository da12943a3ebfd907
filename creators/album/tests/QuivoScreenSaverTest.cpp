// The user's choice of screen saver: the own saver set and cleared by the dialog's box, another
// saver left alone, the comparison blind to case.

#include "creators/album/QuivoScreenSaver.h"

#include "core/RegKey.h"
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cctype>
#include <memory>
#include <string>

namespace {

std::string StoredSaver()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop");
    std::unique_ptr<char[]> value(key.ReadString("SCRNSAVE.EXE"));
    return value ? std::string(value.get()) : std::string("<none>");
}

TEST(QuivoScreenSaver, TheBoxSetsOrClearsOnlyTheOwnSaver)
{
    struct Case {
        const char* what;
        std::string before;
        bool useOwn;
        std::string after;
    };
    const std::string own = OwnScreenSaverPath();
    std::string upper = own;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const Case cases[] = {
        {"checked sets the own saver", "/usr/lib/other.scr", true, own},
        {"unchecked clears the own saver", own, false, ""},
        {"unchecked clears it in another case", upper, false, ""},
        {"unchecked leaves another saver", "/usr/lib/other.scr", false, "/usr/lib/other.scr"},
        {"unchecked leaves no saver as it is", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetSystemScreenSaver(c.before));
        EXPECT_EQ(IsOwnScreenSaverActive(), c.before == own || c.before == upper);
        ApplyScreenSaverChoice(c.useOwn);
        EXPECT_EQ(StoredSaver(), c.after);
    }
}

TEST(QuivoScreenSaver, XScreenSaverIsToldWhereItsSettingsExist)
{
    const std::string file = shell::XScreenSaverSettingsFile();
    std::filesystem::remove(file);
    ApplyScreenSaverChoice(true);
    EXPECT_FALSE(std::filesystem::exists(file));
    std::ofstream(file) << "mode:\t\trandom\n";
    ApplyScreenSaverChoice(true);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("mode:\t\tone"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(OwnScreenSaverPath() + " -root"), std::string::npos);
    ApplyScreenSaverChoice(false);
    std::stringstream after;
    after << std::ifstream(file).rdbuf();
    EXPECT_NE(after.str().find("mode:\t\toff"), std::string::npos) << after.str();
    std::filesystem::remove(file);
}

TEST(QuivoScreenSaver, TheOwnSaverAndTheListLiveWhereTheyBelong)
{
    EXPECT_EQ(OwnScreenSaverPath().substr(OwnScreenSaverPath().size() - 11), "/Lumvex.scr");
    const std::string data = QuivoDataPath();
    ASSERT_FALSE(data.empty());
    EXPECT_NE(data.find("/Qor Systems/quivo.data"), std::string::npos);
}

} // namespace
