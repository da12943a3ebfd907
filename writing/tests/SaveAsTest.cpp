// The Save As flow, its dialog driven as a user would drive it: the proposed type and name,
// type changes, the encoder's options, the questions before losses, and files that the
// reference tools read.

#include "WriterTestSupport.h"

#include "core/OptionsPanes.h"
#include "platform/files/Paths.h"
#include "platform/print/JpegPage.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "writing/BatchOutput.h"
#include "writing/EncodeOptions.h"
#include "writing/ImageWriter.h"
#include "writing/SaveAs.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace writertest;

constexpr const char* kOptionsKey = "Software\\Qor Systems\\Lumvex\\70";

// Acts on the next Save As dialog once it runs.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(QFileDialog&)> act) : act_(std::move(act))
    {
        QTimer::singleShot(0, [this] { Try(); });
    }
    bool Seen() const { return seen_; }

private:
    void Try()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, [this] { Try(); });
            return;
        }
        seen_ = true;
        act_(*dialog);
    }

    std::function<void(QFileDialog&)> act_;
    bool seen_ = false;
};

std::string NameBox(QFileDialog& dialog)
{
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_SAVEAS_FILE_NAME));
    return edit ? edit->text().toStdString() : "?";
}

// Picks the type whose pattern is "*.<extension>" as a user does in the type box.
void ChooseType(QFileDialog& dialog, const std::string& extension)
{
    auto* box = qobject_cast<QComboBox*>(GetDlgItem(&dialog, IDC_SAVEAS_FILE_TYPE));
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).endsWith(QString::fromStdString("(*." + extension + ")"))) {
            box->setCurrentIndex(i);
            Q_EMIT box->activated(i);
            Q_EMIT box->textActivated(box->itemText(i));
            return;
        }
    ADD_FAILURE() << "no type " << extension;
}

bool OptionsEnabled(QFileDialog& dialog)
{
    QWidget* button = GetDlgItem(&dialog, IDC_SAVEAS_OPTIONS);
    return button && button->isEnabled();
}

void Accept(QFileDialog& dialog)
{
    QMetaObject::invokeMethod(&dialog, "accept");
}

