// The add-text sheet opened by the editing manager over a real edit view: the bubble tool's
// placement (from a selection, pulled into the visible picture, kept on re-attach), its renders
// and reports, and the page's font choice by locale, size list, stored ranges, style states,
// the one push after a burst of changes, and the final render.

#include "editing/EditMgr.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/BubbleTextDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/testing/RecordingHost.h"
#include "editing/tools/BubbleTextTool.h"
#include "editing/view/SelectionMask.h"
#include "editing/widgets/ColorPicker.h"
#include "editing/widgets/FontComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

Picture Flat(int width, int height, BYTE level)
{
    Picture picture(NewDib(width, height, 24), DeleteDib);
    std::memset(picture->bits, level, picture->GetImageSize());
    return picture;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct Heard : IObserver {
    void OnSubjectChanged(int code, const void* data) override
    {
        if (code == 0)
            rects.push_back(*static_cast<const RECT*>(data));
    }
    std::vector<RECT> rects;
};

std::string TextToolDocument(const std::vector<std::pair<const char*, int>>& ints,
                             const std::vector<std::pair<const char*, const char*>>& strings)
{
    CommandDocument document;
    document.CreateCommandDocument("TextTool");
    for (const auto& [id, value] : ints)
        document.SetIntParameter(id, value);
    for (const auto& [id, value] : strings)
        document.SetStringParameter(id, value);
    std::string text;
    document.Write(text);
    return text;
}

void Load(CTabFilterPage& page, const std::string& document)
{
    FilterSettings settings;
    settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
    page.LoadSettings(&settings);
}

class BubbleTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_.Create(nullptr);
        bar_.Create(nullptr);
        view_.resize(360, 280);
        view_.show();
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
        manager_ = std::make_unique<CEditMgr>();
        manager_->Attach(&view_, &panel_, &bar_, &host_, 0);
        uitest::RunPending();
    }

    void TearDown() override
    {
        manager_.reset();
        uitest::RunPending();
        SetMessageBoxHook(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    void ShowPicture()
    {
        manager_->SetImage(picture_.get(), nullptr, FALSE);
        view_.SetZoom(1, 1, FALSE);
    }

    CBubbleTextDlg* Open()
    {
        if (!shown_)
            ShowPicture();
        shown_ = true;
        manager_->OpenFilter("BUBBLETEXT", -1);
        auto* sheet = dynamic_cast<CBubbleTextDlgParent*>(manager_->GetCurrentSheet());
        CBubbleTextDlg* page = sheet ? &sheet->Page() : nullptr;
        // The opening push has gone out.
        if (page) {
            EXPECT_TRUE(uitest::RunUntil([&] { return !page->IsPushPending(); }));
        }
        return page;
    }

    CBubbleTextTool* Tool() { return dynamic_cast<CBubbleTextTool*>(manager_->GetTool()); }

    template <typename T> T* Control(CBubbleTextDlg* page, int id) { return dynamic_cast<T*>(GetDlgItem(page, id)); }

    bool application_ = (uitest::TestApplication(), true);
    Picture picture_ = Flat(200, 150, 90);
    bool shown_ = false;
    RecordingHost host_;
    CEditPanelDlg panel_;
    CEditPreviewBar bar_;
    CEditDIBView view_;
    std::unique_ptr<CEditMgr> manager_;
};

// ---- The tool -----------------------------------------------------------------------------------

TEST(BubbleTextToolClamp, EdgesOutsideTheVisibleSpanGoToItsEnds)
{
    const RECT visible{10, 20, 110, 220};
    struct Case {
        RECT in, out;
    };
    const Case cases[] = {
        {{20, 30, 60, 80}, {20, 30, 60, 80}},        // inside: unchanged
        {{-5, 30, 60, 80}, {10, 30, 60, 80}},        // left edge out
        {{20, 30, 160, 80}, {20, 30, 110, 80}},      // right edge out
        {{20, 0, 60, 400}, {20, 20, 60, 220}},       // top and bottom out
        {{200, 300, 260, 330}, {10, 20, 110, 220}},  // wholly past: every edge to the span's end
        {{10, 20, 110, 220}, {10, 20, 110, 220}},    // the edges themselves are inside
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Same(CBubbleTextTool::ClampToVisible(c.in, visible), c.out)) << Show(c.in);
}

TEST_F(BubbleTextTest, OpenedOnASelectionTheBubbleKeepsItsRectangleThroughTheFirstStyles)
{
    ShowPicture();
    shown_ = true;
    auto selection = std::make_unique<SelectionMask>();
    ASSERT_TRUE(selection->Init(200, 150));
    selection->ApplyShape(40, 30, 140, 90, SelectionMask::kReplace, SelectionMask::kRectangle);
    view_.SetSelection(std::move(selection));
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    CBubbleTextTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(Same(tool->GetBubbleRect(), RECT{40, 30, 140, 90})) << Show(tool->GetBubbleRect());
    EXPECT_TRUE(Same(view_.GetSelection()->GetBounds(), RECT{0, 0, 0, 0})) << "the selection is used up";
    ASSERT_NE(tool->Style(), nullptr) << "the page pushed its first style at once";
    EXPECT_TRUE(Same(tool->Style()->rect, RECT{40, 30, 140, 90}));
    // The page heard where the bubble is, so its next style does not send it back to the corner.
    EXPECT_TRUE(Same(page->Rect(), RECT{40, 30, 140, 90})) << Show(page->Rect());
    Control<QPlainTextEdit>(page, 26741)->insertPlainText("a");
    ASSERT_TRUE(uitest::RunUntil([&] { return !page->IsPushPending(); }));
    EXPECT_TRUE(Same(tool->GetBubbleRect(), RECT{40, 30, 140, 90})) << Show(tool->GetBubbleRect());
}

TEST_F(BubbleTextTest, AStyleRectanglePartlyOutsideIsPulledIntoTheVisiblePicture)
{
    Open();
    CBubbleTextTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    Heard heard;
    tool->Attach(&heard);
    RECT visible{};
    view_.GetVisibleImageRect(&visible);
    ASSERT_LT(visible.bottom, 400);
    auto style = std::make_unique<BubbleStyle>();
    style->style = BubbleStyle::kSpeech;
    style->rect = RECT{-30, 40, 80, 400};
    tool->SetTextStyle(std::move(style));
    const RECT expected{visible.left, 40, 80, visible.bottom};
    EXPECT_TRUE(Same(tool->GetBubbleRect(), expected)) << Show(tool->GetBubbleRect());
    ASSERT_EQ(heard.rects.size(), 1u);
    EXPECT_TRUE(Same(heard.rects[0], expected));
    ASSERT_NE(tool->Object()->image, nullptr);
    EXPECT_EQ(tool->Object()->image->GetWidth(), expected.right - expected.left);
    tool->Detach(&heard);
}

TEST_F(BubbleTextTest, ResizingToTheSameSizeDoesNotRenderAgain)
{
    Open();
    CBubbleTextTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    OverlayObject* bubble = tool->Object();
    ASSERT_NE(bubble, nullptr);
    const Dib* before = bubble->image;
    tool->SetSize(100, 100);
    EXPECT_EQ(bubble->image, before);
    tool->SetSize(120, 100);
    EXPECT_NE(bubble->image, before);
    EXPECT_EQ(bubble->image->GetWidth(), 120);
    tool->SetSize(0, 0);
    EXPECT_EQ(bubble->image->GetWidth(), 1) << "never less than a pixel";
}

TEST_F(BubbleTextTest, MovingReportsTheRectangleOnlyWhenTheDragEnds)
{
    CBubbleTextDlg* page = Open();
    CBubbleTextTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    Heard heard;
    tool->Attach(&heard);
    const RECT start = tool->GetBubbleRect();
    const POINT at = view_.ImageToView(start.left + 50, start.top + 50);
    view_.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    view_.OnMouseMove(MK_LBUTTON, at.x + 10, at.y + 5);
    view_.OnMouseMove(MK_LBUTTON, at.x + 20, at.y + 10);
    EXPECT_TRUE(heard.rects.empty()) << "nothing while the bubble moves";
    view_.OnLButtonUp(0, at.x + 20, at.y + 10);
    ASSERT_EQ(heard.rects.size(), 1u);
    const RECT moved = tool->GetBubbleRect();
    EXPECT_NE(moved.left, start.left);
    EXPECT_TRUE(Same(heard.rects[0], moved)) << Show(heard.rects[0]);
    EXPECT_TRUE(Same(page->Rect(), moved)) << "the page keeps the reported rectangle";
    tool->Detach(&heard);
}

// ---- The page -----------------------------------------------------------------------------------

TEST_F(BubbleTextTest, TheLocaleChoosesTheFaceAndTheCharacterSet)
{
    struct Case {
        const char* locale;
        const char* face;
        int charSet;
    };
    const Case cases[] = {
        {"zh_TW", "Arial", 136}, {"zh_HK", "Arial", 136},     {"zh_CN", "Arial", 134},
        {"ja_JP", "MS Gothic", 128}, {"en_US", "Arial", 1},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(QString::fromUtf8(c.locale)));
        CBubbleTextDlg* page = Open();
        ASSERT_NE(page, nullptr) << c.locale;
        const QString chosen = page->FontList()->currentText();
        // The face itself, or the family fontconfig offers in its place on this system.
        const QString substitute = QFontInfo(QFont(QString::fromUtf8(c.face))).family();
        EXPECT_TRUE(chosen.startsWith(QString::fromUtf8(c.face), Qt::CaseInsensitive) ||
                    chosen.startsWith(substitute, Qt::CaseInsensitive))
            << c.locale << ": " << chosen.toStdString();
        EXPECT_EQ(page->CharSet(), c.charSet) << c.locale;
        ASSERT_NE(Tool()->Style(), nullptr);
        EXPECT_EQ(Tool()->Style()->charSet, c.charSet) << "the record carries it";
        manager_->CloseCurrentFilter();
    }
}

