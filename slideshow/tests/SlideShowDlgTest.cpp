// The slide-show options dialog and the launcher over real files: the kinds of selection and
// the choices they offer, the pages, what OK stores (only when asked), and the slides that
// each choice of contents builds from folders, pictures of several pages and videos.

#include "core/OptionsViewer.h"
#include "model/DataManagerContext.h"
#include "model/testing/TestContext.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowDlg.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\SlideShowDlgTest";

class SlideShowDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        answers_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        for (const char* still : {"jpg", "png", "tif"})
            answers_->AddDecoderFormat(still, 4);
        for (const char* media : {"mpg", "mov"})
            answers_->AddDecoderFormat(media, 8);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(answers_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        RegDeleteTree(HKEY_CURRENT_USER, kKeyPath);
        options_ = std::make_unique<CSlideShowOptions>(kKeyPath, "SlideShow");
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        dialog_.reset();
        show_.reset();
        options_.reset();
        context_.reset();
        model_.reset();
        volumesScope_.reset();
    }

    CSlideShowDlg& Dialog()
    {
        if (!dialog_) {
            show_ = std::make_unique<CSlideShow>();
            dialog_ = std::make_unique<CSlideShowDlg>(nullptr, *manager_);
            dialog_->SetOptions(options_.get());
            dialog_->SetDataManagerContext(context_.get());
            dialog_->SetSlideShow(show_.get());
        }
        return *dialog_;
    }

    // A JPEG picture (the dialog's own sample), made with its folders.
    std::string Jpeg(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::vector<unsigned char> bytes = SampleSlidePicture(IDR_SAMPLE_PICTURE_1);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Folder(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::filesystem::create_directories(path);
        return path;
    }
    static void Run(const std::vector<std::string>& arguments)
    {
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(arguments);
        EXPECT_EQ(answer.status, 0) << arguments[0] << ": " << answer.output;
    }
    // A TIFF of several pages, joined by tiffcp.
    std::string Tiff(const std::string& name, int pages)
    {
        const std::string page = files_.file("page.tif");
        Run({"convert", "-size", "8x6", "xc:#3070c0", page});
        std::vector<std::string> join = {"tiffcp"};
        for (int i = 0; i < pages; ++i)
            join.push_back(page);
        join.push_back(files_.file(name));
        Run(join);
        return files_.file(name);
    }
    std::string Png(const std::string& name, const std::string& colour = "#c07030", const std::string& size = "8x6")
    {
        Run({"convert", "-size", size, "xc:" + colour, files_.file(name)});
        return files_.file(name);
    }
    // An animated PNG of several frames, made by ffmpeg.
    std::string AnimatedPng(const std::string& name, int frames)
    {
        const std::string source = "color=c=#30a050:s=8x6:r=10:d=" + std::to_string(frames / 10.0);
        Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-plays", "0", "-f", "apng", files_.file(name)});
        return files_.file(name);
    }
    std::string File(const std::string& name)
    {
        std::ofstream(files_.file(name), std::ios::binary) << "data";
        return files_.file(name);
    }
    CDirRefTable Entries(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(context_->GetEntry(path));
        return table;
    }
    CDirRefTable Listing(const std::string& folder)
    {
        CDirRefTable table;
        EXPECT_EQ(context_->BrowseFolder(folder, nullptr, table, BrowseSwitches{}), 0);
        return table;
    }
    // Every value stored under the options' key, by name.
    static std::map<std::string, std::vector<BYTE>> StoredValues()
    {
        std::map<std::string, std::vector<BYTE>> values;
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kKeyPath, KEY_READ, &key) != ERROR_SUCCESS)
            return values;
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD nameSize = sizeof name;
            BYTE data[1024];
            DWORD dataSize = sizeof data;
            DWORD type = 0;
            if (RegEnumValue(key, i, name, &nameSize, &type, data, &dataSize) != ERROR_SUCCESS)
                break;
            values[name].assign(data, data + dataSize);
        }
        RegCloseKey(key);
        return values;
    }

    testsupport::TempDir plugIns_{"lumvex-ss-plugins"};
    testsupport::TempDir journal_{"lumvex-ss-journal"};
    testsupport::TempDir files_{"lumvex-ss-files"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> answers_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<CSlideShowOptions> options_;
    std::unique_ptr<CSlideShow> show_;
    std::unique_ptr<CSlideShowDlg> dialog_;
    std::vector<std::string> messages_;
};

