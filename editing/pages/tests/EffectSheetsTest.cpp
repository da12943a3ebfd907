// The light, colour-effect, artistic and distortion sheets built from their tables: every slider
// page renders its defaults on a 24-bit picture and writes each slider under its caption without
// spaces (read back by xmllint), the artistic sheet asks the catalogue, and the effects browser
// renders nothing before a direct effect was chosen.

#include "editing/pages/EffectSheets.h"
#include "editing/pages/EffectsBrowserDlg.h"
#include "editing/pages/tests/PageTesting.h"
#include "editing/panel/FilterCatalogue.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QListWidget>

#include <fstream>
#include <functional>

namespace effect_sheets_test {

namespace {

using namespace pagetest;

// A manager stand-in with the real catalogue and the photo-editor option.
class CatalogueHost : public RecordingFilterCB {
public:
    CatalogueHost() { catalogue.Build(); }
    FilterCatalogue* GetFilterCatalogue() override { return withCatalogue ? &catalogue : nullptr; }
    int IsPhotoEditorInstalled() override { return photoEditor; }

    FilterCatalogue catalogue;
    bool withCatalogue = true;
    int photoEditor = 1;
};

class EffectSheets : public ::testing::Test {
protected:
    // Every tab of the sheet with its window made, in tab order.
    void ForEachTab(CTabFilterSheet& sheet, const std::function<void(CSliderTabFilterPage&)>& visit)
    {
        FilterInfo info{};
        ASSERT_TRUE(sheet.Attach(&info, &host));
        host.sheet = &sheet;
        QWidget* window = nullptr;
        ASSERT_TRUE(sheet.CreateSheet(&parent, &window));
        for (int tab = 0; tab < sheet.GetPageCount(); ++tab) {
            sheet.SelectPage(tab);
            if (auto* page = dynamic_cast<CSliderTabFilterPage*>(sheet.GetCurrentPage()))
                visit(*page);
        }
        host.sheet = nullptr;
    }

    // The row of the tables whose caption the page shows.
    static const SliderPageRow* RowOf(CSliderTabFilterPage& page)
    {
        const std::string name = Name(page, 0);
        auto find = [&](const auto& rows) -> const SliderPageRow* {
            for (const SliderPageRow& row : rows)
                if (name == row.caption)
                    return &row;
            return nullptr;
        };
        if (const SliderPageRow* row = find(LightPageRows()))
            return row;
        if (const SliderPageRow* row = find(EffectsColorPageRows()))
            return row;
        if (const SliderPageRow* row = find(ArtisticPageRows()))
            return row;
        return find(DistortPageRows());
    }

    // How many int parameters of that id xmllint finds in the document file.
    static std::string CountByXmllint(const std::string& file, const std::string& id)
    {
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
            {"xmllint", "--xpath", "count(//command/parameters/int[@id='" + id + "'])", file});
        EXPECT_EQ(answer.status, 0) << answer.output;
        return answer.output;
    }

    bool application_ = (uitest::TestApplication(), true);
    testsupport::TempDir folder{"lumvex-effect-sheets"};
    CatalogueHost host;
    QWidget parent;
};

TEST_F(EffectSheets, EverySliderEffectRendersItsDefaultsAndWritesItsCaptionsAsIds)
{
    CLightDlg light(PF_RGB24);
    CEffectsColorDlg colour(PF_RGB24);
    CArtisticDlg artistic(PF_RGB24, &host);
    CDistortDlg distort(PF_RGB24);
    const Picture source = Patterned(24, 160, 120);
    int visited = 0;
    for (CTabFilterSheet* sheet : std::initializer_list<CTabFilterSheet*>{&light, &colour, &artistic, &distort}) {
        ForEachTab(*sheet, [&](CSliderTabFilterPage& page) {
            SCOPED_TRACE(Name(page, 0));
            const SliderPageRow* row = RowOf(page);
            ASSERT_NE(row, nullptr);
            ++visited;
            EXPECT_EQ(page.GetHelpId(), row->helpId);
            FilterInfo info{};
            page.GetPageInfo(&info, &host);
            EXPECT_EQ(info.Flags, 7);
            EXPECT_EQ(info.PreviewFlags, row->previewFlags);
            const Picture result = Render(page, *source);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->GetWidth(), 160);
            EXPECT_EQ(result->GetHeight(), 120);
            EXPECT_FALSE(Same(*result, *source)) << "the defaults change the picture";

            const std::string document = Written(page);
            const std::string file = folder.file("page.xml");
            std::ofstream(file, std::ios::binary) << document;
            ASSERT_EQ(page.SliderCount(), row->sliderCount);
            for (int i = 0; i < row->sliderCount; ++i) {
                const SliderRow& slider = row->sliders[static_cast<std::size_t>(i)];
                const std::string id = CSliderTabFilterPage::ParameterId(slider.caption);
                EXPECT_EQ(id.find(' '), std::string::npos);
                EXPECT_EQ(CountByXmllint(file, id), "1\n") << id << " in " << document;
                EXPECT_EQ(Parameter(document, id.c_str()), slider.value) << id;
            }
        });
    }
    EXPECT_EQ(visited, 1 + 2 + 9 + 7);
}

