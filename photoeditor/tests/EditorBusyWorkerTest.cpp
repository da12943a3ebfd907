// While the window's worker runs an effect, the commands that read or replace the picture are
// greyed, and one reached before its button caught up waits for the effect: Save, Save As and
// Print, and the page commands. The effect lands on the picture it was made from, and what is
// saved, printed or kept as a page is that picture. The effects run inside a selection, so
// that the picture they replace is freed at once, as a long effect on a large picture does.

#include "EditorTestFiles.h"

#include "browser/panes/DockingShells.h"
#include "core/RegKey.h"
#include "editing/view/LayerView.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/PrintCapture.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "printing/PrintDlg.h"
#include "printing/PrintDlgState.h"
#include "printing/PrintEntries.h"
#include "writing/SaveAs.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using editortest::MenuItem;
using DibHolder = std::unique_ptr<Dib, void (*)(Dib*)>;

class EditorBusyWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list->SetPlugIns(&plugIns_.Get());
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return answer;
        });
        // The print dialog is looked at, not run: what its page shows is kept.
        SetPrintDialogHook([this](CPrintDlg& dialog) {
            printedWhileBusy = printedWhileBusy || frame_->Worker().IsBusy();
            for (Image* image : dialog.State().pictures) {
                DibHolder page(new Dib, DeleteDib);
                HBITMAP bitmap = image->GetPageBitmap(0);
                if (bitmap && page->FromBitmap(bitmap))
                    printed.push_back(std::move(page));
            }
            return false;
        });
    }
    void TearDown() override
    {
        SetPrintDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    CQORPhotoEditorFrame* Window(const std::string& path)
    {
        frame_ = list->OpenNewWindow();
        frame_->resize(1000, 800);
        frame_->show();
        EXPECT_EQ(frame_->OpenPathHere(path, 0), 1);
        return frame_;
    }
    // Edit > Select All, then Filter > Effects > Pencil Sketch: the worker is busy from here
    // until its result has come back, which takes the event loop.
    void StartPencilSketch()
    {
        ASSERT_TRUE(Choose({"編輯", "全選"}));
        ASSERT_TRUE(Choose({"濾鏡", "效果", "鉛筆濾鏡"}));
        ASSERT_TRUE(frame_->Worker().IsBusy());
    }
    bool Choose(std::initializer_list<const char*> path)
    {
        QAction* item = MenuItem(*frame_, path);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        return true;
    }
    // The button of a tool bar, once the bar has caught up with the window's state.
    QToolButton* EnabledButton(QToolBar* bar, UINT command)
    {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(frame_->Action(command)));
        EXPECT_NE(button, nullptr) << command;
        EXPECT_TRUE(uitest::RunUntil([button] { return button && button->isEnabled(); })) << command;
        return button;
    }
    bool WaitForEffect()
    {
        return uitest::RunUntil([this] { return !frame_->Worker().IsBusy(); }, 60000);
    }
    // A drag on the canvas from one picture point to another with the left button, as the
    // user's hand makes it.
    void DragOnCanvas(POINT from, POINT to)
    {
        CLayerView* view = frame_->GetImageView();
        ASSERT_NE(view, nullptr);
        int num = 1, den = 1;
        view->GetZoomRatio(&num, &den);
        const POINT origin = view->ViewToImage(0, 0);
        auto at = [&](POINT p) {
            return QPointF((p.x - origin.x) * num / den + 0.5, (p.y - origin.y) * num / den + 0.5);
        };
        QWidget* viewport = view->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at(from), viewport->mapToGlobal(at(from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent move(QEvent::MouseMove, at(to), viewport->mapToGlobal(at(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at(to), viewport->mapToGlobal(at(to)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    // The picture a file holds now.
    DibHolder FileContent(const std::string& path)
    {
        Image image(plugIns_.Get(), path.c_str());
        return DibHolder(image.CanOpen() ? DecodeCurrentPage(image) : nullptr, DeleteDib);
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    testsupport::TempDir dir_{"editor-busy"};
    CQORPhotoEditorFrame* frame_ = nullptr;
    std::vector<std::string> asked;
    int answer = IDYES;
    std::vector<DibHolder> printed;
    bool printedWhileBusy = false;
};

TEST_F(EditorBusyWorkerTest, SaveAndPrintWaitForTheRunningEffect)
{
    const std::string path = editortest::WritePictureFile(plugIns_.Get(), dir_.file("big.bmp"), 900, 700, 1);
    CQORPhotoEditorFrame* frame = Window(path);
    QToolButton* save = EnabledButton(frame->MainToolBar(), ID_PE_SAVE);

    // The tool bar's Save has not caught up with the effect yet: pressed now, the save waits
    // for the effect and writes the sketch.
    StartPencilSketch();
    ASSERT_TRUE(save->isEnabled());
    save->click();
    EXPECT_FALSE(frame->Worker().IsBusy());
    EXPECT_EQ(frame->History().UndoDescription(), LoadTextWithTitle(EditorFrameResources(), IDS_PE_PENCIL_SKETCH, 256));
    DibHolder saved = FileContent(path);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(editortest::SamePixels(*saved, *frame->Picture())) << "the file holds the sketch";
    EXPECT_FALSE(frame->IsModified());

    // The menu, opened while the effect runs, shows what the worker allows.
    StartPencilSketch();
    for (const char* item : {"儲存", "另存新檔...", "列印...", "回復"})
        EXPECT_FALSE(MenuItem(*frame, {"檔案", item})->isEnabled()) << item;
    ASSERT_TRUE(WaitForEffect());

    // Print as Save: the dialog gets the third sketch, and only once it is there.
    QToolButton* print = EnabledButton(frame->MainToolBar(), ID_PE_PRINT_PICTURE);
    StartPencilSketch();
    ASSERT_TRUE(print->isEnabled());
    print->click();
    EXPECT_FALSE(printedWhileBusy);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(editortest::SamePixels(*printed[0], *frame->Picture())) << "the printed page is the sketch";
    EXPECT_TRUE(frame->IsModified());
    EXPECT_TRUE(WaitForEffect());
}

TEST_F(EditorBusyWorkerTest, SaveAsIsGreyedUntilTheEffectHasLanded)
{
    const std::string path = editortest::WritePictureFile(plugIns_.Get(), dir_.file("big.bmp"), 900, 700, 2);
    CQORPhotoEditorFrame* frame = Window(path);
    // Every Save As dialog is answered once the worker is quiet; whether it opened while the
    // effect ran is noted.
    std::vector<bool> openedWhileBusy;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        openedWhileBusy.push_back(frame->Worker().IsBusy());
        uitest::RunUntil([frame] { return !frame->Worker().IsBusy(); }, 60000);
        editortest::TypeFileName(*dialog, dir_.file("sketch.bmp"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answerer.start(5);

    StartPencilSketch();
    QAction* saveAs = MenuItem(*frame, {"檔案", "另存新檔..."});
    EXPECT_FALSE(saveAs->isEnabled());
    saveAs->trigger();
    EXPECT_TRUE(openedWhileBusy.empty()) << "no dialog while the effect runs";
    ASSERT_TRUE(WaitForEffect());

    ASSERT_TRUE(Choose({"檔案", "另存新檔..."}));
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(openedWhileBusy, std::vector<bool>{false});
    EXPECT_EQ(frame->CurrentPath(), dir_.file("sketch.bmp"));
    DibHolder saved = FileContent(dir_.file("sketch.bmp"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(editortest::SamePixels(*saved, *frame->Picture()));
    DibHolder original = FileContent(path);
    ASSERT_TRUE(original);
    EXPECT_FALSE(editortest::SamePixels(*saved, *original));
}

TEST_F(EditorBusyWorkerTest, AnEffectLandsOnThePageItWasStartedOn)
{
    const std::string path = editortest::WritePictureFile(plugIns_.Get(), dir_.file("pages.tif"), 600, 400, 3, 2);
    CQORPhotoEditorFrame* frame = Window(path);
    ASSERT_EQ(frame->PageCount(), 2);
    DibHolder second(editortest::MakePicture(600, 400, 4), DeleteDib);
    QToolButton* next = EnabledButton(frame->PageToolBar(), 1182);

    StartPencilSketch();
    EXPECT_FALSE(MenuItem(*frame, {"檔案", "儲存"})->isEnabled());
    ASSERT_TRUE(next->isEnabled());
    answer = IDYES; // keep the first page's edit as its copy
    next->click();
    EXPECT_FALSE(frame->Worker().IsBusy());
    EXPECT_EQ(frame->CurrentPage(), 1);
    EXPECT_TRUE(editortest::SamePixels(*frame->Picture(), *second)) << "the second page is as the file has it";
    ASSERT_EQ(frame->Pages()[0]->hasCopy, 1);
    DibHolder kept(LoadPageCopy(*frame->Pages()[0]), DeleteDib);
    ASSERT_TRUE(kept);
    DibHolder first(editortest::MakePicture(600, 400, 3), DeleteDib);
    EXPECT_FALSE(editortest::SamePixels(*kept, *first)) << "the sketch went to the first page";
}

// The sequence that brought the whole program down: a picture past the undo budget, so that
// the effect's step is dropped and the picture it replaces is freed as soon as it lands; Save,
// Print and Save As reached while the effect runs. The stale Save and Print buttons wait for the
// effect, Save As stays greyed until it has landed, and every file written holds the sketch.
TEST_F(EditorBusyWorkerTest, PastTheUndoBudgetSaveAsSaveAndPrintDuringAnEffectKeepTheSketch)
{
    const std::string path = editortest::WritePictureFile(plugIns_.Get(), dir_.file("big.bmp"), 900, 700, 6);
    CQORPhotoEditorFrame* frame = Window(path);
    frame->Options().UndoBufferSize = 1 << 20;
    QToolButton* save = EnabledButton(frame->MainToolBar(), ID_PE_SAVE);
    QToolButton* print = EnabledButton(frame->MainToolBar(), ID_PE_PRINT_PICTURE);
    const std::string sketched = dir_.file("sketch.bmp");
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        editortest::TypeFileName(*dialog, sketched);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answerer.start(5);

    ASSERT_TRUE(Choose({"濾鏡", "效果", "鉛筆濾鏡"}));
    ASSERT_TRUE(save->isEnabled());
    save->click();
    EXPECT_FALSE(frame->Worker().IsBusy());
    EXPECT_TRUE(frame->History().Undos().empty()) << "the step is past the budget";
    DibHolder saved = FileContent(path);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(editortest::SamePixels(*saved, *frame->Picture())) << "the file holds the sketch";
    EnabledButton(frame->MainToolBar(), ID_PE_PRINT_PICTURE);

    ASSERT_TRUE(Choose({"濾鏡", "效果", "鉛筆濾鏡"}));
    ASSERT_TRUE(print->isEnabled());
    print->click();
    EXPECT_FALSE(printedWhileBusy);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(editortest::SamePixels(*printed[0], *frame->Picture())) << "the printed page is the sketch";

    ASSERT_TRUE(Choose({"濾鏡", "效果", "鉛筆濾鏡"}));
    EXPECT_FALSE(Choose({"檔案", "另存新檔..."})) << "greyed while the effect runs";
    ASSERT_TRUE(WaitForEffect());
    EXPECT_TRUE(frame->History().Undos().empty());
    ASSERT_TRUE(Choose({"檔案", "另存新檔..."}));
    EXPECT_EQ(frame->CurrentPath(), sketched);
    saved = FileContent(sketched);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(editortest::SamePixels(*saved, *frame->Picture()));
}

// An effect lands on the picture it was made from, so a stroke or a Delete made while it runs
// would be overwritten when it lands: the canvas takes neither until then, and the next stroke
// paints as ever.
TEST_F(EditorBusyWorkerTest, TheCanvasTakesNoEditUntilTheEffectHasLanded)
{
    const std::string path = editortest::WritePictureFile(plugIns_.Get(), dir_.file("big.bmp"), 900, 700, 7);
    CQORPhotoEditorFrame* frame = Window(path);
    EnabledButton(frame->DrawToolBar(), 1070)->click();
    ASSERT_EQ(frame->ToolKind(), kToolPencil);
    frame->CurrentTools().LineWidth = 9;
    frame->PickToolForegroundColor(RGB(255, 0, 0));
    const std::string sketch = LoadTextWithTitle(EditorFrameResources(), IDS_PE_PENCIL_SKETCH, 256);
    DibHolder before(new Dib, DeleteDib);

    // A stroke over the whole picture.
    ASSERT_TRUE(Choose({"濾鏡", "效果", "鉛筆濾鏡"}));
    ASSERT_TRUE(before->Assign(*frame->Picture()));
    DragOnCanvas(POINT{100, 100}, POINT{400, 100});
    EXPECT_TRUE(editortest::SamePixels(*frame->Picture(), *before)) << "nothing painted while the effect runs";
    ASSERT_TRUE(WaitForEffect());
    EXPECT_EQ(frame->History().UndoLines(), std::vector<std::string>{sketch}) << "no stroke beneath the effect";

    // Delete inside a selection.
    StartPencilSketch();
    before.reset(new Dib);
    ASSERT_TRUE(before->Assign(*frame->Picture()));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(frame, &del);
    EXPECT_TRUE(editortest::SamePixels(*frame->Picture(), *before)) << "nothing cut while the effect runs";
    ASSERT_TRUE(WaitForEffect());
    const std::vector<std::string> lines = frame->History().UndoLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "剪下圖像"), 0) << "no cut beneath the effect";

    // Once the effect has landed the canvas paints again (Select All took the mover).
    ASSERT_TRUE(Choose({"編輯", "取消選取"}));
    EnabledButton(frame->DrawToolBar(), 1070)->click();
    DragOnCanvas(POINT{100, 100}, POINT{400, 100});
    EXPECT_EQ(frame->History().UndoDescription(), "鉛筆");
    const DWORD painted = frame->Picture()->GetPixel(250, 100);
    EXPECT_GE(painted >> 16, 0xF0u);
    EXPECT_LE(painted & 0xFFFF, 0x1010u);
}

} // namespace
