// The browser's create-PDF command opens the PDF wizard over the browser's frame, on the
// pictures selected in the file list.

#include "AppTestSupport.h"
#include "BrowserListSupport.h"

#include "browser/BrowserExternal.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/BrowserTools.h"
#include "creators/album/QuivoFileList.h"
#include "creators/pdf/wizard/PDFPages.h"
#include "creators/pdf/wizard/PDFWizard.h"
#include "model/DirEntry.h"
#include "platform/ui/DialogTemplates.h"
#include "testsupport/Reachability.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using apptest::AppFixture;

TEST_F(AppFixture, TheCreatePdfCommandOpensThePdfWizardOverTheBrowser)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    int opened = 0;
    std::function<void()> cancelWizard = [&] {
        auto* wizard = dynamic_cast<PDFWizard*>(QApplication::activeModalWidget());
        if (!wizard) {
            QTimer::singleShot(1, cancelWizard);
            return;
        }
        ++opened;
        EXPECT_EQ(wizard->parentWidget(), browser);
        EXPECT_EQ(wizard->Browser(), browser);
        wizard->OnCancel();
    };
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest command;
    command.kind = ExternalDialog::PdfWizard;
    QTimer::singleShot(0, cancelWizard);
    EXPECT_EQ(tools->RunExternalDialog(browser, command), kToolCancel);
    EXPECT_EQ(opened, 1);
}

// Five of eight pictures selected with the mouse, then 建立 › PDF from the menu bar: the picture
// page lists those five, in the list's order, and the whole page fits the window with Back and
// Next on it.
TEST_F(AppFixture, ThePdfWizardFromTheMenuStartsFromTheSelectionAndShowsBackAndNext)
{
    testsupport::TempDir folder{"lumvex-app-pdf"};
    for (int i = 0; i < 8; ++i) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(30 * i, 90, 200 - 20 * i));
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("p" + std::to_string(i) + ".png"))));
    }
    Start();
    CBrowser* browser = OpenBrowserOn(folder.path(), 1000, 700, {});
    ASSERT_NE(browser, nullptr);
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 8; }, 10000));
    uitest::RunPending();
    ASSERT_TRUE(apptest::ClickListItem(*browser, 0, false));
    for (int item : {2, 3, 5, 7})
        ASSERT_TRUE(apptest::ClickListItem(*browser, item, false, Qt::ControlModifier));
    ASSERT_EQ(list->GetSelectedCount(), 5);
    CDirRefTable selected;
    browser->GetFileListController()->GetEntries(selected, false);
    std::vector<std::string> wanted;
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        wanted.push_back(selected[i]->GetPath());

    reach::CommandPlaces places;
    places.AddMenuBar(*browser);
    QAction* create = places.ActionOf(ID_CREATE_PDF);
    ASSERT_NE(create, nullptr);

    std::vector<std::string> listed;
    QSize opened, onPictures;
    bool fits = false;
    std::string buttons;
    SetDialogShownHook([&](HWND handle) {
        auto* wizard = dynamic_cast<PDFWizard*>(WidgetFromHandle(handle));
        if (!wizard)
            return;
        auto* poll = new QTimer(wizard);
        QObject::connect(poll, &QTimer::timeout, wizard, [&, wizard, poll] {
            if (!wizard->isVisible())
                return;
            if (wizard->ActiveIndex() == 0) {
                opened = wizard->size();
                wizard->Button(ID_WIZNEXT)->click();
                return;
            }
            poll->stop();
            uitest::RunUntilDrawn();
            onPictures = wizard->size();
            if (CQuivoFileList* pictures = wizard->FilesPage().List()) {
                CDirRefTable entries;
                pictures->GetEntries(entries, true);
                for (std::int32_t i = 0; i < entries.GetCount(); ++i)
                    listed.push_back(entries[i]->GetPath());
            }
            // The list and the buttons lie wholly inside the window as it opened: a window
            // manager need not follow a window that grows after it is shown.
            const QRect window(QPoint(0, 0), opened);
            fits = true;
            std::vector<QWidget*> shown = {wizard->FilesPage().List()};
            for (int id : {int(ID_WIZBACK), int(ID_WIZNEXT), int(IDCANCEL)})
                shown.push_back(wizard->Button(id));
            for (QWidget* widget : shown) {
                const QRect at(widget->mapTo(wizard, QPoint(0, 0)), widget->size());
                buttons += std::to_string(at.top()) + ".." + std::to_string(at.bottom()) + " ";
                fits = fits && widget->isVisible() && window.contains(at);
            }
            buttons += "in 0.." + std::to_string(window.bottom());
            wizard->Button(IDCANCEL)->click();
        });
        poll->start(20);
    });
    create->trigger();
    SetDialogShownHook({});
    EXPECT_EQ(listed, wanted);
    EXPECT_TRUE(fits) << buttons;
    EXPECT_EQ(onPictures, opened);
}
