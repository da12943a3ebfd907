// The category sheets as the editing manager opens them by name: every category with its tabs
// on the pictures' pixel formats and the photo-editor option, and the effects browser's combo,
// direct effects and the sheets it opens.

#include "editing/EditMgr.h"

#include "editing/pages/EffectSheets.h"
#include "editing/pages/EffectsBrowserDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/testing/RecordingHost.h"
#include "imaging/Operations.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace category_sheets_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

enum : int { kRgb24 = 40, kRgb48 = 48, kGrey8 = 72 };

class CategorySheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_.Create(nullptr);
        bar_.Create(nullptr);
        view_.resize(200, 150);
        view_.show();
        manager_ = std::make_unique<CEditMgr>();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return IDOK;
        });
        manager_->Attach(&view_, &panel_, &bar_, &host_, 0);
        uitest::RunPending();
    }

    void TearDown() override
    {
        manager_.reset();
        uitest::RunPending();
        SetMessageBoxHook(nullptr);
    }

    Dib* MakePicture(int format)
    {
        Dib* picture = nullptr;
        if (format == kGrey8) {
            RGBQUAD table[256];
            for (int i = 0; i < 256; ++i)
                table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
            picture = NewDib(40, 30, 8, 256, table);
        } else {
            picture = NewDib(40, 30, format == kRgb48 ? 64 : 24);
        }
        pictures_.emplace_back(picture);
        if (picture)
            for (int y = 0; y < 30; ++y)
                for (DWORD x = 0; x < picture->GetImageSize() / 30; ++x)
                    picture->Row(y)[x] = static_cast<BYTE>(0x30 + (x * 7 + y * 3) % 0x90);
        return picture;
    }

    // Opens the category on a picture of that format; the names of the sheet's tabs.
    std::vector<std::string> Tabs(const char* category, int format)
    {
        manager_->SetImage(MakePicture(format), nullptr, FALSE);
        EXPECT_EQ(manager_->GetPixelFormat(), format);
        manager_->OpenFilter(category, -1);
        std::vector<std::string> names;
        auto* sheet = dynamic_cast<CTabFilterSheet*>(manager_->GetCurrentSheet());
        if (!sheet)
            return {"(no sheet)"};
        for (int page = 0; page < sheet->GetPageCount(); ++page) {
            sheet->SelectPage(page);
            char name[CTabFilterPage::kFilterNameSize] = {};
            sheet->GetCurrentPage()->GetFilterName(name, 0);
            names.emplace_back(name);
        }
        return names;
    }

    CEffectsBrowserDlg* OpenBrowser()
    {
        manager_->SetImage(MakePicture(kRgb24), nullptr, FALSE);
        manager_->OpenFilter("EFFECTS", -1);
        auto* sheet = dynamic_cast<CEffectsBrowserDlgParent*>(manager_->GetCurrentSheet());
        return sheet ? &sheet->BrowserPage() : nullptr;
    }

    // Double clicks the effect of that name in the browser's list.
    static bool DoubleClick(CEffectsBrowserDlg& page, const char* name)
    {
        const QList<QListWidgetItem*> found =
            page.EffectList()->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        if (found.size() != 1)
            return false;
        page.EffectList()->setCurrentItem(found[0]);
        Q_EMIT page.EffectList()->itemDoubleClicked(found[0]);
        return true;
    }

    bool application_ = (uitest::TestApplication(), true);
    std::vector<Picture> pictures_;
    RecordingHost host_;
    CEditPanelDlg panel_;
    CEditPreviewBar bar_;
    CEditDIBView view_;
    std::unique_ptr<CEditMgr> manager_;
    std::vector<std::string> boxes_;
};

using Names = std::vector<std::string>;

