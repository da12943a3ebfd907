// The picture dialogs, the gradient bar and the small controls of the photo editor, driven the
// way a user drives them: typed values, clicks and keys.

#include "photoeditor/frame/ImageDialogs.h"
#include "controls/Buttons.h"
#include "controls/TipDialog.h"
#include "core/ProgramHelp.h"
#include "core/ProgressDialog.h"
#include "core/RegKey.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/GradientBar.h"
#include "photoeditor/frame/SmallControls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/LanguageCheck.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

QLineEdit* Edit(QSpinBox* box)
{
    return box->findChild<QLineEdit*>();
}

// Whether the spin box would take the text as its value.
bool Takes(QSpinBox* box, const char* text)
{
    Edit(box)->setText(text);
    return box->hasAcceptableInput();
}

void Click(QWidget* widget, Qt::MouseButton button)
{
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void Key(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

int CheckedAnchors(const CCanvasSizeDlg& dialog)
{
    int count = 0;
    for (int i = 0; i < 9; ++i)
        count += dialog.AnchorButton(i)->isChecked() ? 1 : 0;
    return count;
}

} // namespace

class ImageDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        CColorBtnDlg::ResetPaletteForTesting();
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
};

TEST_F(ImageDialogsTest, SidesOutsideTheirRangesAreRefused)
{
    struct Case {
        const char* text;
        bool newImage; // 8 to 4095
        bool canvas;   // 1 to 4000
        bool onePage;  // go to page of a one-page picture
        bool feather;  // 0 to 100
    };
    const Case cases[] = {
        {"0", false, false, false, true},    {"1", false, true, true, true},       {"2", false, true, false, true},
        {"7", false, true, false, true},     {"8", true, true, false, true},       {"100", true, true, false, true},
        {"101", true, true, false, false},   {"4000", true, true, false, false},   {"4001", true, false, false, false},
        {"4095", true, false, false, false}, {"4096", false, false, false, false},
    };
    CNewDlg created(nullptr);
    CCanvasSizeDlg canvas(nullptr);
    GotoPageDlg page(nullptr, 1);
    CFeatherDlg feather(nullptr);
    auto* width = created.findChild<QSpinBox*>("Width");
    auto* height = created.findChild<QSpinBox*>("Height");
    auto* pageBox = page.findChild<QSpinBox*>("PageNumber");
    auto* featherBox = feather.findChild<QSpinBox*>("FeatherValue");
    ASSERT_TRUE(width && height && pageBox && featherBox);
    for (const Case& c : cases) {
        EXPECT_EQ(Takes(width, c.text), c.newImage) << c.text;
        EXPECT_EQ(Takes(height, c.text), c.newImage) << c.text;
        EXPECT_EQ(Takes(canvas.NewWidthBox(), c.text), c.canvas) << c.text;
        EXPECT_EQ(Takes(canvas.NewHeightBox(), c.text), c.canvas) << c.text;
        EXPECT_EQ(Takes(pageBox, c.text), c.onePage) << c.text;
        EXPECT_EQ(Takes(featherBox, c.text), c.feather) << c.text;
    }
}

TEST_F(ImageDialogsTest, NewImageOfTheLargestWidthAndSmallestHeightIsTaken)
{
    CNewDlg dialog(nullptr);
    dialog.m_width = 4095;
    dialog.m_height = 8;
    dialog.m_depth = 3;
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_width, 4095u);
    EXPECT_EQ(dialog.m_height, 8u);
    EXPECT_EQ(dialog.GetBitsPerPixel(), 4);
}

TEST_F(ImageDialogsTest, HelpButtonsOpenTheirTopics)
{
    std::vector<int> opened;
    const ProgramHelpOpener previous = SetProgramHelpOpener([&](int topic) {
        opened.push_back(topic);
        return LONG{1};
    });
    CNewDlg created(nullptr);
    CCanvasSizeDlg canvas(nullptr);
    qobject_cast<QAbstractButton*>(GetDlgItem(&created, 9))->click();
    qobject_cast<QAbstractButton*>(GetDlgItem(&canvas, 2529))->click();
    SetProgramHelpOpener(previous);
    EXPECT_EQ(opened, (std::vector<int>{300, 1000}));
}

TEST_F(ImageDialogsTest, CanvasColourIsOfferedOnlyWhileASideGrows)
{
    CCanvasSizeDlg dialog(nullptr);
    dialog.m_width = 40;
    dialog.m_height = 30;
    dialog.m_newWidth = 40;
    dialog.m_newHeight = 30;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.findChild<QLabel*>("CurrentWidth")->text(), "40");
        EXPECT_FALSE(dialog.ColourButton()->isEnabled());
        Edit(dialog.NewHeightBox())->setText("31");
        EXPECT_TRUE(dialog.ColourButton()->isEnabled());
        Edit(dialog.NewHeightBox())->setText("30");
        EXPECT_FALSE(dialog.ColourButton()->isEnabled());
        Edit(dialog.NewWidthBox())->setText("20");
        EXPECT_FALSE(dialog.ColourButton()->isEnabled()); // shrinking adds nothing to fill
        Edit(dialog.NewWidthBox())->setText("41");
        EXPECT_TRUE(dialog.ColourButton()->isEnabled());
        dialog.accept();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_newWidth, 41);
    EXPECT_EQ(dialog.m_newHeight, 30);
}

