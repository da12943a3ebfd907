// The plug-in settings sheet, the quarantine dialog and the fault dialog over test decoders:
// which pages show, what a check box and Cancel leave, orders kept by OK across a restart,
// and what "是" with and without "永遠停用" keeps.

#include "plugins/host/PlugInSettings.h"
#include "core/RegKey.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "platform/ui/TestLayout.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace plug_in_settings_test {

namespace {

std::string Module(const char* name)
{
    return std::string(LUMVEX_TEST_PLUGIN_DIR) + "/" + name + ".zpm";
}

class PlugInSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        const std::string good = Module("IDP_Good"), other = Module("IDP_Other"), camera = Module("DC_Camera");
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {good.c_str(), other.c_str(), camera.c_str()});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        manager_->WriteInfoCaches(PlugInManager::kAllFamilies);
    }

    // A manager started again over the same settings, as at the next start.
    void Restart()
    {
        manager_.reset();
        manager_ = std::make_unique<PlugInManager>();
        manager_->SetJournalFolder(journal_.path());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        ASSERT_TRUE(manager_->Init(host));
        manager_->BeginUnattended();
        manager_->ScanFolders(PlugInManager::kAllFamilies);
    }

    std::vector<std::string> Decoders()
    {
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < decoders.GetCount(); ++i)
            names.push_back(decoders[i]->GetFileName() + (decoders[i]->IsEnabled() ? "" : " (off)"));
        return names;
    }

    PlugInSettingsPage* OpenDecoderPage(std::unique_ptr<PropertySheet>& sheet)
    {
        sheet = MakePlugInSettingsSheet(*manager_, nullptr, {}, LVX_FAMILY_DECODER);
        sheet->OnInitDialog();
        return static_cast<PlugInSettingsPage*>(sheet->Page(0));
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(PlugInSettings, PagesFollowTheMask)
{
    EXPECT_EQ(MakePlugInSettingsSheet(*manager_, nullptr, {}, 0), nullptr);
    EXPECT_EQ(manager_->ShowOptionsSheet(nullptr, nullptr, {}, 0x40), -1);
    auto decoders = MakePlugInSettingsSheet(*manager_, nullptr, {}, LVX_FAMILY_DECODER);
    ASSERT_EQ(decoders->PageCount(), 1);
    EXPECT_EQ(decoders->Page(0)->Title(), "圖檔解碼");
    auto all = MakePlugInSettingsSheet(*manager_, nullptr, {}, -1);
    std::vector<std::string> titles;
    for (int i = 0; i < all->PageCount(); ++i)
        titles.push_back(all->Page(i)->Title());
    EXPECT_EQ(titles, (std::vector<std::string>{"圖檔解碼", "圖檔編碼", "壓縮檔", "相機", "指令", "新增窗格"}));
    // The camera page lists its plug-in without order buttons.
    all->SetActivePage(3);
    auto* cameras = static_cast<PlugInSettingsPage*>(all->Page(3));
    EXPECT_EQ(cameras->List()->topLevelItemCount(), 1);
    EXPECT_EQ(cameras->findChild<QPushButton*>("6714"), nullptr);
    // Every row carries a small icon of its family.
    for (int page = 0; page < all->PageCount(); ++page) {
        all->SetActivePage(page);
        QTreeWidget* list = static_cast<PlugInSettingsPage*>(all->Page(page))->List();
        EXPECT_EQ(list->iconSize(), QSize(16, 16)) << page;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            EXPECT_FALSE(list->topLevelItem(row)->icon(0).isNull()) << page << " " << row;
    }
}

TEST_F(PlugInSettings, ACheckBoxLastsForTheRunWhenCancelled)
{
    std::unique_ptr<PropertySheet> sheet;
    PlugInSettingsPage* page = OpenDecoderPage(sheet);
    ASSERT_EQ(page->List()->topLevelItemCount(), 2);
    page->List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Decoders(), (std::vector<std::string>{"IDP_Good.zpm (off)", "IDP_Other.zpm"}));
    sheet->OnCancel();
    EXPECT_EQ(Decoders(), (std::vector<std::string>{"IDP_Good.zpm (off)", "IDP_Other.zpm"}));
    Restart();
    EXPECT_EQ(Decoders(), (std::vector<std::string>{"IDP_Good.zpm", "IDP_Other.zpm"}));
}