// ---- The dialog ----

TEST_F(SlideShowDialog, WhichPagesItHasAndWhichIsActive)
{
    const struct {
        const char* name;
        bool fromViewer;
        bool fromBrowser;
        int pages;
        int active; // 0 file selection, 1 basic
    } cases[] = {
        {"from the viewer", true, false, 3, 1},
        {"opened from the browser", false, true, 4, 0},
        {"set-up command of the browser", false, false, 4, 1},
    };
    const std::string a = Jpeg("a.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_.reset();
        Dialog().SetSelection(Entries({a, Jpeg("b.jpg")}), c.fromViewer);
        if (c.fromViewer)
            Dialog().HideFileSelection();
        if (c.fromBrowser)
            Dialog().SetOpenedFromBrowser();
        Dialog().OnInitDialog();
        ASSERT_EQ(Dialog().Sheet()->PageCount(), c.pages);
        PropertyPage* active = Dialog().Sheet()->Page(Dialog().Sheet()->ActiveIndex());
        EXPECT_EQ(active, c.active == 0 ? static_cast<PropertyPage*>(&Dialog().FileSelectionPage())
                                        : static_cast<PropertyPage*>(&Dialog().BasicPage()));
        EXPECT_EQ(Dialog().MustAsk(), 1);
        EXPECT_EQ(Dialog().FileSelectionPage().GetChoice(), c.fromViewer ? kContentsViewer : kContentsSelectedMedia);
    }
}