TEST_F(BubbleTextTest, AScalableFaceListsFourTo127AndALoadedSizeOutsideTheListSelectsNothing)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->FontList()->SelectFace("DejaVu Sans"), 0);
    page->FillSizeList();
    QComboBox* sizes = page->SizeList();
    ASSERT_EQ(sizes->count(), 124);
    EXPECT_EQ(sizes->itemText(0), "4");
    EXPECT_EQ(sizes->itemText(123), "127");
    EXPECT_EQ(sizes->currentText(), "20");
    EXPECT_EQ(page->FontSize(), 20);

    Load(*page, TextToolDocument({{"FontSize", 200}}, {{"FontName", "DejaVu Sans"}}));
    EXPECT_EQ(page->FontSize(), 127) << "the list's largest size at most 200";
    EXPECT_EQ(sizes->currentIndex(), -1) << "no entry reads 200";
}

TEST_F(BubbleTextTest, StoredValuesAreHeldToThePagesRanges)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    struct Case {
        int style, border, size, stem;
        int wantBorder, wantSize, wantStem;
    };
    const Case cases[] = {
        {BubbleStyle::kSpeech, 99, 20, 50, 15, 20, 8},
        {BubbleStyle::kSpeech, -4, 20, -1, 0, 20, 0},
        {BubbleStyle::kThought, 3, 20, 9, 3, 20, 5},
        {BubbleStyle::kThought, 3, 20, 2, 3, 20, 2},
        {BubbleStyle::kText, 3, 100000, 2, 3, 127, 2},  // held to 256, then the list's largest
        {BubbleStyle::kText, 3, -7, 2, 3, 4, 2},        // held to 1, then the list's first
    };
    for (const Case& c : cases) {
        Load(*page, TextToolDocument({{"TextStyle", c.style},
                                      {"Border", c.border},
                                      {"FontSize", c.size},
                                      {"StemLength", c.stem}},
                                     {{"FontName", "DejaVu Sans"}}));
        EXPECT_EQ(page->Border(), c.wantBorder) << c.border;
        EXPECT_EQ(page->FontSize(), c.wantSize) << c.size;
        EXPECT_EQ(page->Stem(), c.wantStem) << c.stem;
    }
    // A thought bubble's tail slider runs 0..5.
    auto* tail = Control<QSlider>(page, 26455);
    Load(*page, TextToolDocument({{"TextStyle", 2}, {"StemLength", 2}}, {}));
    EXPECT_EQ(tail->maximum(), 5);
    EXPECT_EQ(tail->value(), 2);
}