class SaveAs : public WriterTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ASSERT_TRUE(Start({kQorStd, kScriptEncoder}));
        picture_ = MakePicture(40, 30, 6);
        SetMessageBoxHook([this](QMessageBox& box) {
            asked_.push_back(box.text().toStdString());
            const int answer = answers_.empty() ? IDOK : answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            return answer;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    SaveAsRequest DibRequest(const std::string& name)
    {
        SaveAsRequest request;
        request.dib = picture_.get();
        request.path = dir_.file(name);
        request.optionsKey = kOptionsKey;
        request.optionsPrefix = "SaveOptions";
        return request;
    }

    DibPtr picture_;
    std::vector<std::string> asked_;
    std::vector<int> answers_;
};

TEST_F(SaveAs, ARequestWithoutFormatOrPictureProposesJpeg)
{
    SaveAsRequest request = DibRequest("picture");
    std::string proposed, type;
    DialogDriver driver([&](QFileDialog& dialog) {
        proposed = NameBox(dialog);
        type = dialog.selectedNameFilter().toStdString();
        Accept(dialog);
    });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_TRUE(driver.Seen());
    EXPECT_EQ(proposed, "picture.jpg");
    EXPECT_NE(type.find("(*.jpg)"), std::string::npos) << type;
    EXPECT_EQ(request.format, QORSTD_FORMAT_JPEG);
    EXPECT_EQ(request.path, dir_.file("picture.jpg"));
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h", request.path}), "JPEG 40x30");
    EXPECT_TRUE(asked_.empty());
}

TEST_F(SaveAs, ChangingTheTypeChangesTheExtensionAndDropsTheOptions)
{
    SaveAsRequest request = DibRequest("changing.lve");
    request.format = kScriptMulti;
    std::vector<std::string> names;
    std::vector<bool> options;
    bool blockAfterOptions = false, blockAfterChange = true;
    int helpCalls = 0;
    static int helpCommand = 0;
    request.help = [](HWND, int command, const DWORD* ids) {
        helpCommand = command * 100000 + static_cast<int>(ids[0]) * 10 + static_cast<int>(ids[1] == 2186);
    };
    DialogDriver driver([&](QFileDialog& dialog) {
        names.push_back(NameBox(dialog));
        options.push_back(OptionsEnabled(dialog));
        qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDC_SAVEAS_OPTIONS))->click();
        blockAfterOptions = !request.optionsBlock.empty();
        QWidget* button = GetDlgItem(&dialog, IDC_SAVEAS_OPTIONS);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(button, &menu);
        helpCalls = helpCommand != 0;
        ChooseType(dialog, "png");
        names.push_back(NameBox(dialog));
        options.push_back(OptionsEnabled(dialog));
        blockAfterChange = !request.optionsBlock.empty();
        ChooseType(dialog, "bmp");
        names.push_back(NameBox(dialog));
        options.push_back(OptionsEnabled(dialog));
        Accept(dialog);
    });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"changing.lve", "changing.png", "changing.bmp"}));
    EXPECT_EQ(options, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(blockAfterOptions);
    EXPECT_FALSE(blockAfterChange);
    EXPECT_EQ(helpCalls, 1);
    EXPECT_EQ(helpCommand, 12 * 100000 + IDC_SAVEAS_OPTIONS * 10 + 1);
    EXPECT_EQ(request.format, QORSTD_FORMAT_BMP);
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h", dir_.file("changing.bmp")}), "BMP3 40x30");
    // The scripted encoder's dialog confirmed its block: it is kept for the next run.
    const EncodeOptionsBlock stored =
        LoadEncodeOptions(*manager_, kOptionsKey, "SaveOptions", kScriptMulti, HKEY_CURRENT_USER);
    ASSERT_EQ(stored.size(), sizeof(ScriptParams));
    ScriptParams params;
    std::memcpy(&params, stored.data(), sizeof(params));
    EXPECT_EQ(params.answer, -1000);
}

// Until the user stores settings for JPEG, a JPEG saved from a JPEG file is written at that
// file's quality, whether the image or only its picture and path are handed over; other
// sources and targets start from the encoder's defaults.
TEST_F(SaveAs, AJpegFromAJpegKeepsItsQualityUnlessTheUserStoredOne)
{
    QImage photo(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixelColor(x, y, QColor((x * 5) % 256, (y * 7) % 256, ((x + y) * 3) % 256));
    const std::string jpeg = dir_.file("at92.jpg"), bmp = dir_.file("plain.bmp");
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg), "JPEG", 92));
    ASSERT_TRUE(photo.save(QString::fromStdString(bmp), "BMP"));
    ASSERT_EQ(EstimateJpegFileQuality(jpeg), 92);
    Image image(*manager_, jpeg.c_str());
    const auto quality = [](const EncodeOptionsBlock& block) {
        QorStdJpegParams params{};
        if (block.size() != sizeof(params))
            return -1;
        std::memcpy(&params, block.data(), sizeof(params));
        return static_cast<int>(params.quality);
    };
    const struct {
        const char* what;
        bool byImage;
        const std::string* source;
        int stored; // 0: nothing stored
        int quality;
    } cases[] = {
        {"the image of a JPEG", true, &jpeg, 0, 92},
        {"the picture of a JPEG by its path", false, &jpeg, 0, 92},
        {"the picture of a BMP", false, &bmp, 0, 85},
        {"a stored quality", true, &jpeg, 70, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTree(HKEY_CURRENT_USER, kOptionsKey);
        SaveAsRequest request = DibRequest("out.jpg");
        request.format = QORSTD_FORMAT_JPEG;
        if (c.byImage) {
            request.dib = nullptr;
            request.image = &image;
        } else {
            request.sourcePath = c.source->c_str();
        }
        if (c.stored) {
            EncodeOptionsBlock block = GetDefaultEncodeOptions(*manager_, QORSTD_FORMAT_JPEG);
            ASSERT_EQ(block.size(), sizeof(QorStdJpegParams));
            QorStdJpegParams params{};
            std::memcpy(&params, block.data(), sizeof(params));
            params.quality = c.stored;
            std::memcpy(block.data(), &params, sizeof(params));
            ASSERT_TRUE(SaveEncodeOptions(kOptionsKey, "SaveOptions", QORSTD_FORMAT_JPEG, block, HKEY_CURRENT_USER));
        }
        EXPECT_EQ(quality(SaveAsStartingOptions(*manager_, request)), c.quality);
    }
    RegDeleteTree(HKEY_CURRENT_USER, kOptionsKey);
    SaveAsRequest png = DibRequest("out.png");
    png.format = QORSTD_FORMAT_PNG;
    png.sourcePath = jpeg.c_str();
    EXPECT_EQ(SaveAsStartingOptions(*manager_, png), GetDefaultEncodeOptions(*manager_, QORSTD_FORMAT_PNG))
        << "a PNG target has no quality to keep";
}

