// Every dialog, property page and wizard page of the program's windows marks each access key on
// one control only: a letter two controls share reaches one of them from the keyboard, and the
// user cannot tell which. The program's menus are held to the same rule by the frames'
// reachability tests.

#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <utility>

namespace dialog_access_keys_test {

namespace {

TEST(DialogAccessKeys, EveryDialogOfTheProgramGivesEachLetterToOneControl)
{
    uitest::TestApplication();
    const LayoutReport report = CheckRegisteredAccessKeys();
    std::string found;
    for (const std::string& clash : report.faults)
        found += clash + "\n";
    std::cout << LayoutSummary(report);
    EXPECT_EQ(found, "");
}

} // namespace

} // namespace dialog_access_keys_test
