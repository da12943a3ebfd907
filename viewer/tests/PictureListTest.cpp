// The picture list and its slots: the next-index rule and the random order, slots that share a
// picture, full-size and full-depth pages, reloading, inserting, page commands, the save
// question, removing pictures and the files read for each picture.

#include "ViewerFixture.h"

#include "imaging/Dib.h"
#include "platform/modules/CallJournal.h"
#include "testsupport/Tools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace {

// The frame as the tests see it: what the picture area asked of it.
class TestHost : public ViewerHost {
public:
    explicit TestHost(COptions* options) : options_(options) {}

    bool fullScreen = false;
    Dib* edited = nullptr; // the top of the edit history; null while it is empty
    bool saveSucceeds = true;
    int saves = 0;
    int historyCleared = 0;
    int editModeEntered = 0;
    int autoPlayStarted = 0;
    std::vector<int> stripPages;
    // Where the cursor is asked about: over the button before a step, and after it.
    std::vector<bool> cursorOver;
    mutable std::size_t cursorAsked = 0;
    std::vector<UINT> cursorMovedTo;

    bool IsFullScreen() const override { return fullScreen; }
    bool IsCursorOverButton(UINT id) const override
    {
        return cursorAsked < cursorOver.size() && cursorOver[cursorAsked++];
    }
    void MoveCursorToButton(UINT id) override { cursorMovedTo.push_back(id); }
    // Leaving full screen records the windowed mode, as the frame does.
    void SetFullScreen(bool on) override
    {
        fullScreen = on;
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        o->fullScreenMode = on ? 1 : 0;
    }
    Dib* GetEditedPicture() override { return edited; }
    void ClearEditHistory() override
    {
        ++historyCleared;
        edited = nullptr;
    }
    bool SaveEditedPicture() override
    {
        ++saves;
        return saveSucceeds;
    }
    void EnterEditMode() override { ++editModeEntered; }
    void SetViewerTimer(UINT id, UINT elapseMs) override
    {
        if (id == kAutoPlayTimer)
            ++autoPlayStarted;
    }
    void SelectStripPage(int page) override { stripPages.push_back(page); }

private:
    COptions* options_;
};

class PictureListTest : public viewertest::ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        host_ = TestHost(options_.get());
    }

    void MakeHostedViewer()
    {
        MakeViewer();
        pictures_->SetHost(&host_);
    }

    std::vector<std::string> Pictures(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(Ppm("p" + std::to_string(i) + ".ppm", 16, 12));
        return paths;
    }

    void SetViewerOption(int CViewerOptions::*member, int value)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        o.operator->()->*member = value;
    }

    int ViewerOption(int CViewerOptions::*member)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        return o.operator->()->*member;
    }

    TestHost host_{nullptr}; // given the options in SetUp
};

// ---- The next index and the random order ------------------------------------------------

TEST_F(PictureListTest, TheNextIndexFollowsTheDirectionTheWrapAndTheEditingMode)
{
    MakeViewer();
    struct Case {
        int count, current;
        bool edit;
        int direction;
        bool wrap;
        int expected;
    };
    const Case cases[] = {
        // One picture: every direction stays on it.
        {1, 0, false, kPlayForward, true, 0},
        {1, 0, false, kPlayBackward, true, 0},
        {1, 0, false, kPlayRandomForward, true, 0},
        {1, 0, false, kPlayRandomBackward, true, 0},
        {1, 0, true, kPlayForward, true, 0},
        {1, 0, true, kPlayBackward, false, 0},
        // At the ends.
        {3, 2, false, kPlayForward, false, 2},
        {3, 2, false, kPlayForward, true, 0},
        {3, 0, false, kPlayBackward, false, 0},
        {3, 0, false, kPlayBackward, true, 2},
        // The editing mode never wraps.
        {3, 2, true, kPlayForward, true, 2},
        {3, 0, true, kPlayBackward, true, 0},
        {3, 1, true, kPlayForward, true, 2},
        {3, 1, true, kPlayBackward, true, 0},
    };
    const std::vector<std::string> all = Pictures(3);
    for (const Case& c : cases) {
        const std::vector<std::string> paths(all.begin(), all.begin() + c.count);
        ASSERT_EQ(pictures_->OpenEntries(paths, c.current, false, true), 1);
        pictures_->SetEditMode(c.edit);
        EXPECT_EQ(pictures_->GetNextIndex(c.direction, c.wrap), c.expected)
            << c.count << " pictures at " << c.current << (c.edit ? " editing" : "") << ", direction " << c.direction
            << (c.wrap ? " with wrap" : "");
        pictures_->SetEditMode(false);
    }
    WaitForLoad();
}

