#include "photoeditor/frame/PhotoWizard.h"
#include "photoeditor/frame/GradientBar.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Records the wizard's messages to the window.
class RecordingFrame : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& message) override
    {
        if (message.message == WM_COMMAND && message.wParam == 1098)
            ++undos;
        else if (message.message == WM_COMMAND)
            commands.push_back(static_cast<UINT>(message.wParam));
        else if (message.message == WM_PE_WIZARD_ENDED)
            ++ended;
        return 0;
    }
    int undos = 0;
    int ended = 0;
    std::vector<UINT> commands;
};

class FakeEditing : public IPhotoWizardEditing {
public:
    void OpenFilterByName(const std::string& name, int kind) override { opened.emplace_back(name, kind); }
    bool IsCurrentPageReady() override { return ready; }
    bool ApplyCurrentFilter() override
    {
        ++applied;
        return changes;
    }
    void CloseCurrentFilter() override { ++closed; }
    void ShowTaskPanel(bool show) override { panelShown = show; }
    void SetWizardFlags(int started, int ended) override { flags.emplace_back(started, ended); }
    void SaveTaggedPictures() override { ++savedTagged; }

    std::vector<std::pair<std::string, int>> opened;
    bool ready = true;
    bool changes = true;
    int applied = 0;
    int closed = 0;
    bool panelShown = false;
    int savedTagged = 0;
    std::vector<std::pair<int, int>> flags;
};

class PhotoWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        frame = std::make_unique<RecordingFrame>();
    }
    void TearDown() override
    {
        wizard.reset();
        frame.reset();
        uitest::DeleteDeferred();
    }

    CFotoWizDlg& Start(int welcomeResult)
    {
        wizard = std::make_unique<CFotoWizDlg>(frame.get(), editing);
        wizard->SetMode(welcomeResult);
        EXPECT_TRUE(wizard->Create());
        return *wizard;
    }

    RecordingFrame& Frame()
    {
        QCoreApplication::processEvents();
        return *frame;
    }

    std::unique_ptr<RecordingFrame> frame;
    FakeEditing editing;
    std::unique_ptr<CFotoWizDlg> wizard;
};

TEST_F(PhotoWizardTest, BatchHasFourStepsAndBackNeverUndoes)
{
    CFotoWizDlg& wiz = Start(IDOK);
    EXPECT_EQ(wiz.Mode(), 1);
    ASSERT_EQ(wiz.StepCount(), 4);
    EXPECT_EQ(editing.opened.front(), (std::pair<std::string, int>{"SHARPNESS", 0}));
    EXPECT_EQ(wiz.Title()->Text().toStdString(), "步驟 1 / 4:銳利化");
    wiz.OnNext();
    wiz.OnNext();
    EXPECT_EQ(editing.opened.back(), (std::pair<std::string, int>{"COLOR", 2}));
    wiz.OnBack();
    wiz.OnBack();
    EXPECT_EQ(wiz.Step(), 0);
    EXPECT_EQ(Frame().undos, 0);
    EXPECT_FALSE(wiz.Button(IDC_PE_WIZ_BACK)->isEnabled());
    // The last step saves the tagged pictures.
    wiz.OnSkip();
    wiz.OnSkip();
    wiz.OnSkip();
    EXPECT_EQ(wiz.Step(), 3);
    EXPECT_FALSE(editing.panelShown);
    EXPECT_EQ(wiz.Button(IDC_PE_WIZ_SKIP)->text().toStdString(), "完成");
    wiz.OnNext();
    EXPECT_EQ(editing.savedTagged, 1);
    EXPECT_TRUE(Frame().commands.empty());
}

TEST_F(PhotoWizardTest, ApplyingAStepTwiceStaysBalanced)
{
    CFotoWizDlg& wiz = Start(0);
    ASSERT_EQ(wiz.StepCount(), 7);
    wiz.OnNext(); // rotate applied
    wiz.OnBack(); // undoes the rotate (the step left has applied nothing)
    EXPECT_EQ(Frame().undos, 1);
    EXPECT_EQ(wiz.AppliedCount(0), 0);
    wiz.OnNext();
    wiz.OnNext(); // crop applied
    EXPECT_EQ(wiz.Step(), 2);
    wiz.OnBack(); // back to crop: undoes crop
    EXPECT_EQ(Frame().undos, 2);
    wiz.OnBack(); // back to rotate: undoes rotate
    EXPECT_EQ(Frame().undos, 3);
    EXPECT_EQ(wiz.AppliedCount(0), 0);
    EXPECT_EQ(wiz.AppliedCount(1), 0);
    EXPECT_EQ(editing.applied, 3);
}

TEST_F(PhotoWizardTest, AnApplyThatChangedNothingIsNeverUndone)
{
    CFotoWizDlg& wiz = Start(0);
    editing.changes = false;
    wiz.OnNext(); // the page was left as it was: no step recorded
    editing.changes = true;
    wiz.OnNext();
    EXPECT_EQ(wiz.AppliedCount(0), 0);
    EXPECT_EQ(wiz.AppliedCount(1), 1);
    wiz.OnCancel();
    EXPECT_EQ(Frame().undos, 1);
}

