// The picture's sound, caption and transition dialogs: the chooser's delayed preview, the sound
// modes and the refusal of a file that is no sound, apply-to-all captions, and the transition
// lists of each mode with their selection and live preview.

#include "creators/album/AlbumItemDialogs.h"

#include "browser/filelist/tests/FileListTestSupport.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "slideshow/SlideItem.h"
#include "slideshow/SlideShow.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace filelisttest {
namespace {

// ---- The audio chooser's preview

class FakeTimer : public CPreviewTimer {
public:
    explicit FakeTimer(std::vector<int>* starts) : starts_(starts) {}
    void Restart(int ms, std::function<void()> fire) override
    {
        starts_->push_back(ms);
        fire_ = std::move(fire);
    }
    void Kill() override { fire_ = nullptr; }
    std::function<void()> fire_;

private:
    std::vector<int>* starts_;
};

class FakePlayer : public CMediaPlayer2 {
public:
    explicit FakePlayer(std::vector<std::string>* files) : files_(files) {}
    void SetFileName(const std::string& path) override { files_->push_back(path); }

private:
    std::vector<std::string>* files_;
};

TEST(AudioFileChooser, PreviewsOnlyTheFileTheSelectionRestsOn)
{
    uitest::TestApplication();
    std::vector<int> starts;
    std::vector<std::string> played;
    auto timer = std::make_unique<FakeTimer>(&starts);
    FakeTimer* fake = timer.get();
    {
        CAudioFileDialog chooser(nullptr, "Sounds|*.wav;*.wma;*.mp3||", "/", std::move(timer),
                                 std::make_unique<FakePlayer>(&played));
        played.clear();
        for (const char* path : {"/m/a.wav", "/m/b.wma", "/m/c.mp3"})
            chooser.OnFileNameChange(path);
        EXPECT_EQ(starts, (std::vector<int>{250, 250, 250})) << "every change restarts the one-shot timer";
        EXPECT_TRUE(played.empty()) << "nothing plays while the selection moves";
        ASSERT_TRUE(fake->fire_);
        fake->fire_();
        EXPECT_EQ(played, std::vector<std::string>{"/m/c.mp3"});
        EXPECT_FALSE(fake->fire_) << "the timer is killed after it fired";

        struct Case {
            const char* path;
            std::string plays;
        };
        const Case cases[] = {{"/m/LOUD.WAV", "/m/LOUD.WAV"}, {"/m/notes.txt", ""}, {"/m/wav", ""}, {"/m/x.Mp3", "/m/x.Mp3"}};
        for (const Case& c : cases) {
            played.clear();
            chooser.OnFileNameChange(c.path);
            fake->fire_();
            EXPECT_EQ(played, std::vector<std::string>{c.plays}) << c.path;
        }
        played.clear();
    }
    EXPECT_EQ(played, std::vector<std::string>{""}) << "closing the chooser stops the preview";
}

// ---- The sound and caption dialogs

class AudioDlg : public CCorvantineAudioDlg {
public:
    using CCorvantineAudioDlg::CCorvantineAudioDlg;
    std::string chosen;
    std::string askedFolder;

protected:
    bool ChooseAudioFile(const std::string& folder, std::string* path) override
    {
        askedFolder = folder;
        *path = chosen;
        return !chosen.empty();
    }
};

class CaptionDlg : public CCorvantineCaptionDlg {
public:
    using CCorvantineCaptionDlg::CCorvantineCaptionDlg;
    std::string tags;

protected:
    bool PickTags(std::string* out) override
    {
        *out = tags;
        return !tags.empty();
    }
};

class AlbumDialogsTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        plugIns_.AddDecoderFormat("bmp", 0);
        plugIns_.AddDecoderFormat("wav", 8);
        album_.SetOwnsItems(true);
        for (int i = 0; i < 3; ++i) {
            auto* file = new CCorvantineFile;
            file->entry = Entry(WriteFile("p" + std::to_string(i) + ".bmp"));
            file->caption = "c" + std::to_string(i);
            album_.Add(file);
        }
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        album_.RemoveAll();
        FileListTest::TearDown();
    }
    bool Enabled(QWidget& dialog, int id) { return GetDlgItem(&dialog, id)->isEnabled(); }

    CorvantineFileTable album_;
    std::vector<std::string> messages_;
};

