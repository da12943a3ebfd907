#include "core/ProgramHelp.h"

#include "platform/base/Errors.h"
#include "platform/shell/Help.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Wait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace {

using uitest::PressKey;

// A dialog whose line edit takes F1 itself, as a control with help of its own would.
class OwnHelpEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int ownHelp = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F1) {
            ++ownHelp;
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

struct HelpDialog {
    bool application = (uitest::TestApplication(), true);
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* group = new QWidget(window.get());
    QLineEdit* inGroup = new QLineEdit(group);
    QLineEdit* listed = new QLineEdit(window.get());
    QLineEdit* unlisted = new QLineEdit(window.get());
    OwnHelpEdit* own = new OwnHelpEdit(window.get());
    QPushButton* help = new QPushButton("Help", window.get());

    HelpDialog()
    {
        SetDlgCtrlID(group, 3100);
        SetDlgCtrlID(listed, 3101);
        SetDlgCtrlID(unlisted, 3102);
        SetDlgCtrlID(own, 3103);
        auto* layout = new QVBoxLayout(window.get());
        for (QWidget* w : {group, static_cast<QWidget*>(listed), static_cast<QWidget*>(unlisted),
                           static_cast<QWidget*>(own), static_cast<QWidget*>(help)})
            layout->addWidget(w);
    }

    std::vector<int> F1On(QWidget* control, ProgramHelpRecorder& recorder)
    {
        recorder.Clear();
        control->setFocus();
        PressKey(control, Qt::Key_F1);
        return recorder.Topics();
    }
};

const ControlHelpTopic kTopics[] = {{3100, 601}, {3101, 602}, {3103, 603}};

TEST(ControlHelp, F1OpensTheTopicOfTheFocusedControlOrItsListedParent)
{
    HelpDialog dialog;
    ControlHelp(dialog.window.get(), kTopics);
    dialog.window->show();
    ProgramHelpRecorder recorder;

    EXPECT_EQ(dialog.F1On(dialog.listed, recorder), std::vector<int>{602});
    EXPECT_EQ(dialog.F1On(dialog.inGroup, recorder), std::vector<int>{601});
    EXPECT_EQ(dialog.F1On(dialog.unlisted, recorder), std::vector<int>{}) << "no topic, no fallback: nothing opens";
    EXPECT_EQ(dialog.F1On(dialog.own, recorder), std::vector<int>{}) << "a control that uses F1 keeps it";
    EXPECT_EQ(dialog.own->ownHelp, 1);

    recorder.Clear();
    dialog.listed->setFocus();
    PressKey(dialog.listed, Qt::Key_F1, Qt::ShiftModifier);
    PressKey(dialog.listed, Qt::Key_F2);
    EXPECT_TRUE(recorder.Topics().empty()) << "only a plain F1 asks for help";
}

TEST(ControlHelp, ControlsTheTableLacksFallBackToTheDialogsTopic)
{
    HelpDialog dialog;
    ControlHelp(dialog.window.get(), kTopics, 600);
    dialog.window->show();
    ProgramHelpRecorder recorder;

    EXPECT_EQ(dialog.F1On(dialog.unlisted, recorder), std::vector<int>{600});
    EXPECT_EQ(dialog.F1On(dialog.listed, recorder), std::vector<int>{602});
}

TEST(ControlHelp, HelpButtonOpensItsTopic)
{
    HelpDialog dialog;
    ConnectHelpButton(dialog.help, 9000);
    ProgramHelpRecorder recorder;
    dialog.help->click();
    dialog.help->click();
    EXPECT_EQ(recorder.Topics(), (std::vector<int>{9000, 9000}));
}

// The callback libraries' dialogs call: a topic, the contents, or the topic a dialog's table
// gives the control asked about; nothing for command 0, other commands and unlisted controls.
TEST(ProgramHelpCallback, OpensTheTopicTheCommandNames)
{
    HelpDialog dialog;
    const ControlHelpTopic table[] = {{3100, 601}, {3101, 602}, {0, 0}, {3102, 699}};
    const std::uintptr_t tableData = HelpTableData(table);
    const struct {
        const char* what;
        QWidget* window;
        int command;
        std::uintptr_t data;
        std::vector<int> topics;
    } cases[] = {
        {"a topic", dialog.window.get(), HELP_CONTEXT, 700, {700}},
        {"the contents", dialog.window.get(), HELP_FINDER, 0, {shell::kHelpContents}},
        {"a listed control", dialog.listed, HELP_WM_HELP, tableData, {602}},
        {"a control inside a listed group", dialog.inGroup, HELP_WM_HELP, tableData, {601}},
        {"a control listed only past the table's end", dialog.unlisted, HELP_WM_HELP, tableData, {}},
        {"no table", dialog.listed, HELP_WM_HELP, 0, {}},
        {"command 0", dialog.window.get(), 0, 700, {}},
        {"an unknown command", dialog.window.get(), 5, 700, {}},
    };
    ProgramHelpRecorder recorder;
    for (const auto& c : cases) {
        recorder.Clear();
        ProgramHelpCallback(c.window, c.command, c.data);
        EXPECT_EQ(recorder.Topics(), c.topics) << c.what;
    }
}

TEST(ProgramHelpOpener, RecordersNestAndGiveTheEarlierOpenerBack)
{
    std::vector<int> outer;
    SetProgramHelpOpener([&outer](int topic) {
        outer.push_back(topic);
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
    {
        ProgramHelpRecorder recorder;
        EXPECT_EQ(OpenProgramHelp(21), ERROR_SUCCESS);
        EXPECT_EQ(recorder.Topics(), std::vector<int>{21});
    }
    EXPECT_EQ(OpenProgramHelp(22), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(outer, std::vector<int>{22});
    EXPECT_FALSE(SetProgramHelpOpener({}) == nullptr) << "the earlier opener was the one put back";
}

// The default opener shows the page of the suite's help in the desktop's browser: the topic's
// own page, or the contents for a topic that has none.
TEST(ProgramHelpOpener, TheDefaultOpenerShowsTheSuitesPageOrTheContents)
{
    testsupport::OpenerStub opener;
    const std::string folder = std::filesystem::path(HelpFolderOf("Lumvex7.chm")).lexically_normal().string();
    ASSERT_TRUE(std::filesystem::is_regular_file(folder + "/23.html")) << folder;
    ASSERT_FALSE(std::filesystem::exists(folder + "/99999.html"));
    EXPECT_EQ(OpenProgramHelp(23), ERROR_SUCCESS);
    EXPECT_EQ(OpenProgramHelp(99999), ERROR_SUCCESS);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return opener.Opened().size() == 2; })) << opener.Opened().size();
    std::vector<std::string> pages;
    for (const std::string& url : opener.Opened())
        pages.push_back(QUrl(QString::fromStdString(url)).toLocalFile().toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{folder + "/23.html", folder + "/index.html"}));
}

} // namespace
