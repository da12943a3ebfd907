#include "printlayout/composer/ImageCommands.h"
#include "printlayout/composer/ComposerImaging.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ImageInfo.h"
#include "printlayout/composer/PictureChooser.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/composer/selector/ItemSelectorDlg.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/controls/ImageEditor.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

namespace {

// A picture tool as the engine's image tool keeps it: the signature lives in the tool and
// "ImageSignature" copies one in.
class PictureTool : public CTool {
public:
    PictureTool() : CTool("Image") {}
    void* GetData(const char* key, int* size) override
    {
        if (key && std::string_view(key) == "ImageSignature")
            return &frame_.GetSignature();
        return CTool::GetData(key, size);
    }
    int SetData(const char* key, void* value) override
    {
        if (key && value && std::string_view(key) == "ImageSignature") {
            frame_.GetSignature().Copy(*static_cast<CImageSignature*>(value));
            return 1;
        }
        return CTool::SetData(key, value);
    }
    CFrame* GetFrame() override { return &frame_; }

private:
    CFrame frame_;
};

class UndoPage : public CPage {
public:
    int SaveUndoState() override { return ++undoStates; }
    int undoStates = 0;
};

class ImageCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        plugIns_ = new PlugInManager;
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Vellumor";
        host.flag = 1;
        plugIns_->Init(host);
        plugIns_->BeginUnattended();
        plugIns_->ScanFolders(12);
        plugIns_->LoadPlugInByName("IDE_QORStd.zpm");
    }
    static void TearDownTestSuite()
    {
        delete plugIns_;
        plugIns_ = nullptr;
    }
    void SetUp() override
    {
        page = new UndoPage;
        page->SetPageManager(nullptr, &settings);
        page->SetPageDim(CPageDim(8.5, 11.0, engine::UNIT_INCH));
        view = std::make_unique<CTemplateComposerView>();
        view->resize(600, 700);
        view->SetPage(page);
        view->PageSized();
    }
    void TearDown() override
    {
        SetItemSelectorRunner({});
        CFrame::SetChooser({});
    }

    // A picture tool (or a plain one), selected or not, holding file when given.
    CTool* Add(bool picture, bool selected, const std::string& file = {})
    {
        CTool* tool = picture ? new PictureTool : new CTool("Box");
        const int at = page->GetNumTools();
        CToolDim dim(500 + 2000 * at, 500, 1000, 1000, engine::UNIT_REAL);
        EXPECT_EQ(tool->PlaceOnPage(&dim, page), 1);
        if (picture && !file.empty())
            ToolSignature(*tool)->SetFile(file);
        if (selected)
            tool->Select(0, 1);
        return tool;
    }

    bool Enabled(UINT id)
    {
        CmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCommand(ui)) << id;
        return ui.IsEnabled();
    }

    // The chooser answers OK with the one picture of folder.
    void Choose(const std::string& folder)
    {
        SetItemSelectorRunner([folder](CItemSelectorDlg& dialog) {
            dialog.FolderPane()->SelectPath(folder);
            CAddFileView* files = dialog.FilePane();
            files->selectionModel()->select(files->Items()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            dialog.accept();
            return dialog.result();
        });
    }

    static PlugInManager* plugIns_;
    CLayoutSettings settings;
    UndoPage* page = nullptr;
    std::unique_ptr<CTemplateComposerView> view;
    testsupport::TempDir folder_{"lumvex-image-commands"};
};

PlugInManager* ImageCommands::plugIns_ = nullptr;

