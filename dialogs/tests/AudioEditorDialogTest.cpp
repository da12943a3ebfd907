// The audio editor's window over the fake input: what opening lists and refuses, the format
// questions before a recording joins a sound, the marker commands' refusals, what OK writes,
// that its own files go when it closes; and the window on a private X server with markers set.

// The folder model's headers first: a catalogue record names a field "slots", which Qt's
// headers make a word of their own.
#include "model/testing/TestContext.h"

#include "core/ProgramHelp.h"
#include "dialogs/AudioEditorDialog.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "writing/PictureFiles.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/resources/Resources.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QSlider>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace audio_editor_dialog_test {

namespace {

using namespace audioedit;

std::vector<BYTE> Constant16(std::size_t frames, int value)
{
    std::vector<BYTE> bytes;
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    for (std::size_t i = 0; i < frames; ++i) {
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    return bytes;
}

void WriteWav(const std::string& path, int code, const std::vector<BYTE>& samples)
{
    audio::WaveFile wave;
    audio::WAVEFORMATEX format = RecordingFormat(code);
    DWORD written = 0;
    ASSERT_EQ(wave.Open(path, &format, audio::WaveFile::kCreate), S_OK);
    ASSERT_EQ(wave.Write(static_cast<DWORD>(samples.size()), samples.data(), &written), S_OK);
    ASSERT_EQ(wave.Close(), S_OK);
}

class AudioEditorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        audio::SetCaptureSystemForTesting(&device_);
        SetMessageBoxHook([this](QMessageBox& box) {
            shown_.push_back(box.text().toStdString());
            return answer_;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        audio::SetCaptureSystemForTesting(nullptr);
    }
    std::string Text(UINT id) { return FindResourceString(FindModuleInstance("Lumvex7"), id); }
    void Click(CDlgAudioEditor& dialog, int id) { qobject_cast<QAbstractButton*>(dialog.Item(id))->click(); }
    void Record(CDlgAudioEditor& dialog, const std::vector<BYTE>& sound)
    {
        Click(dialog, 3881);
        ASSERT_FALSE(device_.CaptureBuffers().empty());
        device_.CaptureBuffers().back()->Feed(sound);
        activity_ = qobject_cast<QProgressBar*>(dialog.Item(3887))->value();
        Click(dialog, 3881);
    }

    audio::FakeAudioDevice device_;
    testsupport::TempDir folder_{"lumvex-audio-dialog"};
    std::vector<std::string> shown_;
    int answer_ = IDOK;
    int activity_ = 0; // the activity bar before the last recording stopped
};

TEST_F(AudioEditorDialog, NoFormatAnInputTakesClosesAsCancelled)
{
    device_.SetCaptureFormats([](const audio::PcmFormat&) { return false; });
    CDlgAudioEditor dialog(nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "不能設定錄音音訊，請檢查硬體和軟體設定。");
}

TEST_F(AudioEditorDialog, TheFormatListHoldsWhatTheInputTakes)
{
    device_.SetCaptureFormats([](const audio::PcmFormat& f) { return f.samplesPerSec == 22050 || f.channels == 1; });
    CDlgAudioEditor dialog(nullptr);
    dialog.SetPicture(folder_.path(), "pic.jpg");
    dialog.OnInitDialog();
    auto* formats = qobject_cast<QComboBox*>(dialog.Item(3877));
    ASSERT_EQ(formats->count(), 10);
    EXPECT_EQ(formats->itemText(0), "8000 Hz, 8-bit Mono");
    EXPECT_EQ(formats->itemText(4), "22050 Hz, 8-bit Mono");
    EXPECT_EQ(formats->itemText(6), "22050 Hz, 8-bit Stereo");
    EXPECT_EQ(dialog.windowTitle(), "編輯音訊 - pic.jpg");
    EXPECT_FALSE(dialog.Item(3875)->isEnabled()) << "nothing to save yet";
    EXPECT_FALSE(dialog.Item(3882)->isEnabled()) << "nothing to insert into";
    dialog.OnCancel();
}

TEST_F(AudioEditorDialog, FormatMismatchesAskBeforeRecording)
{
    struct Case {
        int loaded;    // format code of the annotation
        int recording; // format code chosen
        UINT message;
    };
    for (const Case c : {Case{4, 5, 1280u}, Case{5, 4, 1279u}, Case{5, 13, 1281u}}) {
        SCOPED_TRACE(c.message);
        shown_.clear();
        const std::string annotation = folder_.file("note.wav");
        WriteWav(annotation, c.loaded, std::vector<BYTE>(8000, 0x80));
        CDlgAudioEditor dialog(nullptr);
        dialog.SetWorkingFile(annotation);
        dialog.OnInitDialog();
        auto* formats = qobject_cast<QComboBox*>(dialog.Item(3877));
        formats->setCurrentIndex(formats->findData(c.recording));
        Q_EMIT formats->activated(formats->currentIndex());
        Click(dialog, 3871); // mix
        answer_ = IDYES;
        Click(dialog, 3881);
        ASSERT_EQ(shown_.size(), 1u);
        const std::string expected = c.message == 1281u ? "音訊格式 (11025 Hz, Mono) 與錄音格式 (44100 Hz, Mono) "
                                                          "不同。\n要改用 11025 Hz, Mono 錄音嗎?"
                                                        : Text(c.message);
        EXPECT_EQ(shown_[0], expected);
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(dialog.Item(3881))->isChecked()) << "the button pops up";
        if (c.message == 1281u) {
            EXPECT_EQ(formats->currentText(), "11025 Hz, 16-bit Mono") << "Yes takes the annotation's format";
        }
        dialog.OnCancel();
    }
}

TEST_F(AudioEditorDialog, EqualMarkersOnlyTellAndOkWritesTheCompanion)
{
    CDlgAudioEditor dialog(nullptr);
    dialog.SetPicture(folder_.path(), "pic.jpg");
    dialog.OnInitDialog();
    const std::string own = dialog.Session().OwnFolder();
    Record(dialog, std::vector<BYTE>(16000, 0x90));
    EXPECT_EQ(activity_, 15) << "a step per block of 1024 bytes";
    EXPECT_EQ(qobject_cast<QProgressBar*>(dialog.Item(3887))->value(), 0);
    EXPECT_TRUE(dialog.IsModified());
    ASSERT_EQ(dialog.Session().Samples().size(), 16000u);
    Click(dialog, 3870);
    qobject_cast<QSlider*>(dialog.Item(3868))->setValue(20);
    qobject_cast<QSlider*>(dialog.Item(3869))->setValue(20);
    Click(dialog, 3883);
    Click(dialog, 3884);
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0], "將不發生截斷。因為截斷的起始和結尾標記處在同一位置。");
    EXPECT_EQ(shown_[1], Text(1293));
    EXPECT_EQ(dialog.Session().Samples().size(), 16000u);

    answer_ = IDYES;
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(shown_.back(), "此音訊已被改變，要將之套用到圖像音訊嗎?");
    EXPECT_EQ(testsupport::RunTool({"soxi", "-r", folder_.file("pic.wav")}, "", folder_.file("r")), "8000\n");
    EXPECT_TRUE(std::filesystem::exists(own));
    {
        CDlgAudioEditor gone(nullptr);
        gone.OnInitDialog();
        gone.OnCancel();
    }
}

