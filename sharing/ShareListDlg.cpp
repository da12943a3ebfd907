#include "sharing/ShareListDlg.h"

#include "core/Collection.h"
#include "datamanager/DataManagerContext.h"
#include "model/Category.h"
#include "model/VirtualFolder.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareCommands.h"
#include "sharing/ShareModel.h"
#include "sharing/SharingResources.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

// The rows are the dialog's entries, read when drawn.
class ShareListModel : public QAbstractTableModel {
public:
    explicit ShareListModel(const std::vector<ShareListEntry>& entries) : entries_(entries)
    {
        passwordIcon_ = QIcon::fromTheme(QStringLiteral("dialog-password"),
                                         QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(shown_);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || static_cast<std::size_t>(index.row()) >= entries_.size())
            return {};
        const ShareListEntry& entry = entries_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DecorationRole && index.column() == 0 && !entry.password.empty())
            return passwordIcon_;
        if (role != Qt::DisplayRole)
            return {};
        const std::string& text = index.column() == 0   ? entry.name
                                  : index.column() == 1 ? entry.pageTitle
                                                        : entry.location;
        return QString::fromStdString(text);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"Share Name", "Page Title", "Location"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
            return {};
        return QString::fromUtf8(titles[section]);
    }

    // Sets the item count to the entries' number.
    void Refresh()
    {
        beginResetModel();
        shown_ = entries_.size();
        endResetModel();
    }

private:
    const std::vector<ShareListEntry>& entries_;
    std::size_t shown_ = 0;
    QIcon passwordIcon_;
};

CPhotoServerSharesChildDlg::CPhotoServerSharesChildDlg(DataManager::CDataManagerContext* context,
                                                       const PhotoServerSettings& settings, QWidget* parent,
                                                       ShareItemChoosers choosers)
    : DialogBase(parent), settings(settings), context_(context), choosers_(std::move(choosers)),
      model_(std::make_unique<ShareListModel>(entries_))
{
    LoadTemplate(SharingInstance(), IDD_SHARE_LIST);
}

CPhotoServerSharesChildDlg::~CPhotoServerSharesChildDlg()
{
    if (list_)
        list_->setModel(nullptr);
}

BOOL CPhotoServerSharesChildDlg::OnInitDialog()
{
    list_ = new QTreeView(this);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSortingEnabled(false);
    list_->setModel(model_.get());
    ReplaceDlgItem(this, IDC_SHARE_LIST, list_);
    const int width = list_->width() - 25;
    list_->header()->resizeSection(0, static_cast<int>(width * 0.4));
    list_->header()->resizeSection(1, static_cast<int>(width * 0.3));
    list_->header()->resizeSection(2, static_cast<int>(width * 0.3));
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { UpdateButtons(); });
    QObject::connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            EditRow(index.row());
    });
    SetDlgItemText(this, IDC_SHARE_WEB_SITE_NAME, settings.sharedRoots.webSiteName.c_str());
    ConnectButtons();
    Load();
    UpdateButtons();
    return TRUE;
}

void CPhotoServerSharesChildDlg::Load()
{
    entries_.clear();
    CollectionClass<CDBShareDefinitionRec> shares;
    ShareModel model(context_);
    if (model.GetShareList(&shares)) {
        for (std::int32_t i = 0; i < shares.GetCount(); ++i) {
            const CDBShareDefinitionRec& record = *shares.GetAt(i);
            std::int64_t itemId = 0;
            std::string location;
            if (record.shareType == 1) {
                location = model.GetFolderShareLocation(record);
                model.GetSharedFolderID(record.shareDefinitionId, &itemId);
            } else {
                location = model.GetCategoryShareLocation(record);
                model.GetSharedCategoryID(record.shareDefinitionId, &itemId);
            }
            ShareListEntry entry(record, location, itemId);
            FillShareNameDefaults(entry, location);
            entries_.push_back(std::move(entry));
        }
    }
    Refresh();
}

void CPhotoServerSharesChildDlg::Refresh()
{
    model_->Refresh();
    UpdateButtons();
}

int CPhotoServerSharesChildDlg::SelectedRow() const
{
    if (!list_ || !list_->selectionModel())
        return -1;
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

void CPhotoServerSharesChildDlg::UpdateButtons()
{
    const bool one = SelectedRow() >= 0;
    EnableDlgItem(this, IDC_SHARE_REMOVE, one);
    EnableDlgItem(this, IDC_SHARE_PROPERTIES_BUTTON, one);
}

bool CPhotoServerSharesChildDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SHARE_ADD_FOLDER:
        AddFolder();
        return true;
    case IDC_SHARE_ADD_CATEGORY:
        AddCategory();
        return true;
    case IDC_SHARE_REMOVE:
        RemoveSelected();
        return true;
    case IDC_SHARE_PROPERTIES_BUTTON:
        EditRow(SelectedRow());
        return true;
    case IDC_SHARE_MY_WEB_PAGE:
        GoToMyWebPage();
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CPhotoServerSharesChildDlg::Refuse(UINT text)
{
    ResourceMessageBox(SharingInstance(), text, MB_OK, WindowHandle(this));
}

void CPhotoServerSharesChildDlg::AddFolder()
{
    DirEntryRefCountPtr entry = choosers_.chooseFolder ? choosers_.chooseFolder(this) : DirEntryRefCountPtr();
    if (!entry)
        return;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder, false, false);
    if (!folder)
        return;
    const std::string path = folder->GetPath();
    const bool excluded = folder->IsExcludedRecursive(context_, 0) != 0;
    std::int64_t folderId = 0, assetId = 0;
    if (!folder->GetDatabaseIDs(&folderId, &assetId, context_, 1) || folderId == 0)
        return;
    const bool listed = std::any_of(entries_.begin(), entries_.end(), [folderId](const ShareListEntry& e) {
        return e.shareType == 1 && e.itemId == folderId;
    });
    if (folder->GetShareDefinitionID() != 0 || listed)
        return Refuse(IDS_SHARE_FOLDER_SHARED);
    if (excluded)
        return Refuse(IDS_SHARE_EXCLUDED_FOLDER);
    if (folder->GetKind() != CVirtualFolder::kFileSystem)
        return Refuse(IDS_SHARE_ONLY_DISK_FOLDERS);
    ShareListEntry share;
    InitFolderShare(share, path);
    share.location = path;
    share.itemId = folderId;
    AddEntry(std::move(share));
}