TEST_F(AlbumDialogsTest, TheSoundDialogShowsTheModeAndEnablesThePathOnlyForAFile)
{
    struct Case {
        int mode;
        int checked;
        bool pathEnabled;
    };
    const Case cases[] = {{-1, 3555, false}, {0, 3546, true}, {1, 3545, false}, {7, 3555, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        album_[0]->audioMode = c.mode;
        AudioDlg dialog(nullptr, album_[0], context_.get());
        dialog.OnInitDialog();
        for (int radio : {3555, 3546, 3545})
            EXPECT_EQ(IsDlgButtonChecked(&dialog, radio), radio == c.checked ? BST_CHECKED : BST_UNCHECKED) << radio;
        EXPECT_EQ(Enabled(dialog, 3535), c.pathEnabled);
        EXPECT_EQ(Enabled(dialog, 3347), c.pathEnabled);
        EXPECT_FALSE(Enabled(dialog, 3545)) << "the picture has no sound of its own";
    }
    album_[0]->audioMode = -1;
    AudioDlg dialog(nullptr, album_[0], context_.get());
    dialog.OnInitDialog();
    static_cast<QAbstractButton*>(GetDlgItem(&dialog, 3546))->click();
    EXPECT_TRUE(Enabled(dialog, 3535));
    EXPECT_TRUE(Enabled(dialog, 3347));
    static_cast<QAbstractButton*>(GetDlgItem(&dialog, 3555))->click();
    EXPECT_FALSE(Enabled(dialog, 3535));
}

TEST_F(AlbumDialogsTest, OkRefusesAFileThatIsNoSoundAndKeepsTheRecord)
{
    const std::string sound = WriteFile("song.wav"), picture = WriteFile("still.bmp");
    struct Case {
        std::string path;
        bool accepted;
    };
    const Case cases[] = {{"", false}, {dir_.file("gone.wav"), false}, {picture, false}, {sound, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messages_.clear();
        album_[1]->audioMode = -1;
        album_[1]->audioFile = "old.wav";
        AudioDlg dialog(nullptr, album_[1], context_.get());
        dialog.OnInitDialog();
        CheckDlgButton(&dialog, 3555, BST_UNCHECKED);
        CheckDlgButton(&dialog, 3546, BST_CHECKED);
        SetDlgItemText(&dialog, 3535, c.path.c_str());
        dialog.OnOK();
        if (c.accepted) {
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(album_[1]->audioMode, 0);
            EXPECT_EQ(album_[1]->audioFile, c.path);
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0], c.path + " 不是有效的音效檔案。");
            EXPECT_EQ(album_[1]->audioMode, -1) << "nothing is stored";
            EXPECT_EQ(album_[1]->audioFile, "old.wav");
        }
    }
    // No sound is stored with the path as it stands.
    AudioDlg dialog(nullptr, album_[1], context_.get());
    album_[1]->audioMode = 0;
    dialog.OnInitDialog();
    CheckDlgButton(&dialog, 3546, BST_UNCHECKED);
    CheckDlgButton(&dialog, 3555, BST_CHECKED);
    dialog.OnOK();
    EXPECT_EQ(album_[1]->audioMode, -1);
    EXPECT_EQ(album_[1]->audioFile, sound);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AlbumDialogsTest, BrowseStartsInAnExistingFolderAndFillsThePath)
{
    LastAudioFolder() = dir_.file("no such folder");
    AudioDlg dialog(nullptr, album_[0], context_.get());
    dialog.OnInitDialog();
    dialog.chosen = "/music/picked.mp3";
    dialog.OnBrowse();
    EXPECT_EQ(GetDlgItemText(&dialog, 3535), "/music/picked.mp3");
    EXPECT_FALSE(dialog.askedFolder.empty());
    EXPECT_NE(dialog.askedFolder, dir_.file("no such folder")) << "a folder that is gone gives way to the documents";
}

TEST_F(AlbumDialogsTest, ACaptionGoesToThePictureOrToEveryPicture)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        for (int i = 0; i < 3; ++i)
            album_[i]->caption = "c" + std::to_string(i);
        CaptionDlg dialog(nullptr, album_[1], context_.get(), &album_);
        dialog.OnInitDialog();
        auto* edit = static_cast<QPlainTextEdit*>(GetDlgItem(&dialog, 3445));
        EXPECT_EQ(edit->toPlainText().toStdString(), "c1");
        edit->setPlainText("new caption");
        CheckDlgButton(&dialog, 3459, all ? BST_CHECKED : BST_UNCHECKED);
        dialog.OnOK();
        EXPECT_EQ(album_[0]->caption, all ? "new caption" : "c0");
        EXPECT_EQ(album_[1]->caption, "new caption");
        EXPECT_EQ(album_[2]->caption, all ? "new caption" : "c2");
    }
}

TEST_F(AlbumDialogsTest, AMetadataTagReplacesTheSelectedText)
{
    album_[0]->caption = "Taken OLD here";
    CaptionDlg dialog(nullptr, album_[0], context_.get(), &album_);
    dialog.OnInitDialog();
    auto* edit = static_cast<QPlainTextEdit*>(GetDlgItem(&dialog, 3445));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    dialog.tags = "<Date>";
    dialog.OnInsertTag();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Taken <Date> here");
    edit->undo();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Taken OLD here") << "one step undoes it";
    dialog.tags.clear();
    dialog.OnInsertTag();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Taken OLD here") << "a cancelled picker changes nothing";
}