TEST_F(PictureListTest, TheRandomOrderStartsWithTheCurrentPictureAndPlaysEveryOtherOnce)
{
    MakeViewer();
    const std::vector<std::string> paths = Pictures(6);
    ASSERT_EQ(pictures_->OpenEntries(paths, 3, false, true), 1);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(pictures_->BuildRandomOrder(), 6);
        std::vector<int> order = pictures_->GetRandomOrder();
        EXPECT_EQ(order[0], 3);
        std::sort(order.begin(), order.end());
        std::vector<int> expected(6);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(order, expected);
    }

    // At the last position: without wrap the current picture, with wrap the second of a new
    // order that starts with it; backward at the first position wraps to the last.
    const std::vector<int> order = pictures_->GetRandomOrder();
    ASSERT_EQ(pictures_->ShowPicture(order[5], false), 1);
    EXPECT_EQ(pictures_->GetNextIndex(kPlayRandomForward, false), order[5]);
    const int next = pictures_->GetNextIndex(kPlayRandomForward, true);
    const std::vector<int> renewed = pictures_->GetRandomOrder();
    EXPECT_EQ(renewed[0], order[5]);
    EXPECT_EQ(next, renewed[1]);
    EXPECT_EQ(pictures_->GetNextIndex(kPlayRandomBackward, false), order[5]);
    EXPECT_EQ(pictures_->GetNextIndex(kPlayRandomBackward, true), renewed[5]);
    WaitForLoad();
}

// ---- Slots ------------------------------------------------------------------------------------

TEST_F(PictureListTest, APictureHeldByTwoSlotsSurvivesTheReleaseOfOne)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(IdleUntilReadAhead());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PREVIOUS));
    ASSERT_TRUE(WaitForLoad());
    Image* shared = pictures_->GetCacheBehindImage();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(pictures_->GetReadAheadImage(), shared);

    pictures_->ReleaseReadAheadImage();
    EXPECT_EQ(pictures_->GetReadAheadImage(), nullptr);
    EXPECT_EQ(pictures_->GetCacheBehindImage(), shared);
    EXPECT_TRUE(shared->IsPageReady(-1)); // still whole: not reset, not deleted
    const int reads = pictures_->fileReads;
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    EXPECT_EQ(pictures_->GetCurrentImage(), shared);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    // The kept picture was shown without reading its file again.
    EXPECT_LE(pictures_->fileReads, reads + 1);
}

TEST_F(PictureListTest, WithoutKeepingPicturesBehindTheSlotOnlyReleasesTheOldOne)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(IdleUntilReadAhead());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    ASSERT_NE(pictures_->GetCacheBehindImage(), nullptr);
    SetViewerOption(&CViewerOptions::ssCacheBehind, 0);
    pictures_->SetCacheBehindImage(1, pictures_->GetCurrentImage());
    EXPECT_EQ(pictures_->GetCacheBehindImage(), nullptr);
    EXPECT_EQ(pictures_->GetCacheBehindIndex(), -1);
    EXPECT_TRUE(pictures_->GetCurrentImage()->IsPageReady(-1));
}

// ---- Pages at full size and full depth ------------------------------------------------------