TEST_F(PhotoWizardTest, NextWaitsForTheReadyPage)
{
    editing.ready = false;
    CFotoWizDlg& wiz = Start(0);
    EXPECT_FALSE(wiz.Button(IDC_PE_WIZ_NEXT)->isEnabled());
    wiz.OnNext();
    EXPECT_EQ(wiz.Step(), 0);
    EXPECT_EQ(editing.applied, 0);
    wiz.CheckPageReady();
    EXPECT_FALSE(wiz.Button(IDC_PE_WIZ_NEXT)->isEnabled());
    editing.ready = true;
    wiz.CheckPageReady();
    EXPECT_TRUE(wiz.Button(IDC_PE_WIZ_NEXT)->isEnabled());
}

TEST_F(PhotoWizardTest, SkipOnTheLastStepEndsWithoutUndoing)
{
    CFotoWizDlg& wiz = Start(0);
    wiz.OnNext();
    for (int i = 1; i < wiz.StepCount() - 1; ++i)
        wiz.OnSkip();
    EXPECT_EQ(wiz.Step(), 6);
    EXPECT_EQ(wiz.Button(IDC_PE_WIZ_NEXT)->text().toStdString(), "另存新檔");
    EXPECT_TRUE(wiz.Button(IDC_PE_WIZ_NEXT)->isEnabled());
    wiz.OnNext();
    EXPECT_EQ(Frame().commands, std::vector<UINT>{1082});
    EXPECT_EQ(Frame().ended, 0);
    wiz.OnSkip();
    EXPECT_EQ(Frame().ended, 1);
    EXPECT_EQ(Frame().undos, 0);
}

TEST_F(PhotoWizardTest, CancelUndoesEveryApplicationOfEarlierSteps)
{
    struct Case {
        int nexts;
        int undos;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}}) {
        frame = std::make_unique<RecordingFrame>();
        CFotoWizDlg& wiz = Start(0);
        for (int i = 0; i < c.nexts; ++i)
            wiz.OnNext();
        wiz.OnCancel();
        EXPECT_EQ(Frame().undos, c.undos);
        EXPECT_EQ(Frame().ended, 1);
        // Nothing runs once ended.
        wiz.OnCancel();
        wiz.OnSkip();
        EXPECT_EQ(Frame().ended, 1);
        wizard.reset();
    }
    EXPECT_EQ(editing.flags.back(), (std::pair<int, int>{0, 1}));
}

TEST_F(PhotoWizardTest, TitleClickTogglesTheDescription)
{
    CFotoWizDlg& wiz = Start(0);
    wiz.show();
    ASSERT_TRUE(wiz.Description()->isVisible());
    // The title is the gradient bar, which tells the wizard of a click by its message.
    ASSERT_EQ(GetDlgItem(&wiz, IDC_PE_WIZ_TITLE), wiz.Title());
    EXPECT_GE(wiz.Title()->height(), 24); // the layout leaves it room for its picture
    const auto click = [&wiz] {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, wiz.Title()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(wiz.Title(), &press);
    };
    click();
    EXPECT_FALSE(wiz.Description()->isVisible());
    click();
    EXPECT_TRUE(wiz.Description()->isVisible());
}

TEST_F(PhotoWizardTest, WelcomeOffersTheBatchOnlyWithTaggedPictures)
{
    for (bool offered : {false, true}) {
        CPreFotoWizDlg welcome(nullptr);
        welcome.SetBatchOffered(offered);
        SetDialogShownHook([offered](HWND dialog) {
            QWidget* box = WidgetFromHandle(dialog);
            EXPECT_EQ(!GetDlgItem(box, IDC_PE_WIZ_BATCH)->isHidden(), offered);
            EXPECT_EQ(GetDlgItemText(box, IDC_PE_WIZ_SINGLE), offered ? "這張圖片" : "開始");
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(offered ? IDC_PE_WIZ_BATCH : IDC_PE_WIZ_SINGLE, BN_CLICKED), 0);
        });
        EXPECT_EQ(welcome.DoModal(), offered ? IDOK : 0);
        SetDialogShownHook({});
    }
}

TEST(PhotoWizardPlace, FloatingWindowIsKeptInsideTheBorder)
{
    const QRect border(0, 0, 1000, 800);
    struct Case {
        QRect window;
        QPoint placed;
    };
    const Case cases[] = {
        {QRect(100, 100, 200, 150), QPoint(100, 100)},
        {QRect(-30, -5, 200, 150), QPoint(0, 0)},
        {QRect(900, 700, 200, 150), QPoint(800, 650)},
        // Wider than the border: the left edge wins.
        {QRect(-10, 10, 1200, 150), QPoint(0, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepInsideBorder(c.window, border).topLeft(), c.placed) << c.window.x() << "," << c.window.y();
}

} // namespace
