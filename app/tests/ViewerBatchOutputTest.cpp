// A viewer opened on its own, with no browser behind it, runs the convert tool on its picture
// with what the user picks in the wizard: the output folder chosen with "Browse..." is the one
// written into, and an original that the run replaces leaves the catalogue as it leaves the disk.

#include "AppTestSupport.h"
#include "app/Frames.h"

#include "batch/WizardSheet.h"
#include "batch/convert/ConvertPages.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>

using apptest::AppFixture;
using apptest::WriteGlobalDword;

namespace {

class ViewerBatchOutput : public AppFixture {
protected:
    void TearDown() override
    {
        SetDialogShownHook({});
        AppFixture::TearDown();
    }
    static void Click(QWidget* page, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(page, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
};

TEST_F(ViewerBatchOutput, TheBrowsedFolderIsWrittenIntoAndAReplacedOriginalLeavesTheCatalogue)
{
    testsupport::TempDir folder{"lumvex-viewer-convert"};
    const std::string source = folder.file("a.bmp");
    const std::string out = folder.file("out");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "BMP"));
    std::filesystem::create_directories(out);
    WriteGlobalDword("BatchConvertFormatID", QORSTD_FORMAT_JPEG);
    WriteGlobalDword("BatchConvertAutoClose", 1);
    StartWithCatalogue();
    Viewer* viewer = OpenViewerOn({source}, true);
    CDataManagerContext* context = viewer->GetDataContext();
    ASSERT_NE(context, nullptr);
    DirEntryRefCountPtr entry = context->GetEntry(source);
    ASSERT_TRUE(entry);
    ASSERT_NE(entry->GetAssetID(2), 0) << "the picture is catalogued";
    const std::int64_t folderId = entry->GetFolderID();
    entry = DirEntryRefCountPtr();

    // The wizard as the user goes through it: the format, then on the options page the output
    // folder picked with "Browse..." and the originals replaced, then on to the end.
    bool browsed = false;
    std::function<void(QPointer<PropertySheet>)> step = [&](QPointer<PropertySheet> sheet) {
        if (!sheet || !sheet->isVisible())
            return;
        QWidget* page = sheet->Page(sheet->ActiveIndex());
        if (dynamic_cast<CConvertOptionsDialog*>(page) && !browsed) {
            browsed = true;
            Click(page, 4077);
            QTimer::singleShot(0, [&out] {
                auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(picker, nullptr);
                picker->setDirectory(QString::fromStdString(out));
                picker->selectFile(QString::fromStdString(out));
                QMetaObject::invokeMethod(picker, "accept");
            });
            Click(page, 4112);
            Click(page, 4253);
        }
        QPushButton* next = sheet->Button(ID_WIZNEXT);
        QPushButton* finish = sheet->Button(ID_WIZFINISH);
        if (!dynamic_cast<BatchProgressPage*>(page) && next && next->isVisible() && next->isEnabled())
            sheet->PressNext();
        else if (finish && finish->isVisible() && finish->isEnabled())
            finish->click();
        // Timers go with the wizard: none outlives it.
        QTimer::singleShot(10, sheet.data(), [&step, sheet] { step(sheet); });
    };
    int wizards = 0;
    SetDialogShownHook([&](HWND handle) {
        if (auto* sheet = dynamic_cast<PropertySheet*>(WidgetFromHandle(handle))) {
            ++wizards;
            QTimer::singleShot(0, sheet, [&step, sheet = QPointer<PropertySheet>(sheet)] { step(sheet); });
        }
    });
    QKeyEvent convert(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(viewer->GetPictures()->GetImageWindow(), &convert);
    SetDialogShownHook({});
    ASSERT_EQ(wizards, 1) << "Ctrl+F opens the convert wizard";
    EXPECT_TRUE(browsed);

    EXPECT_TRUE(std::filesystem::exists(out + "/a.jpg")) << "written where the user browsed to";
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.jpg")));
    EXPECT_FALSE(std::filesystem::exists(source)) << "the original was replaced";
    std::int64_t asset = -1;
    context->GetDBFSAccess()->GetAssetID(folderId, "a.bmp", &asset);
    EXPECT_EQ(asset, 0) << "the replaced original left the catalogue";
}

} // namespace
