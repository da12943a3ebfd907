// The program, the browser, the viewer and the libraries below them extend one string table.
// An id that two of them give different texts makes one of them show the other's text (the
// command line's "path too long" message read "檔案清單工具列" once a browser had opened).

#include "app/tests/AppTestSupport.h"

#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class ProgramStrings : public AppFixture {};

TEST_F(ProgramStrings, NoIdOfTheProgramsTableHasTwoTexts)
{
    Start();
    app->OpenBrowser(nullptr);
    app->OpenViewer(true)->Show();
    uitest::RunPending();
    std::ostringstream clashes;
    for (const StringClash& clash : StringTableClashes()) {
        if (clash.module == "Lumvex7")
            clashes << clash.id << ": \"" << clash.earlier << "\" then \"" << clash.later << "\"\n";
    }
    EXPECT_EQ(clashes.str(), "");
}

} // namespace