TEST_F(CategorySheets, EveryCategoryOpensItsSheetWithTheTabsThePictureTakes)
{
    struct Case {
        const char* category;
        int format;
        int photoEditor;
        Names tabs;
    };
    const Case cases[] = {
        {"EXPOSURE", kGrey8, 1, {"自動曝光", "亮度"}},
        {"COLOR", kRgb48, 1, {"HSL", "RGB", "色偏"}},
        {"COLOR", kRgb24, 1, {"HSL", "RGB", "色偏", "自動調整顏色"}},
        {"ARTISTIC", kGrey8, 1, {"突顯邊緣", "輪廓毛髮效果", "風吹狀"}},
        {"ARTISTIC", kRgb24, 0, {"浮雕", "油畫"}},
        {"ARTISTIC", kRgb24, 1, {"百葉窗", "輪廓", "塗抹", "突顯邊緣", "浮雕", "輪廓毛髮效果", "油畫", "畫素爆發",
                                 "散佈地磚", "金屬外觀", "地形圖", "風吹狀"}},
        {"ARTISTIC", kGrey8, 0, {}},
        {"DISTORT", kGrey8, 1, {}},
        {"DISTORT", kRgb24, 0, {"鏡像", "凸出", "百摺簾", "畫素化", "波紋", "錯位", "漩渦狀"}},
        {"LIGHT", kRgb24, 0, {"太陽亮斑"}},
        {"EFFECTS_COLOR", kRgb24, 0, {"多色度分色", "日光效果"}},
        {"EFFECTS_COLOR", kRgb48, 0, {}},
        {"EFFECTS", kRgb24, 0, {"效果"}},
        {"EFFECTS", kGrey8, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " on " + std::to_string(c.format) + " editor " +
                     std::to_string(c.photoEditor));
        manager_->SetPhotoEditorInstalled(c.photoEditor);
        EXPECT_EQ(Tabs(c.category, c.format), c.tabs);
        manager_->CloseCurrentFilter();
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CategorySheets, AllFifteenNamesOpenASheetAndOtherSpellingsAreRefused)
{
    const char* names[] = {"COLOR", "EXPOSURE", "SHARPNESS", "NOISE", "EFFECTS", "ROTATE", "RESIZE", "REDEYE",
                           "CROP", "BUBBLETEXT", "DISTORT", "ARTISTIC", "USER_DEFINED", "EFFECTS_COLOR", "LIGHT"};
    manager_->SetPhotoEditorInstalled(1);
    manager_->SetImage(MakePicture(kRgb24), nullptr, FALSE);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        manager_->OpenFilter(name, -1);
        auto* sheet = dynamic_cast<CTabFilterSheet*>(manager_->GetCurrentSheet());
        ASSERT_NE(sheet, nullptr);
        EXPECT_GT(sheet->GetPageCount(), 0);
        manager_->CloseCurrentFilter();
    }
    EXPECT_TRUE(boxes_.empty());
    for (const char* other : {"color", "Artistic", "EDGES", ""}) {
        SCOPED_TRACE(other);
        boxes_.clear();
        manager_->OpenFilter(other, -1);
        EXPECT_EQ(manager_->GetCurrentSheet(), nullptr);
        EXPECT_EQ(boxes_, Names{"Not implemented yet!"});
    }
}

// ---- The effects browser --------------------------------------------------------------------------

TEST_F(CategorySheets, TheBrowserOffersMoreCategoriesWithThePhotoEditor)
{
    struct Case {
        int photoEditor;
        Names items;
    };
    const Case cases[] = {
        {0, {"全部效果", "藝術效果", "邊緣", "色彩效果"}},
        {1, {"全部效果", "藝術效果", "邊緣", "色彩效果", "變形", "光源", "使用者自訂"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photoEditor);
        manager_->SetPhotoEditorInstalled(c.photoEditor);
        CEffectsBrowserDlg* page = OpenBrowser();
        ASSERT_NE(page, nullptr);
        Names items;
        for (int i = 0; i < page->CategoryCombo()->count(); ++i)
            items.push_back(page->CategoryCombo()->itemText(i).toStdString());
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(page->CategoryCombo()->currentIndex(), 0);
        // All effects: without the editor only those not reserved for it (emboss, oil paint, the
        // two direct artistic effects, edge detection, negative and antique).
        EXPECT_EQ(page->EffectList()->count(), c.photoEditor ? 28 : 7);
        EXPECT_FALSE(page->IsModified());
        manager_->CloseCurrentFilter();
    }
}

TEST_F(CategorySheets, ChoosingACategoryListsOnlyItsEffectsAsIcons)
{
    manager_->SetPhotoEditorInstalled(1);
    CEffectsBrowserDlg* page = OpenBrowser();
    ASSERT_NE(page, nullptr);
    QComboBox* combo = page->CategoryCombo();
    combo->setCurrentIndex(combo->findText(QString::fromUtf8("色彩效果")));
    Q_EMIT combo->activated(combo->currentIndex());
    QListWidget* list = page->EffectList();
    ASSERT_EQ(list->count(), 4);
    Names names;
    for (int i = 0; i < list->count(); ++i) {
        names.push_back(list->item(i)->text().toStdString());
        EXPECT_FALSE(list->item(i)->icon().isNull());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"仿古", "多色度分色", "底片", "日光效果"}));
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    EXPECT_EQ(list->iconSize(), QSize(32, 32));
}