TEST_F(AudioEditorDialog, CancelWritesNothingAndLeavesNoFile)
{
    std::string own;
    {
        CDlgAudioEditor dialog(nullptr);
        dialog.SetPicture(folder_.path(), "pic.jpg");
        dialog.OnInitDialog();
        own = dialog.Session().OwnFolder();
        Record(dialog, Constant16(4000, 5));
        dialog.OnCancel();
        EXPECT_EQ(dialog.result(), IDCANCEL);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.file("pic.wav")));
    EXPECT_FALSE(std::filesystem::exists(own)) << "the editor's files outlived it";
    const std::string parent = std::filesystem::path(own).parent_path().string();
    EXPECT_EQ(testsupport::RunTool({"find", parent, "-maxdepth", "1", "-path", own}, "", folder_.file("f")), "");
}

// The open dialog answered by the test.
class ChoosingEditor : public CDlgAudioEditor {
public:
    ChoosingEditor(std::string chosen) : CDlgAudioEditor(nullptr), chosen_(std::move(chosen)) {}

protected:
    std::string AskOpenFile() override { return chosen_; }

private:
    std::string chosen_;
};

TEST_F(AudioEditorDialog, BrowseWorksOnACopyInItsOwnFolder)
{
    const std::string chosen = folder_.file("IMG_1.wav");
    testsupport::RunTool(
        {"sox", "-n", "-r", "11025", "-c", "1", "-e", "ima-adpcm", chosen, "synth", "0.3", "sine", "300"}, "",
        "/dev/null");
    if (!std::filesystem::exists(chosen))
        GTEST_SKIP() << "sox is missing";
    const std::string before = testsupport::ReadFile(chosen);
    ChoosingEditor dialog(chosen);
    dialog.SetPicture(folder_.path(), "IMG_1.jpg");
    dialog.OnInitDialog();
    Click(dialog, 3867);
    ASSERT_TRUE(dialog.Session().HasSound());
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(dialog.Session().WorkingFile().rfind(dialog.Session().OwnFolder() + "/", 0), 0u);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Item(3877))->currentText(), "11025 Hz, 16-bit Mono");
    EXPECT_TRUE(dialog.Item(3882)->isEnabled()) << "insert is offered once there is a sound";
    Record(dialog, Constant16(2000, 3));
    EXPECT_EQ(testsupport::ReadFile(chosen), before) << "the chosen file is never edited";
    dialog.OnCancel();
}

