#pragma once
// Pages of the page type over the engine's Image and Text tools, a private catalogue folder
// and recorded message boxes.

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PaperTypes.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

namespace papersheettest {

class PaperSheetCase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        LoadPageAndToolPluginsFrom({PROGRAM_LAYOUT_DIR}, nullptr);
    }

    void SetUp() override
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
        UseCatalogueFolder(folder_.path() + "/");
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        CPlugIn::SetNewPlugInsInEditor(0);
    }

    static void UseCatalogueFolder(const std::string& folder)
    {
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", folder);
    }

    std::string CataloguePath() const { return folder_.file("Styles.pff"); }

    // A page with Letter (in), A4 (mm) and Photo (in) on Letter, portrait.
    std::unique_ptr<CPaperSheetPage> MakePage()
    {
        auto page = std::make_unique<CPaperSheetPage>();
        page->SetPageManager(GetGlobalPageManager(), &GetGlobalPageManager()->GetSettings());
        page->AddPaperType(1, 8.5, 11.0, "Letter");
        page->AddPaperType(2, 210.0, 297.0, "A4");
        page->AddPaperType(1, 4.0, 6.0, "Photo");
        page->SetCurrentStyle(0);
        return page;
    }

    // A tool of the type at a real rectangle on the page.
    static CTool* AddTool(CPaperSheetPage& page, const char* type, double x, double y, double w, double h)
    {
        CTool* tool = GetGlobalToolManager()->New(type);
        EXPECT_NE(tool, nullptr) << type;
        if (!tool)
            return nullptr;
        const CToolDim dim(x, y, w, h, 0);
        EXPECT_EQ(tool->PlaceOnPage(&dim, &page), 1);
        return tool;
    }

    std::vector<std::string> messages;
    int answer = IDOK;

private:
    testsupport::TempDir folder_{"lumvex-pagedir"};
};

} // namespace papersheettest