// The type box left at JPEG: a typed extension that an encoder writes chooses the type, any
// other name gets the type's extension; the file never holds another type than its name says,
// and the question before replacing a file names the file that would be replaced.
TEST_F(SaveAs, TheTypedNameAndTheTypeAgree)
{
    MustRun({"convert", "-size", "5x5", "xc:white", dir_.file("notes.txt.jpg")});
    const struct {
        const char* typed;
        const char* written;
        DWORD format;
        const char* identified;
    } cases[] = {
        {"shot.png", "shot.png", QORSTD_FORMAT_PNG, "PNG"},
        {"shot.TIF", "shot.TIF", QORSTD_FORMAT_TIFF, "TIFF"},
        {"shot.jpeg", "shot.jpeg", QORSTD_FORMAT_JPEG, "JPEG"},
        {"plain", "plain.jpg", QORSTD_FORMAT_JPEG, "JPEG"},
        {"notes.txt", "notes.txt.jpg", QORSTD_FORMAT_JPEG, "JPEG"},
    };
    for (const auto& c : cases) {
        SaveAsRequest request = DibRequest("proposed");
        request.format = QORSTD_FORMAT_JPEG;
        asked_.clear();
        answers_ = {IDYES};
        DialogDriver driver([&](QFileDialog& dialog) {
            auto* name = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_SAVEAS_FILE_NAME));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromUtf8(c.typed));
            Accept(dialog);
        });
        ASSERT_EQ(RunSaveAs(*manager_, request), 1) << c.typed;
        EXPECT_EQ(request.path, dir_.file(c.written)) << c.typed;
        EXPECT_EQ(request.format, c.format) << c.typed;
        EXPECT_EQ(MustRun({"identify", "-format", "%m", request.path}), c.identified) << c.typed;
        EXPECT_FALSE(files::Exists(dir_.file(c.typed)) && std::string(c.typed) != c.written) << c.typed;
    }
    ASSERT_EQ(asked_.size(), 1u) << "only the last name was there";
    EXPECT_NE(asked_[0].find("notes.txt.jpg"), std::string::npos) << asked_[0];
}

