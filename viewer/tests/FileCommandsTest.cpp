// The viewer's files: Save As and what follows it, delete to the trash or for good, rename to a
// plain name (with the hidden-extension rules), copy and move, cut and paste through the
// desktop's clipboard formats, the drag out, and the Open dialog's answer. The dialogs are
// answered by the test; the files, the trash and the clipboard are real.

#include "core/OptionsPanes.h"
#include "core/RegKey.h"
#include "platform/files/Trash.h"
#include "imaging/Dib.h"
#include "platform/icm/Profiles.h"
#include "platform/ui/ClipboardFiles.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"
#include "viewer/ViewerFiles.h"
#include "viewer/ViewerSettings.h"
#include "viewer/tests/ViewerFixture.h"
#include "writing/SaveAs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class FilesHost : public ViewerHost {
public:
    Dib* edited = nullptr;
    int historyCleared = 0;
    int exits = 0;
    std::vector<std::string> deleted;
    std::vector<std::pair<std::string, bool>> saved;
    std::vector<std::string> watchPauses;

    Dib* GetEditedPicture() override { return edited; }
    void ClearEditHistory() override
    {
        ++historyCleared;
        edited = nullptr;
    }
    void ExitViewer() override { ++exits; }
    void OnFileDeleted(const std::string& path) override { deleted.push_back(path); }
    void OnFileSaved(const std::string& path, bool newFile) override { saved.emplace_back(path, newFile); }
    void PauseBrowserWatch(bool pause) override { watchPauses.push_back(pause ? "pause" : "resume"); }
    struct Copied {
        std::vector<std::string> sources, created;
        bool moved;
    };
    std::vector<Copied> copied;
    void OnFilesCopied(const std::vector<std::string>& sources, const std::vector<std::string>& created,
                       bool moved) override
    {
        copied.push_back({sources, created, moved});
    }
    // The profile a save embeds, and the saves that reported theirs.
    std::string profile;
    std::vector<std::pair<std::string, std::string>> profilesSaved;
    std::string GetSaveColourProfile(Image*) override { return profile; }
    void OnColourProfileSaved(const std::string& path, const std::string& file) override
    {
        profilesSaved.emplace_back(path, file);
    }
    // The image window's drag of its picture.
    std::function<bool()> drag;
    bool StartEntryDrag() override { return drag && drag(); }
};

