#include "browser/trees/DiscFolders.h"

#include "browser/trees/TreeResources.h"
#include "model/DiscSources.h"
#include "model/FolderFactory.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::mutex testLock;
PictureFileTest pictureTest;

bool DecodesAsPicture(const std::string& path)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    const std::string extension = PlugInManager::GetFileExtension(path.c_str());
    if (!manager || extension.empty() || !manager->FindDecoderFormatByExtension(extension.c_str(), nullptr))
        return false;
    Image image(*manager, path.c_str());
    if (image.Open() != 0)
        return false;
    const DWORD format = image.GetFormatCode();
    return format != 0 && format != 1;
}

bool IsPictureFile(const std::string& path)
{
    PictureFileTest test;
    {
        std::lock_guard<std::mutex> hold(testLock);
        test = pictureTest;
    }
    return test ? test(path) : DecodesAsPicture(path);
}

std::string RecordPath(const ImageFolder& record)
{
    return record.parentPath[0] ? (fs::path(record.parentPath) / record.name).string() : std::string(record.name);
}

constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kRecordRole = Qt::UserRole + 2;

} // namespace

void SetPictureFileTest(PictureFileTest test)
{
    std::lock_guard<std::mutex> hold(testLock);
    pictureTest = std::move(test);
}

bool FolderHasImages(const std::string& path)
{
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_directory(statError) && it->is_regular_file(statError) && IsPictureFile(it->path().string()))
            return true;
    }
    return false;
}

bool ScanFolderRecords(const std::string& path, Table<ImageFolder>* records, std::int32_t parentIndex)
{
    bool pictures = FolderHasImages(path);
    const ImageFolder* parent = (*records)[parentIndex];
    const std::int32_t depth = parent ? parent->depth + 1 : 0;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        // A symbolic link is not walked into: one that points back up would never end.
        if (it->is_directory(statError) && !it->is_symlink(statError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        records->Add(new ImageFolder(name.c_str(), path.c_str(), parentIndex, depth));
        const std::int32_t index = records->GetCount() - 1;
        if (ScanFolderRecords((fs::path(path) / name).string(), records, index)) {
            (*records)[index]->hasPictures = 1;
            pictures = true;
        }
    }
    return pictures;
}

int MarkSelectedFolderPaths(std::vector<std::int32_t>* indices, Table<ImageFolder>& records)
{
    indices->clear();
    std::set<std::int32_t> listed;
    int selected = 0;
    const std::int32_t count = records.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        records[i]->inCatalogue = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (records[i]->selected != 1)
            continue;
        ++selected;
        // Up the parents; a chain that loops ends once every record has been seen.
        for (std::int32_t at = i, steps = 0; at >= 0 && at < count && steps <= count; ++steps) {
            if (listed.insert(at).second)
                indices->push_back(at);
            if (at == records[at]->parentIndex)
                break;
            at = records[at]->parentIndex;
        }
    }
    for (std::int32_t index : *indices)
        records[index]->inCatalogue = 1;
    return selected;
}

bool FindCdromBySerial(const std::string& serialText, std::string* rootPath)
{
    DiscVolumes& volumes = GetDiscVolumes();
    for (const std::string& root : volumes.ListDriveRoots()) {
        files::VolumeInfo info;
        if (volumes.GetVolume(root, &info) && info.optical && FormatVolumeSerial(info.serial) == serialText) {
            *rootPath = root;
            return true;
        }
    }
    return false;
}

// ---- the dialog

