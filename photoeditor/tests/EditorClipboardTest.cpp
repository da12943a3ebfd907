#include "core/RegKey.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/frame/ClipboardMask.h"
#include "photoeditor/frame/EditorFrame.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <gtest/gtest.h>

#include <vector>

namespace editor_clipboard_test {

namespace {

enum : UINT { kCopy = 1027, kCut = 1031, kPaste = 1067 };

Dib* Gradient(int width, int height)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, RGB(static_cast<BYTE>(x * 5 + 10), static_cast<BYTE>(y * 7 + 10), 200));
    return dib;
}

std::vector<BYTE> BitsOf(const Dib* dib)
{
    return std::vector<BYTE>(dib->bits, dib->bits + dib->GetImageSize());
}

std::unique_ptr<SelectionMask> Shape(int width, int height, RECT r, int shape)
{
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(width, height);
    selection->ApplyShape(r.left, r.top, r.right, r.bottom, SelectionMask::kReplace, shape);
    return selection;
}

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

DibPtr ClipboardMask()
{
    std::vector<BYTE> block;
    if (!GetClipboardData(SelectionMaskClipboardFormat(), block))
        return nullptr;
    return DibPtr(DibFromPackedBlock(block.data(), block.size()));
}

class EditorClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    CQORPhotoEditorFrame* Window(Dib* picture)
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->resize(800, 600);
        if (picture)
            frame->AttachPicture(PictureHolder(picture));
        frame->SetModified(false);
        return frame;
    }

    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
};

TEST_F(EditorClipboardTest, CopyWithoutASelectionPutsOnlyThePicture)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->RouteCommand(kCopy);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("image/bmp"));
    EXPECT_FALSE(mime->hasFormat(kSelectionMaskMimeType));
    DibPtr pasted(PasteDibFromClipboard());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(BitsOf(pasted.get()), BitsOf(frame->Picture()));
}

TEST_F(EditorClipboardTest, AnEllipseCopiesBlackCornersAndItsMask)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->RecordSelectionChange(Shape(40, 30, RECT{10, 5, 30, 25}, SelectionMask::kEllipse), "Ellipse");
    frame->RouteCommand(kCopy);
    DibPtr pasted(PasteDibFromClipboard());
    DibPtr mask = ClipboardMask();
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(pasted->GetWidth(), 20);
    EXPECT_EQ(mask->GetHeight(), 20);
    EXPECT_EQ(mask->header->biBitCount, 8);
    EXPECT_EQ(pasted->GetPixel(0, 0), 0u);
    EXPECT_EQ(mask->Row(0)[0], 0);
    EXPECT_NE(mask->Row(10)[10], 0);
    EXPECT_EQ(pasted->GetPixel(10, 10), frame->Picture()->GetPixel(20, 15));
}

TEST_F(EditorClipboardTest, AFloatingPieceIsCopiedAndAMaskRestoresTheShapeElsewhere)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->RecordSelectionChange(Shape(40, 30, RECT{10, 5, 30, 25}, SelectionMask::kEllipse), "Ellipse");
    frame->CurrentTools().FeatherRadius = 0;
    frame->FloatSelection(false);
    ASSERT_TRUE(frame->IsFloating());
    frame->RecordFloatingMove(3, 3, "Move");
    frame->RouteCommand(kCopy);
    DibPtr pasted(PasteDibFromClipboard());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetPixel(10, 10), frame->FloatingPicture()->GetPixel(10, 10));

    CQORPhotoEditorFrame* other = Window(Gradient(50, 50));
    other->RouteCommand(kPaste);
    ASSERT_TRUE(other->IsFloating());
    ASSERT_NE(other->FloatingMask(), nullptr);
    EXPECT_EQ(other->FloatingMask()->Row(0)[0], 0);
    EXPECT_NE(other->FloatingMask()->Row(10)[10], 0);
    EXPECT_EQ(other->ToolKind(), kToolMover);
}