TEST_F(PictureListTest, APageIsPreparedAtFullSize)
{
    MakeViewer();
    ASSERT_EQ(Open({Ppm("wide.ppm", 400, 100)}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    Image* image = pictures_->GetCurrentImage();
    ASSERT_LT(image->GetDisplayWidth(-1), 400); // fitted into the window
    ASSERT_EQ(pictures_->PreparePage(image, 0, false, false), 1);
    EXPECT_EQ(image->GetDisplayWidth(-1), 400);
    EXPECT_EQ(image->GetDisplayHeight(-1), 100);
    EXPECT_EQ(image->GetPageDecodedBitsPerPixel(-1), 24);
    const int reads = pictures_->fileReads;
    EXPECT_EQ(pictures_->PreparePage(image, 0, true, false), 1); // already there
    EXPECT_EQ(pictures_->fileReads, reads);

    bool owned = true;
    Dib* dib = pictures_->GetCurrentDib(&owned);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetWidth(), 400);
    EXPECT_EQ(dib->GetHeight(), 100);
    EXPECT_TRUE(owned); // made to share the page's bitmap
    DeleteDib(dib);
}

TEST_F(PictureListTest, ASixteenBitPictureIsPreparedAtSixtyFourBitsOnlyForFullDepth)
{
    const std::string png = files_.file("deep.png");
    testsupport::RunTool({"convert", "-seed", "5", "-size", "37x23", "plasma:", "-depth", "16", "png:-"}, "", png);
    MakeViewer();
    ASSERT_EQ(Open({png}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    Image* image = pictures_->GetCurrentImage();
    ASSERT_EQ(image->GetPageBitsPerPixel(-1), 48);

    ASSERT_EQ(pictures_->PreparePage(image, 0, true, false), 1);
    EXPECT_EQ(image->GetPageDib(-1), nullptr);
    EXPECT_EQ(image->GetPageDecodedBitsPerPixel(-1), 24);

    ASSERT_EQ(pictures_->PreparePage(image, 0, true, true), 1);
    ASSERT_NE(image->GetPageDib(-1), nullptr);
    EXPECT_EQ(image->GetPageDib(-1)->GetPixelFormat(), PF_RGB48);
    EXPECT_EQ(image->GetPageDib(-1)->GetWidth(), 37);

    bool owned = true;
    EXPECT_EQ(pictures_->GetCurrentDib(&owned), image->GetPageDib(-1)); // the page's own
    EXPECT_FALSE(owned);
}

TEST_F(PictureListTest, TheSelectionIsCutFromThePageOrTheWholePageIsGiven)
{
    MakeHostedViewer();
    ASSERT_EQ(Open({Ppm("small.ppm", 40, 30)}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    bool owned = false;
    Dib* whole = pictures_->GetSelectionDib(&owned);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(owned);
    EXPECT_EQ(whole->GetWidth(), 40);
    DeleteDib(whole);

    // The editing mode gives the top of the edit history, which stays the history's.
    Dib edited;
    ASSERT_TRUE(edited.Create(5, 5, 24));
    host_.edited = &edited;
    pictures_->SetEditMode(true);
    EXPECT_EQ(pictures_->GetSelectionDib(&owned), &edited);
    EXPECT_FALSE(owned);
    pictures_->SetEditMode(false);
    host_.edited = nullptr;
    edited.Free();
}

// ---- Reloading ----------------------------------------------------------------------------------

TEST_F(PictureListTest, ReloadReadsThePictureAgainAndKeepsTheZoom)
{
    MakeViewer();
    const std::string path = Ppm("a.ppm", 64, 48);
    ASSERT_EQ(Open({path}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    Image* image = pictures_->GetCurrentImage();
    pictures_->GetImageView()->SetZoom(2.0);
    ASSERT_TRUE(WaitForLoad());
    Ppm("a.ppm", 80, 60); // the file changed meanwhile
    const int reads = pictures_->fileReads;

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_RELOAD));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->GetCurrentImage(), image);
    EXPECT_EQ(image->GetPageWidth(-1), 80);
    EXPECT_DOUBLE_EQ(pictures_->GetImageView()->GetZoom(), 2.0);
    EXPECT_EQ(pictures_->fileReads, reads + 1);

    // Nothing happens in the editing mode.
    pictures_->SetEditMode(true);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_RELOAD));
    EXPECT_EQ(pictures_->fileReads, reads + 1);
}

// ---- Filling the list ---------------------------------------------------------------------------

TEST_F(PictureListTest, InsertingIntoAnEmptyListFillsItAndShowsTheStartPicture)
{
    MakeViewer();
    const std::vector<std::string> paths = Pictures(3);
    for (int mode : {2, 3}) {
        pictures_->CloseAllPictures();
        ASSERT_EQ(Open(paths, 1, 0, mode), 1) << "mode " << mode;
        EXPECT_EQ(pictures_->GetPictures(), paths) << "mode " << mode;
        EXPECT_EQ(pictures_->GetCurrentIndex(), 1) << "mode " << mode;
        EXPECT_EQ(pictures_->GetCurrentPath(), paths[1]) << "mode " << mode;
        ASSERT_TRUE(WaitForLoad());
    }
}

TEST_F(PictureListTest, EntriesHandedOverShowTheirStartPictureAndMayEnterTheEditingMode)
{
    MakeHostedViewer();
    const std::vector<std::string> paths = Pictures(4);
    ASSERT_EQ(pictures_->OpenEntries({paths[0], paths[1]}, 1, false, true), 1);
    ASSERT_TRUE(WaitForLoad());
    // Appended with another start index: the start picture is shown, not the one that was
    // current before.
    ASSERT_EQ(pictures_->OpenEntries({paths[2], paths[3]}, 0, true, false), 1);
    EXPECT_EQ(pictures_->GetCount(), 4);
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    ASSERT_NE(pictures_->GetCurrentImage(), nullptr);
    EXPECT_EQ(std::string(pictures_->GetCurrentImage()->GetSourceName()), paths[0]);
    EXPECT_TRUE(pictures_->IsOpenForEditing());
    EXPECT_EQ(host_.editModeEntered, 1);
    EXPECT_FALSE(pictures_->HidesPageView());
    ASSERT_TRUE(WaitForLoad());

    // A start beyond the list shows the last picture; nothing to show answers 1.
    ASSERT_EQ(pictures_->OpenEntries({paths[2]}, 9, false, true), 1);
    EXPECT_EQ(pictures_->GetCurrentPath(), paths[2]);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->OpenEntries({}, 0, false, true), 1);
    EXPECT_EQ(pictures_->GetCount(), 0);
    EXPECT_EQ(pictures_->GetCurrentImage(), nullptr);
}

TEST_F(PictureListTest, AnOpenRequestMayEnterTheEditingModeAndStartAutoPlay)
{
    MakeHostedViewer();
    SetViewerOption(&CViewerOptions::ssAuto, 2);
    ASSERT_EQ(Open(Pictures(2), 0, ViewerOpenRequest::kForEditor), 1);
    EXPECT_EQ(host_.editModeEntered, 1);
    EXPECT_EQ(host_.autoPlayStarted, 1);
    EXPECT_TRUE(pictures_->IsAutoPlayRunning());
    ASSERT_TRUE(WaitForLoad());
    // Any navigation command stops it.
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    EXPECT_FALSE(pictures_->IsAutoPlayRunning());
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(PictureListTest, AutoPlayStopsAtTheEndOfItsSequenceWithoutWrap)
{
    MakeHostedViewer();
    SetViewerOption(&CViewerOptions::ssWrap, 0);
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    pictures_->SetAutoPlayRunning(true);
    ASSERT_EQ(pictures_->ShowPicture(1, false), 1);
    EXPECT_TRUE(pictures_->IsAutoPlayRunning());
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(pictures_->ShowPicture(2, false), 1);
    EXPECT_FALSE(pictures_->IsAutoPlayRunning());
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(PictureListTest, AShownPictureTakesTheStickyZoomAndTheFrameLaysItselfOutAgain)
{
    SetViewerOption(&CViewerOptions::stickyZoom, 1);
    SetViewerOption(&CViewerOptions::zoomMode, kZoomFitHeight);
    MakeViewer();
    std::vector<bool> sysSizedOnSize;
    SetMessageProc(WindowHandle(frame_.get()), [&](Message& message) -> LRESULT {
        if (message.message == WM_VIEWER_SIZE)
            sysSizedOnSize.push_back(pictures_->IsSysSized() && message.wParam == kSizeRestored &&
                                     (message.lParam & 0xFFFF) == frame_->width());
        else if (message.message == WM_VIEWER_LOAD_COMPLETE)
            pictures_->OnLoadComplete();
        return 0;
    });
    ASSERT_EQ(pictures_->RunCommand(ID_VIEWER_FIT_WIDTH), true);
    ASSERT_EQ(Open({Ppm("wide.ppm", 400, 100)}, 0), 1);
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomFitHeight); // the stored mode, not the last command
    EXPECT_EQ(sysSizedOnSize, std::vector<bool>{true});
    ASSERT_TRUE(WaitForLoad());

    // Zoom lock keeps the zoom of the moment.
    pictures_->GetImageView()->SetZoom(0.3);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_LOCK));
    const double zoom = pictures_->GetImageView()->GetZoom();
    ASSERT_EQ(pictures_->ReloadPicture(true, true), 1);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomLock);
    EXPECT_DOUBLE_EQ(pictures_->GetImageView()->GetZoom(), zoom);
}

