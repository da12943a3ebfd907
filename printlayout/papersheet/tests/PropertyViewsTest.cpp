#include "PaperSheetFixture.h"

#include "printlayout/papersheet/PaperSheetStrings.h"
#include "printlayout/papersheet/PropertyViews.h"

#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>

namespace papersheettest {
namespace {

using namespace papersheet;

// A page that counts the calls the reduced view must not make without a change.
class CountingPage : public CPaperSheetPage {
public:
    const CMarginDim& GetMargins() override
    {
        ++margins;
        return CPaperSheetPage::GetMargins();
    }
    void PageHasChanged(int redraw) override
    {
        ++changes;
        CPaperSheetPage::PageHasChanged(redraw);
    }
    int IsInEditorOverride() const override { return override_; }

    int margins = 0;
    int changes = 0;
    int override_ = 0;
};

class PropertyViews : public PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        page_.SetPageManager(GetGlobalPageManager(), &GetGlobalPageManager()->GetSettings());
        page_.AddPaperType(1, 8.5, 11.0, "Letter");
        page_.AddPaperType(2, 210.0, 297.0, "A4");
        page_.SetCurrentStyle(0);
    }

    void TearDown() override
    {
        SetDialogShownHook({});
        CColorButton::SetChooser({});
        GetGlobalPageManager()->GetSettings().showMargin = 0;
        PaperSheetCase::TearDown();
    }

    // Answers each run of the add-size dialog with the next row (name, width, height, unit
    // index); OK, or Cancel after the last.
    struct Typed {
        const char* name;
        const char* width;
        const char* height;
        int unit;
    };
    void AnswerAddSize(std::vector<Typed> rows)
    {
        SetDialogShownHook([this, rows, next = std::size_t(0)](HWND handle) mutable {
            auto* dialog = dynamic_cast<AddPaperTypeDialog*>(WidgetFromHandle(handle));
            ASSERT_NE(dialog, nullptr);
            ++runs;
            if (next == rows.size()) {
                dialog->OnCancel();
                return;
            }
            const Typed& row = rows[next++];
            SetDlgItemText(dialog, IDC_NAME, row.name);
            SetDlgItemText(dialog, IDC_WIDTH, row.width);
            SetDlgItemText(dialog, IDC_HEIGHT, row.height);
            qobject_cast<QComboBox*>(GetDlgItem(dialog, IDC_UNIT_LIST))->setCurrentIndex(row.unit);
            dialog->OnOK();
        });
    }

    template <class View> View* MakeView(bool limited)
    {
        QSize size(0, 0);
        QWidget* view = limited ? page_.CreatePropertiesFormViewLimited(&holder_, size)
                                : page_.CreatePropertiesFormView(&holder_, size);
        holder_.resize(size);
        holder_.show();
        auto* typed = dynamic_cast<View*>(view);
        EXPECT_NE(typed, nullptr);
        return typed;
    }

    CountingPage page_;
    QWidget holder_;
    int runs = 0;
};

TEST_F(PropertyViews, NewSizesWithinFiveHundredUnitsAreAdded)
{
    auto* view = MakeView<CPaperSheetPropView>(false);
    ASSERT_NE(view, nullptr);
    AnswerAddSize({{"A", "0", "6", 0},
                   {"A", "500.01", "6", 0},
                   {"A", "500", "0", 0},
                   {"A", "500", "500.01", 0},
                   {"A", "4", "6", 1}});
    view->OnCommand(IDC_NEW_SIZE);
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(messages, (std::vector<std::string>{Text(IDS_INVALID_WIDTH), Text(IDS_INVALID_WIDTH),
                                                  Text(IDS_INVALID_HEIGHT), Text(IDS_INVALID_HEIGHT)}));
    ASSERT_EQ(page_.GetNumPaperTypes(), 3);
    EXPECT_EQ(page_.GetPaperTypeName(2), "A 4.00x6.00");
    EXPECT_EQ(page_.GetPaperTypeUnit(2), 2);
    EXPECT_EQ(page_.GetCurrentStyle(), 2);

    AnswerAddSize({{"B", "500", "500", 0}});
    runs = 0;
    view->OnCommand(IDC_NEW_SIZE);
    EXPECT_EQ(page_.GetPaperTypeName(3), "B 500.00x500.00");

    // The same name again is refused with 62 and the dialog asked again.
    messages.clear();
    runs = 0;
    AnswerAddSize({{"A", "4", "6", 0}});
    view->OnCommand(IDC_NEW_SIZE);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_NAME_EXISTS)});
    EXPECT_EQ(page_.GetNumPaperTypes(), 4);
}