TEST_F(EffectSheets, TheArtisticSheetOffersWhatTheCatalogueAllows)
{
    struct Case {
        bool catalogue;
        int photoEditor;
        int format;
        int tabs;
    };
    const Case cases[] = {
        {true, 1, PF_RGB24, 12}, {true, 0, PF_RGB24, 2}, {true, 1, PF_GREY8, 3},
        {true, 0, PF_GREY8, 0},  {false, 1, PF_RGB24, 0}, {true, 1, PF_RGB48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.catalogue) + " " + std::to_string(c.photoEditor) + " " +
                     std::to_string(c.format));
        host.withCatalogue = c.catalogue;
        host.photoEditor = c.photoEditor;
        EXPECT_EQ(CArtisticDlg(c.format, &host).GetPageCount(), c.tabs);
    }
    EXPECT_EQ(CArtisticDlg(PF_RGB24, nullptr).GetPageCount(), 0);
}

TEST_F(EffectSheets, TheSheetsAnswerTheirPreviewZoomAndName)
{
    CLightDlg light(PF_RGB24);
    CDistortDlg distort(PF_RGB24);
    std::string name;
    light.GetSheetName(&name);
    EXPECT_EQ(name, "Light");
    distort.GetSheetName(&name);
    EXPECT_EQ(name, "Distort");
    EXPECT_EQ(light.GetDefaultPreviewZoom(), 999999);
}

TEST_F(EffectSheets, TheBrowserRendersNothingBeforeADirectEffectWasChosen)
{
    CEffectsBrowserDlgParent sheet(PF_RGB24, &host);
    ASSERT_EQ(sheet.GetPageCount(), 1);
    CEffectsBrowserDlg& page = sheet.BrowserPage();
    FilterInfo info{};
    ASSERT_TRUE(page.GetPageInfo(&info, &host));
    EXPECT_EQ(info.Flags, 4);
    EXPECT_EQ(info.PreviewFlags, 1);
    ASSERT_TRUE(sheet.Attach(&info, &host));
    QWidget* window = nullptr;
    ASSERT_TRUE(sheet.CreateSheet(&parent, &window));
    const Picture source = Patterned();
    EXPECT_FALSE(Render(page, *source));
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(Name(page, 1), "") << "no direct effect yet";
    EXPECT_EQ(CEffectsBrowserDlgParent(PF_GREY8, &host).GetPageCount(), 0);
}

TEST_F(EffectSheets, TheBrowserWithoutACatalogueListsNothingAndItsDoubleClickDoesNothing)
{
    host.withCatalogue = false;
    CEffectsBrowserDlgParent sheet(PF_RGB24, &host);
    FilterInfo info{};
    ASSERT_TRUE(sheet.Attach(&info, &host));
    QWidget* window = nullptr;
    ASSERT_TRUE(sheet.CreateSheet(&parent, &window));
    CEffectsBrowserDlg& page = sheet.BrowserPage();
    EXPECT_EQ(page.EffectList()->count(), 0);
    page.OnDoubleClick();
    uitest::RunPending();
    EXPECT_EQ(host.Count("ApplyFilter(0)"), 0);
}

} // namespace

} // namespace effect_sheets_test