// ---- Navigation commands --------------------------------------------------------------------------

TEST_F(PictureListTest, NextAndPreviousDoNothingWhileBusyOrLocked)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(3), 1), 1);
    ASSERT_TRUE(WaitForLoad());
    for (const bool busy : {true, false}) {
        pictures_->SetBusy(busy);
        pictures_->SetNavigationLocked(!busy);
        for (const UINT id : {UINT{ID_VIEWER_NEXT}, UINT{ID_VIEWER_PREVIOUS}}) {
            ASSERT_TRUE(pictures_->RunCommand(id));
            EXPECT_EQ(pictures_->GetCurrentIndex(), 1) << (busy ? "busy " : "locked ") << id;
        }
    }
    // Locked in the editing mode, the two commands are disabled too.
    pictures_->SetEditMode(true);
    EXPECT_FALSE(pictures_->IsCommandEnabled(ID_VIEWER_NEXT));
    EXPECT_FALSE(pictures_->IsCommandEnabled(ID_VIEWER_PREVIOUS));
    pictures_->SetNavigationLocked(false);
    EXPECT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_NEXT));
    EXPECT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_PREVIOUS));
}

TEST_F(PictureListTest, PageCommandsMoveThroughTheCurrentPictureOfSeveralPages)
{
    MakeHostedViewer();
    ASSERT_EQ(Open({Scripted("three.lvs", "w=8 h=6 pages=3")}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ImageView* view = pictures_->GetImageView();
    struct Step {
        UINT command;
        int page;
        bool first, next, previous, last; // enabled afterwards
    };
    const Step steps[] = {
        {0, 0, false, true, false, true},
        {ID_VIEWER_NEXT_PAGE, 1, true, true, true, true},
        {ID_VIEWER_LAST_PAGE, 2, true, false, true, false},
        {ID_VIEWER_NEXT_PAGE, 2, true, false, true, false}, // past the last: nothing
        {ID_VIEWER_PREVIOUS_PAGE, 1, true, true, true, true},
        {ID_VIEWER_FIRST_PAGE, 0, false, true, false, true},
    };
    for (const Step& step : steps) {
        if (step.command) {
            ASSERT_TRUE(pictures_->RunCommand(step.command));
            ASSERT_TRUE(WaitForLoad());
        }
        EXPECT_EQ(view->GetShownPage(), step.page) << step.command;
        EXPECT_EQ(pictures_->GetCurrentImage()->GetCurrentPage(), step.page) << step.command;
        EXPECT_EQ(pictures_->IsCommandEnabled(ID_VIEWER_FIRST_PAGE), step.first) << step.command;
        EXPECT_EQ(pictures_->IsCommandEnabled(ID_VIEWER_NEXT_PAGE), step.next) << step.command;
        EXPECT_EQ(pictures_->IsCommandEnabled(ID_VIEWER_PREVIOUS_PAGE), step.previous) << step.command;
        EXPECT_EQ(pictures_->IsCommandEnabled(ID_VIEWER_LAST_PAGE), step.last) << step.command;
    }
    EXPECT_EQ(host_.stripPages, (std::vector<int>{1, 2, 1, 0}));
}

TEST_F(PictureListTest, PageCommandsAreDisabledForAnAnimationAndASinglePage)
{
    MakeViewer();
    for (const char* keys : {"w=8 h=6 pages=3 anim=1", "w=8 h=6"}) {
        ASSERT_EQ(Open({Scripted("one.lvs", keys)}, 0), 1) << keys;
        ASSERT_TRUE(WaitForLoad());
        ImageView* view = pictures_->GetImageView();
        for (const UINT id : {UINT{ID_VIEWER_FIRST_PAGE}, UINT{ID_VIEWER_NEXT_PAGE}, UINT{ID_VIEWER_PREVIOUS_PAGE},
                              UINT{ID_VIEWER_LAST_PAGE}}) {
            EXPECT_FALSE(pictures_->IsCommandEnabled(id)) << keys << " " << id;
            const int shown = view->GetShownPage();
            ASSERT_TRUE(pictures_->RunCommand(id));
            EXPECT_EQ(view->GetShownPage(), shown) << keys << " " << id;
        }
        const int shown = view->GetShownPage();
        pictures_->GoToPage(shown == 1 ? 2 : 1);
        EXPECT_EQ(view->GetShownPage(), shown) << keys;
        ASSERT_TRUE(WaitForLoad());
    }
}

// ---- The save question -------------------------------------------------------------------------

TEST_F(PictureListTest, TheSaveQuestionDecidesWhetherAnEditedPictureIsLeft)
{
    struct Case {
        int answer;
        bool saveSucceeds;
        bool leaves;
        int saves;
    };
    const Case cases[] = {
        {IDCANCEL, true, false, 0},
        {IDNO, true, true, 0},
        {IDYES, true, true, 1},
        {IDYES, false, false, 1},
    };
    Dib edited;
    ASSERT_TRUE(edited.Create(4, 4, 24));
    for (const Case& c : cases) {
        host_ = TestHost(options_.get());
        MakeHostedViewer();
        ASSERT_EQ(Open(Pictures(2), 0), 1);
        ASSERT_TRUE(WaitForLoad());
        Image* current = pictures_->GetCurrentImage();
        host_.edited = &edited;
        host_.saveSucceeds = c.saveSucceeds;
        pictures_->SetShowsEditedPicture(true);
        pictures_->saveAnswer = c.answer;

        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
        EXPECT_EQ(pictures_->questions, 1) << c.answer;
        EXPECT_EQ(host_.saves, c.saves) << c.answer;
        EXPECT_EQ(pictures_->GetCurrentIndex(), c.leaves ? 1 : 0) << c.answer;
        // The edits go only with the picture they belong to.
        EXPECT_EQ(host_.edited == nullptr, c.leaves) << c.answer;
        EXPECT_EQ(pictures_->ShowsEditedPicture(), !c.leaves) << c.answer;
        if (!c.leaves) {
            EXPECT_EQ(pictures_->GetCurrentImage(), current) << c.answer;
        }
        ASSERT_TRUE(WaitForLoad());
        pictures_.reset();
    }
    edited.Free();
}

TEST_F(PictureListTest, CancellingTheSaveQuestionIsReported)
{
    MakeHostedViewer();
    Dib edited;
    ASSERT_TRUE(edited.Create(4, 4, 24));
    host_.edited = &edited;
    int cancelled = -1;
    EXPECT_EQ(pictures_->ConfirmSaveChanges(&cancelled), 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(host_.historyCleared, 0);
    // Without asking, the history is dropped.
    pictures_->SetSkipSavePrompt(true);
    EXPECT_EQ(pictures_->ConfirmSaveChanges(&cancelled), 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(host_.historyCleared, 1);
    EXPECT_EQ(pictures_->questions, 1);
    edited.Free();
}

// ---- Removing pictures ---------------------------------------------------------------------------

TEST_F(PictureListTest, RemovingTheOnlyPictureInFullScreenLeavesFullScreenAndKeepsItsMode)
{
    MakeHostedViewer();
    SetViewerOption(&CViewerOptions::fullScreenMode, 1);
    host_.fullScreen = true;
    ASSERT_EQ(Open(Pictures(1), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    pictures_->RemoveCurrentPicture(true);
    EXPECT_EQ(pictures_->GetCount(), 0);
    EXPECT_EQ(pictures_->GetCurrentImage(), nullptr);
    EXPECT_FALSE(host_.fullScreen);
    EXPECT_EQ(ViewerOption(&CViewerOptions::fullScreenMode), 1);
}

TEST_F(PictureListTest, PicturesWhoseFilesAreGoneLeaveTheList)
{
    MakeViewer();
    const std::vector<std::string> paths = Pictures(4);
    ASSERT_EQ(Open(paths, 1), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(pictures_->GetReadAheadIndex(), 2);

    // The read-ahead picture's file is gone: its entry leaves, the current picture stays.
    std::filesystem::remove(paths[2]);
    pictures_->DropMissingPictures();
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{paths[0], paths[1], paths[3]}));
    EXPECT_EQ(pictures_->GetCurrentPath(), paths[1]);
    EXPECT_EQ(pictures_->GetReadAheadImage(), nullptr);

    // The current picture's file is gone: the next one is shown.
    std::filesystem::remove(paths[1]);
    pictures_->DropMissingPictures();
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{paths[0], paths[3]}));
    EXPECT_EQ(pictures_->GetCurrentPath(), paths[3]);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(pictures_->failures.empty());
}

// ---- Files read ----------------------------------------------------------------------------------

TEST_F(PictureListTest, EachPictureIsReadOnceAndTheFirstBeforeTheOneReadAhead)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    // Shown, with the next picture in its slot but not read yet.
    EXPECT_EQ(pictures_->fileReads, 1);
    EXPECT_EQ(pictures_->GetReadAheadIndex(), 1);
    EXPECT_NE(pictures_->GetReadAheadImage(), nullptr);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(IdleUntilReadAhead());
    EXPECT_EQ(pictures_->fileReads, 2);
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
        ASSERT_TRUE(WaitForLoad());
        IdleUntilReadAhead();
    }
    // The last step read ahead towards the picture kept behind, which is not read again.
    EXPECT_EQ(pictures_->fileReads, 3);
}

TEST_F(PictureListTest, AReadAheadPictureThatCannotBeOpenedIsReportedWhenShown)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16);
    const std::string bad = files_.file("b.ppm");
    std::ofstream(bad) << "P6 garbage";
    ASSERT_EQ(Open({a, bad}, 0), 1);
    ASSERT_NE(pictures_->GetReadAheadImage(), nullptr); // not read yet
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_EQ(pictures_->failures.size(), 1u);
    EXPECT_EQ(pictures_->failures[0], bad);
    EXPECT_EQ(pictures_->GetCurrentImage(), nullptr);
    EXPECT_EQ(pictures_->GetCount(), 2);
}

