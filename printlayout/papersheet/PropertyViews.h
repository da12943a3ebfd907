#pragma once
// The page's property views and dialogs:
//   CPaperSheetPropView         (7000) paper name and size, orientation, background colour,
//                               new size and delete size
//   CPaperSheetPropViewLimited  (7008) the same without size management, for the page's look
//   CCustomPagePropView         (7002) defines a new paper type while the placeholder is chosen
//   AddPaperTypeDialog          (7007) name, width, height and unit of a new size
//   PageContentDialog           (7001) the reduced view with the paper margins above it
//
// Used on the user-interface thread only.

#include "printlayout/engine/Dimensions.h"
#include "printlayout/engine/controls/EngineControls.h"
#include "printlayout/engine/controls/PropertiesView.h"

#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <string>

class CPaperSheetPage;

namespace papersheet {

enum DialogId : UINT {
    IDD_PROPERTIES = 7000,
    IDD_PAGE_CONTENT = 7001,
    IDD_CUSTOM_PAGE = 7002,
    IDD_ADD_PAPER_TYPE = 7007,
    IDD_PROPERTIES_LIMITED = 7008,
};

enum ControlId : int {
    IDC_USE_BGCOLOR = 1008,
    IDC_COLOR = 1009,
    IDC_SIZE_LABEL = 1013,
    IDC_NAME_LABEL = 1014,
    IDC_MARGINS_LABEL = 1015,
    IDC_NAME = 7002,
    IDC_WIDTH = 7003,
    IDC_HEIGHT = 7004,
    IDC_UNIT = 7005,
    IDC_DELETE_SIZE = 7006,
    IDC_NEW_SIZE = 7007,
    IDC_PAPER_LIST = 7008,
    IDC_WIDTH_SPIN = 7011,
    IDC_HEIGHT_SPIN = 7012,
    IDC_UNIT_LIST = 7013,
    IDC_ORIENTATION_GROUP = 7014,
    IDC_COLOR_GROUP = 7015,
    IDC_SIZE_GROUP = 7016,
    IDC_ADD_CANCEL = 7017,
    IDC_PORTRAIT = 9002,
    IDC_LANDSCAPE = 9003,
};

// The query a view asks the host: non-zero when the page's size may not change here.
constexpr int kQuerySizeLocked = 35;
// Sent to the view's holder when a new paper type was chosen and it has no paper list.
constexpr UINT kPaperTypesChanged = 2023;
// Sizes a new paper type may have, in its unit.
constexpr double kMaxPaperSize = 500.0;

// Registers the module's dialog templates (once).
void RegisterDialogs();
// "8.5 x 11.0 in", and the four margins with their unit, from the string table.
std::string FormatPaperSizeText(const CPaperSheetPage& page);
std::string FormatMarginsText(CPaperSheetPage& page);

} // namespace papersheet

class CPaperSheetPropView : public CPropertiesView {
public:
    explicit CPaperSheetPropView(CPaperSheetPage* page, UINT templateId = papersheet::IDD_PROPERTIES);

    void OnViewOK() override;
    bool OnCommand(UINT id) override;
    std::uint32_t GetPendingColor() const { return pendingColor_; }

protected:
    void OnShowView() override;
    CPaperSheetPage* Page() const { return page_; }
    // Takes the check boxes and the pending colour into the page.
    void TakeLook(bool colourOnlyWhenUsed);

private:
    void OnChooseColor();
    void OnNewSize();
    void OnDeleteSize();
    void FillPaperList();

    CPaperSheetPage* page_;
    CColorButton colorButton_;
    std::uint32_t pendingColor_;
};

class CPaperSheetPropViewLimited : public CPaperSheetPropView {
public:
    explicit CPaperSheetPropViewLimited(CPaperSheetPage* page);
    void OnViewOK() override;

protected:
    void OnShowView() override;

private:
    CPageDim shownDim_;
    int shownPortrait_ = 1;
    int shownUse_ = 0;
    std::uint32_t shownColor_ = 0;
};

class CCustomPagePropView : public CPropertiesView {
public:
    explicit CCustomPagePropView(CPaperSheetPage* page);
    void OnViewOK() override;

protected:
    void OnShowView() override;

private:
    CPaperSheetPage* page_;
    CFloatEdit width_;
    CFloatEdit height_;
    CUnitComboBox unit_;
};

class AddPaperTypeDialog : public DialogBase {
public:
    AddPaperTypeDialog(std::string unitText, bool unitsFixed, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    std::string name;
    double width = 0;
    double height = 0;
    std::string unitText;
    int unitIndex = 0;
    int unitsFixed;
};

class PageContentDialog : public DialogBase {
public:
    PageContentDialog(CPaperSheetPage* page, QWidget* parent);
    ~PageContentDialog() override;

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    LRESULT WindowProc(Message& message) override;

private:
    CPaperSheetPage* page_;
};
