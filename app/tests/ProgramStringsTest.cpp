// The program, the browser, the viewer and the libraries below them extend one string table.
// An id that two of them give different texts makes one of them show the other's text (the
// command line's "path too long" message read "檔案清單工具列" once a browser had opened). The
// program's own messages must keep their texts whatever opens after it.

#include "app/tests/AppTestSupport.h"

#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

class ProgramStrings : public apptest::AppFixture {};

TEST_F(ProgramStrings, NoOtherPartGivesTheProgramsMessagesAnotherText)
{
    const std::set<UINT> messages = {IDS_MAILBOX_BUSY,        IDS_SYSTEM_ERROR,         IDS_SYNC_NEEDS_FOLDER,
                                     IDS_PRINT_NEEDS_FILE,    IDS_CANNOT_OPEN,          IDS_SYNC_FOLDER_MISSING,
                                     IDS_PATH_TOO_LONG,       IDS_QUOTE_IN_ARGUMENT,    IDS_ASSOCIATION_OFFER,
                                     IDS_ASSOCIATION_DONT_ASK, IDS_ASSOCIATION_FAILED,  IDS_COMPONENT_UPDATE,
                                     IDS_UPGRADE_OFFER,       IDS_UPDATE_OFFER,         IDS_CANNOT_CONNECT_CATALOGUE,
                                     IDS_HAND_OVER_FAILED,    IDS_LAST_RUN_FAILED};
    Start();
    app->OpenBrowser(nullptr);
    app->OpenViewer(true)->Show();
    uitest::RunPending();
    std::ostringstream clashes;
    for (const StringClash& clash : StringTableClashes()) {
        if (clash.module == "Lumvex7" && messages.count(clash.id))
            clashes << clash.id << ": \"" << clash.earlier << "\" then \"" << clash.later << "\"\n";
    }
    EXPECT_EQ(clashes.str(), "");
}

} // namespace