TEST_F(EditorClipboardTest, APasteUndoesInOneStep)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->RouteCommand(kCopy);
    frame->RecordSelectionChange(Shape(40, 30, RECT{2, 2, 8, 8}, SelectionMask::kRectangle), "Select");
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    frame->RouteCommand(kPaste);
    ASSERT_TRUE(frame->IsFloating());
    ASSERT_TRUE(frame->Undo());
    EXPECT_FALSE(frame->IsFloating());
    EXPECT_TRUE(frame->Selection()->Contains(3, 3));
    EXPECT_EQ(BitsOf(frame->Picture()), original);
}

TEST_F(EditorClipboardTest, PasteIntoAnEmptyWindowOpensThePicture)
{
    CQORPhotoEditorFrame* source = Window(Gradient(40, 30));
    source->RouteCommand(kCopy);
    CQORPhotoEditorFrame* empty = Window(nullptr);
    empty->RouteCommand(kPaste);
    ASSERT_NE(empty->Picture(), nullptr);
    EXPECT_FALSE(empty->IsFloating());
    EXPECT_EQ(BitsOf(empty->Picture()), BitsOf(source->Picture()));
}

TEST_F(EditorClipboardTest, MasksThatDoNotHoldWhatTheyDeclareSelectEverything)
{
    DibPtr mask(NewDib(20, 10, 8, 256));
    const std::vector<BYTE> good = PackDib(*mask);
    ASSERT_EQ(good.size(), 1064u + 20 * 10);
    DibPtr read(MaskFromClipboardBlock(good, 20, 10));
    EXPECT_NE(read, nullptr);
    struct Case {
        const char* name;
        std::vector<BYTE> block;
        LONG width;
        LONG height;
    } cases[] = {
        {"rows cut short", std::vector<BYTE>(good.begin(), good.end() - 7), 20, 10},
        {"header only", std::vector<BYTE>(good.begin(), good.begin() + 40), 20, 10},
        {"empty", {}, 20, 10},
        {"another size", good, 20, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DibPtr(MaskFromClipboardBlock(c.block, c.width, c.height)), nullptr) << c.name;

    // Through a paste: the picture floats with all of it selected.
    CQORPhotoEditorFrame* frame = Window(Gradient(20, 10));
    ClipboardWriter writer;
    DibPtr picture(Gradient(20, 10));
    writer.Set(CF_DIB, PackDib(*picture));
    writer.Set(SelectionMaskClipboardFormat(), std::vector<BYTE>(good.begin(), good.end() - 100));
    ASSERT_TRUE(writer.Commit());
    frame->RouteCommand(kPaste);
    ASSERT_TRUE(frame->IsFloating());
    EXPECT_EQ(frame->FloatingMask()->Row(0)[0], 255);
    EXPECT_EQ(frame->FloatingMask()->Row(9)[19], 255);
}

TEST_F(EditorClipboardTest, CutFillsWithTheBackgroundAndKeysDropOrClear)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->PickToolBackgroundColor(RGB(0, 0, 255));
    frame->RecordSelectionChange(Shape(40, 30, RECT{2, 2, 8, 8}, SelectionMask::kRectangle), "Select");
    const DWORD outside = frame->Picture()->GetPixel(9, 9);
    frame->RouteCommand(kCut);
    EXPECT_EQ(frame->Picture()->GetPixel(4, 4), 0x0000FFu);
    EXPECT_EQ(frame->Picture()->GetPixel(9, 9), outside);
    EXPECT_NE(DibPtr(PasteDibFromClipboard()), nullptr);

    // Delete without a selection does nothing; Escape drops one as a step.
    const std::size_t steps = frame->History().Undos().size();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(frame, &del);
    EXPECT_EQ(frame->History().Undos().size(), steps);
    frame->RecordSelectionChange(Shape(40, 30, RECT{2, 2, 8, 8}, SelectionMask::kRectangle), "Select");
    QApplication::sendEvent(frame, &del);
    EXPECT_EQ(frame->History().UndoDescription(), "剪下圖像");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(frame, &escape);
    EXPECT_FALSE(frame->Selection()->Contains(3, 3));
    EXPECT_EQ(frame->History().UndoDescription(), "清除選取範圍");
}

} // namespace

} // namespace editor_clipboard_test
