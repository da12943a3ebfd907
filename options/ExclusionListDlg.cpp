// The excluded-folders dialog: the folders the catalogue keeps out, changed in the catalogue at
// once through the browser's exclusion operation.

#include "options/OptionsPages.h"

#include "browser/trees/ExcludedFolders.h"
#include "core/DBNotificationHandlers.h"
#include "core/FolderPrompts.h"
#include "core/WindowUtils.h"
#include "datamanager/DBFSAccess.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "options/OptionsResources.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/DialogTemplates.h"

#include <QListWidget>
#include <QShowEvent>

namespace {

constexpr int kList = 3575, kAdd = 3663, kRemove = 3671, kReset = 3672;

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "Inside" is a prefix ending at a separator.
bool IsInside(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

} // namespace

std::function<std::vector<std::string>(IBrowser*)>& COptionsExclusionListDlg::ExcludedPathsSource()
{
    static std::function<std::vector<std::string>(IBrowser*)> source = [](IBrowser* browser) {
        std::vector<std::string> paths;
        CDataManagerContext* context = browser ? browser->GetDataContext() : nullptr;
        auto* access = context ? dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess()) : nullptr;
        std::vector<CDBFolderRootRec> roots;
        if (!access || !access->GetFolderRootList(&roots))
            return paths;
        for (const CDBFolderRootRec& root : roots) {
            std::vector<std::string> found;
            if (access->GetExclusionPaths(root.folderRootId, &found))
                paths.insert(paths.end(), found.begin(), found.end());
        }
        return paths;
    };
    return source;
}

std::function<bool(QWidget*, std::string*)>& COptionsExclusionListDlg::FolderPicker()
{
    static std::function<bool(QWidget*, std::string*)> picker = [](QWidget* owner, std::string* chosen) {
        LPITEMIDLIST list = nullptr;
        const bool ok =
            BrowseForFolderIDList(WindowHandle(owner), OptionsString(IDS_OPT_EXCLUDE_PROMPT), nullptr, &list, false);
        shell::ItemIdRecord record;
        if (ok && list && shell::ItemIdListToRecord(list, &record))
            *chosen = record.path;
        shell::FreeItemIdList(list);
        return ok && !chosen->empty();
    };
    return picker;
}

bool COptionsExclusionListDlg::Run(QWidget* owner, COptions* options, IBrowser* browser)
{
    COptionsExclusionListDlg dialog(owner, options, browser);
    dialog.LoadTemplate(OptionsModule(), IDD_OPTIONS_EXCLUSIONS);
    dialog.DoModal();
    return dialog.IsModified() != 0;
}

COptionsExclusionListDlg::COptionsExclusionListDlg(QWidget* parent, COptions* options, IBrowser* browser)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_EXCLUSIONS, IDS_OPT_EXCLUSIONS), browser_(browser)
{
    Commands().On(kAdd, [this] { OnAdd(); });
    Commands().On(kRemove, [this] { OnRemove(); });
    Commands().On(kReset, [this] { OnReset(); });
}

void COptionsExclusionListDlg::showEvent(QShowEvent* event)
{
    COptionsDlgTemplate::showEvent(event);
    Fill();
}

void COptionsExclusionListDlg::Fill()
{
    if (filled_)
        return;
    filled_ = true;
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    for (const std::string& stored : ExcludedPathsSource()(browser_)) {
        const std::string path = WithoutTrailingSlash(stored);
        DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
        if (!entry)
            continue;
        AppendLine(path);
        firstList_.push_back(path);
    }
    SelectLine(0);
}

std::vector<std::string> COptionsExclusionListDlg::Lines() const
{
    std::vector<std::string> lines;
    if (auto* list = qobject_cast<QListWidget*>(const_cast<COptionsExclusionListDlg*>(this)->Item(kList)))
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

void COptionsExclusionListDlg::AppendLine(const std::string& path)
{
    if (auto* list = qobject_cast<QListWidget*>(Item(kList)))
        list->addItem(QString::fromStdString(path));
}

void COptionsExclusionListDlg::SelectLine(int row)
{
    auto* list = qobject_cast<QListWidget*>(Item(kList));
    const bool any = list && list->count() > 0;
    if (any)
        list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
    EnableDlgItem(this, kRemove, any);
}

bool COptionsExclusionListDlg::ChangeExclusion(const std::string& path, int exclude)
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
    if (!entry || !browser_->ExcludeFolder(WindowHandle(this), exclude, entry, 1))
        return false;
    if (exclude) {
        // Folders inside the one now excluded are covered by it.
        if (auto* list = qobject_cast<QListWidget*>(Item(kList))) {
            for (int i = 0; i < list->count();) {
                if (IsInside(list->item(i)->text().toStdString(), path))
                    delete list->takeItem(i);
                else
                    ++i;
            }
        }
    }
    return true;
}

void COptionsExclusionListDlg::OnAdd()
{
    std::string chosen;
    if (!FolderPicker()(this, &chosen))
        return;
    const std::string path = WithoutTrailingSlash(chosen);
    if (!ChangeExclusion(path, 1))
        return;
    AppendLine(path);
    auto* list = qobject_cast<QListWidget*>(Item(kList));
    if (list && list->count() == 1)
        SelectLine(0);
    EnableDlgItem(this, kRemove, true);
}

void COptionsExclusionListDlg::OnRemove()
{
    auto* list = qobject_cast<QListWidget*>(Item(kList));
    const int row = list ? list->currentRow() : -1;
    if (row < 0)
        return;
    const std::string path = list->item(row)->text().toStdString();
    if (!path.empty() && ChangeExclusion(path, 0)) {
        delete list->takeItem(row);
        SelectLine(row > 0 ? row - 1 : 0);
    }
    EnableDlgItem(this, kRemove, list->count() > 0);
}

void COptionsExclusionListDlg::OnReset()
{
    if (MessageBoxRes(OptionsModule(), WindowHandle(this), IDS_OPT_EXCLUSIONS_RESET, IDS_OPT_EXCLUSIONS,
                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (!browser_ || !context)
        return;
    CDirRefTable table;
    for (const std::string& path : Lines())
        if (DirEntryRefCountPtr entry = context->GetEntry(path))
            table.Add(entry);
    if (browser_->ExcludeFolders(WindowHandle(this), 0, table, 0)) {
        table.RemoveAll();
        BuildDefaultExclusionList(context, table);
        if (browser_->ExcludeFolders(WindowHandle(this), 1, table, 0)) {
            if (auto* list = qobject_cast<QListWidget*>(Item(kList)))
                list->clear();
            firstList_.clear();
            for (std::int32_t i = 0; i < table.GetCount(); ++i)
                AppendLine(WithoutTrailingSlash(table[i].Get()->GetPath()));
        }
    }
    SelectLine(0);
}

void COptionsExclusionListDlg::StorePage()
{
    const std::vector<std::string> lines = Lines();
    bool differs = lines.size() != firstList_.size();
    for (const std::string& path : firstList_)
        differs = differs || std::find(lines.begin(), lines.end(), path) == lines.end();
    if (differs)
        SetModified();
}

void COptionsExclusionListDlg::OnOK()
{
    StorePage();
    EndDialog(IDOK);
}