TEST_F(ImageDialogsTest, OneAnchorIsPressedAtATime)
{
    CCanvasSizeDlg dialog(nullptr);
    dialog.m_width = dialog.m_newWidth = 10;
    dialog.m_height = dialog.m_newHeight = 10;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.AnchorButton(4)->isChecked()); // the centre at first
        EXPECT_EQ(CheckedAnchors(dialog), 1);
        for (int index : {0, 8, 2, 2}) {
            qobject_cast<QAbstractButton*>(GetDlgItem(&dialog, CCanvasSizeDlg::kAnchorIds[index]))->click();
            EXPECT_EQ(dialog.m_anchor, index);
            EXPECT_TRUE(dialog.AnchorButton(index)->isChecked());
            EXPECT_EQ(CheckedAnchors(dialog), 1);
        }
        // Bottom-left is the third button of the first column.
        qobject_cast<QAbstractButton*>(GetDlgItem(&dialog, 2512))->click();
        dialog.accept();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_anchor, 2);
}

// The window's canvas command runs the dialog itself; a palette picture offers only its colours.
TEST_F(ImageDialogsTest, CanvasCommandOfAPalettePictureOffersItsOwnColours)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    Dib* picture = NewDib(10, 6, 8);
    RGBQUAD* table = picture->GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), 0, 0, 0}; // blues
    frame->AttachPicture(PictureHolder(picture));
    bool shown = false;
    QTimer::singleShot(0, frame, [&] {
        auto* dialog = dynamic_cast<CCanvasSizeDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        shown = true;
        EXPECT_EQ(dialog->NewWidthBox()->value(), 10);
        EXPECT_EQ(CColorBtnDlg::colors[1], RGB(0, 0, 13)); // entry 13 of the table (k = 256 / 20 + 1)
        EXPECT_EQ(CColorBtnDlg::colors[19], RGB(255, 255, 255));
        Edit(dialog->NewWidthBox())->setText("14");
        dialog->accept();
    });
    frame->RouteCommand(1020);
    EXPECT_TRUE(shown);
    EXPECT_EQ(frame->Picture()->GetWidth(), 14);
    EXPECT_EQ(frame->Picture()->GetHeight(), 6);
}

TEST_F(ImageDialogsTest, MetafileCommandSaysTheyAreNotSupported)
{
    std::vector<std::string> said;
    SetMessageBoxHook([&](QMessageBox& box) {
        said.push_back(box.text().toStdString());
        return IDOK;
    });
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->RouteCommand(ID_PE_METAFILE_WARNING);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("不支援"), std::string::npos);
}

TEST(GradientBar, LightenAndBlendRoundHalfUpAndCap)
{
    struct Case {
        COLORREF colour;
        double f;
        COLORREF lightened;
    };
    for (const Case& c : {Case{RGB(0, 100, 255), 0.25, RGB(64, 139, 255)}, Case{RGB(1, 2, 3), 1.0, RGB(255, 255, 255)},
                          Case{RGB(10, 20, 30), 0.0, RGB(10, 20, 30)}, Case{RGB(10, 20, 30), 1.5, RGB(10, 20, 30)},
                          Case{RGB(128, 0, 0), 0.75, RGB(223, 191, 191)}, Case{RGB(0, 0, 0), 0.5, RGB(128, 128, 128)}})
        EXPECT_EQ(CGradientBar::Lighten(c.colour, c.f), c.lightened) << c.f;
    EXPECT_EQ(CGradientBar::Blend(RGB(255, 0, 100), RGB(0, 255, 101), 0.5), RGB(128, 128, 101));
    EXPECT_EQ(CGradientBar::Blend(RGB(255, 255, 255), RGB(255, 255, 255), 1.0), RGB(255, 255, 255));
}

namespace {

class NotifiedWindow : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& message) override
    {
        heard.push_back({message.message, message.wParam, message.lParam});
        return 0;
    }
    struct Heard {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Heard> heard;
};

} // namespace