TEST_F(PropertyViews, ReducedViewOkWithoutChangeLeavesThePageAlone)
{
    GetGlobalPageManager()->GetSettings().showMargin = 1;
    auto* view = MakeView<CPaperSheetPropViewLimited>(true);
    ASSERT_NE(view, nullptr);
    page_.margins = page_.changes = 0;
    view->OnViewOK();
    EXPECT_EQ(page_.margins, 0);
    EXPECT_EQ(page_.changes, 0);

    // A colour chosen, then the check box cleared: the colour is still taken, and it counts
    // as a change.
    CColorButton::SetChooser([](QWidget*, COLORREF& colour) {
        colour = 0x00112233;
        return true;
    });
    view = MakeView<CPaperSheetPropViewLimited>(true);
    view->OnCommand(IDC_COLOR);
    EXPECT_EQ(IsDlgButtonChecked(view, IDC_USE_BGCOLOR), BST_CHECKED);
    CheckDlgButton(view, IDC_USE_BGCOLOR, BST_UNCHECKED);
    view->OnViewOK();
    EXPECT_EQ(page_.GetBGColor(), 0x00112233u);
    EXPECT_EQ(page_.GetUseBGColor(), 0);
    EXPECT_EQ(page_.margins, 1);
    EXPECT_EQ(page_.changes, 1);
}

TEST_F(PropertyViews, ReducedViewTurnsThePageAndItsTools)
{
    CTool* tool = AddTool(page_, "Image", 0, 0, 2540, 5080);
    auto* view = MakeView<CPaperSheetPropViewLimited>(true);
    ASSERT_NE(view, nullptr);
    CheckDlgButton(view, IDC_PORTRAIT, BST_UNCHECKED);
    CheckDlgButton(view, IDC_LANDSCAPE, BST_CHECKED);
    view->OnViewOK();
    EXPECT_EQ(page_.IsPortrait(), 0);
    EXPECT_EQ(page_.GetPageDim(), CPageDim(11.0, 8.5, 1));
    EXPECT_EQ(tool->GetDim(), CToolDim(27940 - 5080, 0, 5080, 2540, 0));
    EXPECT_EQ(page_.changes, 1);
}

TEST_F(PropertyViews, FullViewOutsideTheEditor)
{
    auto* view = MakeView<CPaperSheetPropView>(false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetDlgItemText(view, IDC_NAME_LABEL), "名稱:\tLetter");
    EXPECT_EQ(GetDlgItemText(view, IDC_SIZE_LABEL), "大小:\t8.5 x 11.0 in");
    EXPECT_FALSE(GetDlgItem(view, IDC_NEW_SIZE)->isEnabled());
    EXPECT_FALSE(GetDlgItem(view, IDC_PORTRAIT)->isEnabled());
    const int sizeTop = GetDlgItem(view, IDC_SIZE_LABEL)->y(), okTop = GetDlgItem(view, IDC_VIEW_OK)->y();

    page_.override_ = 1;
    view = MakeView<CPaperSheetPropView>(false);
    EXPECT_TRUE(GetDlgItem(view, IDC_NAME_LABEL)->isHidden());
    EXPECT_EQ(GetDlgItem(view, IDC_SIZE_LABEL)->y(), sizeTop - 25);
    EXPECT_EQ(GetDlgItem(view, IDC_VIEW_OK)->y(), okTop - 20);
    EXPECT_TRUE(GetDlgItem(view, IDC_NEW_SIZE)->isEnabled());
}