// ---- The transition dialog

class TransitionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
    }
    std::unique_ptr<CCorvantineTransitionDlg> Open(int mode, int transition)
    {
        auto dialog = std::make_unique<CCorvantineTransitionDlg>(nullptr, mode, *manager_);
        dialog->chosenTransition = transition;
        dialog->OnInitDialog();
        return dialog;
    }
    static QListWidget* List(CCorvantineTransitionDlg& dialog)
    {
        return static_cast<QListWidget*>(GetDlgItem(&dialog, 3574));
    }
    static std::vector<int> Ids(CCorvantineTransitionDlg& dialog)
    {
        std::vector<int> ids;
        QListWidget* list = List(dialog);
        for (int i = 0; i < list->count(); ++i)
            ids.push_back(list->item(i)->data(Qt::UserRole).toInt());
        return ids;
    }
    static int SelectedId(CCorvantineTransitionDlg& dialog)
    {
        const QList<QListWidgetItem*> selected = List(dialog)->selectedItems();
        return selected.isEmpty() ? -100 : selected.front()->data(Qt::UserRole).toInt();
    }

    testsupport::TempDir plugIns_{"lumvex-album-plugins"};
    testsupport::TempDir journal_{"lumvex-album-journal"};
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(TransitionDialogTest, EachModeListsItsTransitionsBetweenNoneAndRandom)
{
    EXPECT_EQ(Ids(*Open(1, -1)), (std::vector<int>{-1, 2, 0, 4, 9, 7, -2}));
    EXPECT_EQ(Ids(*Open(2, -1)), (std::vector<int>{-1, 0, 1, 8, 3, 2, -2}));
    auto full = Open(0, -1);
    std::vector<std::string> names;
    CSlideShow().GetTransitionNames(&names);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(Ids(*full).size(), names.size() + 2);
    EXPECT_EQ(full->GetTransitionName(1), names[1]);
    EXPECT_EQ(full->GetTransitionName(-2), "") << "a negative id has no name";
    EXPECT_EQ(Open(1, -1)->GetTransitionName(1), "") << "an id the list did not hold has none";
}

TEST_F(TransitionDialogTest, TheCurrentTransitionIsSelectedOrElseNone)
{
    struct Case {
        int mode, transition, selected;
    };
    const Case cases[] = {{1, -2, -2}, {1, 4, 4}, {1, 5, -1}, {2, 9, -1}, {2, 8, 8}, {0, 3, 3}, {0, 99, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.transition));
        auto dialog = Open(c.mode, c.transition);
        EXPECT_EQ(SelectedId(*dialog), c.selected);
        dialog->OnOK();
        EXPECT_EQ(dialog->chosenTransition, c.selected);
    }
    auto dialog = Open(1, 4);
    List(*dialog)->clearSelection();
    dialog->OnOK();
    EXPECT_EQ(dialog->chosenTransition, -1) << "nothing selected gives none";
}

TEST_F(TransitionDialogTest, ChoosingAnEntryGivesThePreviewItsTransition)
{
    auto dialog = Open(2, -1);
    CSlideShow* preview = dialog->Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetSlideCount(), 2);
    List(*dialog)->setCurrentRow(3); // id 8
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(preview->GetSlide(i)->GetTransitions(), std::vector<int>{8});
    List(*dialog)->setCurrentRow(6); // random
    EXPECT_EQ(preview->GetSlide(0)->GetTransitions().size(), 12u);
    CheckDlgButton(dialog.get(), 3459, BST_CHECKED);
    dialog->OnOK();
    EXPECT_EQ(dialog->chosenTransition, -2);
    EXPECT_TRUE(dialog->applyToAll);
}

TEST(TransitionDialogOnScreen, ThePreviewPlaysBesideTheList)
{
    testsupport::RunOnScreenCase({.filter = "TransitionDialogOnScreenRun.DISABLED_Preview",
                                  .screenshot = testsupport::Screenshot::OfWindow});
}

class TransitionDialogOnScreenRun : public TransitionDialogTest {};

TEST_F(TransitionDialogOnScreenRun, DISABLED_Preview)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by the TransitionDialogOnScreen case";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto dialog = Open(0, 2);
    dialog->show();
    CSlideShow* preview = dialog->Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return preview->GetShownSurface() != nullptr; }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(dialog->grab().toImage().save(QString::fromUtf8(shot)));
    dialog->OnCancel();
}

} // namespace
} // namespace filelisttest