TEST(GradientBar, ClickTellsTheParentAndTogglesTheState)
{
    uitest::TestApplication();
    NotifiedWindow parent;
    auto* bar = new CGradientBar(&parent);
    bar->resize(200, 30);
    EXPECT_FALSE(bar->DrawsStateIcon()); // nothing turns it on unless asked
    EXPECT_EQ(bar->State(), 1);
    EXPECT_EQ(bar->FirstColour(), RGB(255, 255, 255));
    Click(bar, Qt::LeftButton);
    EXPECT_EQ(bar->State(), 0);
    EXPECT_TRUE(parent.heard.empty()); // no message set
    bar->SetNotify(0x8098, 7, 9);
    Click(bar, Qt::RightButton);
    EXPECT_EQ(bar->State(), 0);
    Click(bar, Qt::LeftButton);
    EXPECT_EQ(bar->State(), 1);
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].message, 0x8098u);
    EXPECT_EQ(parent.heard[0].wParam, 7u);
    EXPECT_EQ(parent.heard[0].lParam, 9);
    // Painting with every switch on draws without a picture or icons to hand.
    bar->SetDrawStateIcon(true);
    bar->SetSplit(true);
    bar->SetText("Rotate the picture");
    EXPECT_FALSE(bar->grab().isNull());
}

TEST(SmallControls, ColourPopupResetPutsBlackFirstAndTheEleventhLast)
{
    uitest::TestApplication();
    CColorBtnDlg::colors.fill(RGB(1, 2, 3));
    CColorBtnDlg::used.fill(5);
    ResetColorPopupTable();
    EXPECT_EQ(CColorBtnDlg::colors[0], 0x000000u);
    EXPECT_EQ(CColorBtnDlg::used[0], 1);
    EXPECT_EQ(CColorBtnDlg::colors[10], 0xF0FBFFu);
    EXPECT_EQ(CColorBtnDlg::used[10], 20);
    EXPECT_EQ(CColorBtnDlg::colors[19], 0xFFFFFFu);
    EXPECT_EQ(CColorBtnDlg::used[19], 2);
}

TEST(SmallControls, HoverButtonTracksTheMouseAndClicksOnEnter)
{
    uitest::TestApplication();
    QWidget dialog;
    auto* button = new CHoverButton(&dialog);
    auto* next = new QPushButton(&dialog);
    next->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_TRUE(button->IsMouseTracked());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->IsHovered());
    EXPECT_FALSE(button->IsMouseTracked());
    button->setFocus();
    Key(button, Qt::Key_Return);
    Key(button, Qt::Key_Enter);
    EXPECT_EQ(clicks, 2);
}

TEST(SmallControls, DelayedProgressStaysHiddenWhenTheWorkEndsFirst)
{
    uitest::TestApplication();
    QWidget owner;
    owner.show();
    std::unique_ptr<ProgressDialog> now = CreateDelayedProgress(&owner, 0);
    EXPECT_TRUE(now->IsVisible());
    EXPECT_TRUE(DelayedProgressCallback(*now, 30, 200));
    EXPECT_EQ(now->BarPosition(), 30);
    EXPECT_EQ(now->BarRange(), 200);
    now->Cancel();
    EXPECT_FALSE(DelayedProgressCallback(*now, 31, 200));
    now->Close();

    std::unique_ptr<ProgressDialog> later = CreateDelayedProgress(&owner, 60000);
    for (int step = 0; step <= 10; ++step)
        EXPECT_TRUE(DelayedProgressCallback(*later, step, 10));
    EXPECT_FALSE(later->IsVisible());
    later->Close();
    EXPECT_FALSE(later->IsVisible());
    EXPECT_TRUE(owner.isEnabled());
}

TEST(SmallControls, OnlyBarsAlongTheTopOrBottomAreDockedHorizontally)
{
    uitest::TestApplication();
    QMainWindow window;
    auto* top = new QToolBar(&window);
    auto* bottom = new QToolBar(&window);
    auto* left = new QToolBar(&window);
    window.addToolBar(Qt::TopToolBarArea, top);
    window.addToolBar(Qt::BottomToolBarArea, bottom);
    window.addToolBar(Qt::LeftToolBarArea, left);
    EXPECT_TRUE(IsDockedHorizontally(top));
    EXPECT_TRUE(IsDockedHorizontally(bottom));
    EXPECT_FALSE(IsDockedHorizontally(left));
    EXPECT_FALSE(IsDockedHorizontally(nullptr));
    QToolBar loose;
    EXPECT_FALSE(IsDockedHorizontally(&loose));
}