TEST_F(SaveAs, LossesAreAskedFirstAndCancelWritesNothing)
{
    const std::string audio = dir_.file("voice.wav");
    std::ofstream(audio) << "RIFF";
    const struct {
        const char* name;
        bool withAudio;
        bool withProfile;
        UINT question;
        int answer;
        int saved;
    } cases[] = {
        {"audio.jpg", true, false, 3414, IDCANCEL, 0},
        {"audio2.jpg", true, false, 3414, IDOK, 1},
        {"profile.bmp", false, true, 3420, IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SaveAsRequest request = DibRequest(c.name);
        request.format = c.withProfile ? QORSTD_FORMAT_BMP : QORSTD_FORMAT_JPEG;
        request.audioFile = c.withAudio ? audio.c_str() : nullptr;
        request.profileFile = c.withProfile ? audio.c_str() : nullptr;
        asked_.clear();
        answers_ = {c.answer};
        DialogDriver driver([](QFileDialog& dialog) { Accept(dialog); });
        EXPECT_EQ(RunSaveAs(*manager_, request), c.saved) << c.name;
        EXPECT_EQ(asked_, std::vector<std::string>{WriterString(nullptr, c.question)}) << c.name;
        EXPECT_EQ(files::Exists(dir_.file(c.name)), c.saved == 1) << c.name;
    }
}

TEST_F(SaveAs, AnExistingFileIsReplacedOnlyWhenTheUserSaysSoAndNeverWhenReadOnly)
{
    const std::string path = dir_.file("there.png");
    MustRun({"convert", "-size", "5x5", "xc:white", path});
    const std::string before = ReadBytes(path);
    SaveAsRequest request = DibRequest("there.png");
    request.format = QORSTD_FORMAT_PNG;
    answers_ = {IDNO};
    bool stillOpen = false;
    DialogDriver driver([&](QFileDialog& dialog) {
        Accept(dialog);
        stillOpen = dialog.isVisible();
        dialog.reject();
    });
    EXPECT_EQ(RunSaveAs(*manager_, request), 0);
    EXPECT_TRUE(stillOpen) << "No keeps the dialog";
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find("there.png"), std::string::npos);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    asked_.clear();
    answers_ = {IDYES, IDOK};
    DialogDriver again([](QFileDialog& dialog) { Accept(dialog); });
    EXPECT_EQ(RunSaveAs(*manager_, request), 0);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1], WriterString(nullptr, 3418));
    EXPECT_EQ(ReadBytes(path), before);

    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    answers_ = {IDYES};
    DialogDriver third([](QFileDialog& dialog) { Accept(dialog); });
    EXPECT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(MustRun({"identify", "-format", "%wx%h", path}), "40x30");
    MustRun({"pngcheck", path});
}

// A replace the user agreed to writes the new picture whole in the file's place: nothing of
// the old file is kept, whether it had more pages or could not be read at all.
TEST_F(SaveAs, AReplaceTheUserAgreedToWritesOnlyTheNewPicture)
{
    const std::string threePages = dir_.file("three.tif");
    MustRun({"convert", "-size", "8x6", "xc:red", "xc:green", "xc:blue", threePages});
    const struct {
        const char* name;
        const char* content; // null: the three-page TIFF file
        DWORD format;
        const char* type;    // what identify reads in the new file
    } cases[] = {
        {"album.tif", nullptr, QORSTD_FORMAT_TIFF, "TIFF"},
        {"album.jpg", nullptr, QORSTD_FORMAT_JPEG, "JPEG"},
        {"notes.jpg", "not a picture at all", QORSTD_FORMAT_JPEG, "JPEG"},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.file(c.name);
        if (c.content)
            std::ofstream(path) << c.content;
        else
            MustRun({"cp", threePages, path});
        SaveAsRequest request = DibRequest(c.name);
        request.format = c.format;
        asked_.clear();
        answers_ = {IDYES};
        DialogDriver driver([](QFileDialog& dialog) { Accept(dialog); });
        EXPECT_EQ(RunSaveAs(*manager_, request), 1) << c.name;
        ASSERT_EQ(asked_.size(), 1u) << c.name << ": only the replace question";
        EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h;", path}), std::string(c.type) + " 40x30;") << c.name;
        EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{}) << c.name;
    }
}

