#pragma once
// The composer started in this process over the program's page and tool libraries, with
// recorded message boxes and save dialogs, and pages of the page type to hand it.

#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/MainFrame.h"
#include "printlayout/composer/TemplateComposerApp.h"
#include "printlayout/composer/TemplateFile.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/PaperSheetPage.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace composertest {

// Runs events until the predicate holds; the composer's steps all arrive as events.
inline bool PumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A caller number no other test process uses.
inline long CallerNumber(int salt)
{
    return static_cast<long>(getpid()) * 10 + salt;
}

// The text of a page of the page type: Letter and A4, portrait.
inline std::string PageText()
{
    CPaperSheetPage page;
    page.SetPageManager(GetGlobalPageManager(), &GetGlobalPageManager()->GetSettings());
    page.AddPaperType(1, 8.5, 11.0, "Letter");
    page.AddPaperType(2, 210.0, 297.0, "A4");
    page.SetCurrentStyle(1);
    std::unique_ptr<CXMLTreeNode> root(page.BuildXMLTreeNode(2));
    return root ? root->ToXML() : std::string();
}

class ComposerCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
        SetSaveDialogHook([this](const std::string& folder, const std::string& name) {
            dialogs.push_back(folder + "|" + name);
            return dialogAnswer;
        });
    }

    void TearDown() override
    {
        app.reset();
        SetMessageBoxHook({});
        SetSaveDialogHook({});
    }

    bool Start(const std::string& line)
    {
        app = std::make_unique<TemplateComposerApp>();
        return app->InitInstance(line);
    }

    CMainFrame* Frame() const { return app ? app->MainFrame() : nullptr; }

    CChildFrame* WaitForPageWindow()
    {
        PumpUntil([this] { return Frame() && Frame()->ActiveChild() && Frame()->ActiveChild()->View()->GetPage(); });
        return Frame() ? Frame()->ActiveChild() : nullptr;
    }

    // Closes the frame as Accept or Cancel would and waits until it is gone.
    void WaitForFrameGone()
    {
        PumpUntil([this] { return Frame() == nullptr; });
    }

    // A template of the page type written at path.
    static bool WriteTemplate(const std::string& path)
    {
        return WriteTemplateFile(path, ComposerString(IDS_TC_XML_DECLARATION) + PageText());
    }

    // The template at path in a window of its own, as the template list opens it.
    CChildFrame* OpenTemplate(const std::string& path)
    {
        std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(path.c_str()));
        if (!root)
            return nullptr;
        CXMLTree tree(std::move(root));
        return app->OpenTemplateWindow(tree, path) ? Frame()->ActiveChild() : nullptr;
    }

    CPage* ActivePage() const
    {
        CChildFrame* child = Frame() ? Frame()->ActiveChild() : nullptr;
        return child ? child->View()->GetPage() : nullptr;
    }

    CTool* Tool(int index) const { return ActivePage() ? ActivePage()->GetToolAt(index) : nullptr; }

    // The active page holds three picture tools of other places and sizes, none selected
    // (inches: 1 x 1 at 0.5, 0.5; 1.5 x 2 at 3, 1; 0.5 x 1 at 6, 4), as its first undo state.
    void PlaceThreeTools()
    {
        CPage* page = ActivePage();
        ASSERT_NE(page, nullptr);
        page->DeleteAllTools();
        const double places[3][4] = {{0.5, 0.5, 1, 1}, {3, 1, 1.5, 2}, {6, 4, 0.5, 1}};
        for (const auto& p : places) {
            CTool* tool = GetGlobalPageManager()->GetToolManager()->New("Image");
            ASSERT_NE(tool, nullptr);
            CToolDim dim(p[0], p[1], p[2], p[3], engine::UNIT_INCH);
            dim.SetUnitType(engine::UNIT_REAL);
            ASSERT_EQ(tool->PlaceOnPage(&dim, page), 1);
        }
        page->SaveUndoState();
        page->update();
    }

    // The frame is the active window and the active template window has the keyboard focus,
    // as after a click into it.
    void FocusPage()
    {
        Frame()->activateWindow();
        QApplication::setActiveWindow(Frame());
        if (CChildFrame* child = Frame()->ActiveChild())
            child->View()->setFocus();
        uitest::RunPending();
    }

    std::unique_ptr<TemplateComposerApp> app;
    std::vector<std::string> messages;
    std::vector<std::string> dialogs;
    int answer = IDYES;
    SaveDialogAnswer dialogAnswer;
    testsupport::TempDir folder{"lumvex-composer"};
};

} // namespace composertest
