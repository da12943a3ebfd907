// CX_Packer.zpm inside a host: loaded as a command plug-in, it finds the archive manager with
// its own plug-in manager, and its dialogs pack the selection into the archive they propose.

#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

QDialog* FindDialog(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    return nullptr;
}

// Runs step on the event loop until it answers true (it is called again every 20 ms).
void WhenReady(std::function<bool()> step)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// The command's call over the files.
template <std::size_t N> CxInvokeContext Invoking(CxFileRecord (&files)[N])
{
    CxInvokeContext context{};
    context.magic = LVX_CX_INVOKE_MAGIC;
    context.fileCount = static_cast<int32_t>(N);
    context.files = files;
    return context;
}

// The packer loaded as the one command plug-in of a host, beside the archive manager.
class PackerModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager = plugintest::StartPlugInManager(plugIns.path(), journal.path(),
                                                 {LUMVEX_ARCHIVE_MODULE, LUMVEX_PACKER_MODULE});
        ASSERT_TRUE(manager);
        manager->ScanFolders(LVX_FAMILY_COMMAND);
        Table<CX_PlugIn> commands;
        manager->GetCommandPlugIns(commands);
        ASSERT_EQ(commands.GetCount(), 1);
        packer = commands[0];
    }

    testsupport::TempDir plugIns;
    testsupport::TempDir journal;
    std::unique_ptr<PlugInManager> manager;
    CX_PlugIn* packer = nullptr;
};

TEST_F(PackerModule, PacksTheSelectionThroughItsDialogs)
{
    testsupport::TempDir root;
    int count = 0;
    const CxpCommandRecord* command = packer->GetCommands(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(command->menuText, "建立一個壓縮檔");

    fs::create_directories(root.file("Trip"));
    std::ofstream(root.file("Trip/a.jpg")) << std::string(5000, 'a');
    std::ofstream(root.file("Trip/b.jpg")) << "b";
    const std::string a = root.file("Trip/a.jpg"), b = root.file("Trip/b.jpg");
    CxFileRecord files[2] = {{LVX_CX_ENTRY_FILE, a.c_str(), 0, {}}, {LVX_CX_ENTRY_FILE, b.c_str(), 0, {}}};
    const CxInvokeContext context = Invoking(files);

    QString proposed;
    bool finished = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    WhenReady([&] {
        if (std::chrono::steady_clock::now() > deadline) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            return true;
        }
        QDialog* main = FindDialog(QString::fromUtf8("建立壓縮檔"));
        QDialog* progress = FindDialog(QString::fromUtf8("正在建立壓縮檔..."));
        if (progress) {
            auto* ok = progress->findChild<QPushButton*>("1");
            if (ok && ok->isVisible()) {
                finished = true;
                ok->click();
                return true;
            }
            return false;
        }
        if (main && proposed.isEmpty() && main->isEnabled()) {
            proposed = main->findChild<QLineEdit*>("1000")->text();
            // Clicked from the event loop: the progress dialog's own loop must not run inside
            // this timer's call, or the timer would never call again.
            QTimer::singleShot(0, main->findChild<QPushButton*>("1028"), &QPushButton::click);
        }
        return false;
    });
    int32_t result = 0;
    EXPECT_EQ(packer->InvokeCommand(&context, &result), 0);
    EXPECT_TRUE(finished);
    EXPECT_EQ(proposed.toStdString(), root.file("Trip/Trip.zip"));
    EXPECT_EQ(result & 1, 1);
    EXPECT_EQ(testsupport::RunToolAnswer({"unzip", "-tq", root.file("Trip/Trip.zip")}).status, 0);
    EXPECT_EQ(testsupport::RunToolAnswer({"bsdtar", "-tf", root.file("Trip/Trip.zip")}).output, "a.jpg\nb.jpg\n");
}

