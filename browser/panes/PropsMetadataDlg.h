#pragma once
// The EXIF page of the properties pane: the metadata of one selected picture in a property
// grid, with every group under a collapsible header (full mode, the EXIF tab), or a short
// fixed list of fields at the end of the file tab (summary mode). Rows of fields that can be
// written back into the picture are editable.
//
// Threads: user-interface thread only.

#include "browser/panes/PropertyDialog.h"
#include "browser/panes/PropertyList.h"

#include <memory>

namespace DataManager {
class CMetadataManager;
class MetadataFieldTree;
}

class CPropsMetadataDlg : public CPropertyDialog {
public:
    enum : int { IDC_GRID_TOP = 3658, IDC_GRID = 1 };
    // The fields the summary shows of the picture group (8), in their places; 54 and 55
    // stand in for 65 and 66 when the picture lacks those.
    static constexpr int kSummaryGroup = 8;

    CPropsMetadataDlg(IPropertyBar* bar, int summaryMode);
    ~CPropsMetadataDlg() override;

    void UpdateProperties() override;
    int IsApplicable(const CDirRefTable& selection) override;
    int GetPageHeight() override;
    // Commits an open edit of the grid while the old selection is still current.
    void EndGridEdit();
    lumvex::CPropertyList* GetGrid() const { return grid_; }
    // Whether rows of the entry can be edited: the file is writable and its format can take
    // metadata.
    static bool IsWritable(CDirEntry& entry);

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct FillState;
    void Fill(const DirEntryRefCountPtr& entry, const void* node, bool notWritable, FillState& state);
    DataManager::CMetadataManager* Manager() const;
    bool HandleKey(int key);

    int summaryMode_;
    lumvex::CPropertyList* grid_ = nullptr;
    std::unique_ptr<DataManager::MetadataFieldTree> fieldTree_;
    QWidget* gridTop_ = nullptr;
};