// The viewer with its dialogs answered by the test.
class FilePictures : public viewertest::CountingPictures {
public:
    using CountingPictures::CountingPictures;
    int discardAnswer = IDCANCEL;
    int discardQuestions = 0;
    int questionAnswer = IDYES;
    int questions = 0;
    std::optional<std::string> newName;
    std::vector<std::string> invalidNames;
    std::optional<std::string> targetFolder;
    std::vector<std::string> chooserStarts;
    std::vector<std::string> saveAsStarts;
    std::vector<std::string> messages;
    // The Save As dialog's name (empty: cancelled), and what the flow was handed.
    std::string saveAsName;
    bool saveAsHadImage = false;
    bool saveAsHadDib = false;
    std::optional<RECT> saveAsCrop;
    std::string saveAsProfile, saveAsProfileText;
    // The clipboard picture's save: the names proposed, and whether it writes a file.
    std::vector<std::string> clipboardNames;
    Qt::DropAction dropAction = Qt::IgnoreAction;
    std::vector<std::string> draggedFiles;
    std::vector<std::string> openAnswer;
    bool realDrag = false;

protected:
    int AskDiscardEdits() override
    {
        ++discardQuestions;
        return discardAnswer;
    }
    int AskFileQuestion(const std::string&, const std::string&) override
    {
        ++questions;
        return questionAnswer;
    }
    bool AskNewName(std::string* name) override
    {
        if (!newName)
            return false;
        *name = *newName;
        return true;
    }
    void WarnInvalidName(const std::string& name) override { invalidNames.push_back(name); }
    bool ChooseTargetFolder(bool, std::string* folder) override
    {
        chooserStarts.push_back(*folder);
        if (!targetFolder)
            return false;
        *folder = *targetFolder;
        return true;
    }
    void ShowFileMessage(const std::string& text) override { messages.push_back(text); }
    // The real flow, with its file dialog given the name and accepted.
    int RunSaveAs(SaveAsRequest& request) override
    {
        saveAsStarts.push_back(request.initialFolder ? request.initialFolder : "");
        saveAsHadImage = request.image != nullptr;
        saveAsHadDib = request.dib != nullptr;
        if (request.crop)
            saveAsCrop = *request.crop;
        saveAsProfile = request.profileFile ? request.profileFile : "";
        saveAsProfileText = request.profileText ? request.profileText : "";
        if (saveAsName.empty())
            return 0;
        AnswerFileDialog(saveAsName);
        return CountingPictures::RunSaveAs(request);
    }
    int SaveClipboardPicture(const std::string& folder, const std::string& name, std::string* saved) override
    {
        clipboardNames.push_back(name);
        *saved = folder + "/" + name + ".png";
        QImage picture = QGuiApplication::clipboard()->image();
        return picture.save(QString::fromStdString(*saved), "PNG") ? 1 : 0;
    }
    Qt::DropAction RunDrag(QMimeData* data, Qt::DropActions allowed) override
    {
        if (realDrag)
            return CountingPictures::RunDrag(data, allowed);
        draggedFiles = LocalFilesOfMimeData(data);
        delete data;
        return allowed & dropAction ? dropAction : Qt::IgnoreAction;
    }
    std::vector<std::string> RunOpenDialog(const std::string&) override { return openAnswer; }

private:
    static void AnswerFileDialog(const std::string& path)
    {
        QTimer::singleShot(0, [path] {
            uitest::RunUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // The type of the name's extension, picked as a user picks it in the type box.
                const QString extension = QString::fromStdString(fs::path(path).extension().string());
                if (auto* box = qobject_cast<QComboBox*>(GetDlgItem(dialog, IDC_SAVEAS_FILE_TYPE)))
                    for (int i = 0; i < box->count(); ++i)
                        if (box->itemText(i).endsWith("(*" + extension + ")")) {
                            box->setCurrentIndex(i);
                            Q_EMIT box->activated(i);
                            Q_EMIT box->textActivated(box->itemText(i));
                            break;
                        }
                dialog->selectFile(QString::fromStdString(path));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
    }
};

class FileCommands : public viewertest::ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        const HWND handle = WindowHandle(frame_.get());
        auto pictures = std::make_unique<FilePictures>(*manager_, options_.get(), frame_.get(), handle);
        files_pictures_ = pictures.get();
        pictures_ = std::move(pictures);
        pictures_->GetImageWindow()->setGeometry(0, 0, 200, 150);
        pictures_->GetImageWindow()->show();
        pictures_->SetHost(&host_);
        QGuiApplication::clipboard()->clear();
        ViewerPictures::PasteFolder().clear();
    }

    FilePictures& Viewer() { return *files_pictures_; }

    std::vector<std::string> ThreePictures()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i)
            paths.push_back(Ppm("p" + std::to_string(i) + ".ppm", 16, 12));
        Open(paths, 1);
        return paths;
    }

    void SetFileOption(int CFileOperationOptions::*member, int value)
    {
        LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
        o.operator->()->*member = value;
    }

    static std::vector<files::TrashEntry> Trash()
    {
        std::vector<files::TrashEntry> entries;
        files::ListTrash(&entries);
        return entries;
    }

    FilesHost host_;
    FilePictures* files_pictures_ = nullptr;
};

// ---- Delete -----------------------------------------------------------------------------------

TEST_F(FileCommands, DeleteGoesToTheTrashWithItsInfoAndLeavesTheList)
{
    const auto paths = ThreePictures();
    ASSERT_TRUE(Viewer().DeleteCurrentFile(false));
    EXPECT_FALSE(fs::exists(paths[1]));
    std::vector<files::TrashEntry> trash;
    for (const files::TrashEntry& entry : Trash())
        if (entry.originalPath == paths[1])
            trash.push_back(entry);
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_TRUE(fs::exists(files::HomeTrashFolder() + "/info/" + trash[0].name + ".trashinfo"));
    // The desktop's own trash tools list it (gio needs the desktop's virtual file system).
    if (testsupport::Installed("trash-list")) {
        EXPECT_NE(testsupport::RunToolAnswer({"trash-list"}).output.find(paths[1]), std::string::npos);
    }
    EXPECT_EQ(Viewer().questions, 1) << "ConfirmDelete asks first";
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{paths[0], paths[2]}));
    EXPECT_EQ(host_.deleted, std::vector<std::string>{paths[1]});
    EXPECT_EQ(host_.exits, 0);
}