CSpecifyFoldersDlg::CSpecifyFoldersDlg(QWidget* parent) : DialogBase(parent)
{
    setWindowTitle(QString::fromUtf8(TreeString(IDS_SPECIFY_FOLDERS_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setDragEnabled(false);
    SetDlgCtrlID(tree_, IDC_SPECIFY_FOLDERS_TREE);
    layout->addWidget(tree_);
    auto* row = new QHBoxLayout;
    for (UINT id : {IDC_SELECT_ALL_PICTURE_FOLDERS, IDC_CLEAR_ALL_PICTURE_FOLDERS}) {
        auto* button = new QPushButton(QString::fromUtf8(TreeString(id)), this);
        SetDlgCtrlID(button, static_cast<int>(id));
        row->addWidget(button);
    }
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
    // A click on an item's check toggles it.
    QObject::connect(tree_, &QTreeWidget::itemClicked, tree_,
                     [this](QTreeWidgetItem* item, int) { SetFolderCheckState(item, Mode::kToggle); });
}

BOOL CSpecifyFoldersDlg::OnInitDialog()
{
    if (records_)
        MarkSelectedFolderPaths(&selectedPath_, *records_);
    FillTree();
    return TRUE;
}

bool CSpecifyFoldersDlg::OnCommand(UINT id)
{
    if (id == IDC_SELECT_ALL_PICTURE_FOLDERS)
        SelectAll();
    else if (id == IDC_CLEAR_ALL_PICTURE_FOLDERS)
        ClearAll();
    else
        return DialogBase::OnCommand(id);
    return true;
}

void CSpecifyFoldersDlg::FillTree()
{
    tree_->clear();
    items_.assign(records_ ? records_->GetCount() : 0, nullptr);
    if (!records_)
        return;
    // Records come depth first, each after its parent: a record goes under its parent's item.
    for (std::int32_t i = 1; i < records_->GetCount(); ++i) {
        ImageFolder& record = *(*records_)[i];
        if (!record.hasPictures)
            continue;
        const std::int32_t parent = record.parentIndex;
        QTreeWidgetItem* under = parent > 0 && parent < i ? items_[parent] : nullptr;
        if (parent > 0 && !under)
            continue;
        auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tree_);
        item->setText(0, QString::fromUtf8(record.name));
        item->setData(0, kRecordRole, i);
        items_[i] = item;
        SetState(item, FolderHasImages(RecordPath(record)) ? kPictures : kNoPictures);
        SetFolderCheckState(item, record.selected == 1 ? Mode::kSelect : Mode::kClear);
    }
    if (tree_->topLevelItemCount() > 0)
        tree_->topLevelItem(0)->setExpanded(true);
}

QTreeWidgetItem* CSpecifyFoldersDlg::ItemOf(std::int32_t record) const
{
    return record >= 0 && record < static_cast<std::int32_t>(items_.size()) ? items_[record] : nullptr;
}

int CSpecifyFoldersDlg::StateOf(QTreeWidgetItem* item) { return item ? item->data(0, kStateRole).toInt() : 0; }

void CSpecifyFoldersDlg::SetState(QTreeWidgetItem* item, int state)
{
    static const char* const kMarks[] = {"", "☐ ", "☑ ", "◩ ", "○ "};
    item->setData(0, kStateRole, state);
    QString text = item->text(0);
    for (const char* mark : kMarks)
        if (*mark && text.startsWith(QString::fromUtf8(mark)))
            text = text.mid(QString::fromUtf8(mark).size());
    item->setText(0, QString::fromUtf8(kMarks[state]) + text);
}

bool CSpecifyFoldersDlg::ItemHasImages(QTreeWidgetItem* item) const
{
    const std::int32_t record = item->data(0, kRecordRole).toInt();
    return records_ && record > 0 && record < records_->GetCount() && FolderHasImages(RecordPath(*(*records_)[record]));
}

void CSpecifyFoldersDlg::TurnOn(QTreeWidgetItem* item)
{
    SetState(item, kSelected);
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        if (StateOf(up) == kPictures || StateOf(up) == kNoPictures)
            SetState(up, kSelectedBelow);
}

void CSpecifyFoldersDlg::TurnOff(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const int child = StateOf(item->child(i));
        if (child == kSelected || child == kSelectedBelow) {
            SetState(item, kSelectedBelow);
            return;
        }
    }
    SetState(item, kPictures);
    for (QTreeWidgetItem* up = item->parent(); up && StateOf(up) == kSelectedBelow; up = up->parent()) {
        for (int i = 0; i < up->childCount(); ++i) {
            const int child = StateOf(up->child(i));
            if (child != kPictures && child != kNoPictures)
                return;
        }
        SetState(up, ItemHasImages(up) ? kPictures : kNoPictures);
    }
}

void CSpecifyFoldersDlg::SetFolderCheckState(QTreeWidgetItem* item, Mode mode)
{
    if (!item)
        return;
    int state = StateOf(item);
    if (state == kNoPictures)
        return;
    if (mode == Mode::kSelect)
        state = kPictures;
    else if (mode == Mode::kClear)
        state = kSelected;
    if (state == kSelectedBelow)
        state = ItemHasImages(item) ? kPictures : kSelected;
    if (state == kPictures)
        TurnOn(item);
    else if (state == kSelected)
        TurnOff(item);
}

void CSpecifyFoldersDlg::SetSubtreeCheckState(QTreeWidgetItem* item, bool select)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const int state = StateOf(child);
        const bool partialWithout = state == kSelectedBelow && !ItemHasImages(child);
        if (state != kNoPictures) {
            if (!partialWithout)
                SetFolderCheckState(child, select ? Mode::kSelect : Mode::kClear);
            else if (!select)
                SetState(child, kNoPictures);
        }
        SetSubtreeCheckState(child, select);
    }
}

void CSpecifyFoldersDlg::SelectAll()
{
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree_->topLevelItem(i);
        const int state = StateOf(root);
        if (state != kNoPictures && !(state == kSelectedBelow && !ItemHasImages(root)))
            SetState(root, kSelected);
        SetSubtreeCheckState(root, true);
    }
}

void CSpecifyFoldersDlg::ClearAll()
{
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree_->topLevelItem(i);
        const int state = StateOf(root);
        if (state == kSelectedBelow && !ItemHasImages(root))
            SetState(root, kNoPictures);
        else if (state != kNoPictures)
            SetState(root, kPictures);
        SetSubtreeCheckState(root, false);
    }
}

void CSpecifyFoldersDlg::OnOK()
{
    if (records_)
        for (std::int32_t i = 0; i < records_->GetCount(); ++i)
            if ((*records_)[i]->hasPictures && ItemOf(i))
                (*records_)[i]->selected = StateOf(ItemOf(i)) == kSelected ? 1 : 0;
    EndDialog(IDOK);
}

bool CAmbryxFolderServices::SpecifyFolders(HWND owner, DiscIndex* index)
{
    if (!index)
        return false;
    CSpecifyFoldersDlg dialog(WidgetFromHandle(owner));
    dialog.SetRecords(&index->folders);
    return dialog.DoModal() == IDOK;
}
