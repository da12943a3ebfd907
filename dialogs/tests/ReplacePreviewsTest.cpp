// The picture form of the file replace confirmation over real pictures: which form shows and
// what it says of two pictures, previews that zoom and scroll together, the zoom limits, and
// the view options.

#include "dialogs/ReplacePreviews.h"
#include "dialogs/ReplaceConfirmDialog.h"

#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ProgramHelp.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Where the archive below extracts its members.
std::string extractedFolder;

// An archive that lists nothing and extracts each member to extractedFolder.
class ExtractingArchive : public CVirtualFolder {
public:
    ExtractingArchive(RefCountPtr<CVirtualFolder> parent, const std::string& path)
        : CVirtualFolder(std::move(parent), path, std::string(files::FileName(path)), kArchive)
    {
    }
    int EnumerateChildren(AssetRecordTable&, ItemIDListTable&, CDataManagerContext*, int) override { return 1; }
    int IsArchiveFolder() override { return 1; }
    int GetDisplayPath(const std::string& path, std::string& out, int flags, int, int) override
    {
        out = extractedFolder + "/" + std::string(files::FileName(path));
        return 1;
    }
};

CVirtualFolder* MakeExtractingArchive(RefCountPtr<CVirtualFolder> parent, const std::string& path)
{
    return new ExtractingArchive(std::move(parent), path);
}

class ReplacePreviewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        LockHolder<CMoveCopyOptions> moveCopy(options_.GetMoveCopyOptions());
        moveCopy->showImages = kReplaceWholePictures;
        moveCopy->scrollUnison = 1;
    }

    void Ppm(const std::string& path, int width, int height, unsigned char shade = 90)
    {
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        file << std::string(static_cast<std::size_t>(width) * height * 3, static_cast<char>(shade));
    }
    void Text(const std::string& path) { std::ofstream(path) << "not a picture"; }

    DataManager::ReplaceConfirmRequest Request(const std::string& name)
    {
        DataManager::ReplaceConfirmRequest request;
        request.source = context_.GetEntry(from_.file(name));
        request.target = to_.path();
        request.fileName = name;
        request.context = &context_;
        request.options = &options_;
        return request;
    }
    // Runs the dialog, doing act once it is up, and skips.
    void Run(DataManager::ReplaceConfirmRequest& request, const std::function<void(CReplaceConfirmDlg&)>& act)
    {
        CReplaceConfirmDlg dialog(nullptr, request);
        dialog.resize(600, 500);
        QTimer::singleShot(0, &dialog, [&] {
            act(dialog);
            dialog.OnCommand(DataManager::kSkipFile);
        });
        EXPECT_EQ(dialog.DoModal(), DataManager::kSkipFile);
    }
    static bool Enabled(CReplaceConfirmDlg& dialog, int id) { return dialog.Item(id)->isEnabled(); }
    // A right click at the point of the widget (its middle by default).
    static void RightClick(QWidget* widget, QPoint at = QPoint(-1, -1))
    {
        ASSERT_NE(widget, nullptr);
        if (at.x() < 0)
            at = widget->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &click);
    }

    testsupport::TempDir plugInFolder_{"lumvex-replace-plugins"};
    testsupport::TempDir journal_{"lumvex-replace-journal"};
    std::unique_ptr<PlugInManager> manager_ =
        plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_NETPBM_MODULE});
    modeltest::TestPlugIns plugIns_{manager_.get()};
    modeltest::TestVolumes volumes_;
    modeltest::VolumesScope volumesScope_{&volumes_};
    modeltest::FolderModelScope modelScope_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    COptions options_{"Software\\Qor Systems\\Lumvex\\ReplacePreviewTests"};
    testsupport::TempDir from_{"lumvex-replace-from"};
    testsupport::TempDir to_{"lumvex-replace-to"};
};

