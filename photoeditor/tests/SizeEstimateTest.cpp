// The photo editor's crop and resize pages estimate the new file's size, as the viewer's do: the
// program started on a picture, Adjust > Resize chosen from the menu, "估計新檔案之大小" pressed.

#include "EditorTestFiles.h"

#include "photoeditor/PhotoEditorApp.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"

#include "core/RegKey.h"
#include "editing/pages/SizePageResources.h"
#include "photoeditor/Settings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(EditorSizeEstimate, TheResizePageShowsTheNewFileSize)
{
    uitest::TestApplication();
    SetMessageBoxHook([](QMessageBox&) { return IDOK; });
    testsupport::TempDir folder("lumvex-editor-estimate");
    const std::string picture = folder.file("photo.png");
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    {
        CQORPhotoEditorApp app;
        ASSERT_TRUE(app.InitInstance("\"" + picture + "\"", folder.path()));
        ASSERT_TRUE(uitest::RunUntil(
            [&] { return !app.Windows().Windows().empty() && app.Windows().Windows().front()->Picture(); }));
        CQORPhotoEditorFrame* frame = app.Windows().Windows().front();
        QAction* resize = nullptr;
        for (QAction* title : frame->menuBar()->actions())
            if (title->menu() && editortest::MenuPathText(*title) == "調整") {
                Q_EMIT title->menu()->aboutToShow();
                for (QAction* item : title->menu()->actions())
                    if (item->data().toUInt() == ID_PE_RESIZE)
                        resize = item;
            }
        ASSERT_NE(resize, nullptr);
        ASSERT_TRUE(resize->isEnabled());
        resize->trigger();
        QAbstractButton* estimate = nullptr;
        ASSERT_TRUE(uitest::RunUntil([&] {
            estimate = qobject_cast<QAbstractButton*>(GetDlgItem(frame, IDC_ESTIMATE));
            return estimate && estimate->isVisible();
        }));
        EXPECT_EQ(estimate->text().toStdString(), "估計新檔案之大小");
        estimate->click();
        std::string shown;
        EXPECT_TRUE(uitest::RunUntil(
            [&] {
                shown = GetDlgItemText(frame, IDC_ESTIMATE_RESULT);
                return shown.find_first_of("0123456789") != std::string::npos;
            },
            20000))
            << "the page shows " << shown;
        app.ExitInstance();
    }
    uitest::DeleteDeferred();
    SetMessageBoxHook(nullptr);
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
}

} // namespace