// A page of a multi-page picture: into a TIFF with the other pages of its file, into a JPEG
// alone; both cut to the crop rectangle where one is given.
TEST_F(SaveAs, AnImageIsDecodedAgainWithItsOtherPagesWhereTheFormatHoldsThem)
{
    const std::string source = dir_.file("source.tif");
    MustRun({"convert", "-size", "40x30", "-seed", "1", "plasma:", "-seed", "2", "plasma:", "-seed", "3", "plasma:",
             "-depth", "8", "-compress", "lzw", source});
    MustRun({"exiftool", "-q", "-overwrite_original", "-IFD0:Artist=Ann", "-IFD1:Artist=Bob", "-IFD2:Artist=Cy",
             source});
    Image image(*manager_, source.c_str());
    ASSERT_EQ(image.LoadAllPageInfo(), 0);
    ASSERT_EQ(image.SetCurrentPage(1), 0);

    SaveAsRequest request;
    request.image = &image;
    request.page = 1;
    request.path = dir_.file("copy.tif");
    request.format = QORSTD_FORMAT_TIFF;
    DialogDriver driver([](QFileDialog& dialog) { Accept(dialog); });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(TiffPageCount(request.path), 3);
    for (int page = 0; page < 3; ++page) {
        const std::string suffix = "[" + std::to_string(page) + "]";
        EXPECT_EQ(DifferentPixels(request.path + suffix, source + suffix), 0) << page;
    }
    EXPECT_EQ(MustRun({"exiftool", "-a", "-G1", "-s", "-s", "-Artist", request.path}),
              "[IFD0] Artist: Ann\n[IFD1] Artist: Bob\n[IFD2] Artist: Cy\n")
        << "every page keeps its own metadata";
    MustRun({"exiftool", "-validate", "-warning", request.path});

    const RECT crop{5, 4, 25, 14};
    request.crop = &crop;
    request.path = dir_.file("page.jpg");
    request.format = QORSTD_FORMAT_JPEG;
    DialogDriver second([](QFileDialog& dialog) { Accept(dialog); });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h", request.path}), "JPEG 20x10");
    MustRun({"convert", source + "[1]", "-crop", "20x10+5+4", "+repage", dir_.file("expected.ppm")});
    MustRun({"convert", source + "[0]", "-crop", "20x10+5+4", "+repage", dir_.file("other.ppm")});
    const ToolAnswer near = RunCommand({"compare", "-metric", "AE", "-fuzz", "15%", request.path,
                                        dir_.file("expected.ppm"), "null:"});
    const ToolAnswer far = RunCommand({"compare", "-metric", "AE", "-fuzz", "15%", request.path,
                                       dir_.file("other.ppm"), "null:"});
    EXPECT_LT(std::atof(near.output.c_str()) * 4, std::atof(far.output.c_str()))
        << "the page the user saw: " << near.output << " against " << far.output;
    MustRun({"exiftool", "-validate", "-warning", request.path});
}

TEST_F(SaveAs, ADeepPictureIsSavedThroughAnEightBitEncoder)
{
    DibPtr deep(picture_->Convert24To64());
    SaveAsRequest request = DibRequest("deep.jpg");
    request.dib = deep.get();
    DialogDriver driver([](QFileDialog& dialog) { Accept(dialog); });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h %z", request.path}), "JPEG 40x30 8");
    request.path = dir_.file("deep.tif");
    request.format = QORSTD_FORMAT_TIFF;
    DialogDriver second([](QFileDialog& dialog) { Accept(dialog); });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h %z", request.path}), "TIFF 40x30 16");
    MustRun({"tiffinfo", request.path});
}