TEST_F(FileCommands, ShiftOrNoRecycleBinDeletesForGoodAndNoStopsIt)
{
    const auto paths = ThreePictures();
    const std::size_t trashed = Trash().size();
    Viewer().questionAnswer = IDNO;
    EXPECT_FALSE(Viewer().DeleteCurrentFile(true));
    EXPECT_TRUE(fs::exists(paths[1]));
    EXPECT_EQ(pictures_->GetCount(), 3);

    Viewer().questionAnswer = IDYES;
    SetFileOption(&CFileOperationOptions::confirmDelete, 0);
    ASSERT_TRUE(Viewer().DeleteCurrentFile(true));
    EXPECT_FALSE(fs::exists(paths[1]));
    EXPECT_EQ(Trash().size(), trashed);
    EXPECT_EQ(Viewer().questions, 1);

    SetFileOption(&CFileOperationOptions::useRecycleBin, 0);
    const std::string next = pictures_->GetCurrentPath();
    ASSERT_TRUE(Viewer().DeleteCurrentFile(false));
    EXPECT_FALSE(fs::exists(next));
    EXPECT_EQ(Trash().size(), trashed);
}

TEST_F(FileCommands, AnEditedPictureAsksFirstAndCancelKeepsFileAndEdits)
{
    const auto paths = ThreePictures();
    Dib edits;
    host_.edited = &edits;
    const int cleared = host_.historyCleared;
    EXPECT_FALSE(Viewer().DeleteCurrentFile(false));
    EXPECT_EQ(Viewer().discardQuestions, 1);
    EXPECT_TRUE(fs::exists(paths[1]));
    EXPECT_EQ(host_.edited, &edits);
    EXPECT_EQ(host_.historyCleared, cleared);

    Viewer().discardAnswer = IDYES;
    EXPECT_TRUE(Viewer().DeleteCurrentFile(false));
    EXPECT_GT(host_.historyCleared, cleared);
    EXPECT_EQ(host_.edited, nullptr);
    EXPECT_FALSE(fs::exists(paths[1]));
}

TEST_F(FileCommands, ExitAfterDeleteClosesTheViewerAfterDeleteCopyAndMove)
{
    ThreePictures();
    SetViewerOptions([](CViewerOptions* o) { o->exitAfterDelete = 1; });
    ASSERT_TRUE(Viewer().DeleteCurrentFile(false));
    EXPECT_EQ(host_.exits, 1);
    ASSERT_EQ(pictures_->ShowPicture(0, false), 1); // the host stays open: another picture
    testsupport::TempDir target;
    Viewer().targetFolder = target.path();
    ASSERT_TRUE(Viewer().CopyOrMoveCurrentFile(false));
    EXPECT_EQ(host_.exits, 2);
}

// ---- Rename -----------------------------------------------------------------------------------

TEST(RenameRules, HiddenExtensionsAreKeptAsTheDesktopKeepsThem)
{
    struct Case {
        const char* file;
        bool hide;
        const char* shown;
        const char* typed;
        const char* result;
    } cases[] = {
        {"photo.jpg", true, "photo", "a", "a.jpg"},
        {"photo.jpg", true, "photo", "a.png", "a.png.jpg"},
        {"photo.jpg", true, "photo", "a.jpg", "a.jpg"},
        {"photo.jpg", true, "photo", "a.JPG", "a.JPG.jpg"},
        {".hidden", true, ".hidden", "b", "b"},
        {"photo.jpg", false, "photo.jpg", "a", "a"},
        {"archive.tar.gz", true, "archive.tar", "x.tar", "x.tar.gz"},
    };
    for (const Case& c : cases) {
        std::string kept;
        EXPECT_EQ(NameShownForRename(c.file, c.hide, &kept), c.shown) << c.file;
        EXPECT_EQ(NameAfterRename(c.typed, kept), c.result) << c.file << " " << c.typed;
    }
}

