// A program ended from outside in the middle of a decode by the standard plug-in (a logout, the
// out-of-memory killer) leaves the call in the journal. The next program that starts over the
// same journal blames that picture alone, as a fault's quarantine does: unattended (as the
// browser runs) without a question, else after the user's answer. The standard plug-in is never
// put aside for it, and every other picture still opens.

#include "platform/ui/TestHarness.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/KilledChild.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include "core/RegKey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A decode that reaches its first rows and is killed there.
void DecodeAndBeKilled(const std::string& plugIns, const std::string& journal, const std::string& picture,
                       testsupport::KilledChild& killed)
{
    auto manager = plugintest::StartPlugInManager(plugIns, journal, {LUMVEX_QORSTD_MODULE});
    if (!manager || manager->ScanFolders(LVX_FAMILY_DECODER) != 1)
        killed.Ended(false);
    Image image(*manager, picture.c_str());
    DecodeOptions options;
    options.progress = [](void* context, int32_t, int32_t) -> int32_t {
        static_cast<testsupport::KilledChild*>(context)->Reached(true);
        return 1;
    };
    options.progressContext = &killed;
    image.Decode(options);
    killed.Ended(false);
}

// The next program's manager over the same plug-in folder and journal; the question, if any,
// answered as the user would.
std::unique_ptr<PlugInManager> StartAgain(const std::string& plugIns, const std::string& journal, bool unattended,
                                          bool yes, std::vector<std::string>* asked)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
    key.WriteString("PIFolderV2", plugIns.c_str());
    auto manager = std::make_unique<PlugInManager>();
    manager->SetJournalFolder(journal);
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    EXPECT_TRUE(manager->Init(host));
    if (unattended)
        manager->BeginUnattended();
    manager->GetQuarantine().SetAskHook([yes, asked](const char* name) {
        asked->push_back(name);
        return yes;
    });
    EXPECT_EQ(manager->ScanFolders(LVX_FAMILY_DECODER), 1);
    return manager;
}

bool Opens(PlugInManager& manager, const std::string& path)
{
    Image image(manager, path.c_str());
    return image.CanOpen() != 0;
}

TEST(CallLeftUnfinished, TheNextStartBlamesThatPictureAloneAndEveryOtherPictureOpens)
{
    uitest::TestApplication();
    testsupport::TempDir work("unfinished-pictures");
    const std::string killedOn = work.file("killed.jpg");
    const std::string other = work.file("other.jpg");
    testsupport::RunToolAnswer({"convert", "-size", "320x240", "plasma:", killedOn});
    testsupport::RunToolAnswer({"convert", "-size", "64x48", "xc:teal", other});

    struct Case {
        const char* name;
        bool unattended;
        bool yes; // the user's answer, when asked
        bool asked;
        bool putAside;
    };
    const Case cases[] = {
        {"unattended, as the browser runs", true, false, false, true},
        {"the user keeps it", false, false, true, false},
        {"the user puts it aside", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir plugIns("unfinished-plugins");
        testsupport::TempDir journal("unfinished-journal");
        testsupport::KilledChild killed;
        ASSERT_TRUE(killed.Ready());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            DecodeAndBeKilled(plugIns.path(), journal.path(), killedOn, killed);
        killed.KillWhenTold(child);

        std::vector<std::string> asked;
        std::unique_ptr<PlugInManager> manager =
            StartAgain(plugIns.path(), journal.path(), c.unattended, c.yes, &asked);
        EXPECT_EQ(asked, c.asked ? std::vector<std::string>{"killed.jpg"} : std::vector<std::string>{});
        EXPECT_EQ(Opens(*manager, killedOn), !c.putAside);
        EXPECT_TRUE(Opens(*manager, other));
        Table<ID_PlugIn> decoders;
        manager->GetDecoders(decoders);
        ASSERT_EQ(decoders.GetCount(), 1);
        EXPECT_TRUE(decoders[0]->IsEnabled()) << "the standard plug-in is never put aside for it";
        EXPECT_EQ(manager->GetQuarantine().GetFiles(),
                  c.putAside ? std::vector<std::string>{killedOn} : std::vector<std::string>{});
        manager->GetQuarantine().RemoveFile(killedOn); // each case starts with none
    }
}

} // namespace