TEST_F(SaveAs, CancellingTheDialogSavesNothing)
{
    SaveAsRequest request = DibRequest("never.jpg");
    DialogDriver driver([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(RunSaveAs(*manager_, request), 0);
    EXPECT_FALSE(files::Exists(dir_.file("never.jpg")));
}

} // namespace

TEST_F(SaveAs, TheClipboardPictureIsSavedInTheFormatChosenLastTime)
{
    QImage copied(40, 30, QImage::Format_RGB32);
    copied.fill(Qt::darkCyan);
    ClipboardWriter clipboard;
    clipboard.Set(CF_DIB, ImageToPackedDib(copied));
    ASSERT_TRUE(clipboard.Commit());
    std::string title, proposed;
    DialogDriver driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        ChooseType(dialog, "png");
        proposed = NameBox(dialog);
        Accept(dialog);
    });
    std::string saved;
    ASSERT_EQ(SaveClipboardImageAs(*manager_, nullptr, nullptr, kOptionsKey, nullptr, dir_.file("clip").c_str(), &saved), 1);
    EXPECT_EQ(title, WriterString(nullptr, 644));
    EXPECT_EQ(proposed, "clip.png");
    EXPECT_EQ(saved, dir_.file("clip.png"));
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h", saved}), "PNG 40x30");
    EXPECT_EQ(CFileOperationOptions(kOptionsKey).saveClipFormatID, int(QORSTD_FORMAT_PNG));

    std::string type;
    DialogDriver again([&](QFileDialog& dialog) {
        type = dialog.selectedNameFilter().toStdString();
        dialog.reject();
    });
    EXPECT_EQ(SaveClipboardImageAs(*manager_, nullptr, nullptr, kOptionsKey, nullptr, nullptr, &saved), 0);
    EXPECT_NE(type.find("(*.png)"), std::string::npos) << type;

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(SaveClipboardImageAs(*manager_, nullptr, nullptr, kOptionsKey, nullptr, nullptr, &saved), 0);
}

namespace {

// Runs the writing on a thread of its own and waits, as a window's worker does.
struct ThreadRunner {
    void operator()(const std::function<void()>& write)
    {
        ++calls;
        std::thread worker([&] {
            writerThread = std::this_thread::get_id();
            write();
        });
        worker.join();
    }
    int calls = 0;
    std::thread::id writerThread;
};

} // namespace

// A caller may write the file elsewhere: the pages land as without it, and a failure there is
// still told on this thread with the file left as it was.
TEST_F(SaveAs, TheWritingRunsWhereTheCallerSays)
{
    const std::string source = dir_.file("pages.tif");
    MustRun({"convert", "-size", "12x8", "xc:red", "-size", "12x8", "xc:blue", source});
    Image image(*manager_, source.c_str());
    ASSERT_EQ(image.LoadAllPageInfo(), 0);
    ThreadRunner runner;
    SaveAsRequest request;
    request.image = &image;
    request.path = dir_.file("copy.tif");
    request.format = QORSTD_FORMAT_TIFF;
    request.runWrite = std::ref(runner);
    DialogDriver driver([](QFileDialog& dialog) { Accept(dialog); });
    ASSERT_EQ(RunSaveAs(*manager_, request), 1);
    EXPECT_EQ(runner.calls, 1);
    EXPECT_NE(runner.writerThread, std::this_thread::get_id());
    EXPECT_EQ(TiffPageCount(request.path), 2);
    EXPECT_EQ(DifferentPixels(request.path + "[1]", source + "[1]"), 0);

    // An encoder whose stored options make it fail: told once the writing is back.
    SaveAsRequest failing = DibRequest("refused.lve");
    failing.format = kScriptMulti;
    ScriptParams refusing;
    refusing.answer = -998; // fails once it has written
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&refusing);
    ASSERT_TRUE(SaveEncodeOptions(kOptionsKey, "SaveOptions", kScriptMulti,
                                  EncodeOptionsBlock(bytes, bytes + sizeof(refusing)), HKEY_CURRENT_USER));
    failing.runWrite = std::ref(runner);
    asked_.clear();
    answers_ = {IDOK};
    DialogDriver second([](QFileDialog& dialog) { Accept(dialog); });
    EXPECT_EQ(RunSaveAs(*manager_, failing), 0);
    EXPECT_EQ(runner.calls, 2);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].rfind(WriterString(nullptr, 3408), 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(failing.path));
}
