#pragma once
// The folders of a disc being catalogued as an Ambryx: scanning them into folder records,
// telling which hold pictures, marking the paths to the chosen ones, and CSpecifyFoldersDlg,
// in which the user picks them. CAmbryxFolderServices hands these to the disc builder.
//
// The scan never follows a symbolic link into a folder, so a link back to an ancestor does
// not make it walk for ever.
//
// Threads: user-interface thread (the dialog); the scan and the tests on any thread.

#include "core/Table.h"
#include "model/AmbryxCatalogue.h"
#include "model/DiscIndex.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// Appends a record for every sub-folder of the path, depth first, each after its parent
// (parent index, the path as its location, the parent's depth + 1); a record gets
// has-pictures when a picture lies in it or below it. True when one lies in the path or below.
bool ScanFolderRecords(const std::string& path, Table<ImageFolder>* records, std::int32_t parentIndex);
// Whether the folder directly holds a file that a decoder claims by its name and that opens
// as a picture. A folder that cannot be listed holds none.
bool FolderHasImages(const std::string& path);
// Replaces the test of one file (tests give their own; null puts the decoders' back).
using PictureFileTest = std::function<bool(const std::string& path)>;
void SetPictureFileTest(PictureFileTest test);
// Lists the selected records with all their ancestors (each once) and marks them as on the
// selected path (clearing the others); the number of selected records.
int MarkSelectedFolderPaths(std::vector<std::int32_t>* indices, Table<ImageFolder>& records);

// The root of the optical drive whose disc's serial text (FormatVolumeSerial) is exactly the
// text; false when none matches or the drives cannot be read.
bool FindCdromBySerial(const std::string& serialText, std::string* rootPath);

// The tree of dialog 218: the folders with pictures below them, each in one of four states.
class CSpecifyFoldersDlg : public DialogBase {
public:
    enum : int { kPictures = 1, kSelected = 2, kSelectedBelow = 3, kNoPictures = 4 };
    enum class Mode { kSelect, kClear, kToggle };

    explicit CSpecifyFoldersDlg(QWidget* parent = nullptr);

    // The disc's folder records; the caller sets them before DoModal.
    void SetRecords(Table<ImageFolder>* records) { records_ = records; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    QTreeWidget* Tree() const { return tree_; }
    static int StateOf(QTreeWidgetItem* item);
    void SetFolderCheckState(QTreeWidgetItem* item, Mode mode);
    void SetSubtreeCheckState(QTreeWidgetItem* item, bool select);
    void SelectAll();
    void ClearAll();
    // The tree item of a record while the dialog runs; none for a record that is not shown.
    QTreeWidgetItem* ItemOf(std::int32_t record) const;

private:
    void FillTree();
    bool ItemHasImages(QTreeWidgetItem* item) const;
    void SetState(QTreeWidgetItem* item, int state);
    void TurnOn(QTreeWidgetItem* item);
    void TurnOff(QTreeWidgetItem* item);

    Table<ImageFolder>* records_ = nullptr;
    std::vector<std::int32_t> selectedPath_;
    std::vector<QTreeWidgetItem*> items_;
    QTreeWidget* tree_ = nullptr;
};

// The disc builder's folder services, given by the browser panes.
class CAmbryxFolderServices : public AmbryxServices {
public:
    bool EnumerateImageFolders(const std::string& path, Table<ImageFolder>* folders, std::int32_t parentIndex) override
    {
        return ScanFolderRecords(path, folders, parentIndex);
    }
    int CountSelectedFolders(std::vector<std::int32_t>* selected, DiscIndex* index) override
    {
        return index ? MarkSelectedFolderPaths(selected, index->folders) : 0;
    }
    bool SpecifyFolders(HWND owner, DiscIndex* index) override;
};