TEST_F(PlugInSettings, AnOrderSwapSurvivesOkAndARestart)
{
    std::unique_ptr<PropertySheet> sheet;
    PlugInSettingsPage* page = OpenDecoderPage(sheet);
    auto* up = page->findChild<QPushButton*>("6714");
    auto* down = page->findChild<QPushButton*>("6715");
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    down->click();
    EXPECT_EQ(page->List()->topLevelItem(1)->text(0).toStdString(), "IDP_Good.zpm");
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    sheet->OnOK();
    manager_->SortTables();
    EXPECT_EQ(Decoders(), (std::vector<std::string>{"IDP_Other.zpm", "IDP_Good.zpm"}));
    Restart();
    EXPECT_EQ(Decoders(), (std::vector<std::string>{"IDP_Other.zpm", "IDP_Good.zpm"}));
}

// The sheet's Help hands the active page and the settings topic to the host; F1 on a control
// and a context menu over one hand the control and the page's table, in which the program's
// help finds that control's topic (the list's is its family's).
TEST_F(PlugInSettings, HelpReachesTheHostWithTheTopicOrTheControlAndItsTable)
{
    struct Call {
        QWidget* window;
        int command;
    };
    std::vector<Call> calls;
    ProgramHelpRecorder opened;
    auto sheet = MakePlugInSettingsSheet(
        *manager_, nullptr,
        [&calls](QWidget* window, int command, std::uintptr_t data) {
            calls.push_back({window, command});
            ProgramHelpCallback(window, command, data);
        },
        LVX_FAMILY_DECODER | LVX_FAMILY_CAMERA);
    sheet->OnInitDialog();
    sheet->show();
    auto* decoders = static_cast<PlugInSettingsPage*>(sheet->Page(0));
    auto* cameras = static_cast<PlugInSettingsPage*>(sheet->Page(1));
    ASSERT_FALSE(sheet->Button(IDHELP)->isHidden());

    sheet->Button(IDHELP)->click();
    sheet->SetActivePage(1);
    sheet->Button(IDHELP)->click();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].window, decoders);
    EXPECT_EQ(calls[1].window, cameras);
    EXPECT_EQ(calls[0].command, HELP_CONTEXT);
    EXPECT_EQ(opened.Topics(), (std::vector<int>{700, 700}));

    const auto control = [](PlugInSettingsPage* page, int id) { return page->findChild<QWidget*>(QString::number(id)); };
    const struct {
        PlugInSettingsPage* page;
        int control;
        int topic;
    } asked[] = {{decoders, 6710, 711}, {decoders, 6716, 701}, {decoders, 6715, 713}, {cameras, 6710, 741}};
    for (const auto& c : asked) {
        sheet->SetActivePage(c.page == decoders ? 0 : 1);
        QWidget* widget = control(c.page, c.control);
        ASSERT_NE(widget, nullptr) << c.control;
        calls.clear();
        opened.Clear();
        widget->setFocus();
        uitest::PressKey(widget, Qt::Key_F1);
        ASSERT_EQ(calls.size(), 1u) << c.control;
        EXPECT_EQ(calls[0].window, widget) << c.control;
        EXPECT_EQ(calls[0].command, HELP_WM_HELP);
        EXPECT_EQ(opened.Topics(), std::vector<int>{c.topic}) << c.control;
    }

    // A context menu asked over the list; over the page's own ground nothing has a topic.
    sheet->SetActivePage(0);
    QWidget* list = decoders->List()->viewport();
    QContextMenuEvent overList(QContextMenuEvent::Mouse, list->rect().center(), list->mapToGlobal(list->rect().center()));
    opened.Clear();
    QApplication::sendEvent(list, &overList);
    EXPECT_EQ(opened.Topics(), std::vector<int>{711});
    QContextMenuEvent overPage(QContextMenuEvent::Mouse, QPoint(0, 0), decoders->mapToGlobal(QPoint(0, 0)));
    opened.Clear();
    QApplication::sendEvent(decoders, &overPage);
    EXPECT_TRUE(opened.Topics().empty());
}