TEST_F(FileCommands, RenameTakesOnlyAPlainNameInTheSameFolder)
{
    const auto paths = ThreePictures();
    fs::create_directory(files_.file("sub"));
    for (const char* bad : {"../escaped.ppm", "sub/moved.ppm", "..", ""}) {
        Viewer().newName = bad;
        EXPECT_FALSE(Viewer().RenameCurrentFile()) << bad;
        EXPECT_TRUE(fs::exists(paths[1])) << bad;
    }
    EXPECT_EQ(Viewer().invalidNames.size(), 4u);
    EXPECT_FALSE(fs::exists(fs::path(files_.path()).parent_path() / "escaped.ppm"));

    Viewer().newName = "renamed.ppm";
    ASSERT_TRUE(Viewer().RenameCurrentFile());
    EXPECT_TRUE(fs::exists(files_.file("renamed.ppm")));
    EXPECT_EQ(pictures_->GetCurrentPath(), files_.file("renamed.ppm"));

    Viewer().newName = "p0.ppm"; // taken: nothing is replaced
    EXPECT_FALSE(Viewer().RenameCurrentFile());
    EXPECT_TRUE(fs::exists(files_.file("renamed.ppm")));
}

TEST_F(FileCommands, RenameWithHiddenExtensionsKeepsTheExtension)
{
    ThreePictures();
    RegKey key;
    ASSERT_EQ(key.CreateWriteKey(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced"),
              ERROR_SUCCESS);
    key.WriteDword("HideFileExt", 1);
    Viewer().newName = "holiday";
    ASSERT_TRUE(Viewer().RenameCurrentFile());
    EXPECT_EQ(pictures_->GetCurrentPath(), files_.file("holiday.ppm"));
    key.WriteDword("HideFileExt", 0);
}

// ---- Copy and move ----------------------------------------------------------------------------

TEST_F(FileCommands, CopyKeepsTheListAndMoveDropsThePicture)
{
    const auto paths = ThreePictures();
    testsupport::TempDir target;
    EXPECT_FALSE(Viewer().CopyOrMoveCurrentFile(false)) << "cancelled";
    Viewer().targetFolder = target.path();
    ASSERT_TRUE(Viewer().CopyOrMoveCurrentFile(false));
    EXPECT_TRUE(fs::exists(target.file("p1.ppm")));
    EXPECT_EQ(pictures_->GetCount(), 3);
    fs::remove(target.file("p1.ppm"));
    ASSERT_TRUE(Viewer().CopyOrMoveCurrentFile(true));
    EXPECT_TRUE(fs::exists(target.file("p1.ppm")));
    EXPECT_FALSE(fs::exists(paths[1]));
    EXPECT_EQ(pictures_->GetCount(), 2);
    // The browser hears of both, with the source and the new file.
    ASSERT_EQ(host_.copied.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(host_.copied[i].sources, std::vector<std::string>{paths[1]});
        EXPECT_EQ(host_.copied[i].created, std::vector<std::string>{target.file("p1.ppm")});
        EXPECT_EQ(host_.copied[i].moved, i == 1);
    }
}

// The choosers open where the user works, never in the process's current folder (the
// program's): copy and move at the last destination, else the picture's folder; Save As at the
// folder last saved to, else the picture's folder.
TEST_F(FileCommands, CopyMoveAndSaveAsChoosersStartAtThePicturesOrTheLastFolder)
{
    ThreePictures();
    ASSERT_TRUE(WaitForLoad());
    testsupport::TempDir target;
    EXPECT_FALSE(Viewer().CopyOrMoveCurrentFile(false));
    Viewer().targetFolder = target.path();
    ASSERT_TRUE(Viewer().CopyOrMoveCurrentFile(false));
    Viewer().targetFolder.reset();
    EXPECT_FALSE(Viewer().CopyOrMoveCurrentFile(false));
    EXPECT_EQ(Viewer().chooserStarts, (std::vector<std::string>{files_.path(), files_.path(), target.path()}));

    EXPECT_EQ(Viewer().SavePictureAs(), 0);
    Viewer().saveAsName = files_.file("copy.png");
    ASSERT_EQ(Viewer().SavePictureAs(), 1);
    ASSERT_EQ(Viewer().saveAsStarts.size(), 2u);
    EXPECT_EQ(Viewer().saveAsStarts[0], files_.path()) << "nothing saved yet: the picture's folder";
    {
        // A folder last saved to that is gone is no place to start either.
        LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
        o->openFolder = target.file("gone");
    }
    Viewer().saveAsName.clear();
    EXPECT_EQ(Viewer().SavePictureAs(), 0);
    ASSERT_EQ(Viewer().saveAsStarts.size(), 3u);
    EXPECT_EQ(Viewer().saveAsStarts[2], files_.path());
}

// ---- Clipboard and drags ----------------------------------------------------------------------

TEST_F(FileCommands, CutMarksTheFileAsACutAndPasteBringsItBack)
{
    const auto paths = ThreePictures();
    ASSERT_TRUE(Viewer().CutFile());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->data(kGnomeCopiedFilesMimeType).toStdString(),
              "cut\n" + QUrl::fromLocalFile(QString::fromStdString(paths[1])).toEncoded().toStdString());
    EXPECT_EQ(mime->data(kKdeCutSelectionMimeType), "1");
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{paths[0], paths[2]}));
    EXPECT_TRUE(fs::exists(paths[1])) << "the file stays until a paste elsewhere moves it";

    // Paste puts it back before the current picture.
    ASSERT_EQ(pictures_->GetCurrentPath(), paths[2]);
    EXPECT_EQ(Viewer().PasteFiles(), 1);
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{paths[0], paths[1], paths[2]}));
}