TEST_F(SlideShowDialog, TheKindOfSelectionCountsMediaAndFolders)
{
    const std::string a = Jpeg("a.jpg");
    const std::string b = Jpeg("b.jpg");
    const std::string ten = Tiff("ten.tif", 10);
    const struct {
        const char* name;
        std::vector<std::string> paths;
        int kind;
        const char* info;
    } cases[] = {
        {"nothing", {}, kSelectNothing, "已選取 0 個物件。"},
        {"two pictures", {a, b}, kSelectMedia, "已選取 2 個媒體。"},
        {"one picture", {a}, kSelectNothing, "已選取 1 個媒體。"},
        {"a folder and a picture", {Folder("sub"), a}, kSelectMediaAndFolders, "已選取 1 個媒體及 1 個資料夾。"},
        {"a folder", {Folder("sub")}, kSelectFolders, "已選取 1 個資料夾。"},
        {"a ten-page TIFF alone", {ten}, kSelectMedia, "已選取 10 個媒體。"},
        {"a PNG", {Png("one.png")}, kSelectNothing, "已選取 1 個媒體。"},
        {"a video and a picture", {File("clip.mpg"), a}, kSelectMedia, "已選取 2 個媒體。"},
        {"a claimed movie that is no video", {File("clip.mov"), a}, kSelectNothing, "已選取 1 個媒體。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_.reset();
        Dialog().SetSelection(Entries(c.paths), false);
        EXPECT_EQ(Dialog().FileSelectionPage().GetKind(), c.kind);
        Dialog().FileSelectionPage().Create();
        EXPECT_EQ(GetDlgItemText(Dialog().FileSelectionPage().Controls(), IDC_SS_SELECTION_INFO), c.info);
    }
}

TEST_F(SlideShowDialog, EachKindOffersItsChoicesAndTheBasketWithMoreThanOneEntry)
{
    const std::string a = Jpeg("a.jpg");
    const std::string b = Jpeg("b.jpg");
    const std::string sub = Folder("sub");
    const struct {
        std::vector<std::string> selection;
        bool fromViewer;
        std::vector<int> offered;
    } cases[] = {
        {{}, false, {0, 1}},
        {{a, b}, false, {0, 1, 2}},
        {{sub}, false, {0, 1, 3, 4}},
        {{sub, a}, false, {0, 1, 2, 5, 6, 3, 4}},
        {{a}, true, {7}},
    };
    for (const auto& c : cases) {
        for (int basket : {1, 2}) {
            SCOPED_TRACE(std::to_string(c.offered.size()) + " choices, basket of " + std::to_string(basket));
            dialog_.reset();
            Dialog().SetSelection(Entries(c.selection), c.fromViewer);
            Dialog().SetBasketEntries(Entries(basket == 1 ? std::vector<std::string>{a} : std::vector{a, b}));
            std::vector<int> expected = c.offered;
            if (basket > 1 && !c.fromViewer)
                expected.push_back(kContentsBasket);
            EXPECT_EQ(Dialog().FileSelectionPage().OfferedChoices(), expected);
            Dialog().FileSelectionPage().Create();
            auto* combo = qobject_cast<QComboBox*>(Dialog().FileSelectionPage().Item(IDC_SS_CONTENTS));
            ASSERT_NE(combo, nullptr);
            ASSERT_EQ(combo->count(), static_cast<int>(expected.size()));
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_EQ(combo->itemData(i).toInt(), expected[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(SlideShowDialog, UncheckingSaveAsDefaultRunsWithTheChangesButStoresNothing)
{
    options_->Save();
    const auto before = StoredValues();
    ASSERT_FALSE(before.empty());
    Dialog().SetSelection(Entries({Jpeg("a.jpg")}), true);
    Dialog().HideFileSelection();
    Dialog().OnInitDialog();
    SetDlgItemText(Dialog().BasicPage().Controls(), IDC_SS_DELAY, "7");
    CheckDlgButton(&Dialog(), IDC_SS_SAVE_DEFAULT, BST_UNCHECKED);
    Dialog().OnOK();
    EXPECT_EQ(Dialog().result(), IDOK);
    EXPECT_EQ(Dialog().BasicPage().GetDelay(), 7) << "the show takes the change";
    options_.reset(); // saves
    EXPECT_EQ(StoredValues(), before);

    options_ = std::make_unique<CSlideShowOptions>(kKeyPath, "SlideShow");
    dialog_.reset();
    Dialog().SetSelection(Entries({Jpeg("a.jpg")}), true);
    Dialog().HideFileSelection();
    Dialog().OnInitDialog();
    SetDlgItemText(Dialog().BasicPage().Controls(), IDC_SS_DELAY, "7");
    Dialog().OnOK();
    options_.reset();
    EXPECT_NE(StoredValues(), before);
    EXPECT_EQ(CSlideShowOptions(kKeyPath, "SlideShow").delay, 7);
}

TEST_F(SlideShowDialog, TheFootersBackgroundIsItsOwnSetting)
{
    Dialog().SetSelection(Entries({}), true);
    Dialog().HideFileSelection();
    Dialog().OnInitDialog();
    CSlideShowTextPage& text = Dialog().TextPage();
    text.Create();
    QWidget* controls = text.Controls();
    CheckDlgButton(controls, IDC_SS_SHOW_HEADER, BST_CHECKED);
    CheckDlgButton(controls, IDC_SS_SHOW_FOOTER, BST_CHECKED);
    CheckDlgButton(controls, IDC_SS_HEADER_USE_BG, BST_CHECKED);
    CheckDlgButton(controls, IDC_SS_FOOTER_USE_BG, BST_UNCHECKED);
    text.ApplySideStates();
    EXPECT_TRUE(text.Item(IDC_SS_HEADER_BG)->isEnabled());
    EXPECT_FALSE(text.Item(IDC_SS_FOOTER_BG)->isEnabled()) << "the footer's colour follows its own check box";
    EXPECT_TRUE(text.Item(IDC_SS_FOOTER_TEXT)->isEnabled());
    Dialog().OnOK();
    EXPECT_EQ(options_->useHeaderBG, 1);
    EXPECT_EQ(options_->useFooterBG, 0);
    options_.reset();
    const CSlideShowOptions stored(kKeyPath, "SlideShow");
    EXPECT_EQ(stored.useHeaderBG, 1);
    EXPECT_EQ(stored.useFooterBG, 0);
}

// The font button asks for the font and then for the text colour; cancelling the colour keeps
// the side's colour, cancelling the font changes nothing and asks for no colour.
TEST_F(SlideShowDialog, AFontButtonTakesTheFontAndThenTheTextColour)
{
    constexpr COLORREF kStored = RGB(200, 10, 10);
    const QColor picked(10, 200, 30);
    const struct {
        const char* name;
        bool font;
        bool colour;
        COLORREF textColour;
        bool fontTaken;
    } cases[] = {
        {"both chosen", true, true, ToColorRef(picked), true},
        {"colour cancelled", true, false, kStored, true},
        {"font cancelled", false, true, kStored, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_.reset();
        options_->useHeader = 1;
        options_->headerFontColor = kStored;
        CSlideShowTextPage& page = Dialog().TextPage();
        page.Create();
        const LOGFONT before = page.GetHeader().font;
        QFont chosenFont;
        int colourAsked = 0;
        bool answered = false;
        std::function<void()> answer = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* fonts = qobject_cast<QFontDialog*>(modal)) {
                QFont font = fonts->currentFont();
                font.setPointSize(font.pointSize() + 7);
                fonts->setCurrentFont(font);
                chosenFont = fonts->currentFont();
                c.font ? fonts->accept() : fonts->reject();
                answered = !c.font;
            } else if (auto* colours = qobject_cast<QColorDialog*>(modal)) {
                ++colourAsked;
                colours->setCurrentColor(picked);
                c.colour ? colours->accept() : colours->reject();
                answered = true;
            }
            if (!answered)
                QTimer::singleShot(10, answer);
        };
        QTimer::singleShot(0, answer);
        page.OnControl(IDC_SS_HEADER_FONT, BN_CLICKED);
        EXPECT_TRUE(answered);
        EXPECT_EQ(colourAsked, c.font ? 1 : 0);
        const CaptionSide header = page.GetHeader();
        EXPECT_EQ(header.textColour, c.textColour);
        LOGFONT expected = before;
        if (c.fontTaken)
            LogFontFromFont(chosenFont, &expected);
        EXPECT_EQ(header.font.lfHeight, expected.lfHeight);
        EXPECT_STREQ(header.font.lfFaceName, expected.lfFaceName);
    }
}

// An insert-tag button puts the picked placeholders in place of its side's selected text, as
// one step that undo takes back, and gives that edit the focus; nothing picked changes nothing.
TEST_F(SlideShowDialog, AnInsertTagButtonPutsThePickedTagsAtItsSidesCaret)
{
    const struct {
        const char* name;
        int button;
        int edit;
        bool picked;
        const char* text;
    } cases[] = {
        {"header", IDC_SS_HEADER_TAG, IDC_SS_HEADER_TEXT, true, "Day <File:Name>night"},
        {"footer", IDC_SS_FOOTER_TAG, IDC_SS_FOOTER_TEXT, true, "Day <File:Name>night"},
        {"nothing picked", IDC_SS_HEADER_TAG, IDC_SS_HEADER_TEXT, false, "Day and night"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_.reset();
        options_->useHeader = 1;
        options_->useFooter = 1;
        CDataManagerContext* askedWith = nullptr;
        Dialog().SetTagPicker([&](CDataManagerContext* context, QWidget*, std::string* tags) {
            askedWith = context;
            if (c.picked)
                *tags = "<File:Name>";
            return c.picked;
        });
        CSlideShowTextPage& page = Dialog().TextPage();
        page.Create();
        page.show();
        auto* edit = qobject_cast<QPlainTextEdit*>(page.Item(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setPlainText("Day and night");
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(4);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        page.OnControl(c.button, BN_CLICKED);
        EXPECT_EQ(askedWith, context_.get());
        EXPECT_EQ(edit->toPlainText().toStdString(), c.text);
        if (!c.picked)
            continue;
        EXPECT_EQ(page.focusWidget(), edit);
        edit->undo();
        EXPECT_EQ(edit->toPlainText().toStdString(), "Day and night");
    }
}

TEST_F(SlideShowDialog, TheDelayIsClampedAndAnEmptyOneIsRefused)
{
    Dialog().SetSelection(Entries({}), true);
    Dialog().HideFileSelection();
    Dialog().OnInitDialog();
    QWidget* basic = Dialog().BasicPage().Controls();
    SetDlgItemText(basic, IDC_SS_DELAY, "2000001");
    EXPECT_EQ(GetDlgItemText(basic, IDC_SS_DELAY), "2000000");
    SetDlgItemText(basic, IDC_SS_DELAY, "");
    Dialog().setResult(0);
    Dialog().OnOK();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], SlideShowDialogString(IDS_SS_EMPTY_DELAY));
    EXPECT_EQ(Dialog().result(), 0) << "the dialog stays open";

    // Without auto-advance the delay is not asked for.
    CheckDlgButton(basic, IDC_SS_AUTO_ADVANCE, BST_UNCHECKED);
    Dialog().BasicPage().OnControl(IDC_SS_AUTO_ADVANCE, BN_CLICKED);
    EXPECT_FALSE(Dialog().BasicPage().Item(IDC_SS_DELAY)->isEnabled());
    Dialog().OnOK();
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(Dialog().result(), IDOK);
    EXPECT_EQ(Dialog().BasicPage().GetAutoAdvance(), 0);
}

// ---- The launch ----

TEST_F(SlideShowDialog, TheCurrentFolderGivesItsPicturesAndWithSubfoldersTheirsToo)
{
    const std::string folder = Folder("show");
    for (int i = 0; i < 3; ++i)
        Jpeg("show/top" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 5; ++i)
        Jpeg("show/sub/inner" + std::to_string(i) + ".jpg");
    File("show/notes.txt");
    for (const auto& [choice, slides] : {std::pair{kContentsFolder, 3}, {kContentsFolderTree, 8}}) {
        SCOPED_TRACE(choice);
        options_->noSel = choice;
        dialog_.reset();
        Dialog().SetSelection(Entries({}), false);
        Dialog().SetFolderEntries(Listing(folder));
        EXPECT_EQ(Dialog().BuildSlides(), 1);
        EXPECT_EQ(show_->GetSlideCount(), slides);
    }
}

// Links inside the tree are not subfolders: one to a folder above never ends, one to a folder
// elsewhere brings in pictures from outside the tree.
TEST_F(SlideShowDialog, WithSubfoldersLinksToFoldersAreNotEntered)
{
    const std::string folder = Folder("trip");
    Jpeg("trip/a.jpg");
    Jpeg("trip/sub/b.jpg");
    Jpeg("elsewhere/c.jpg");
    std::filesystem::create_directory_symlink("..", files_.file("trip/sub/up"));
    std::filesystem::create_directory_symlink(".", files_.file("trip/sub/here"));
    std::filesystem::create_directory_symlink(files_.file("elsewhere"), files_.file("trip/out"));
    options_->noSel = kContentsFolderTree;
    Dialog().SetSelection(Entries({}), false);
    Dialog().SetFolderEntries(Listing(folder));
    EXPECT_EQ(Dialog().BuildSlides(), 1);
    std::vector<std::string> slides;
    for (int i = 0; i < show_->GetSlideCount(); ++i)
        slides.push_back(show_->GetSlide(i)->GetPath());
    std::sort(slides.begin(), slides.end());
    EXPECT_EQ(slides, (std::vector<std::string>{files_.file("trip/a.jpg"), files_.file("trip/sub/b.jpg")}));
}

TEST_F(SlideShowDialog, OnePictureIsNoShow)
{
    const std::string folder = Folder("single");
    Jpeg("single/only.jpg");
    Dialog().SetSelection(Entries({}), false);
    Dialog().SetFolderEntries(Listing(folder));
    Dialog().RunSlideShow();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], SlideShowDialogString(IDS_SS_TOO_FEW));
    EXPECT_EQ(show_->GetWindow(), nullptr);
}

TEST_F(SlideShowDialog, PagesOfPicturesAndVideos)
{
    const std::string four = Tiff("four.tif", 4);
    const std::string png = Png("frames.png");
    const std::vector<std::string> selection = {four, png, File("X.MPG"), File("clip.mov"), Jpeg("a.jpg")};
    options_->media = kContentsSelectedMedia;
    Dialog().SetSelection(Entries(selection), false);
    ASSERT_EQ(Dialog().FileSelectionPage().GetKind(), kSelectMedia);
    EXPECT_EQ(Dialog().BuildSlides(), 1);
    const struct {
        std::string path;
        int page;
        int isPicture;
    } expected[] = {
        {four, 0, 1}, {four, 1, 1}, {four, 2, 1}, {four, 3, 1}, {png, 0, 1}, {files_.file("X.MPG"), 0, 0},
        {files_.file("a.jpg"), 0, 1},
    };
    ASSERT_EQ(show_->GetSlideCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < show_->GetSlideCount(); ++i) {
        SCOPED_TRACE(i);
        const CSlideItem* slide = show_->GetSlide(i);
        EXPECT_EQ(slide->GetPath(), expected[i].path);
        EXPECT_EQ(slide->GetPage(), expected[i].page);
        EXPECT_EQ(slide->IsPicture(), expected[i].isPicture);
    }
}

// A PNG is one picture whatever its frames: neither the kind of selection nor the slides
// follow a page count of several frames (as a scanned entry whose catalogue counted the
// frames holds it; the PNG decoder itself describes one page).
TEST_F(SlideShowDialog, AMultiFramePngIsOnePictureAndOneSlide)
{
    // The catalogue's image type of PNG pictures, which the entry finds by the decoder's code.
    DWORD pngCode = 0;
    std::memcpy(&pngCode, "PNG", sizeof pngCode);
    context_->AddImageType(41, pngCode);
    const std::string frames = AnimatedPng("frames.png", 3);
    const CDirRefTable png = Entries({frames});
    DirEntryRefCountPtr entry = png.GetAtOrNull(0);
    ASSERT_TRUE(entry);
    DWORD code = 0;
    ASSERT_TRUE(entry->GetImageType(&code, kLoadCatalogueThenSource));
    ASSERT_EQ(code, pngCode);
    FILETIME modified{};
    ASSERT_TRUE(entry->GetModifiedTime(&modified, kLoadCatalogueThenSource));
    entry->MarkScanned();
    entry->SetPageCount(3, kSetCacheOnly);
    int pages = 0;
    ASSERT_TRUE(entry->GetPageCount(&pages, kLoadCacheOnly));
    ASSERT_EQ(pages, 3);

    Dialog().SetSelection(png, false);
    EXPECT_EQ(Dialog().FileSelectionPage().GetKind(), kSelectNothing) << "one picture is no selection";

    dialog_.reset();
    options_->media = kContentsSelectedMedia;
    CDirRefTable both = png;
    both.Add(context_->GetEntry(Jpeg("a.jpg")));
    Dialog().SetSelection(both, false);
    ASSERT_EQ(Dialog().FileSelectionPage().GetKind(), kSelectMedia);
    EXPECT_EQ(Dialog().BuildSlides(), 1);
    ASSERT_EQ(show_->GetSlideCount(), 2);
    EXPECT_EQ(show_->GetSlide(0)->GetPath(), frames);
    EXPECT_EQ(show_->GetSlide(0)->GetPage(), 0);
    EXPECT_EQ(show_->GetSlide(1)->GetPath(), files_.file("a.jpg"));
}

TEST_F(SlideShowDialog, AnEmptyOrHiddenHeaderDrawsNone)
{
    const struct {
        const char* name;
        int show;
        const char* text;
        const char* drawn;
    } cases[] = {
        {"shown and empty", 1, "", ""},
        {"hidden", 0, "Caption", ""},
        {"shown", 1, "Caption", "Caption"},
    };
    const std::string a = Jpeg("a.jpg");
    const std::string b = Jpeg("b.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options_->useHeader = c.show;
        options_->SetHeaderText(c.text);
        options_->useFooter = 1;
        options_->SetFooterText("Foot");
        dialog_.reset();
        options_->media = kContentsSelectedMedia;
        Dialog().SetSelection(Entries({a, b}), false);
        Dialog().BuildSlides();
        ASSERT_EQ(show_->GetSlideCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(show_->GetSlide(i)->GetHeader().text, c.drawn);
            EXPECT_EQ(show_->GetSlide(i)->GetFooter().text, "Foot");
        }
    }
}

TEST_F(SlideShowDialog, TheShowTakesTheDialogsValues)
{
    options_->cacheSize = 25;
    options_->delay = 4;
    options_->repeat = 0;
    options_->direction = 2;
    options_->media = kContentsSelectedMedia;
    Dialog().SetSelection(Entries({Jpeg("a.jpg"), Jpeg("b.jpg")}), false);
    Dialog().RunSlideShow();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(show_->GetTransitionSteps(), 25);
    EXPECT_EQ(show_->GetDelay(), 4000u);
    ASSERT_NE(show_->GetWindow(), nullptr);
    EXPECT_TRUE(show_->GetWindow()->isVisible());
    show_->Close();
    uitest::RunPending();
}

// ---- On a real X server ----

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
const QColor kFirstColour(220, 40, 30);

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

void ExpectFirstSlideFullScreen(const QImage& shot)
{
    ASSERT_EQ(shot.size(), QSize(kScreenWidth, kScreenHeight));
    EXPECT_TRUE(Near(shot.pixelColor(kScreenWidth / 2, kScreenHeight / 2), kFirstColour))
        << "the first picture in the middle";
    EXPECT_TRUE(Near(shot.pixelColor(2, 2), QColor(0, 0, 0))) << "the show's background to the corner";
}

// An Xvfb of its own runs the case below, which opens the dialog from a viewer window over a
// folder's three pictures, accepts it and grabs the screen: the first picture must show in
// the middle of a full-screen show. Skipped with a message where Xvfb is missing.
TEST(SlideShowDialogOnScreen, OkStartsTheFullScreenShowOfTheViewersPictures)
{
    testsupport::RunOnScreenCase({.filter = "SlideShowDialog.DISABLED_FromTheViewerOnScreen",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) {
                                      ExpectFirstSlideFullScreen(shot.convertToFormat(QImage::Format_RGB32));
                                  }});
}

TEST_F(SlideShowDialog, DISABLED_FromTheViewerOnScreen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by SlideShowDialogOnScreen.OkStartsTheFullScreenShowOfTheViewersPictures";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Folder("pictures");
    const std::vector<std::string> paths = {Png("pictures/first.png", kFirstColour.name().toStdString(), "64x48"),
                                            Png("pictures/second.png", "#20c040", "64x48"),
                                            Png("pictures/third.png", "#3040e0", "64x48")};
    QWidget viewer;
    viewer.resize(400, 300);
    viewer.show();
    SlideShowRequest request;
    request.parent = &viewer;
    request.manager = manager_.get();
    request.context = context_.get();
    request.keyPath = kKeyPath;
    request.selection = Entries(paths);
    request.fromViewer = true;

    // The dialog is accepted as soon as it shows.
    bool dialogShown = false;
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<CSlideShowDlg*>(QApplication::activeModalWidget())) {
            dialogShown = dialog->isVisible();
            dialog->OnOK();
        }
    });
    accept.start(100);
    std::unique_ptr<CSlideShow> show;
    OpenSlideShow(request, &show);
    accept.stop();
    ASSERT_TRUE(dialogShown);
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->GetSlideCount(), 3);
    QWidget* window = show->GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return window->isVisible() && window->isFullScreen(); }, 10000));
    ASSERT_TRUE(uitest::RunUntil([&] { return show->GetShownSurface() != nullptr; }, 10000));
    uitest::RunUntilDrawn();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    EXPECT_EQ(show->GetState().current, 0);
    ExpectFirstSlideFullScreen(screen);
    show->Close();
    uitest::RunPending();
}

} // namespace
