// The viewer frame's side of its notices: its observers hear of each finished picture, and the
// one-off command-line switches hold for the viewer they open without being stored.

#include "AppTestSupport.h"
#include "app/CommandLine.h"

#include "core/Observer.h"
#include "core/OptionsViewer.h"
#include "testsupport/TempDir.h"

#include <QKeyEvent>

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

class HintRecorder : public Observer {
public:
    bool Update(Observable* observable, void* hint) override
    {
        const auto* record = static_cast<const CurrentPictureHint*>(hint);
        if (record->code == kHintCurrentPicture)
            entries.push_back(record->entry ? record->entry : "");
        return true;
    }
    std::vector<std::string> entries;
};

DWORD StoredViewerValue(const char* name)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    return key.ReadDword(name, 12345);
}

} // namespace

TEST_F(AppFixture, TheViewersObserversHearOfEachFinishedPicture)
{
    testsupport::TempDir folder;
    WriteBmp(folder.file("a.bmp"), 40, 30);
    WriteBmp(folder.file("b.bmp"), 40, 30);
    Start();
    Viewer* viewer = app->OpenViewer(true);
    ViewerPictures* pictures = viewer->GetPictures();
    ASSERT_NE(pictures, nullptr);
    HintRecorder recorder;
    viewer->Attach(&recorder);
    auto request = std::make_unique<PayloadOf<ViewerOpenRequest>>(ViewerOpenRequest{});
    request->value.paths = {folder.file("a.bmp"), folder.file("b.bmp")};
    Message message;
    message.message = WM_VIEWER_OPEN;
    message.payload = std::move(request);
    ASSERT_EQ(SendMessage(viewer->Handle(), message), 1);
    EXPECT_TRUE(uitest::RunUntil([&] { return recorder.entries.size() == 1; }));
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(viewer, &pageDown);
    EXPECT_TRUE(uitest::RunUntil([&] { return recorder.entries.size() == 2; }));
    EXPECT_EQ(recorder.entries, (std::vector<std::string>{folder.file("a.bmp"), folder.file("b.bmp")}));
    viewer->Detach(&recorder);
}

TEST_F(AppFixture, OneOffViewerSwitchesAreNeverStored)
{
    testsupport::TempDir folder;
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 8, 8);
    const std::string lines[] = {"/ss /fullscreen /seq:random " + picture,
                                 "/fullscreen /seq:reverse /ss /sync " + folder.path()};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        apptest::WriteGlobalDword("ViewerSSAuto", 1);
        apptest::WriteGlobalDword("ViewerFullScreenMode", 0);
        apptest::WriteGlobalDword("ViewerSSSequenceMode", 0);
        Start();
        CommandLine parser;
        ASSERT_EQ(parser.RunText(*app, line), 1);
        ASSERT_EQ(app->GetViewers().GetCount(), 1);
        {
            LockedSharedPtr<CViewerOptions> area = app->GetViewers()[0]->GetOptions()->GetViewerOptions();
            LockHolder<CViewerOptions> options(area);
            EXPECT_EQ(options->ssAuto, 2);
            EXPECT_EQ(options->fullScreenMode, 1);
            EXPECT_NE(options->ssSequenceMode, 0);
        }
        Finish(); // the viewer closes and the program ends, saving its options
        EXPECT_EQ(StoredViewerValue("ViewerSSAuto"), 1u);
        EXPECT_EQ(StoredViewerValue("ViewerFullScreenMode"), 0u);
        EXPECT_EQ(StoredViewerValue("ViewerSSSequenceMode"), 0u);
    }
}