// The warning is wanted while its value is non-zero (the Options page's sense); a tick turns it
// off, and a box turned off stays away.
TEST(SmallControls, WarningBoxFollowsItsProfileValue)
{
    Application& app = uitest::TestApplication();
    app.WriteProfileInt("WarningMessage", "ReadOnly", 1);
    int shown = 0;
    auto run = [&](bool tick) {
        CNoShowMessageBox box(nullptr, "You opened a read-only file.", "Editor", "WarningMessage", "ReadOnly", nullptr,
                              IDI_EXCLAMATION);
        QTimer::singleShot(0, &box, [&] {
            if (!box.isVisible())
                return;
            ++shown;
            EXPECT_EQ(GetDlgItemText(&box, IDC_NOSHOW_TEXT), "You opened a read-only file.");
            EXPECT_EQ(box.windowTitle(), "Editor");
            if (tick)
                qobject_cast<QAbstractButton*>(GetDlgItem(&box, IDC_NOSHOW_CHECK))->click();
            qobject_cast<QAbstractButton*>(GetDlgItem(&box, IDOK))->click();
        });
        return box.ShowIfEnabled();
    };
    EXPECT_EQ(run(false), IDOK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app.GetProfileInt("WarningMessage", "ReadOnly", 1), 1u);
    EXPECT_EQ(run(true), IDOK);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(app.GetProfileInt("WarningMessage", "ReadOnly", 1), 0u);
    EXPECT_EQ(run(false), IDOK);
    EXPECT_EQ(shown, 2);
    app.WriteProfileInt("WarningMessage", "ReadOnly", 1);
}

// The feather dialog's width softens the floating piece's edge, on the background colour, as
// one step; a cancelled dialog changes nothing.
TEST_F(ImageDialogsTest, FeatherSoftensTheFloatingPieceAsOneStep)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    Dib* picture = NewDib(40, 30, 24);
    std::fill(picture->bits, picture->bits + picture->GetImageSize(), BYTE{200});
    frame->AttachPicture(PictureHolder(picture));
    frame->CurrentTools().FeatherRadius = 0;
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(40, 30);
    selection->ApplyShape(10, 8, 30, 22, SelectionMask::kReplace, SelectionMask::kRectangle);
    frame->RecordSelectionChange(std::move(selection), "select");
    frame->FloatSelection(false);
    ASSERT_TRUE(frame->IsFloating());
    ASSERT_EQ(frame->FloatingPicture()->GetWidth(), 20);
    const POINT before = frame->FloatingPosition();
    const std::size_t steps = frame->History().Undos().size();

    int offered = -1;
    SetFeatherRunner([&](QWidget*, int& width) {
        offered = width;
        width = 6;
        return false;
    });
    frame->RouteCommand(ID_PE_FEATHER);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(frame->FloatingPicture()->GetWidth(), 20);
    EXPECT_EQ(frame->History().Undos().size(), steps);

    SetFeatherRunner([](QWidget*, int& width) {
        width = 6;
        return true;
    });
    frame->RouteCommand(ID_PE_FEATHER);
    SetFeatherRunner(nullptr);
    ASSERT_TRUE(frame->IsFloating());
    const Dib* piece = frame->FloatingPicture();
    const Dib* mask = frame->FloatingMask();
    EXPECT_EQ(piece->GetWidth(), 26);
    EXPECT_EQ(piece->GetHeight(), 20);
    EXPECT_EQ(frame->FloatingPosition().x, before.x - 3);
    EXPECT_EQ(frame->FloatingPosition().y, before.y - 3);
    EXPECT_EQ(frame->CurrentTools().FeatherRadius, 6);
    // Soft at the border, whole in the middle.
    const int middle = mask->Row(10)[13];
    const int corner = mask->Row(0)[0];
    EXPECT_GT(middle, 200);
    EXPECT_LT(corner, middle);
    EXPECT_EQ(frame->History().Undos().size(), steps + 1);
    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->FloatingPicture()->GetWidth(), 20);
}

namespace {

// The picture dialogs keep their controls whole and apart at every text scale.
TEST(ImageDialogsLayout, EveryPictureDialogFitsAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("photoeditor picture dialogs");
    check.Expect("new picture", [] { return std::make_unique<CNewDlg>(nullptr); });
    check.Expect("go to page", [] { return std::make_unique<GotoPageDlg>(nullptr, 12); });
    check.Expect("canvas size", [] { return std::make_unique<CCanvasSizeDlg>(nullptr); });
    check.Expect("feather", [] { return std::make_unique<CFeatherDlg>(nullptr); });
}

TEST(ImageDialogsLayout, EveryPictureDialogSpeaksTheProgramsLanguage)
{
    uitest::TestApplication();
    const std::function<std::unique_ptr<QWidget>()> dialogs[] = {
        [] { return std::make_unique<CNewDlg>(nullptr); },
        [] { return std::make_unique<GotoPageDlg>(nullptr, 12); },
        [] { return std::make_unique<CCanvasSizeDlg>(nullptr); },
        [] { return std::make_unique<CFeatherDlg>(nullptr); },
    };
    for (const auto& make : dialogs) {
        std::unique_ptr<QWidget> dialog = make();
        dialog->show();
        uitest::RunPending();
        for (const std::string& fault : CheckLanguage(dialog.get()))
            ADD_FAILURE() << dialog->objectName().toStdString() << ": " << fault;
    }
}

} // namespace