// The create dialog's Help button, F1 on its controls and the plug-in's help command open
// topics of the help file beside the module.
TEST_F(PackerModule, HelpOpensTopicsOfTheHelpFileBesideTheModule)
{
    testsupport::TempDir tools;
    std::ofstream(plugIns.file("CX_Packer.chm")) << "help";
    // The desktop's opener stands in as a script that notes what it was asked to open.
    const std::string opened = tools.file("opened.txt");
    std::ofstream(tools.file("xdg-open")) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    chmod(tools.file("xdg-open").c_str(), 0755);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (tools.path() + ":" + path).c_str(), 1);

    const std::string picture = tools.file("a.jpg");
    std::ofstream(picture) << "a";
    CxFileRecord files[1] = {{LVX_CX_ENTRY_FILE, picture.c_str(), 0, {}}};
    const CxInvokeContext context = Invoking(files);
    const auto f1 = [](QDialog* dialog, QWidget* control) {
        control->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(dialog, &press);
    };
    bool asked = false;
    WhenReady([&] {
        QDialog* main = FindDialog(QString::fromUtf8("建立壓縮檔"));
        if (!main)
            return false;
        f1(main, main->findChild<QLineEdit*>("1000"));
        f1(main, main->findChild<QComboBox*>("1020"));
        main->findChild<QPushButton*>("9")->click();
        asked = true;
        main->reject();
        return true;
    });
    int32_t result = 0;
    EXPECT_EQ(packer->InvokeCommand(&context, &result), 0);
    EXPECT_TRUE(asked);
    packer->Help(nullptr, 1, 0);
    setenv("PATH", path.c_str(), 1);

    std::ifstream in(opened);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::string file = "file://" + plugIns.file("CX_Packer.chm") + "#";
    EXPECT_EQ(lines, (std::vector<std::string>{file + "1", file + "5", file + "1000", file + "1002"}));
}

// The command's dialogs keep their controls whole and apart at every text scale: the main
// dialog as it opens, the progress dialog once the archive is made.
TEST_F(PackerModule, ItsDialogsFitAtEveryTextScale)
{
    // The command over a picture of a folder of its own; step acts on the event loop until it
    // answers true, or the dialogs are closed at the deadline.
    const auto run = [packer = packer](const std::function<bool()>& step) {
        testsupport::TempDir root;
        const std::string picture = root.file("a.jpg");
        std::ofstream(picture) << "a";
        CxFileRecord files[1] = {{LVX_CX_ENTRY_FILE, picture.c_str(), 0, {}}};
        const CxInvokeContext context = Invoking(files);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the dialogs did not come";
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                        dialog->reject();
            }
            if (step())
                poll.stop();
        });
        poll.start();
        int32_t result = 0;
        EXPECT_EQ(packer->InvokeCommand(&context, &result), 0);
    };
    uitest::CodeBuiltLayoutCheck check("CX_Packer");
    check.ExpectOpened("create archive", [&run](const std::function<void(QWidget*)>& look) {
        run([&look] {
            QDialog* main = FindDialog(QString::fromUtf8("建立壓縮檔"));
            if (!main || !main->isEnabled())
                return false;
            look(main);
            main->reject();
            return true;
        });
    });
    check.ExpectOpened("progress", [&run](const std::function<void(QWidget*)>& look) {
        bool created = false;
        run([&look, &created] {
            if (QDialog* progress = FindDialog(QString::fromUtf8("正在建立壓縮檔..."))) {
                auto* ok = progress->findChild<QPushButton*>("1");
                if (!ok || !ok->isVisible())
                    return false;
                look(progress);
                ok->click();
                return true;
            }
            QDialog* main = FindDialog(QString::fromUtf8("建立壓縮檔"));
            if (main && main->isEnabled() && !created) {
                created = true;
                QTimer::singleShot(0, main->findChild<QPushButton*>("1028"), &QPushButton::click);
            }
            return false;
        });
    });
}

} // namespace