// Both forms: Help opens the dialog's topic, F1 and a right click the pop-up topic of the
// control (nothing on the dialog's bare face); entering the new name makes Rename the button
// that Enter presses, so a typed name is not lost to a Replace.
TEST_F(ReplacePreviewsTest, HelpAndTheNameFieldsDefaultButtonInBothForms)
{
    const struct {
        bool pictures;
        int form;
    } cases[] = {{false, IDD_REPLACE_CONFIRM}, {true, IDD_REPLACE_CONFIRM_PICTURES}};
    for (const auto& c : cases) {
        for (const std::string& path : {from_.file("a.ppm"), to_.file("a.ppm")}) {
            if (c.pictures)
                Ppm(path, 40, 30);
            else
                Text(path);
        }
        DataManager::ReplaceConfirmRequest request = Request("a.ppm");
        int form = 0;
        bool replaceFirst = false, renameAfter = false, replaceAfter = true;
        std::vector<int> topics;
        Run(request, [&](CReplaceConfirmDlg& dialog) {
            form = dialog.Form();
            auto* replace = qobject_cast<QPushButton*>(dialog.Item(DataManager::kReplaceFile));
            auto* rename = qobject_cast<QPushButton*>(dialog.Item(IDC_REPLACE_RENAME));
            QWidget* name = dialog.Item(IDC_REPLACE_RENAME_NAME);
            replaceFirst = replace->isDefault();
            // What the field gets when the user tabs or clicks into it.
            QFocusEvent entering(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(name, &entering);
            renameAfter = rename->isDefault();
            replaceAfter = replace->isDefault();
            ProgramHelpRecorder help;
            qobject_cast<QAbstractButton*>(dialog.Item(IDHELP))->click();
            name->setFocus();
            uitest::PressKey(name, Qt::Key_F1);
            RightClick(dialog.Item(IDC_REPLACE_APPLY_TO_ALL));
            RightClick(dialog.Item(IDC_REPLACE_DIFFERENCE));
            RightClick(&dialog, QPoint(1, 1));
            if (MCImageView* preview = dialog.Preview(false))
                RightClick(preview->GetImageWindow());
            topics = help.Topics();
        });
        EXPECT_EQ(form, c.form);
        EXPECT_TRUE(replaceFirst) << c.form;
        EXPECT_TRUE(renameAfter) << c.form;
        EXPECT_FALSE(replaceAfter) << c.form;
        std::vector<int> expected{IDH_REPLACE_CONFIRM, IDH_REPLACE_RENAME, IDH_REPLACE_APPLY_TO_ALL,
                                  IDH_REPLACE_DIFFERENCE};
        if (c.pictures)
            expected.push_back(IDH_REPLACE_PREVIEW);
        EXPECT_EQ(topics, expected) << c.form;
    }
}

TEST_F(ReplacePreviewsTest, TheFormAndItsComparisonFollowWhatOpensAsAPicture)
{
    const struct {
        const char* label;
        int existingWidth; // 0: a text file
        int incomingWidth;
        int form;
        const char* difference; // the comparison line
        bool described;         // both picture lines filled
        const char* colour;     // of both picture lines
    } cases[] = {
        {"two text files", 0, 0, IDD_REPLACE_CONFIRM, "目的地檔案和來源檔案的內容相同。", false, ""},
        // Only one side is a picture: nothing is said of pictures.
        {"one picture", 40, 0, IDD_REPLACE_CONFIRM_PICTURES, "目的地檔案更大。 ", false, ""},
        {"same pictures", 40, 40, IDD_REPLACE_CONFIRM_PICTURES, "目的地圖像和來源圖像的內容相同。", true, ""},
        {"incoming larger", 40, 80, IDD_REPLACE_CONFIRM_PICTURES, "來源檔案更大。 來源圖檔的尺寸更大。 ", true,
         "#00ffff"},
        {"existing larger", 80, 40, IDD_REPLACE_CONFIRM_PICTURES, "目的地檔案更大。 目的地圖檔的尺寸更大。 ", true,
         "#00ffff"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("p") + std::to_string(&c - cases) + ".ppm";
        c.existingWidth ? Ppm(to_.file(name), c.existingWidth, c.existingWidth * 3 / 4) : Text(to_.file(name));
        c.incomingWidth ? Ppm(from_.file(name), c.incomingWidth, c.incomingWidth * 3 / 4) : Text(from_.file(name));
        // Equal times keep the date messages out of the line.
        std::filesystem::last_write_time(from_.file(name), std::filesystem::last_write_time(to_.file(name)));
        DataManager::ReplaceConfirmRequest request = Request(name);
        Run(request, [&](CReplaceConfirmDlg& dialog) {
            EXPECT_EQ(dialog.Form(), c.form) << c.label;
            EXPECT_EQ(dialog.DifferenceText(), c.difference) << c.label;
            EXPECT_EQ(dialog.Preview(false) != nullptr, c.form == IDD_REPLACE_CONFIRM_PICTURES) << c.label;
            if (QWidget* line = dialog.Item(IDC_REPLACE_INCOMING_PICTURE)) {
                const std::string colour = *c.colour ? std::string("color: ") + c.colour : std::string();
                EXPECT_EQ(line->styleSheet().toStdString(), colour) << c.label;
            }
            if (c.described) {
                auto size = [](int width) { return std::to_string(width) + "x" + std::to_string(width * 3 / 4); };
                EXPECT_NE(GetDlgItemText(&dialog, IDC_REPLACE_EXISTING_PICTURE).find(size(c.existingWidth)),
                          std::string::npos)
                    << c.label;
                EXPECT_NE(GetDlgItemText(&dialog, IDC_REPLACE_INCOMING_PICTURE).find(size(c.incomingWidth)),
                          std::string::npos)
                    << c.label;
            }
        });
    }
}

TEST_F(ReplacePreviewsTest, AnArchiveMemberIsComparedAsTheFileItsArchiveExtracts)
{
    plugIns_.ClaimArchive("zip");
    SetArchiveFolderMaker(&MakeExtractingArchive);
    struct Unset {
        ~Unset() { SetArchiveFolderMaker(nullptr); }
    } unset;
    std::ofstream(from_.file("pack.zip")) << "not listed";
    extractedFolder = from_.file("extracted");
    std::filesystem::create_directories(extractedFolder);
    Ppm(extractedFolder + "/a.ppm", 80, 60);
    Ppm(to_.file("a.ppm"), 40, 30);
    DataManager::ReplaceConfirmRequest request = Request("a.ppm");
    request.source = context_.GetEntry(from_.file("pack.zip") + "/a.ppm");
    ASSERT_TRUE(request.source);
    const DirEntryRefCountPtr member = request.source;
    Run(request, [&](CReplaceConfirmDlg& dialog) {
        EXPECT_EQ(dialog.Form(), IDD_REPLACE_CONFIRM_PICTURES);
        EXPECT_EQ(GetDlgItemText(&dialog, IDC_REPLACE_INCOMING_FOLDER), extractedFolder);
        EXPECT_NE(GetDlgItemText(&dialog, IDC_REPLACE_INCOMING_PICTURE).find("80x60"), std::string::npos);
        EXPECT_NE(dialog.DifferenceText().find("來源圖檔的尺寸更大。"), std::string::npos) << dialog.DifferenceText();
    });
    // The caller's request keeps its own entry.
    EXPECT_EQ(request.source.Get(), member.Get());
}

TEST_F(ReplacePreviewsTest, BothPreviewsLoadTheirPicturesFittedAsThumbnails)
{
    {
        LockHolder<CMoveCopyOptions> moveCopy(options_.GetMoveCopyOptions());
        moveCopy->showImages = kReplaceThumbnails;
    }
    Ppm(to_.file("a.ppm"), 800, 600, 30);
    Ppm(from_.file("a.ppm"), 400, 300, 200);
    DataManager::ReplaceConfirmRequest request = Request("a.ppm");
    Run(request, [&](CReplaceConfirmDlg& dialog) {
        MCImageView* existing = dialog.Preview(false);
        MCImageView* incoming = dialog.Preview(true);
        ASSERT_TRUE(existing && incoming);
        auto loaded = [](MCImageView* view) { return !view->IsLoading() && view->GetImage()->IsPageReady(-1); };
        ASSERT_TRUE(uitest::RunUntil([&] { return loaded(existing) && loaded(incoming); }, 20000));
        EXPECT_TRUE(existing->GetImageWindow()->isVisible());
        EXPECT_TRUE(incoming->GetImageWindow()->isVisible());
        EXPECT_NE(existing->GetImage(), incoming->GetImage());
        for (bool side : {false, true}) {
            const QWidget* frame = dialog.Item(side ? IDC_REPLACE_INCOMING_FRAME : IDC_REPLACE_EXISTING_FRAME);
            const SIZE shown = dialog.Preview(side)->GetZoomedSize();
            EXPECT_LE(shown.cx, frame->width()) << side;
            EXPECT_LE(shown.cy, frame->height()) << side;
            EXPECT_TRUE(shown.cx == frame->width() || shown.cy == frame->height()) << side;
        }
    });
}

TEST_F(ReplacePreviewsTest, PreviewsZoomTogetherWithinTheirLimits)
{
    Ppm(to_.file("a.ppm"), 60, 40);
    Ppm(from_.file("a.ppm"), 120, 80);
    DataManager::ReplaceConfirmRequest request = Request("a.ppm");
    Run(request, [&](CReplaceConfirmDlg& dialog) {
        MCImageView* existing = dialog.Preview(false);
        MCImageView* incoming = dialog.Preview(true);
        ASSERT_TRUE(existing && incoming);
        dialog.OnCommand(IDC_REPLACE_ZOOM_IN);
        EXPECT_DOUBLE_EQ(existing->GetZoom(), std::sqrt(2.0));
        EXPECT_DOUBLE_EQ(incoming->GetZoom(), std::sqrt(2.0));
        int steps = 0;
        while (Enabled(dialog, IDC_REPLACE_ZOOM_IN) && ++steps < 50)
            dialog.OnCommand(IDC_REPLACE_ZOOM_IN);
        EXPECT_DOUBLE_EQ(existing->GetZoom(), 100.0);
        EXPECT_DOUBLE_EQ(incoming->GetZoom(), 100.0);
        EXPECT_TRUE(Enabled(dialog, IDC_REPLACE_ZOOM_OUT));
        steps = 0;
        while (Enabled(dialog, IDC_REPLACE_ZOOM_OUT) && ++steps < 50)
            dialog.OnCommand(IDC_REPLACE_ZOOM_OUT);
        EXPECT_DOUBLE_EQ(existing->GetZoom(), 0.01);
        EXPECT_DOUBLE_EQ(incoming->GetZoom(), 0.01);
        EXPECT_TRUE(Enabled(dialog, IDC_REPLACE_ZOOM_IN));
        // Fit goes back to the pictures' own size in the whole-picture mode.
        dialog.OnCommand(IDC_REPLACE_FIT);
        EXPECT_DOUBLE_EQ(existing->GetZoom(), 1.0);
        EXPECT_DOUBLE_EQ(incoming->GetZoom(), 1.0);
    });
}

TEST_F(ReplacePreviewsTest, PanningOnePreviewScrollsItsPartnerWhileScrollingIsSynchronised)
{
    Ppm(to_.file("a.ppm"), 300, 240);
    Ppm(from_.file("a.ppm"), 600, 480);
    DataManager::ReplaceConfirmRequest request = Request("a.ppm");
    Run(request, [&](CReplaceConfirmDlg& dialog) {
        MCImageView* existing = dialog.Preview(false);
        MCImageView* incoming = dialog.Preview(true);
        ASSERT_TRUE(existing && incoming);
        dialog.OnCommand(IDC_REPLACE_ZOOM_IN);
        dialog.OnCommand(IDC_REPLACE_ZOOM_IN);
        ASSERT_GT(existing->GetScrollLimits().x, 40);
        auto pan = [&](int dx, int dy) {
            existing->OnButtonDown(100, 100, MK_LBUTTON);
            existing->OnMouseMove(100 - dx, 100 - dy, MK_LBUTTON);
            existing->OnButtonUp(100 - dx, 100 - dy, 0);
        };
        pan(30, 20);
        const POINT moved = existing->GetOrigin();
        ASSERT_GT(moved.x, 0);
        // The incoming picture is twice as large: its view scrolls twice as far.
        EXPECT_EQ(incoming->GetOrigin().x, moved.x * 2);
        EXPECT_EQ(incoming->GetOrigin().y, moved.y * 2);

        dialog.OnCommand(ID_REPLACE_SCROLL_UNISON);
        const POINT before = incoming->GetOrigin();
        // Back toward the top left: the first pan may have reached the scroll limit.
        pan(-10, -10);
        EXPECT_NE(existing->GetOrigin().x, moved.x);
        EXPECT_EQ(incoming->GetOrigin().x, before.x);
        EXPECT_EQ(incoming->GetOrigin().y, before.y);
    });
    LockHolder<CMoveCopyOptions> moveCopy(options_.GetMoveCopyOptions());
    EXPECT_EQ(moveCopy->scrollUnison, 0);
}

TEST_F(ReplacePreviewsTest, ZoomingToTheWholePictureFitsBothPreviewsInTheirFrames)
{
    Ppm(to_.file("a.ppm"), 50, 20);
    Ppm(from_.file("a.ppm"), 100, 40);
    DataManager::ReplaceConfirmRequest request = Request("a.ppm");
    Run(request, [&](CReplaceConfirmDlg& dialog) {
        MCImageView* existing = dialog.Preview(false);
        ASSERT_TRUE(existing);
        const QWidget* frame = dialog.Item(IDC_REPLACE_EXISTING_FRAME);
        existing->ZoomToRectangle();
        const double expected = std::min(frame->width() / 50.0, frame->height() / 20.0);
        EXPECT_DOUBLE_EQ(existing->GetZoom(), expected);
        EXPECT_DOUBLE_EQ(dialog.Preview(true)->GetZoom(), expected);
    });
}

TEST_F(ReplacePreviewsTest, ViewOptionsTickTheModeAndNoPicturesHidesThePreviews)
{
    Ppm(to_.file("a.ppm"), 60, 40);
    Ppm(from_.file("a.ppm"), 60, 40);
    DataManager::ReplaceConfirmRequest request = Request("a.ppm");
    Run(request, [&](CReplaceConfirmDlg& dialog) {
        auto ticked = [&] {
            std::unique_ptr<QMenu> menu(dialog.BuildViewMenu());
            std::vector<UINT> ids;
            for (QAction* action : menu->actions())
                if (action->isChecked())
                    ids.push_back(action->data().toUInt());
            return ids;
        };
        EXPECT_EQ(ticked(), (std::vector<UINT>{ID_REPLACE_WHOLE_PICTURES, ID_REPLACE_SCROLL_UNISON}));

        dialog.OnCommand(ID_REPLACE_NO_PICTURES);
        EXPECT_FALSE(dialog.Preview(false)->GetImageWindow()->isVisible());
        EXPECT_FALSE(dialog.Preview(true)->GetImageWindow()->isVisible());
        for (int id : {IDC_REPLACE_ZOOM_IN, IDC_REPLACE_ZOOM_OUT, IDC_REPLACE_FIT})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        EXPECT_EQ(ticked(), (std::vector<UINT>{ID_REPLACE_NO_PICTURES, ID_REPLACE_SCROLL_UNISON}));

        dialog.OnCommand(ID_REPLACE_THUMBNAILS);
        EXPECT_TRUE(dialog.Preview(false)->GetImageWindow()->isVisible());
        EXPECT_TRUE(Enabled(dialog, IDC_REPLACE_ZOOM_IN));
        // Thumbnails fit the picture into its frame.
        const QWidget* frame = dialog.Item(IDC_REPLACE_EXISTING_FRAME);
        EXPECT_LE(dialog.Preview(false)->GetZoomedSize().cx, frame->width());
    });
    LockHolder<CMoveCopyOptions> moveCopy(options_.GetMoveCopyOptions());
    EXPECT_EQ(moveCopy->showImages, kReplaceThumbnails);
}

} // namespace