TEST_F(PropertyViews, TheCustomViewDefinesANewPaperType)
{
    page_.SetIsInEditor(1);
    page_.AddPaperType(1, 1.0, 1.0, CPaperSheetPage::PlaceholderName());
    page_.SetCurrentStyle(2);
    auto* view = MakeView<CCustomPagePropView>(false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetDlgItemText(view, IDC_NAME), "新增類型");
    EXPECT_EQ(GetDlgItemText(view, IDC_WIDTH), "1.00");

    SetDlgItemText(view, IDC_NAME, "letter");
    view->OnViewOK();
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_INVALID_TYPE)});
    EXPECT_EQ(page_.GetNumPaperTypes(), 3);

    SetDlgItemText(view, IDC_NAME, "Postcard");
    SetDlgItemText(view, IDC_WIDTH, "100");
    dynamic_cast<CFloatSpin*>(GetDlgItem(view, IDC_HEIGHT_SPIN))->Step(1);
    qobject_cast<QComboBox*>(GetDlgItem(view, IDC_UNIT))->setCurrentIndex(1);
    view->OnViewOK();
    ASSERT_EQ(page_.GetNumPaperTypes(), 4);
    EXPECT_EQ(page_.GetPaperTypeName(2), "Postcard");
    EXPECT_EQ(page_.GetPaperTypeUnit(2), 2);
    EXPECT_DOUBLE_EQ(page_.GetPaperTypeHeight(2), 1.1);
    EXPECT_EQ(page_.GetPaperTypeWidth(3), 100.0) << "the placeholder starts from the last size";
    EXPECT_EQ(page_.GetCurrentStyle(), 2);
    // The view was built again for the new paper type, and the catalogue holds it.
    EXPECT_NE(dynamic_cast<CPaperSheetPropView*>(page_.GetPropertiesView()), nullptr);
    auto reread = MakePage();
    LoadPaperTypes(*reread);
    EXPECT_EQ(reread->GetPaperTypeName(2), "Postcard");
}

TEST_F(PropertyViews, PageContentDialogShowsMarginsAndEndsWithTheView)
{
    GetGlobalPageManager()->GetSettings().usePrinterMargin = 1;
    page_.SetMargins(CMarginDim(0.25, 0.5, 0.25, 0.5, 1));
    std::string label;
    for (int button : {IDC_VIEW_OK, IDC_VIEW_CANCEL}) {
        SetDialogShownHook([&, button](HWND handle) {
            QWidget* dialog = WidgetFromHandle(handle);
            label = GetDlgItemText(dialog, IDC_MARGINS_LABEL);
            auto* view = dynamic_cast<CPaperSheetPropViewLimited*>(page_.GetPropertiesView());
            ASSERT_NE(view, nullptr);
            EXPECT_GE(view->y(), GetDlgItem(dialog, IDC_MARGINS_LABEL)->geometry().bottom());
            view->OnCommand(static_cast<UINT>(button));
        });
        EXPECT_EQ(page_.ShowPropertiesDialog(), button == IDC_VIEW_OK ? 1 : 0);
    }
    GetGlobalPageManager()->GetSettings().usePrinterMargin = 0;
    EXPECT_EQ(label, "紙張邊界:\n\t左:\t0.250 in\n\t右:\t0.250 in\n\t上:\t0.500 in\n\t下:\t0.500 in");
}

TEST_F(PropertyViews, DeleteSizeAsksAndRewritesTheCatalogue)
{
    page_.SetCurrentStyle(1);
    auto* view = MakeView<CPaperSheetPropView>(false);
    answer = IDNO;
    view->OnCommand(IDC_DELETE_SIZE);
    EXPECT_EQ(page_.GetNumPaperTypes(), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "您將要刪除 \"A4\" 類型\n這將造成使用此紙張類型的頁面無法加載\n\n您確信要這樣做嗎?");
    answer = IDYES;
    view->OnCommand(IDC_DELETE_SIZE);
    EXPECT_EQ(page_.GetNumPaperTypes(), 1);
    EXPECT_EQ(page_.GetCurrentStyle(), 0);
    auto reread = std::make_unique<CPaperSheetPage>();
    LoadPaperTypes(*reread);
    EXPECT_EQ(reread->GetNumPaperTypes(), 1);
}

} // namespace
} // namespace papersheettest