TEST_F(FileCommands, PasteOpensOnlyLocalFilesThatExist)
{
    const auto paths = ThreePictures();
    const std::string extra = Ppm("extra.ppm", 8, 8);
    auto* mime = new QMimeData;
    mime->setData(kFileUriListMime, QByteArray("file://") + files_.file("gone.ppm").c_str() + "\r\nhttp://host/x.ppm\r\n" +
                                        QUrl::fromLocalFile(QString::fromStdString(extra)).toEncoded() + "\r\n");
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(Viewer().PasteFiles(), 1);
    EXPECT_EQ(pictures_->GetCount(), 4);
    EXPECT_EQ(pictures_->GetCurrentPath(), extra);
}

TEST_F(FileCommands, APastedPictureIsSavedUnderUniqueNamesInThePasteFolder)
{
    ThreePictures();
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int i = 0; i < 2; ++i) {
        QGuiApplication::clipboard()->setImage(picture);
        EXPECT_EQ(Viewer().PasteFiles(), 1);
    }
    EXPECT_EQ(Viewer().clipboardNames, (std::vector<std::string>{"剪輯", "剪輯_1"}));
    EXPECT_EQ(ViewerPictures::PasteFolder(), files_.path());
    EXPECT_TRUE(fs::exists(files_.file("剪輯_1.png")));
    EXPECT_EQ(pictures_->GetCount(), 5);
}

TEST_F(FileCommands, CopyPutsThePictureAndItsFileOnTheClipboard)
{
    const auto paths = ThreePictures();
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(Viewer().CopyPictureToClipboard(), 1);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    for (const char* type : {kPngMimeType, kFileUriListMime, kGnomeCopiedFilesMimeType})
        EXPECT_TRUE(mime->hasFormat(type)) << type;
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{paths[1]});

    // A selection is copied at the size Save As writes it, also where it reaches past the page.
    struct Case {
        RECT selection;
        QSize copied;
    } cases[] = {{{2, 3, 10, 8}, QSize(8, 5)}, {{4, 4, 400, 300}, QSize(12, 8)}};
    for (const Case& c : cases) {
        pictures_->GetImageView()->SetSelection(c.selection);
        ASSERT_EQ(Viewer().CopyPictureToClipboard(), 1);
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), c.copied) << c.selection.right;
    }
}

TEST_F(FileCommands, ADragOutThatMovesRemovesThePictureAndACopyKeepsIt)
{
    const auto paths = ThreePictures();
    Viewer().dropAction = Qt::CopyAction;
    ASSERT_TRUE(Viewer().DragCurrentPicture());
    EXPECT_EQ(Viewer().draggedFiles, std::vector<std::string>{paths[1]});
    EXPECT_EQ(pictures_->GetCount(), 3);
    Viewer().dropAction = Qt::MoveAction;
    ASSERT_TRUE(Viewer().DragCurrentPicture());
    EXPECT_EQ(pictures_->GetCount(), 2);
    EXPECT_FALSE(Viewer().IsDraggingOut());
}