// A file that is there but is no picture is named in its message, with the decoder family's
// reason when there is one; only a path that names no file gets the missing-picture text.
TEST_F(PictureListTest, AFileThatIsNoPictureIsNamedInItsMessage)
{
    MakeViewer();
    const std::string empty = files_.file("empty.jpg");
    std::ofstream(empty, std::ios::binary).close();
    const std::string text = files_.file("notes.jpg");
    std::ofstream(text) << "just some text, no picture";
    const std::string missing = files_.file("gone.jpg");
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {empty, "無法將 " + empty + " 讀取為圖像。"},
        {text, "無法將 " + text + " 讀取為圖像。\n無法辨識來源資料格式。"},
        {missing, kPictureMissingText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        pictures_->failures.clear();
        EXPECT_EQ(Open({c.path}, 0), 0);
        ASSERT_EQ(pictures_->failures, std::vector<std::string>{c.path});
        EXPECT_EQ(pictures_->OpenFailureText(c.path), c.message);
    }
}

// A run killed while it decoded a good JPEG leaves the call in the journal; the next run puts
// the file aside. Its message says so and how to take it back, not that the format is unknown;
// once it decodes (here with the quarantine switched off) it is off the list for good.
TEST_F(PictureListTest, APicturePutAsideAfterAKilledRunSaysWhyAndComesBackOnceItDecodes)
{
    const std::string photo = files_.file("photo.jpg");
    testsupport::RunTool({"convert", "-size", "24x16", "gradient:red-blue", photo}, "", files_.file("made"));
    // The next run's plug-in folder, in which the killed run's decoder is found again.
    testsupport::TempDir nextPlugIns;
    const std::string decoder =
        nextPlugIns.path() + "/" + std::filesystem::path(LUMVEX_QORSTD_MODULE).filename().string();
    const pid_t child = fork();
    if (child == 0) {
        modules::CallJournal journal;
        _exit(journal.Open(journal_.path()) && journal.Enter(decoder, photo) >= 0 ? 0 : 1); // killed mid-call
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The next start: the manager finds the abandoned call when it scans its plug-ins.
    manager_.reset();
    manager_ = plugintest::StartPlugInManager(nextPlugIns.path(), journal_.path(),
                                              {LUMVEX_NETPBM_MODULE, LUMVEX_QORSTD_MODULE, LUMVEX_SCRIPT_MODULE});
    ASSERT_NE(manager_, nullptr);
    manager_->ScanFolders(PlugInManager::kAllFamilies);
    PlugInQuarantine& quarantine = manager_->GetQuarantine();
    ASSERT_EQ(quarantine.GetFiles(), std::vector<std::string>{photo});

    MakeViewer();
    EXPECT_EQ(Open({photo}, 0), 0);
    ASSERT_EQ(pictures_->failures, std::vector<std::string>{photo});
    EXPECT_EQ(pictures_->OpenFailureText(photo), "無法將 " + photo + " 讀取為圖像。\n" + PutAsideText());
    EXPECT_NE(PutAsideText().find("隔離的檔案"), std::string::npos) << "names where it is taken back";

    quarantine.Store(false);
    pictures_->failures.clear();
    ASSERT_EQ(Open({photo}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(pictures_->failures.empty());
    quarantine.Store(true);
    EXPECT_TRUE(quarantine.GetFiles().empty());
    quarantine.Reload();
    EXPECT_TRUE(quarantine.GetFiles().empty()) << "the stored list too";
}

// A picture that opens but decodes to nothing says so when its load ends.
TEST_F(PictureListTest, APictureThatDecodesToNothingIsReportedWhenItsLoadEnds)
{
    MakeViewer();
    const std::string broken = Scripted("broken.lvs", "w=20 h=10 badband=1");
    ASSERT_EQ(Open({broken}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(pictures_->failures, std::vector<std::string>{broken});
    EXPECT_EQ(pictures_->OpenFailureText(broken).rfind("無法將 " + broken + " 讀取為圖像。\n", 0), 0u);

    // A picture that decodes says nothing.
    pictures_->failures.clear();
    ASSERT_EQ(Open({Scripted("fine.lvs", "w=20 h=10")}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(pictures_->failures.empty());
}

TEST_F(PictureListTest, TheCursorFollowsTheNextAndPreviousButtonsWhenTheWindowMovedThemAway)
{
    MakeHostedViewer();
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    struct Case {
        UINT id;
        std::vector<bool> over; // before the step, after it
        std::vector<UINT> moved;
    };
    const Case cases[] = {
        {ID_VIEWER_NEXT, {true, false}, {ID_VIEWER_NEXT}},
        {ID_VIEWER_PREVIOUS, {true, false}, {ID_VIEWER_PREVIOUS}},
        {ID_VIEWER_NEXT, {true, true}, {}},
        {ID_VIEWER_NEXT, {false, false}, {}},
    };
    for (const Case& c : cases) {
        host_.cursorOver = c.over;
        host_.cursorAsked = 0;
        host_.cursorMovedTo.clear();
        ASSERT_TRUE(pictures_->RunCommand(c.id));
        ASSERT_TRUE(WaitForLoad());
        EXPECT_EQ(host_.cursorMovedTo, c.moved);
    }
}

} // namespace
