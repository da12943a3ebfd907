// The framework's profile keeps typed values under the program's key, and a module's pictures
// are found by resource id.

#include "platform/settings/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(Profile, KeepsNumbersAndTextsUnderTheProgramsKey)
{
    Application& app = uitest::TestApplication();
    app.SetRegistryKey("Qor Systems");
    app.SetProfileName("Lumvex");
    EXPECT_EQ(app.ProfileSectionPath("Tip"), "Software\\Qor Systems\\Lumvex\\Tip");
    EXPECT_EQ(app.GetProfileInt("Tip", "StartUp", 7), 7u);
    EXPECT_EQ(app.GetProfileString("Tip", "TimeStamp", "none"), "none");
    ASSERT_TRUE(app.WriteProfileInt("Tip", "StartUp", 1));
    ASSERT_TRUE(app.WriteProfileString("Tip", "TimeStamp", "Mon Jun  3 10:00:00 2024"));
    EXPECT_EQ(app.GetProfileInt("Tip", "StartUp", 7), 1u);
    EXPECT_EQ(app.GetProfileString("Tip", "TimeStamp", ""), "Mon Jun  3 10:00:00 2024");
    EXPECT_EQ(app.GetProfileInt("Tip", "TimeStamp", 5), 5u) << "a text does not read as a number";
    EXPECT_EQ(app.GetProfileString("Tip", "StartUp", "x"), "x") << "nor a number as a text";

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\Tip", KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "StartUp", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD{REG_DWORD});
    RegCloseKey(key);

    app.SetRegistryKey(nullptr);
    app.SetProfileName(nullptr);
    EXPECT_EQ(app.ProfileSectionPath("Tip"), "Software\\" + app.applicationName().toStdString() + "\\Tip");
}

QImage Filled(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(Pictures, IconGroupsAndBitmapsAreFoundById)
{
    uitest::TestApplication();
    HINSTANCE module = RegisterStringTable("PicturesTest", nullptr, 0);
    RegisterIconGroup(module, 10, {Filled(16, Qt::red), Filled(32, Qt::blue)});
    RegisterBitmap(module, 20, Filled(8, Qt::green));
    EXPECT_EQ(IconGroupImages(module, 10).size(), 2u);
    EXPECT_TRUE(IconGroupImages(module, 11).empty());
    EXPECT_EQ(LoadIconImage(module, 10, 32, 32).pixelColor(0, 0), QColor(Qt::blue));
    const QImage scaled = LoadIconImage(module, 10, 20, 20);
    EXPECT_EQ(scaled.size(), QSize(20, 20));
    EXPECT_EQ(scaled.pixelColor(10, 10), QColor(Qt::red)) << "the nearest size, scaled";
    EXPECT_TRUE(LoadIconImage(module, 11, 16, 16).isNull());
    EXPECT_EQ(LoadBitmapResource(module, 20).size(), QSize(8, 8));
    EXPECT_TRUE(LoadBitmapResource(module, 21).isNull());

    // A theme's icon stands in for the bundled pictures only where the theme has it.
    RegisterIconGroup(module, 12, {Filled(16, Qt::red)}, "no-such-icon-in-any-theme");
    EXPECT_EQ(IconGroupImages(module, 12).front().pixelColor(0, 0), QColor(Qt::red));

    for (UINT id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
        EXPECT_FALSE(LoadSystemIcon(id).isNull()) << id;
    EXPECT_TRUE(LoadSystemIcon(32517).isNull());
}

}  // namespace