TEST_F(BubbleTextTest, AnEmptyOrBrokenRectGivesTheDefaultRectangle)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    for (const char* rect : {"", "12,x", "garbage"}) {
        Load(*page, TextToolDocument({}, {{"Rect", "5,6,70,80"}}));
        EXPECT_TRUE(Same(page->Rect(), RECT{5, 6, 70, 80}));
        Load(*page, TextToolDocument({}, {{"Rect", rect}}));
        EXPECT_TRUE(Same(page->Rect(), RECT{0, 0, 100, 100})) << rect;
    }
}

TEST_F(BubbleTextTest, PlainTextDisablesTheBubbleControlsButNotTheTextColour)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    auto* styles = Control<QComboBox>(page, 26414);
    struct Case {
        int style;
        bool bubble;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{0, false}}) {
        styles->setCurrentIndex(c.style);
        page->ApplyStyle();
        EXPECT_EQ(Control<ColorPicker>(page, 26428)->IsActive(), c.bubble) << "fill, style " << c.style;
        EXPECT_EQ(Control<ColorPicker>(page, 26426)->IsActive(), c.bubble) << "border";
        for (const int id : {26743, 26745, 26455})
            EXPECT_EQ(GetDlgItem(page, id)->isEnabled(), c.bubble) << id;
        EXPECT_TRUE(Control<ColorPicker>(page, 26427)->IsActive()) << "the text colour";
    }
}

