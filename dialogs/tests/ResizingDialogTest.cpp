// Anchored controls of a resizable dialog at several sizes, and the dialog's size limits.

#include "dialogs/ResizingDialog.h"

#include "platform/ui/TestHarness.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class AnchoredDialog : public CResizingDialog {
public:
    struct Spec {
        int id;
        QRect rect;
        int horizontal, vertical;
    };
    explicit AnchoredDialog(std::vector<Spec> specs) : specs_(std::move(specs))
    {
        setWindowFlags(Qt::Widget);
        resize(400, 300);
        for (const Spec& spec : specs_) {
            auto* button = new QPushButton(this);
            SetDlgCtrlID(button, spec.id);
            button->setGeometry(spec.rect);
        }
    }
    BOOL OnInitDialog() override
    {
        CResizingDialog::OnInitDialog();
        // A hidden window hears of its size changes only when shown.
        show();
        SetResizable(horizontal, vertical);
        for (const Spec& spec : specs_)
            AddAnchor(spec.id, spec.horizontal, spec.vertical);
        return TRUE;
    }
    int horizontal = 1, vertical = 1;

private:
    std::vector<Spec> specs_;
};

class ResizingDialog : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

TEST_F(ResizingDialog, AnchoredControlsKeepTheirEdgeOffsetsAtEverySize)
{
    const QRect fixed(10, 10, 50, 20), stretched(20, 40, 100, 20), corner(300, 250, 80, 30), tall(30, 80, 40, 100);
    AnchoredDialog dialog({{1, fixed, 0, 0}, {2, stretched, 1, 0}, {3, corner, 2, 2}, {4, tall, 0, 1}});
    dialog.OnInitDialog();
    for (const QSize size : {QSize(500, 300), QSize(640, 480), QSize(401, 333)}) {
        SCOPED_TRACE(size.width());
        dialog.resize(size);
        const int dx = size.width() - 400, dy = size.height() - 300;
        EXPECT_EQ(dialog.Item(1)->geometry(), fixed);
        EXPECT_EQ(dialog.Item(2)->geometry(), stretched.adjusted(0, 0, dx, 0));
        EXPECT_EQ(dialog.Item(3)->geometry(), corner.translated(dx, dy));
        EXPECT_EQ(dialog.Item(4)->geometry(), tall.adjusted(0, 0, 0, dy));
        // The grip stays in the bottom-right corner.
        const QRect grip = dialog.Item(kSizeGripId)->geometry();
        EXPECT_EQ(grip.right() + 1, size.width());
        EXPECT_EQ(grip.bottom() + 1, size.height());
    }
    dialog.resize(400, 300);
    EXPECT_EQ(dialog.Item(2)->geometry(), stretched);
    EXPECT_EQ(dialog.Item(3)->geometry(), corner);
}

TEST_F(ResizingDialog, ProportionalControlKeepsItsFractionAndWidth)
{
    AnchoredDialog dialog({{1, QRect(100, 10, 60, 20), 3, 0}});
    dialog.OnInitDialog();
    dialog.resize(700, 300);
    // 100/400 of the width; back at the first width exactly at its first edge.
    EXPECT_EQ(dialog.Item(1)->geometry(), QRect(175, 10, 60, 20));
    dialog.resize(400, 300);
    EXPECT_EQ(dialog.Item(1)->geometry(), QRect(100, 10, 60, 20));
}

TEST_F(ResizingDialog, NeverSmallerThanItsFirstSizeAndFrozenDimensionStays)
{
    AnchoredDialog dialog({{1, QRect(20, 40, 100, 20), 1, 0}});
    dialog.vertical = 0;
    dialog.OnInitDialog();
    dialog.resize(200, 100);
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_EQ(dialog.Item(1)->geometry(), QRect(20, 40, 100, 20));
    dialog.resize(600, 900);
    EXPECT_EQ(dialog.size(), QSize(600, 300));
    EXPECT_EQ(dialog.Item(1)->geometry(), QRect(20, 40, 300, 20));
}

TEST_F(ResizingDialog, SizesBeforeInitialisationMoveNothingAndUnknownControlsAreRefused)
{
    AnchoredDialog dialog({{1, QRect(20, 40, 100, 20), 1, 0}});
    dialog.show();
    dialog.resize(500, 300);
    EXPECT_EQ(dialog.Item(1)->geometry(), QRect(20, 40, 100, 20));
    dialog.resize(400, 300);
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.AddAnchor(99, 1, 1));
    dialog.HideSizeGrip();
    EXPECT_FALSE(dialog.Item(kSizeGripId)->isVisible());
}

} // namespace