TEST_F(CategorySheets, DoubleClickingTheNegativeAppliesItNamedInTheHistory)
{
    CEffectsBrowserDlg* page = OpenBrowser();
    ASSERT_NE(page, nullptr);
    Dib* picture = manager_->GetWorkingPicture();
    const BYTE before = picture->Row(0)[0];
    ASSERT_TRUE(DoubleClick(*page, "底片"));
    EXPECT_TRUE(host_.history.empty()) << "the request waits until the handler has returned";
    uitest::RunUntil([&] { return !host_.history.empty(); }, 5000);
    ASSERT_EQ(host_.history.size(), 1u);
    EXPECT_EQ(host_.descriptions[0], "底片");
    EXPECT_EQ(host_.history[0]->Row(0)[0], 255 - before);
    uitest::RunPending();
    EXPECT_EQ(manager_->GetCurrentSheet(), nullptr) << "the effect closes the browser";
}

TEST_F(CategorySheets, EveryDirectEffectAppliesItsOperationUnderItsName)
{
    struct Case {
        const char* effect;
        Dib* (*operation)(const Dib*);
    };
    const Case cases[] = {
        {"邊緣偵測", [](const Dib* d) { return LaplacianEdgeDib(d, nullptr, nullptr); }},
        {"底片", [](const Dib* d) { return InvertDib(d, nullptr, nullptr); }},
        {"仿古", [](const Dib* d) { return ColorizeDib(d, 8, 24, nullptr, nullptr); }},
        {"交叉壓紋", [](const Dib* d) { return CrossEmbossDib(d, nullptr, nullptr); }},
        {"素描", [](const Dib* d) { return InvertedEdgeDib(d, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        const std::size_t before = host_.history.size();
        CEffectsBrowserDlg* page = OpenBrowser();
        ASSERT_NE(page, nullptr);
        const Picture expected(c.operation(manager_->GetWorkingPicture()));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(DoubleClick(*page, c.effect));
        uitest::RunUntil([&] { return host_.history.size() > before; }, 5000);
        ASSERT_EQ(host_.history.size(), before + 1);
        EXPECT_EQ(host_.descriptions.back(), c.effect);
        const Dib& result = *host_.history.back();
        ASSERT_EQ(result.GetImageSize(), expected->GetImageSize());
        EXPECT_EQ(std::memcmp(result.bits, expected->bits, result.GetImageSize()), 0);
        uitest::RunPending();
    }
}

TEST_F(CategorySheets, DoubleClickingAnEffectWithSettingsOpensItsSheetAtItsPage)
{
    struct Case {
        int photoEditor;
        const char* effect;
        const char* category;
        int tab;
    };
    const Case cases[] = {
        {0, "油畫", "ARTISTIC", 1},
        {1, "油畫", "ARTISTIC", 6},
        {1, "金屬外觀", "ARTISTIC", 9},
        {1, "波紋", "DISTORT", 4},
        {1, "日光效果", "EFFECTS_COLOR", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect + std::string(" editor ") + std::to_string(c.photoEditor));
        manager_->SetPhotoEditorInstalled(c.photoEditor);
        CEffectsBrowserDlg* page = OpenBrowser();
        ASSERT_NE(page, nullptr);
        IFilterBase* browser = manager_->GetCurrentSheet();
        ASSERT_TRUE(DoubleClick(*page, c.effect));
        uitest::RunUntil([&] { return manager_->GetCurrentSheet() != browser; }, 5000);
        auto* sheet = dynamic_cast<CTabFilterSheet*>(manager_->GetCurrentSheet());
        ASSERT_NE(sheet, nullptr);
        char name[CTabFilterPage::kFilterNameSize] = {};
        sheet->GetCurrentPage()->GetFilterName(name, 0);
        EXPECT_STREQ(name, c.effect);
        EXPECT_EQ(host_.Count(std::string("OnFilterOpened(") + c.category + ")"), 1);
        EXPECT_TRUE(host_.history.empty());
        manager_->CloseCurrentFilter();
        uitest::RunPending();
        host_.calls.clear();
    }
}

} // namespace

} // namespace category_sheets_test