TEST_F(BubbleTextTest, AQuickBurstOfTypingGivesOneStyle100MsAfterTheLast)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    CBubbleTextTool* tool = Tool();
    Heard heard;
    tool->Attach(&heard);
    auto* edit = Control<QPlainTextEdit>(page, 26741);
    for (const char* letter : {"a", "b", "c"})
        edit->insertPlainText(letter);
    QElapsedTimer since;
    since.start();
    EXPECT_TRUE(heard.rects.empty()) << "nothing at once";
    ASSERT_TRUE(uitest::RunUntil([&] { return !heard.rects.empty(); }));
    EXPECT_GE(since.elapsed(), CBubbleTextDlg::kPushDelayMs - 5);
    uitest::RunPending();
    EXPECT_EQ(heard.rects.size(), 1u);
    EXPECT_FALSE(page->IsPushPending());
    EXPECT_EQ(tool->Style()->text, "abc");
    tool->Detach(&heard);
}

TEST_F(BubbleTextTest, RenderPutsTheBubbleIntoThePictureAtTheToolsRectangle)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    Load(*page, TextToolDocument({{"TextStyle", 1}, {"BubbleColor", 0xFFFFFF}, {"Opacity", 100}},
                                 {{"Text", "Hi"}, {"Rect", "20,30,120,110"}}));
    ASSERT_TRUE(uitest::RunUntil([&] { return !page->IsPushPending(); }));
    const RECT where = Tool()->GetBubbleRect();
    ASSERT_TRUE(Same(where, RECT{20, 30, 120, 110})) << Show(where);
    Dib* result = nullptr;
    ASSERT_TRUE(page->RenderFilter(picture_.get(), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
    Picture made(result, DeleteDib);
    ASSERT_EQ(made->GetWidth(), 200);
    // The bubble's white middle, the untouched picture outside it.
    EXPECT_EQ(made->Row(70)[3 * 45], 255);
    EXPECT_EQ(made->Row(10)[3 * 10], 90);
    EXPECT_EQ(made->Row(140)[3 * 190], 90);
    EXPECT_EQ(picture_->Row(70)[3 * 45], 90) << "the source stays";
}

} // namespace

namespace {

TEST_F(BubbleTextTest, TheDocumentKeepsEveryValueInItsOrder)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    const std::string stored = TextToolDocument({{"Border", 4},
                                                 {"FontSize", 30},
                                                 {"Angle", 200},
                                                 {"Bold", 1},
                                                 {"Italics", 0},
                                                 {"Underline", 1},
                                                 {"TextStyle", 2},
                                                 {"BorderColor", 0x102030},
                                                 {"BubbleColor", 0xF0E0D0},
                                                 {"TextColor", 0x0000FF},
                                                 {"Opacity", 65},
                                                 {"StemLength", 3}},
                                                {{"FontName", "DejaVu Sans"}, {"Text", "two\nlines"}, {"Rect", "10,20,110,90"}});
    Load(*page, stored);
    ASSERT_TRUE(uitest::RunUntil([&] { return !page->IsPushPending(); }));
    std::string written;
    page->WriteSettingsDocument(&written);
    EXPECT_EQ(written, stored);
    const BubbleStyle* style = Tool()->Style();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->style, BubbleStyle::kThought);
    EXPECT_EQ(style->tailLength, 3);
    EXPECT_EQ(style->lineColour, COLORREF{0x102030});
    EXPECT_EQ(style->opacity, 65);
    EXPECT_EQ(style->text, "two\nlines");
}

} // namespace

namespace {

TEST_F(BubbleTextTest, AnOverlongTextIsStoredCutOnACharacterBoundary)
{
    CBubbleTextDlg* page = Open();
    ASSERT_NE(page, nullptr);
    // 65535 bytes end in the middle of the last three-byte character.
    std::string text(65534, 'a');
    text += "字字";
    GetDlgItem(page, 26741)->setProperty("plainText", QString::fromStdString(text));
    std::string written;
    page->WriteSettingsDocument(&written);
    CommandDocument document;
    FilterSettings settings;
    settings.SetData(static_cast<int>(written.size() + 1), written.c_str());
    ASSERT_TRUE(document.ReadSettings(settings));
    std::string stored(70000, '\0');
    ASSERT_TRUE(document.GetStringParameter("Text", stored.data(), static_cast<int>(stored.size())));
    stored.resize(std::strlen(stored.c_str()));
    EXPECT_EQ(stored, std::string(65534, 'a'));
}

} // namespace
