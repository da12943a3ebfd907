#include "onlineservices/MyToolBar.h"

#include "platform/ui/Commands.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/TestHarness.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum : UINT { kBar = 500, kBack = 501, kFixed = 502, kDrop = 503, kAmp = 504, kIcon = 600 };

const ToolBarResource kButtons[] = {{kBack, nullptr}, {ID_SEPARATOR, nullptr}, {kFixed, nullptr}, {kAmp, nullptr}};
const StringResource kStrings[] = {
    {kBack, "\n向後"},
    {kFixed, "Keeps\nKept\nHN\nKept label"},
    {kAmp, "\nTip\nL\n&Open"},
};

HINSTANCE TestModule()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("MyToolBarTest", kStrings);
        RegisterToolBar(module, kBar, kButtons);
        QImage icon(24, 24, QImage::Format_ARGB32);
        icon.fill(qRgba(200, 100, 50, 255));
        RegisterIconGroup(module, kIcon, {icon});
        return module;
    }();
    return instance;
}

class MyToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        bar.Create(nullptr, TestModule(), kBar);
        ASSERT_TRUE(bar.LoadButtons());
    }
    QListWidget* List(QDialog* dialog, const char* name) { return dialog->findChild<QListWidget*>(name); }
    QPushButton* Press(QDialog* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().contains(text))
                return button;
        return nullptr;
    }

    bool app = (uitest::TestApplication(), true); // before the bar
    CMyToolBarEx bar;
};

TEST(ToolButtonStrings, PartsOfAButtonsStringGiveTipLabelAndOptions)
{
    struct Case {
        const char* text;
        const char* tip;
        const char* label;
        BYTE style;
        bool hidden, fixed, selective;
    } cases[] = {
        {"\n向後", "向後", "向後", 0, false, false, false},
        {"prompt\ntip\nHN\nlabel", "tip", "label", 0, true, true, false},
        {"\n\nDL\n", "", " ", veltora::kStyleDropDown, false, false, true},
        {"\nt\nCW", "t", "t", veltora::kStyleCheck | veltora::kStyleWholeDropDown, false, false, false},
        {nullptr, "", " ", 0, false, false, false},
    };
    for (const Case& c : cases) {
        const veltora::ToolButtonRecord record = veltora::ButtonRecordFromString(7, c.text);
        const std::string what = c.text ? c.text : "(none)";
        EXPECT_EQ(record.tip, c.tip) << what;
        EXPECT_EQ(record.label, c.label) << what;
        EXPECT_EQ(record.style, c.style) << what;
        EXPECT_EQ(record.hidden, c.hidden) << what;
        EXPECT_EQ(record.fixed, c.fixed) << what;
        EXPECT_EQ(record.selectiveLabel, c.selective) << what;
    }
    // Texts are cut to 39 bytes on a character boundary: 13 + 8 characters of 3 bytes.
    std::string tip = "\n" + std::string(13, 'a');
    for (int i = 0; i < 10; ++i)
        tip += "向";
    EXPECT_EQ(veltora::ButtonRecordFromString(7, tip.c_str()).tip.size(), 37u);
}

TEST(ToolButtonStrings, WidthsFollowTheTextMode)
{
    veltora::ToolButtonRecord plain;
    veltora::ToolButtonRecord selective;
    selective.selectiveLabel = true;
    veltora::ToolButtonRecord drop;
    drop.style = veltora::kStyleDropDown;
    struct Case {
        const veltora::ToolButtonRecord* record;
        int mode, label, width;
    } cases[] = {
        {&plain, 0, 40, 31}, {&plain, 1, 40, 81}, {&plain, 2, 40, 50}, {&plain, 2, 10, 31},
        {&plain, 3, 40, 31}, {&selective, 3, 40, 81}, {&drop, 0, 40, 47},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veltora::ButtonWidth(*c.record, c.mode, 24, c.label), c.width) << c.mode << " " << c.label;
}