void CPhotoServerSharesChildDlg::AddCategory()
{
    CCategory* category = choosers_.chooseCategory ? choosers_.chooseCategory(this) : nullptr;
    if (!category)
        return;
    if (ShareModel(context_).IsCategoryShared(category->GetID()))
        return Refuse(IDS_SHARE_CATEGORY_SHARED);
    ShareListEntry share;
    InitCategoryShare(share, category->GetName());
    share.location = category->GetName();
    share.itemId = category->GetID();
    AddEntry(std::move(share));
}

void CPhotoServerSharesChildDlg::AddEntry(ShareListEntry entry)
{
    SharePropertiesRequest request;
    request.parent = this;
    request.name = entry.name;
    request.pageTitle = entry.pageTitle;
    request.location = entry.location;
    request.recursive = entry.isRecursive != 0;
    request.fullResolution = entry.enableFreshDownload != 0;
    if (RunShareProperties(request) != IDOK)
        return;
    entry.name = request.name;
    entry.pageTitle = request.pageTitle;
    entry.password = request.password;
    entry.isRecursive = request.recursive ? 1 : 0;
    entry.enableFreshDownload = request.fullResolution ? 1 : 0;
    FillShareNameDefaults(entry, entry.location);
    entries_.push_back(std::move(entry));
    Refresh();
    ApplyChanges();
}

void CPhotoServerSharesChildDlg::RemoveSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    removed_.push_back(entries_[static_cast<std::size_t>(row)]);
    entries_.erase(entries_.begin() + row);
    Refresh();
    ApplyChanges();
}

void CPhotoServerSharesChildDlg::EditRow(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= entries_.size())
        return;
    EditEntry(entries_[static_cast<std::size_t>(row)]);
    Refresh();
}

int CPhotoServerSharesChildDlg::EditEntry(ShareListEntry& entry)
{
    SharePropertiesRequest request;
    request.parent = this;
    request.name = entry.name;
    request.pageTitle = entry.pageTitle;
    request.password = entry.password;
    request.location = entry.location;
    request.recursive = entry.isRecursive != 0;
    request.fullResolution = entry.enableFreshDownload != 0;
    if (RunShareProperties(request) != IDOK)
        return 0;
    entry.name = request.name;
    entry.pageTitle = request.pageTitle;
    entry.password = request.password;
    entry.isRecursive = request.recursive ? 1 : 0;
    entry.enableFreshDownload = request.fullResolution ? 1 : 0;
    // The list is reloaded: an entry of the list is gone afterwards.
    ApplyChanges();
    return 1;
}

bool CPhotoServerSharesChildDlg::ApplyChanges()
{
    ShareModel model(context_);
    bool written = true;
    for (const ShareListEntry& entry : entries_) {
        CDBShareDefinitionRec record = entry;
        StripShareNameDefaults(record, entry.location);
        bool ok;
        if (entry.shareType == 1)
            ok = model.IsFolderShared(entry.location) ? model.UpdateShare(record)
                                                      : model.AddFolderShare(record, entry.location);
        else
            ok = model.IsCategoryShared(entry.itemId) ? model.UpdateShare(record)
                                                      : model.AddCategoryShare(record, entry.itemId);
        written = written && ok;
    }
    for (const ShareListEntry& entry : removed_) {
        if (entry.shareDefinitionId == 0)
            continue;
        if (entry.shareDefinitionId == settings.html.homePageShareId) {
            settings.html.homePageType = 0;
            settings.html.homePageShareId = 0;
        }
        written = model.RemoveShare(entry.shareDefinitionId) && written;
    }
    removed_.clear();
    if (!written)
        Refuse(IDS_SHARE_NOT_STORED);
    Load();
    return written;
}

void CPhotoServerSharesChildDlg::UpdateData()
{
    settings.sharedRoots.webSiteName = GetDlgItemText(this, IDC_SHARE_WEB_SITE_NAME);
}

void CPhotoServerSharesChildDlg::GoToMyWebPage()
{
    UpdateData();
    PhotoServer::SaveRunSettings(settings);
    if (PhotoServer::EnsureRunning(this))
        PhotoServer::OpenSharePage(context_, 0);
}
