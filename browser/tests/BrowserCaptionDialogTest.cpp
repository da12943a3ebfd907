// The caption command over catalogued pictures as the desktop runs it: the real caption
// dialog, answered as a user would, and what the catalogue holds afterwards.

#include "browser/tests/DatabaseTestSupport.h"

#include "browser/BrowserTools.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>

namespace browsertest {
namespace {

class CaptionDialogCommand : public DatabaseFixture {
protected:
    void TearDown() override
    {
        SetDialogShownHook({});
        DatabaseFixture::TearDown();
    }
    // Three catalogued pictures, listed and selected in a frame that runs the desktop's dialogs.
    CBrowser& OpenOnThree()
    {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            paths.push_back(WriteFile(name));
            EXPECT_NE(Entry(paths.back())->GetAssetID(2), 0) << name;
        }
        CBrowser& browser = OpenDatabaseFrame();
        browser.SetTools(MakeDesktopBrowserTools());
        List(browser, Entries(paths), {0, 1, 2});
        Focus(browser, browser.GetFileList());
        return browser;
    }
    std::vector<std::string> Catalogued()
    {
        std::vector<std::string> captions;
        for (const std::string& path : paths)
            captions.push_back(Entry(path)->GetCaption(kLoadCatalogueAgain));
        return captions;
    }

    std::vector<std::string> paths;
};

// Ticking "apply to all" in the first dialog captions all three at once; without it each
// picture gets a dialog and a caption of its own.
TEST_F(CaptionDialogCommand, TheDialogOverThreePicturesCaptionsAllThreeInTheCatalogue)
{
    const struct {
        bool applyToAll;
        std::vector<std::string> typed;
        std::vector<std::string> stored;
    } cases[] = {
        {true, {"Harbour at dawn"}, {"Harbour at dawn", "Harbour at dawn", "Harbour at dawn"}},
        {false, {"one", "二", "three"}, {"one", "二", "three"}},
    };
    CBrowser& browser = OpenOnThree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applyToAll);
        std::vector<std::string> titles, offered;
        SetDialogShownHook([&](HWND dialog) {
            const std::size_t asked = titles.size();
            titles.push_back(GetDlgItemText(dialog, 3417));
            offered.push_back(WidgetFromHandle(GetDlgItem(dialog, 3440))->isHidden() ? "no" : "yes");
            if (asked < c.typed.size())
                SetDlgItemText(dialog, 3315, c.typed[asked].c_str());
            CheckDlgButton(dialog, 3440, c.applyToAll ? BST_CHECKED : BST_UNCHECKED);
            qobject_cast<QAbstractButton*>(WidgetFromHandle(GetDlgItem(dialog, IDOK)))->click();
        });
        browser.RouteCommand(ID_EDIT_SET_CAPTION);
        EXPECT_EQ(titles.size(), c.typed.size());
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.front(), "yes") << "the first of several offers the box";
        EXPECT_EQ(Catalogued(), c.stored);
    }
}

} // namespace
} // namespace browsertest
