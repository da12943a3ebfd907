// View > Margins: the engine's margin dialog edits the margin settings; then every template
// window's page takes its margins again, also when the printer cannot be read.

#include "ComposerFixture.h"

#include "printlayout/engine/MarginInfo.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Units.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPrinterInfo>

using composertest::ComposerCase;
using composertest::PageText;

namespace {

class MarginsCommand : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        kept_ = GetGlobalPageManager()->GetSettings();
    }

    void TearDown() override
    {
        SetMarginDialogRunner({});
        GetGlobalPageManager()->GetSettings() = kept_;
        ComposerCase::TearDown();
    }

    CPage* OpenPage(const char* name)
    {
        std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromBuffer(PageText().c_str()));
        if (!root || !app->OpenTemplateWindow(CXMLTree(std::move(root)), folder.file(name)))
            return nullptr;
        return Frame()->ActiveChild()->View()->GetPage();
    }

    bool Enabled()
    {
        CmdUI ui(ID_TC_MARGINS);
        return Frame()->OnUpdateCommand(ui) && ui.IsEnabled();
    }

    CLayoutSettings kept_;
};

TEST_F(MarginsCommand, SettingsFollowTheDialogAndEveryPageTakesItsMarginsAgain)
{
    ASSERT_TRUE(Start(""));
    EXPECT_FALSE(Enabled());
    CPage* first = OpenPage("first.xml");
    CPage* second = OpenPage("second.xml");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(Enabled());
    const bool noPrinter = QPrinterInfo::defaultPrinter().isNull() && Frame()->Settings().currentPrinter.empty();
    FrameSettings& frame = Frame()->Settings();
    CLayoutSettings& layout = GetGlobalPageManager()->GetSettings();

    const struct {
        const char* name;
        int answer;
        int use, show, custom;
        QColor colour;
    } cases[] = {
        {"cancelled", QDialog::Rejected, 1, 0, 0, QColor(255, 0, 0)},
        {"taken", QDialog::Accepted, 0, 1, 0, QColor(0, 128, 0)},
    };
    for (const auto& c : cases) {
        frame.useMargin = 1;
        frame.customMargin = 0;
        layout.showMargin = 0;
        layout.marginColor = QColor(255, 0, 0);
        for (CPage* page : {first, second})
            page->SetMargins(CMarginDim(1, 1, 1, 1, engine::UNIT_INCH));
        messages.clear();
        QString printerText;
        SetMarginDialogRunner([&](CMarginSettingsDialog& dialog) {
            printerText = dialog.PrinterText()->text();
            EXPECT_TRUE(dialog.UseBox()->isChecked());
            dialog.UseBox()->setChecked(false);
            dialog.ShowBox()->setChecked(true);
            dialog.SetColour(QColor(0, 128, 0));
            return c.answer;
        });
        ASSERT_TRUE(Frame()->RouteCommand(ID_TC_MARGINS)) << c.name;
        EXPECT_EQ(frame.useMargin, c.use) << c.name;
        EXPECT_EQ(layout.showMargin, c.show) << c.name;
        EXPECT_EQ(frame.customMargin, c.custom) << c.name;
        EXPECT_EQ(layout.marginColor, c.colour) << c.name;
        if (noPrinter) {
            EXPECT_EQ(printerText, QStringLiteral("無法讀取印表機資訊。")) << c.name;
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0], ComposerString(IDS_TC_PRINTER_UNREADABLE)) << c.name;
        }
        // Printer margins or none, never the pages' own after the command.
        for (CPage* page : {first, second})
            EXPECT_NE(page->GetMargins().GetLeft(), 1.0) << c.name;
    }
}

TEST_F(MarginsCommand, TheUsersOwnMarginsStay)
{
    ASSERT_TRUE(Start(""));
    CPage* page = OpenPage("own.xml");
    ASSERT_NE(page, nullptr);
    page->SetMargins(CMarginDim(1, 1, 1, 1, engine::UNIT_INCH));
    SetMarginDialogRunner([](CMarginSettingsDialog& dialog) {
        dialog.CustomBox()->setChecked(true);
        return QDialog::Accepted;
    });
    ASSERT_TRUE(Frame()->RouteCommand(ID_TC_MARGINS));
    EXPECT_EQ(Frame()->Settings().customMargin, 1);
    EXPECT_EQ(page->GetMargins().GetLeft(), 1.0);
}

} // namespace