TEST_F(FileCommands, OpenInsertsTheChosenFilesAfterTheCurrentPicture)
{
    const auto paths = ThreePictures();
    const std::string extra = Ppm("extra.ppm", 8, 8);
    Viewer().openAnswer = {extra};
    EXPECT_EQ(Viewer().OpenFilesDialog(), 1);
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{paths[0], paths[1], extra, paths[2]}));
    LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
    EXPECT_EQ(o->openFolder, files_.path());
}

// ---- Save As ----------------------------------------------------------------------------------

TEST_F(FileCommands, SaveAsWithASelectionWritesOnlyThePartAndShowsTheNewFile)
{
    const auto paths = ThreePictures();
    ASSERT_TRUE(WaitForLoad());
    pictures_->GetImageView()->SetSelection(RECT{2, 3, 10, 8});
    Viewer().saveAsName = files_.file("part.png");
    ASSERT_EQ(Viewer().SavePictureAs(), 1);
    EXPECT_TRUE(Viewer().saveAsHadImage);
    ASSERT_TRUE(Viewer().saveAsCrop);
    Image saved(*manager_, files_.file("part.png").c_str());
    ASSERT_TRUE(saved.CanOpen());
    EXPECT_EQ(saved.GetPageWidth(0), 8);
    EXPECT_EQ(saved.GetPageHeight(0), 5);
    EXPECT_EQ(pictures_->GetPictures(),
              (std::vector<std::string>{paths[0], paths[1], files_.file("part.png"), paths[2]}));
    EXPECT_EQ(pictures_->GetCurrentPath(), files_.file("part.png"));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(pictures_->GetImageView()->GetImage(), pictures_->GetCurrentImage()) << "the new file is shown";
    EXPECT_TRUE(viewer_detail::PageComplete(pictures_->GetCurrentImage()));
    ASSERT_EQ(host_.saved.size(), 1u);
    EXPECT_TRUE(host_.saved[0].second);
    EXPECT_EQ(host_.watchPauses, (std::vector<std::string>{"pause", "resume"}));
    LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
    EXPECT_EQ(o->openFolder, files_.path());
}