TEST_F(ImageCommands, RotateTurnsEverySelectedPictureAtOnceAndLeavesToolsWithoutOne)
{
    CTool* a = Add(true, true, "/p/a.jpg");
    CTool* b = Add(true, true, "/p/b.jpg");
    CTool* c = Add(true, true, "/p/c.jpg");
    CTool* empty = Add(true, true);
    CTool* unselected = Add(true, false, "/p/d.jpg");
    ASSERT_TRUE(Enabled(ID_TC_ROTATE_CW));
    ASSERT_TRUE(view->OnCommand(ID_TC_ROTATE_CW));
    for (CTool* tool : {a, b, c})
        EXPECT_EQ(ToolSignature(*tool)->GetRotateValue(), 90);
    EXPECT_EQ(ToolSignature(*empty)->GetRotateValue(), 0);
    EXPECT_EQ(ToolSignature(*unselected)->GetRotateValue(), 0);
    ASSERT_TRUE(view->OnCommand(ID_TC_ROTATE_CCW));
    ASSERT_TRUE(view->OnCommand(ID_TC_ROTATE_CCW));
    EXPECT_EQ(ToolSignature(*a)->GetRotateValue(), 270);
}

TEST_F(ImageCommands, EnableRules)
{
    // Nothing holds a picture file: every picture command is off.
    Add(false, true);
    CTool* picture = Add(true, true);
    for (UINT id : {ID_TC_ROTATE_CW, ID_TC_ROTATE_CCW, ID_TC_REMOVE_IMAGE, ID_TC_SHRINK_TO_FIT, ID_TC_IMAGE_EDITOR,
                    ID_TC_IMAGE_INFO})
        EXPECT_FALSE(Enabled(id)) << id;
    ToolSignature(*picture)->SetFile("/p/a.jpg");
    for (UINT id : {ID_TC_ROTATE_CW, ID_TC_REMOVE_IMAGE, ID_TC_SHRINK_TO_FIT})
        EXPECT_TRUE(Enabled(id)) << id;
    // Two selected, only one with a picture: editor and information describe one picture only.
    EXPECT_FALSE(Enabled(ID_TC_IMAGE_EDITOR));
    EXPECT_FALSE(Enabled(ID_TC_IMAGE_INFO));
    page->GetToolAt(0)->Select(0, 0);
    EXPECT_TRUE(Enabled(ID_TC_IMAGE_EDITOR));
    EXPECT_TRUE(Enabled(ID_TC_IMAGE_INFO));
}

TEST_F(ImageCommands, ShrinkToFitTogglesFromTheFirstPictureAndRemoveEmptiesTheSignature)
{
    CTool* a = Add(true, true, "/p/a.jpg");
    CTool* b = Add(true, true, "/p/b.jpg");
    int on = 1;
    a->SetData("ShrinkToFit", &on);
    CmdUI before(ID_TC_SHRINK_TO_FIT);
    view->OnUpdateCommand(before);
    EXPECT_EQ(before.Check(), 1);
    ASSERT_TRUE(view->OnCommand(ID_TC_SHRINK_TO_FIT));
    for (CTool* tool : {a, b})
        EXPECT_EQ(*static_cast<int*>(tool->GetData("ShrinkToFit")), 0);
    ASSERT_TRUE(view->OnCommand(ID_TC_REMOVE_IMAGE));
    EXPECT_EQ(ToolSignature(*a)->GetFile(), "");
    EXPECT_EQ(ToolSignature(*b)->GetFile(), "");
    EXPECT_FALSE(Enabled(ID_TC_REMOVE_IMAGE));
}

TEST_F(ImageCommands, AddImageGivesTheChosenPictureToTheSelectedPictureToolsWithOneUndoState)
{
    const std::string path = folder_.path() + "/red.png";
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    CTool* a = Add(true, true);
    CTool* b = Add(true, true, "/p/old.jpg");
    CTool* unselected = Add(true, false, "/p/keep.jpg");
    Add(false, true);
    Choose(folder_.path());
    ASSERT_TRUE(AddImage(*plugIns_, *view, nullptr));
    for (CTool* tool : {a, b}) {
        const CImageSignature& given = *ToolSignature(*tool);
        EXPECT_EQ(given.GetFile(), path);
        EXPECT_EQ(given.GetActualWidth(), 30);
        EXPECT_EQ(given.GetActualHeight(), 20);
        EXPECT_GT(given.GetBPP(), 0);
        EXPECT_EQ(given.GetPages(), 1);
    }
    EXPECT_EQ(ToolSignature(*unselected)->GetFile(), "/p/keep.jpg");
    EXPECT_EQ(page->undoStates, 1);

    // Given a tool, only that tool takes it, selected or not.
    Choose(folder_.path());
    ASSERT_TRUE(AddImage(*plugIns_, *view, unselected));
    EXPECT_EQ(ToolSignature(*unselected)->GetFile(), path);
    EXPECT_EQ(page->undoStates, 2);
}