TEST(ToolButtonLooks, DisabledAndHotPixelsFollowTheirFormulasThenArePremultiplied)
{
    QImage icon(1, 1, QImage::Format_ARGB32);
    struct Case {
        QRgb pixel;
        veltora::IconLook look;
        int r, g, b, a;
    } cases[] = {
        // sqrt((0.299*200 + 0.587*100 + 0.114*50) / 255) * 255 = 177.96
        {qRgba(200, 100, 50, 255), veltora::IconLook::Disabled, 177, 177, 177, 255},
        // (200/255)^1.4*255 = 181.49, (100/255)^1.4*255 = 68.57, (50/255)^1.4*255 = 26.06
        {qRgba(200, 100, 50, 255), veltora::IconLook::Hot, 181, 68, 26, 255},
        {qRgba(200, 100, 50, 128), veltora::IconLook::Normal, 100, 50, 25, 128},
        {qRgba(200, 100, 50, 128), veltora::IconLook::Hot, 181 * 128 / 255, 68 * 128 / 255, 26 * 128 / 255, 128},
        {qRgba(255, 255, 255, 0), veltora::IconLook::Disabled, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        icon.setPixel(0, 0, c.pixel);
        const QImage look = veltora::IconInLook(icon, c.look);
        ASSERT_EQ(look.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb out = reinterpret_cast<const QRgb*>(look.constScanLine(0))[0];
        EXPECT_EQ(qRed(out), c.r);
        EXPECT_EQ(qGreen(out), c.g);
        EXPECT_EQ(qBlue(out), c.b);
        EXPECT_EQ(qAlpha(out), c.a);
    }
}

TEST_F(MyToolBarTest, TwentyFourPixelImagesInTextModeZeroGiveThirtyOneByThirty)
{
    bar.SetLargeImages(TRUE);
    bar.SetTextMode(0);
    for (UINT id : {kBack, kAmp}) {
        ASSERT_NE(bar.Button(id), nullptr) << id;
        EXPECT_EQ(bar.Button(id)->size(), QSize(31, 30)) << id;
        EXPECT_EQ(bar.Button(id)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(bar.CommandAction(kBack)->toolTip().toStdString(), "向後");
    EXPECT_EQ(bar.CommandAction(kBack)->text().toStdString(), "向後");
    bar.SetTextMode(3);
    EXPECT_EQ(bar.Button(kBack)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(bar.Button(kAmp)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(MyToolBarTest, AFixedHiddenButtonStartsRemovedIsListedAndStaysOnceAdded)
{
    EXPECT_EQ(bar.Button(kFixed), nullptr);
    std::unique_ptr<QDialog> dialog(bar.MakeCustomizeDialog());
    QListWidget* offered = List(dialog.get(), "available");
    QListWidget* shown = List(dialog.get(), "shown");
    ASSERT_TRUE(offered && shown);
    ASSERT_EQ(offered->count(), 1);
    EXPECT_EQ(offered->item(0)->text().toStdString(), "Kept label");
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 4u) << "add, remove, reset, close: no help";
    offered->setCurrentRow(0);
    shown->setCurrentRow(-1);
    Press(dialog.get(), QString::fromUtf8("新增"))->click();
    ASSERT_NE(bar.Button(kFixed), nullptr);
    const int row = static_cast<int>(bar.actions().indexOf(bar.CommandAction(kFixed)));
    shown->setCurrentRow(row);
    Press(dialog.get(), QString::fromUtf8("移除"))->click();
    EXPECT_NE(bar.Button(kFixed), nullptr) << "a fixed button cannot be removed";
    shown->setCurrentRow(0);
    Press(dialog.get(), QString::fromUtf8("移除"))->click();
    EXPECT_EQ(bar.Button(kBack), nullptr);
    Press(dialog.get(), QString::fromUtf8("重設"))->click();
    EXPECT_NE(bar.Button(kBack), nullptr);
    EXPECT_EQ(bar.Button(kFixed), nullptr);
}

TEST_F(MyToolBarTest, TheCustomiseListDropsTheFirstAmpersand)
{
    std::unique_ptr<QDialog> dialog(bar.MakeCustomizeDialog());
    QListWidget* shown = List(dialog.get(), "shown");
    QStringList texts;
    for (int i = 0; i < shown->count(); ++i)
        texts << shown->item(i)->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Open"))) << texts.join(QLatin1Char('|')).toStdString();
    veltora::ToolButtonRecord record;
    record.label = "A&&B&c";
    EXPECT_EQ(veltora::CustomizeLabel(record), "A&B&c");
}

TEST_F(MyToolBarTest, AFloatingBarLosesItsLabelsAndGetsThemBackDocked)
{
    CMyToolBar plain;
    plain.Create(nullptr, TestModule(), kBar);
    ASSERT_TRUE(plain.LoadButtons());
    plain.SetTextMode(2);
    Q_EMIT plain.topLevelChanged(true);
    EXPECT_EQ(plain.TextMode(), 0);
    EXPECT_EQ(plain.Button(kBack)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    Q_EMIT plain.topLevelChanged(false);
    EXPECT_EQ(plain.TextMode(), 2);
    EXPECT_EQ(plain.Button(kBack)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The icon tool bar keeps its mode.
    bar.SetTextMode(2);
    Q_EMIT bar.topLevelChanged(true);
    EXPECT_EQ(bar.TextMode(), 2);
}

TEST_F(MyToolBarTest, IconsComeOnlyFromPicturesOfTheExactSize)
{
    bar.MapCommandToIcon(kBack, kIcon);
    bar.SetLargeImages(TRUE);
    bar.BuildPlaceholderLists();
    EXPECT_FALSE(bar.Button(kBack)->icon().isNull());
    const QImage disabled = bar.Button(kBack)->icon().pixmap(24, 24, QIcon::Disabled).toImage();
    EXPECT_EQ(qRed(disabled.pixel(5, 5)), 177);
    bar.SetLargeImages(FALSE);
    EXPECT_TRUE(bar.Button(kBack)->icon().isNull());
}

} // namespace