// A picture turned by its EXIF tag, saved under a new name, shows at once as the new file,
// and again when it is read anew.
TEST_F(FileCommands, SaveAsOfATurnedPictureShowsTheNewFile)
{
    if (!testsupport::Installed("exiftool"))
        GTEST_SKIP() << "exiftool is missing";
    const std::string turned = files_.file("turned.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(turned), "JPEG"));
    ASSERT_EQ(
        testsupport::RunToolAnswer({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", turned}).status,
        0);
    Open({turned}, 0);
    ASSERT_TRUE(WaitForLoad());
    Viewer().saveAsName = files_.file("saved.jpg");
    ASSERT_EQ(Viewer().SavePictureAs(), 1);
    ASSERT_EQ(pictures_->GetCurrentPath(), files_.file("saved.jpg"));
    const auto shows = [this](const char* when) {
        EXPECT_TRUE(WaitForLoad()) << when;
        EXPECT_EQ(pictures_->GetImageView()->GetImage(), pictures_->GetCurrentImage()) << when;
        const QImage shown = pictures_->GetImageWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(qRed(shown.pixel(shown.width() / 2, shown.height() / 2)), 150) << when;
    };
    shows("after the save");
    ASSERT_EQ(pictures_->ReloadPicture(false, true), 1);
    shows("read anew");
}

// A portrait photo stored sideways is shown upright, and Save As writes it so: orientation 1,
// which other readers show as the viewer did instead of turning it a second time.
TEST_F(FileCommands, SaveAsWritesASidewaysPortraitUpright)
{
    const std::string photo = files_.file("portrait.jpg");
    testsupport::RunTool({"convert", "-size", "40x30", "plasma:", photo}, "", files_.file("made"));
    testsupport::RunTool({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", photo}, "",
                         files_.file("tagged"));
    Open({photo}, 0);
    ASSERT_TRUE(WaitForLoad());
    const std::string saved = files_.file("saved.jpg");
    Viewer().saveAsName = saved;
    ASSERT_EQ(Viewer().SavePictureAs(), 1);
    EXPECT_EQ(testsupport::RunTool({"exiftool", "-s3", "-n", "-Orientation", saved}, "", files_.file("read")), "1\n");
    EXPECT_EQ(testsupport::RunTool({"convert", saved, "-auto-orient", "-format", "%wx%h", "info:"}, "",
                                   files_.file("shown")),
              "30x40");
}

// The request carries the profile the frame names and its description; a save reports the
// written file, a cancelled one nothing.
TEST_F(FileCommands, SaveAsHandsTheColourProfileAndItsDescriptionToTheFlow)
{
    ThreePictures();
    ASSERT_TRUE(WaitForLoad());
    host_.profile = files_.file("input.icc");
    ASSERT_TRUE(icm::Profile::SRGB().SaveToFile(host_.profile));
    EXPECT_EQ(Viewer().SavePictureAs(), 0);
    EXPECT_EQ(Viewer().saveAsProfile, host_.profile);
    EXPECT_FALSE(Viewer().saveAsProfileText.empty());
    EXPECT_TRUE(host_.profilesSaved.empty());

    host_.profile.clear();
    Viewer().saveAsName = files_.file("copy.png");
    ASSERT_EQ(Viewer().SavePictureAs(), 1);
    EXPECT_EQ(Viewer().saveAsProfile, "");
    EXPECT_EQ(Viewer().saveAsProfileText, "");
    ASSERT_EQ(host_.profilesSaved.size(), 1u);
    EXPECT_EQ(host_.profilesSaved[0].first, files_.file("copy.png"));
}

TEST_F(FileCommands, CancelKeepsTheEditsAndSavingOverTheFileReadsItAgain)
{
    QImage png(12, 10, QImage::Format_RGB32);
    png.fill(Qt::green);
    std::vector<std::string> paths;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        paths.push_back(files_.file(name));
        ASSERT_TRUE(png.save(QString::fromStdString(paths.back()), "PNG"));
    }
    Open(paths, 1);
    ASSERT_TRUE(WaitForLoad());
    Dib edits;
    host_.edited = &edits;
    pictures_->SetShowsEditedPicture(true);
    const int cleared = host_.historyCleared;
    EXPECT_EQ(Viewer().SavePictureAs(), 0);
    EXPECT_EQ(host_.edited, &edits);
    EXPECT_TRUE(pictures_->ShowsEditedPicture());
    EXPECT_EQ(host_.historyCleared, cleared);

    host_.edited = nullptr;
    pictures_->SetShowsEditedPicture(false);
    Viewer().saveAsName = paths[1];
    std::vector<std::string> asked;
    SetMessageBoxHook([&asked](QMessageBox& box) {
        asked.push_back(box.text().toStdString());
        return IDYES;
    });
    const int reads = Viewer().fileReads;
    ASSERT_EQ(Viewer().SavePictureAs(), 1);
    EXPECT_EQ(pictures_->GetCount(), 3);
    EXPECT_GT(Viewer().fileReads, reads) << "read again from disk";
    ASSERT_EQ(host_.saved.size(), 1u);
    EXPECT_FALSE(host_.saved[0].second);
    EXPECT_GT(host_.historyCleared, cleared);
    EXPECT_EQ(asked.size(), 1u) << "the file is replaced only when the user says so";
    SetMessageBoxHook(nullptr);
}

} // namespace

// ---- On a real X server: what other programs see of the viewer's clipboard

namespace {

// The cases leave no screenshot. The X and bus libraries that the clipboard and drags wake keep
// caches until the process ends, which the leak checker would count.
void RunOnScreen(const std::string& filter, const std::string& tool)
{
    testsupport::RunOnScreenCase({.filter = filter,
                                  .width = 640,
                                  .height = 480,
                                  .tools = {tool},
                                  .screenshot = testsupport::Screenshot::None,
                                  .ignoreLeaks = true});
}

// Runs xclip with the arguments while the event loop serves the clipboard; its output.
std::string Xclip(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForStarted(5000))
        return "(xclip did not start)";
    QElapsedTimer clock;
    clock.start();
    while (!xclip.waitForFinished(10) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return xclip.readAllStandardOutput().toStdString();
}

TEST(FileCommandsOnScreen, XclipSeesCopyAndCutAndItsListsPaste)
{
    RunOnScreen("FileCommands.DISABLED_XclipRun", "xclip");
}

} // namespace

// Run by the case above on its X server.
TEST_F(FileCommands, DISABLED_XclipRun)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto paths = ThreePictures();
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(Viewer().CopyPictureToClipboard(), 1);
    const std::string targets = Xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
    for (const char* type : {kPngMimeType, kFileUriListMime, kGnomeCopiedFilesMimeType})
        EXPECT_NE(targets.find(type), std::string::npos) << type << " in " << targets;

    ASSERT_TRUE(Viewer().CutFile());
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(paths[1])).toEncoded().toStdString();
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard", "-t", kGnomeCopiedFilesMimeType}), "cut\n" + uri);
    EXPECT_EQ(pictures_->GetCount(), 2);

    // Another program's URI list pastes the file back into the list.
    const std::string list = files_.file("list.txt");
    std::ofstream(list) << uri << "\r\n";
    Xclip({"-selection", "clipboard", "-t", kFileUriListMime, "-i", QString::fromStdString(list)});
    ASSERT_TRUE(uitest::RunUntil([] { return ClipboardFiles().size() == 1 && !ClipboardHasImage(); }));
    EXPECT_EQ(Viewer().PasteFiles(), 1);
    EXPECT_EQ(pictures_->GetCount(), 3);

    // Another program's picture is saved under the clipboard's name.
    const std::string png = files_.file("from-outside.png");
    QImage picture(6, 5, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
    Xclip({"-selection", "clipboard", "-t", kPngMimeType, "-i", QString::fromStdString(png)});
    ASSERT_TRUE(uitest::RunUntil([] { return ClipboardHasImage() != 0; }));
    EXPECT_EQ(Viewer().PasteFiles(), 1);
    EXPECT_EQ(Viewer().clipboardNames, std::vector<std::string>{"剪輯"});
}

namespace {

// A window of another program that takes dropped files.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    std::vector<std::string> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        dropped = LocalFilesOfMimeData(event->mimeData());
        event->acceptProposedAction();
    }
};

