#pragma once
// The settings of the property texts: CDlgComparePropsMain holds two tabs, the image tab (the
// strips under the views) and the thumbnail tab (the captions of the compare list), each a
// CDlgComparePropSetup page with the five general items, the metadata template and whether
// field names are shown. Switching tabs reads the page that goes into its record; OK reads
// both; Cancel leaves the caller's records as they were.
//
// Threads: user-interface thread only.

#include "comparator/addfile/ThumbListView.h"
#include "platform/ui/Dialogs.h"

#include <memory>

class CDataManagerContext;
class QTabBar;

enum : UINT { IDD_COMPARE_PROPS = 199, IDD_COMPARE_PROP_PAGE = 191 };
enum : int {
    IDC_PROPS_TABS = 3691,
    IDC_PROP_FILE_NAME = 3647,
    IDC_PROP_FILE_SIZE = 3649,
    IDC_PROP_IMAGE_SIZE = 3650,
    IDC_PROP_IMAGE_TYPE = 3463,
    IDC_PROP_DATE = 3652,
    IDC_PROP_SELECT_METADATA = 3653,
    IDC_PROP_CLEAR = 3706,
    IDC_PROP_TEMPLATE = 3655,
    IDC_PROP_FIELD_NAMES = 3486,
};

class CDlgComparePropSetup : public DialogBase {
public:
    CDlgComparePropSetup(CDataManagerContext* context, QWidget* parent);

    void SetSettings(const ThumbDisplayOptions& settings) { settings_ = settings; }
    const ThumbDisplayOptions& Settings() const { return settings_; }
    void ReadControls();

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;

protected:
    // The metadata picker; the chosen fields as tag text, empty when cancelled.
    virtual std::string PickFields();

private:
    CDataManagerContext* context_;
    ThumbDisplayOptions settings_;
};

class CDlgComparePropsMain : public DialogBase {
public:
    CDlgComparePropsMain(CDataManagerContext* context, QWidget* parent);
    ~CDlgComparePropsMain() override;

    void SetImageSettings(const ThumbDisplayOptions& settings) { image_ = settings; }
    void SetThumbSettings(const ThumbDisplayOptions& settings) { thumb_ = settings; }
    const ThumbDisplayOptions& GetImageSettings() const { return image_; }
    const ThumbDisplayOptions& GetThumbSettings() const { return thumb_; }
    CDlgComparePropSetup* ImagePage() const { return imagePage_.get(); }
    CDlgComparePropSetup* ThumbPage() const { return thumbPage_.get(); }
    QTabBar* Tabs() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SelectTab(int index);

private:
    QRect PageRect() const;

    CDataManagerContext* context_;
    std::unique_ptr<CDlgComparePropSetup> imagePage_;
    std::unique_ptr<CDlgComparePropSetup> thumbPage_;
    ThumbDisplayOptions image_;
    ThumbDisplayOptions thumb_;
    int shownTab_ = 0;
};