TEST_F(AudioEditorDialog, PlayingWithMarkersStopsAtTheEndMarkerAndStartsAgainAtTheStart)
{
    audio::SetAudioDeviceForTesting(&device_);
    const std::string annotation = folder_.file("note.wav");
    WriteWav(annotation, 1, Constant16(25000, 100)); // 50000 bytes: a step of 1000
    CDlgAudioEditor dialog(nullptr);
    dialog.SetWorkingFile(annotation);
    dialog.OnInitDialog();
    Click(dialog, 3870);
    qobject_cast<QSlider*>(dialog.Item(3868))->setValue(10);
    qobject_cast<QSlider*>(dialog.Item(3869))->setValue(30);
    Click(dialog, 3879);
    audio::AudioBuffer* buffer = dialog.PlayingBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetPosition(), 10000u);
    EXPECT_TRUE(dialog.Item(3880)->isEnabled());
    buffer->SetPosition(20500);
    dialog.FollowPlayback();
    EXPECT_EQ(qobject_cast<QSlider*>(dialog.Item(3878))->value(), 21);
    EXPECT_TRUE(buffer->IsPlaying());
    buffer->SetPosition(29500);
    dialog.FollowPlayback();
    EXPECT_FALSE(buffer->IsPlaying()) << "stopped at the end marker";
    EXPECT_FALSE(dialog.Item(3880)->isEnabled());
    Click(dialog, 3879);
    ASSERT_NE(dialog.PlayingBuffer(), nullptr);
    EXPECT_EQ(dialog.PlayingBuffer()->GetPosition(), 10000u) << "again from the start marker";
    Click(dialog, 3880);
    EXPECT_EQ(qobject_cast<QSlider*>(dialog.Item(3878))->value(), 0);
    dialog.OnCancel();
    audio::SetAudioDeviceForTesting(nullptr);
}

TEST_F(AudioEditorDialog, AnotherInputIsScannedAgain)
{
    device_.AddCaptureDevice("usb-1", "USB microphone");
    CDlgAudioEditor dialog(nullptr);
    dialog.OnInitDialog();
    auto* devices = qobject_cast<QComboBox*>(dialog.Item(3874));
    ASSERT_EQ(devices->count(), 2);
    device_.SetCaptureFormats([](const audio::PcmFormat& f) { return f.samplesPerSec == 44100; });
    devices->setCurrentIndex(1);
    Q_EMIT devices->activated(1);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Item(3877))->count(), 4);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Item(3877))->itemText(0), "44100 Hz, 8-bit Mono");
    dialog.OnCancel();
}

// OK on a picture whose encoder stores audio: the annotation goes into the picture through
// the encoder and the companion goes; a picture that cannot be written keeps the companion,
// and nothing is reported as failed.
TEST_F(AudioEditorDialog, OkPutsTheAnnotationIntoAPictureWhoseEncoderStoresAudio)
{
    testsupport::TempDir plugInFolder("lumvex-audio-plugins"), journal("lumvex-audio-journal");
    const std::string dir = LUMVEX_TEST_PLUGIN_DIR;
    const std::string encoder = dir + "/IEP_Audio.zpm", decoder = dir + "/IDP_Script.zpm";
    auto manager =
        plugintest::StartPlugInManager(plugInFolder.path(), journal.path(), {encoder.c_str(), decoder.c_str()});
    ASSERT_TRUE(manager);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    PictureFilePlugIns plugIns(manager.get());
    modeltest::FolderModelScope scope(&plugIns);
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        shown_.clear();
        const std::string picture = folder_.file(writable ? "noted.lvs" : "locked.lvs");
        const std::string header = "LVXS w=6 h=5 audio\n";
        std::ofstream(picture) << header;
        if (!writable) {
            ASSERT_EQ(chmod(picture.c_str(), 0444), 0);
        }
        {
            CDlgAudioEditor dialog(nullptr);
            dialog.SetPicture(folder_.path(), writable ? "noted.lvs" : "locked.lvs");
            dialog.OnInitDialog();
            Record(dialog, std::vector<BYTE>(3000, 0x70));
            answer_ = IDYES;
            dialog.OnOK();
            EXPECT_EQ(dialog.result(), IDOK);
        }
        const std::string companion = folder_.file(writable ? "noted.wav" : "locked.wav");
        ASSERT_EQ(shown_.size(), 1u) << "only the question; no failure to report";
        const std::string bytes = testsupport::ReadFile(picture);
        if (writable) {
            EXPECT_FALSE(std::filesystem::exists(companion)) << "the picture carries the annotation now";
            ASSERT_GT(bytes.size(), header.size() + 50);
            EXPECT_EQ(bytes.substr(header.size(), 10), "audio RIFF");
            EXPECT_NE(bytes.find("WAVEfmt "), std::string::npos);
        } else {
            EXPECT_EQ(bytes, header) << "a picture that cannot be written is left alone";
            EXPECT_TRUE(std::filesystem::exists(companion)) << "the companion stays the annotation";
        }
    }
}