TEST_F(ImageCommands, AddImageOfAnUndecodableFileOrACancelLeavesThePictures)
{
    const std::string path = folder_.path() + "/broken.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture at all", file);
    std::fclose(file);
    CTool* a = Add(true, true, "/p/a.jpg");
    Choose(folder_.path());
    EXPECT_FALSE(AddImage(*plugIns_, *view, nullptr));
    SetItemSelectorRunner([](CItemSelectorDlg& dialog) {
        dialog.reject();
        return dialog.result();
    });
    EXPECT_FALSE(AddImage(*plugIns_, *view, nullptr));
    EXPECT_EQ(ToolSignature(*a)->GetFile(), "/p/a.jpg");
    EXPECT_EQ(page->undoStates, 0);
}

TEST_F(ImageCommands, SetFrameAsksOnceForEverySelectedFramedToolAndCancelLeavesThem)
{
    CTool* tools[] = {Add(true, true), Add(true, true), Add(true, true)};
    CTool* unselected = Add(true, false);
    EXPECT_FALSE(Enabled(ID_TC_REMOVE_FRAME)) << "no frame yet";
    ASSERT_TRUE(Enabled(ID_TC_SET_FRAME));
    int asked = 0;
    CFrame::SetChooser([&](CFrame&, int width, int height) {
        ++asked;
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        return 0;
    });
    ASSERT_TRUE(view->OnCommand(ID_TC_SET_FRAME));
    EXPECT_EQ(asked, 1);
    for (CTool* tool : tools)
        EXPECT_EQ(tool->GetFrame()->GetFrameName(), "") << "cancelled";

    CFrame::SetChooser([&](CFrame& frame, int, int) {
        ++asked;
        frame.Load({"Gold", "/frames/gold-mask.png"}, -1, -1);
        return 1;
    });
    ASSERT_TRUE(view->OnCommand(ID_TC_SET_FRAME));
    EXPECT_EQ(asked, 2);
    for (CTool* tool : tools) {
        EXPECT_EQ(tool->GetFrame()->GetFrameName(), "Gold");
        EXPECT_EQ(tool->GetFrame()->GetMaskSignature().GetFile(), "/frames/gold-mask.png");
    }
    EXPECT_EQ(unselected->GetFrame()->GetFrameName(), "");

    ASSERT_TRUE(Enabled(ID_TC_REMOVE_FRAME));
    ASSERT_TRUE(view->OnCommand(ID_TC_REMOVE_FRAME));
    for (CTool* tool : tools) {
        EXPECT_EQ(tool->GetFrame()->GetFrameName(), "");
        EXPECT_EQ(tool->GetFrame()->GetMaskSignature().GetFile(), "");
    }
    EXPECT_FALSE(Enabled(ID_TC_REMOVE_FRAME));
}

TEST_F(ImageCommands, ImageInformationShowsTheGivenPictureAndItsPreview)
{
    const std::string path = folder_.path() + "/info.png";
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    CImageSignature signature;
    ASSERT_TRUE(ReadPictureSignature(*plugIns_, path, &signature));
    ImageInfoDialog dialog(*plugIns_, signature, std::string());
    dialog.OnInitDialog();
    const auto text = [&](int id) { return GetDlgItem(&dialog, id); };
    EXPECT_EQ(static_cast<QLineEdit*>(text(486))->text().toStdString(), path);
    EXPECT_EQ(static_cast<QLabel*>(text(476))->text(), "64");
    EXPECT_EQ(static_cast<QLabel*>(text(477))->text(), "32");
    EXPECT_EQ(static_cast<QLabel*>(text(479))->text(), "1");
    EXPECT_FALSE(static_cast<QLabel*>(text(480))->text().isEmpty()) << "the format's name";
    EXPECT_FALSE(dialog.Preview().isNull());
    EXPECT_TRUE(text(483)->isHidden()) << "no colour profile";
    EXPECT_TRUE(text(1076)->isHidden());
}