TEST_F(PlugInSettings, FaultDialogYesWithAndWithoutForever)
{
    for (bool forever : {false, true}) {
        SCOPED_TRACE(forever ? "forever" : "for the run");
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        ID_PlugIn* good = decoders[0];
        ASSERT_EQ(good->GetFileName(), "IDP_Good.zpm");
        ASSERT_EQ(good->Load(), PlugIn::kLoaded);
        PlugInFaultDialog dialog(*manager_, *good);
        dialog.Forever()->setChecked(forever);
        dialog.findChild<QPushButton*>("1")->click();
        EXPECT_FALSE(good->IsEnabled());
        EXPECT_FALSE(good->IsLoaded());
        Restart();
        EXPECT_EQ(Decoders()[0], forever ? "IDP_Good.zpm (off)" : "IDP_Good.zpm");
    }
    // No leaves the plug-in enabled.
    Table<ID_PlugIn> decoders;
    manager_->GetDecoders(decoders);
    PlugInFaultDialog dialog(*manager_, *decoders[1]);
    dialog.findChild<QPushButton*>("2")->click();
    EXPECT_TRUE(decoders[1]->IsEnabled());
}

TEST_F(PlugInSettings, QuarantineRemovesOneRowAtATime)
{
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInQuarantine::kKey);
        const char list[] = "/pictures/a.jpg\0/pictures/b.jpg\0";
        key.WriteValue("quarantinedfiles", list, sizeof list, REG_MULTI_SZ);
    }
    PlugInQuarantineDialog dialog(*manager_, nullptr);
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "a.jpg");
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "/pictures");
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    list->topLevelItem(0)->setSelected(false);
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    dialog.RemoveButton()->click();
    EXPECT_EQ(list->topLevelItemCount(), 1);
    dialog.findChild<QCheckBox*>("6726")->setChecked(false);
    dialog.findChild<QPushButton*>("1")->click();
    manager_->GetQuarantine().Load();
    EXPECT_EQ(manager_->GetQuarantine().GetFiles(), std::vector<std::string>{"/pictures/a.jpg"});
    EXPECT_FALSE(manager_->GetQuarantine().IsEnabled());
}

// The sheet on each of its pages, the quarantine list and the fault question, at every text
// scale.
TEST_F(PlugInSettings, EveryWindowFitsAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("plugins_host");
    check.AlsoAccessKeys();
    const int pages = MakePlugInSettingsSheet(*manager_, nullptr, {}, PlugInManager::kAllFamilies)->PageCount();
    for (int page = 0; page < pages; ++page)
        check.Expect("settings page " + std::to_string(page + 1), [this, page] {
            std::unique_ptr<PropertySheet> sheet =
                MakePlugInSettingsSheet(*manager_, nullptr, {}, PlugInManager::kAllFamilies);
            sheet->OnInitDialog();
            EXPECT_TRUE(sheet->SetActivePage(page));
            return sheet;
        });
    check.Expect("quarantine", [this] { return std::make_unique<PlugInQuarantineDialog>(*manager_, nullptr); });
    Table<ID_PlugIn> decoders;
    manager_->GetDecoders(decoders);
    ASSERT_GT(decoders.GetCount(), 0);
    check.Expect("fault", [this, &decoders] { return std::make_unique<PlugInFaultDialog>(*manager_, *decoders[0]); });
}

} // namespace

} // namespace plug_in_settings_test
