#include "platform/ui/LanguageCheck.h"
#include "platform/ui/TestHarness.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace language_check_test {

namespace {

TEST(LanguageCheck, TellsTextsLeftInAnotherLanguage)
{
    const struct {
        const char* text;
        bool foreign;
    } cases[] = {
        {"確定", false},
        {"JPEG 品質(&Q):", false},
        {"Lumvex Share", false},       // the product's name
        {"JPEG", false},               // a format name
        {"300 dpi", false},            // a number and its unit
        {"IMG_0001.JPG", false},       // a file name
        {"~/Pictures/trip", false},    // a path
        {"http://127.0.0.1:8080/", false},
        {"...", false},
        {"x", false},
        {"", false},
        {"&Cancel", true},
        {"Press shortcut", true},
        {"Full resolution", true},
        {"D", false},  // a single letter says nothing of a language
        {"Error", true},
        {"December 29 2026", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsForeignText(c.text), c.foreign) << c.text;
}

TEST(LanguageCheck, NamesEveryForeignControlOfAWindowAndItsPages)
{
    uitest::TestApplication();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Customize"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QString::fromUtf8("檔案名稱(&N):"), &window));
    column->addWidget(new QPushButton(QStringLiteral("Close"), &window));
    auto* group = new QGroupBox(QStringLiteral("Options"), &window);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(new QCheckBox(QStringLiteral("Show hidden files"), group));
    column->addWidget(group);
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QLabel(QStringLiteral("Not found."), tabs), QString::fromUtf8("一般"));
    tabs->addTab(new QLabel(QString::fromUtf8("找不到。"), tabs), QStringLiteral("Advanced"));
    column->addWidget(tabs);
    auto* hidden = new QPushButton(QStringLiteral("Hidden"), &window);
    hidden->hide();
    window.show();
    uitest::RunPending();
    const std::vector<std::string> faults = CheckLanguage(&window);
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    for (const char* text : {"Customize", "Close", "Options", "Show hidden files", "Not found.", "Advanced"})
        EXPECT_NE(all.find(std::string("\"") + text + "\""), std::string::npos) << text << "\n" << all;
    EXPECT_EQ(all.find("Hidden"), std::string::npos) << all;
    EXPECT_EQ(faults.size(), 6u) << all;
}

TEST(LanguageCheck, NamesEveryForeignItemOfAMenuWithItsPath)
{
    uitest::TestApplication();
    QMenu file(QString::fromUtf8("檔案(&F)"));
    file.addAction(QString::fromUtf8("開啟(&O)...\tCtrl+O"));
    file.addAction(QStringLiteral("Save &As..."));
    file.addSeparator();
    file.addAction(QString::fromUtf8("列印(&P)..."))->setToolTip(QStringLiteral("Print the picture"));
    // A sub-menu that fills itself as it opens, as a recent-file list does.
    QMenu* recent = file.addMenu(QString::fromUtf8("最近使用的檔案(&R)"));
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] {
        recent->clear();
        recent->addAction(QStringLiteral("&1 /home/a/IMG_0001.JPG"));
        recent->addAction(QStringLiteral("Clear the list"));
    });
    const std::vector<std::string> faults = CheckMenuLanguage(file);
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_EQ(faults.size(), 3u) << all;
    for (const char* part : {"檔案(&F) › Save &As...: text in another language: \"Save As...\"",
                             "檔案(&F) › 列印(&P)...: text in another language: \"Print the picture\"",
                             "檔案(&F) › 最近使用的檔案(&R) › Clear the list"})
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
}

} // namespace

} // namespace language_check_test