TEST_F(ImageCommands, ImageInformationOfAVanishedFileSaysSo)
{
    std::vector<std::string> messages;
    SetMessageBoxHook([&](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return QMessageBox::Ok;
    });
    Add(true, true, folder_.path() + "/gone.png");
    ShowImageInfo(*plugIns_, nullptr, *view, nullptr);
    SetMessageBoxHook({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ComposerString(IDS_TC_FILE_MISSING));
}

TEST_F(ImageCommands, ImageEditorChangesThePictureOnlyWithOk)
{
    const std::string path = folder_.path() + "/wide.png";
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    ComposerImageDecoder decoder(*plugIns_);
    // Held half turned, after a right turn the 40 x 80 picture fills the middle half of the 360-pixel preview; the
    // cut drawn 90 pixels wide from its top left corner is made square, as the tool is.
    const auto turnAndCut = [](CCImageEditor& editor) {
        editor.OnCommand(CCImageEditor::IDC_ROTATE_RIGHT);
        editor.CutBetween(QPoint(90, 0), QPoint(180, 300));
    };
    const struct {
        const char* name;
        std::function<void(CCImageEditor&)> act;
        int answer;
        int rotate;
        CropFractions crop;
        int undoStates;
        int reverted;
    } cases[] = {
        {"turn and cut", turnAndCut, IDOK, 270, {0, 0, 0.5, 0.25}, 1, 0},
        {"cancelled", turnAndCut, IDCANCEL, 180, {0.5, 0, 0.5, 1}, 0, 0},
        {"revert", [](CCImageEditor& editor) { editor.OnCommand(CCImageEditor::IDC_REVERT); }, IDOK, 0, {}, 1, 1},
        {"turn drops the cut", [](CCImageEditor& editor) { editor.OnCommand(CCImageEditor::IDC_ROTATE_LEFT); }, IDOK,
         90, {}, 1, 0},
    };
    for (const auto& c : cases) {
        page->undoStates = 0;
        CTool* tool = Add(true, true, path);
        CImageSignature* signature = ToolSignature(*tool);
        signature->SetRotateValue(180);
        signature->SetCrop({0.5, 0, 0.5, 1});
        int reverted = -1;
        SetImageEditorRunner([&](CCImageEditor& editor) {
            c.act(editor);
            if (c.answer == IDOK)
                editor.OnOK();
            reverted = editor.DidRevert();
            return c.answer;
        });
        EXPECT_EQ(EditImage(&decoder, nullptr, *view, tool), c.answer == IDOK) << c.name;
        EXPECT_EQ(signature->GetRotateValue(), c.rotate) << c.name;
        EXPECT_NEAR(signature->GetCrop().left, c.crop.left, 1e-9) << c.name;
        EXPECT_NEAR(signature->GetCrop().top, c.crop.top, 1e-9) << c.name;
        EXPECT_NEAR(signature->GetCrop().width, c.crop.width, 1e-9) << c.name;
        EXPECT_NEAR(signature->GetCrop().height, c.crop.height, 1e-9) << c.name;
        EXPECT_EQ(page->undoStates, c.undoStates) << c.name;
        EXPECT_EQ(reverted, c.reverted) << c.name;
        tool->Select(0, 0);
    }
    SetImageEditorRunner({});
}

TEST_F(ImageCommands, ImageEditorOfAVanishedFileSaysSo)
{
    std::vector<std::string> messages;
    SetMessageBoxHook([&](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return QMessageBox::Ok;
    });
    bool ran = false;
    SetImageEditorRunner([&](CCImageEditor&) {
        ran = true;
        return IDOK;
    });
    Add(true, true, folder_.path() + "/gone.png");
    EXPECT_FALSE(EditImage(nullptr, nullptr, *view, nullptr));
    SetMessageBoxHook({});
    SetImageEditorRunner({});
    EXPECT_FALSE(ran);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ComposerString(IDS_TC_FILE_MISSING));
}

} // namespace
