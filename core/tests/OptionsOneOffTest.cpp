// One-off viewer values (command-line switches): seen while the window lives, never stored.

#include "core/OptionsViewer.h"
#include "core/tests/OptionsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace optionstest;

DWORD Stored(const char* name)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    return key.ReadDword(name, 12345);
}

TEST_F(OptionsStore, AOneOffValueIsSeenButTheStoredOneIsSaved)
{
    Put("ViewerSSSequenceMode", 1);
    Put("ViewerFullScreenMode", 0);
    {
        CViewerOptions options(kOptionsKeyPath);
        options.SetOneOff(&CViewerOptions::ssSequenceMode, 2);
        options.SetOneOff(&CViewerOptions::fullScreenMode, 1);
        options.SetOneOff(&CViewerOptions::ssSequenceMode, 0); // a later switch replaces it
        options.ssFlipDelay = 900;                             // an ordinary change
        EXPECT_EQ(options.ssSequenceMode, 0);
        options.Save();
        EXPECT_EQ(options.ssSequenceMode, 0); // still in force after saving
        EXPECT_EQ(options.fullScreenMode, 1);
        EXPECT_EQ(Stored("ViewerSSSequenceMode"), 1u);
        options.Load(); // a reload keeps it too
        EXPECT_EQ(options.ssSequenceMode, 0);
    } // the destructor saves
    EXPECT_EQ(Stored("ViewerSSSequenceMode"), 1u);
    EXPECT_EQ(Stored("ViewerFullScreenMode"), 0u);
    EXPECT_EQ(Stored("ViewerSSFlipDelay"), 900u);
}

TEST_F(OptionsStore, AValueChangedAfterItsOneOffIsTheUsersAndSaved)
{
    Put("ViewerSSAuto", 1);
    {
        CViewerOptions options(kOptionsKeyPath);
        options.SetOneOff(&CViewerOptions::ssAuto, 2);
        options.ssAuto = 0; // the user's choice in the options
        options.Save();
        EXPECT_EQ(Stored("ViewerSSAuto"), 0u);
        options.Load();
        EXPECT_EQ(options.ssAuto, 0);
        // A new one-off after the user's change keeps the user's value stored.
        options.SetOneOff(&CViewerOptions::ssAuto, 2);
    }
    EXPECT_EQ(Stored("ViewerSSAuto"), 0u);
}

} // namespace