// A block that cannot be written (the disc is full) ends the recording and tells why; what was
// recorded before stays; the recording cursor goes with the recording.
TEST_F(AudioEditorDialog, AWriteFailureWhileRecordingEndsTheRecording)
{
    CDlgAudioEditor dialog(nullptr);
    dialog.SetPicture(folder_.path(), "pic.jpg");
    dialog.OnInitDialog();
    Click(dialog, 3881);
    ASSERT_TRUE(qobject_cast<QAbstractButton*>(dialog.Item(3881))->isChecked());
    EXPECT_EQ(dialog.cursor().shape(), Qt::BitmapCursor) << "the microphone while recording";
    auto* ring = device_.CaptureBuffers().back();
    ring->Feed(std::vector<BYTE>(8192, 0x60));
    {
        // Files may grow no further than what is written now.
        struct rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = before;
        limit.rlim_cur = 8192 + 44;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        for (int i = 0; i < 8; ++i)
            ring->Feed(std::vector<BYTE>(4096, 0x60));
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }
    ASSERT_TRUE(uitest::RunUntil([&] { return !shown_.empty(); }));
    EXPECT_EQ(shown_[0], "DirectSoundCapture 緩衝區出錯。");
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(dialog.Item(3881))->isChecked()) << "the button pops up";
    EXPECT_NE(dialog.cursor().shape(), Qt::BitmapCursor);
    EXPECT_TRUE(dialog.Session().HasSound());
    EXPECT_GE(dialog.Session().Samples().size(), 4096u) << "what was stored before stays";
    Click(dialog, 3881);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(dialog.Item(3881))->isChecked()) << "recording works again";
    ring = device_.CaptureBuffers().back();
    ring->Feed(std::vector<BYTE>(4096, 0x50));
    Click(dialog, 3881);
    EXPECT_EQ(shown_.size(), 1u);
    dialog.OnCancel();
}

TEST_F(AudioEditorDialog, HelpOpensTheEditorsTopic)
{
    ProgramHelpRecorder help;
    CDlgAudioEditor dialog(nullptr);
    dialog.OnInitDialog();
    Click(dialog, 9);
    EXPECT_EQ(help.Topics(), std::vector<int>{200});
    dialog.OnCancel();
}

TEST(AudioEditorOnScreen, TheWindowWithMarkersSet)
{
    testsupport::RunOnScreenCase({.filter = "AudioEditorOnScreenRun.DISABLED_MarkersSet",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .ignoreLeaks = true});
}

TEST(AudioEditorOnScreenRun, DISABLED_MarkersSet)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by AudioEditorOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    audio::FakeAudioDevice device;
    audio::SetCaptureSystemForTesting(&device);
    {
        CDlgAudioEditor dialog(nullptr);
        dialog.SetPicture("/tmp", "pic.jpg");
        dialog.OnInitDialog();
        qobject_cast<QAbstractButton*>(dialog.Item(3870))->click();
        qobject_cast<QSlider*>(dialog.Item(3868))->setValue(12);
        qobject_cast<QSlider*>(dialog.Item(3869))->setValue(37);
        dialog.show();
        ASSERT_TRUE(uitest::RunUntil([&] { return dialog.isVisible(); }, 10000));
        uitest::RunUntilDrawn();
        EXPECT_TRUE(dialog.grab().toImage().save(QString::fromUtf8(shot)));
        dialog.OnCancel();
    }
    audio::SetCaptureSystemForTesting(nullptr);
}

} // namespace

} // namespace audio_editor_dialog_test