TEST(FileCommandsOnScreen, ARightButtonDragDeliversTheFileToAnotherWindow)
{
    RunOnScreen("FileCommands.DISABLED_DragRun", "xdotool");
}

} // namespace

// Run by the case above on its X server: xdotool drags the picture with the right button onto
// a small window beside the viewer.
TEST_F(FileCommands, DISABLED_DragRun)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto paths = ThreePictures();
    ASSERT_TRUE(WaitForLoad());
    frame_->move(0, 0);
    DropTarget target;
    target.setGeometry(400, 300, 120, 120);
    target.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return target.isVisible() && frame_->isVisible(); }));
    uitest::RunPending();
    Viewer().realDrag = true;
    host_.drag = [this] { return Viewer().DragCurrentPicture(); };
    const QPoint from = pictures_->GetImageWindow()->mapToGlobal(QPoint(100, 75));
    const QPoint to = target.mapToGlobal(QPoint(60, 60));
    auto at = [](QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
    const std::string script = "xdotool mousemove " + at(from) + " sleep 0.3 mousedown 3 sleep 0.2 mousemove " +
                               at(from + QPoint(15, 10)) + " sleep 0.2 mousemove " + at(from + QPoint(40, 30)) +
                               " sleep 0.3 mousemove " + at(to - QPoint(10, 10)) + " sleep 0.3 mousemove " + at(to) +
                               " sleep 0.4 mouseup 3";
    QProcess xdotool;
    xdotool.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(script)});
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    EXPECT_TRUE(uitest::RunUntil([&] { return !target.dropped.empty(); }, 15000));
    xdotool.waitForFinished(5000);
    EXPECT_EQ(target.dropped, std::vector<std::string>{paths[1]});
    EXPECT_EQ(pictures_->GetCount(), 3) << "a copy leaves the list as it is";
}
