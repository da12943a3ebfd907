// The browser's docking bars and their content: the Folders bar's tree beside its easy-select
// strip, made when the bar is made or at its first show, laid out by the easy-select option,
// following option changes through the browser's observable (and leaving it when the bar goes),
// and the import of Ambryx index files; the decisions the other bars take when they are made.

#include "browser/Browser.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "browser/TreeBarStrip.h"
#include "browser/trees/BaseTreeCtrl.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "core/OptionsPanes.h"
#include "core/ProgressDialog.h"
#include "datamanager/DataManagerContext.h"
#include "model/AmbryxCatalogue.h"
#include "core/WindowUtils.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

enum : UINT {
    IDS_AMBRYX_THUMBNAILS_NOT_CONVERTED = 14,
    IDS_IMPORTING_AMBRYX_FILE = 804,
    IDS_IMPORTING_AMBRYX_DISCS = 824,
    IDS_AMBRYX_DATABASE_FILES = 1114,
    IDS_BROWSE_AMBRYX_FILES = 1310,
    IDS_AMBRYX_DISCS_FOLDER = 1368,
    IDS_FOLDER_EASY_SELECT_TIP = 1381,
};

const StringResource kBarStrings[] = {
    {IDS_AMBRYX_THUMBNAILS_NOT_CONVERTED,
     "有些 Ambryx 的縮圖不能被轉換。\r\n可以使用重建縮圖功能來重新建立這些遺失的縮圖。"},
    {IDS_IMPORTING_AMBRYX_FILE, "正在匯入 %1!s!..."},
    {IDS_IMPORTING_AMBRYX_DISCS, "正在匯入 Ambryx 光碟"},
    {IDS_AMBRYX_DATABASE_FILES, "Ambryx 資料庫檔案"},
    {IDS_BROWSE_AMBRYX_FILES, "瀏覽 Ambryx 檔案"},
    {IDS_AMBRYX_DISCS_FOLDER, "Ambryx 光碟"},
    {IDS_FOLDER_EASY_SELECT_TIP, "多重選取：按一下以選取多個資料夾"},
};

TreeStripOptions FolderStripOptions(IViewFilterBrowser* browser)
{
    return ReadTreeStripOptions(browser ? browser->GetOptions() : nullptr, &COptions::GetFolderTreeOptions);
}

// The bars' strings in the browser's module; another part's text for an id stays.
const char* BarString(UINT id)
{
    static const bool registered = [] {
        HINSTANCE module = BrowserResources();
        static std::vector<StringResource> missing;
        for (const StringResource& row : kBarStrings)
            if (!FindResourceString(module, row.id))
                missing.push_back(row);
        if (!missing.empty())
            RegisterStringTable("Lumvex7", missing.data(), missing.size());
        return true;
    }();
    (void)registered;
    const char* text = FindResourceString(BrowserResources(), id);
    return text ? text : "";
}

// The file pattern of Ambryx index files.
constexpr const char* kIndexFilePattern = "*.adx *.ADX";

} // namespace

TreeBarLayout LayOutTreeBar(int cx, int cy, bool showStrip)
{
    TreeBarLayout layout;
    layout.height = cy;
    layout.placeStrip = showStrip;
    if (showStrip) {
        layout.stripWidth = kEasySelectWidth;
        layout.treeLeft = kEasySelectWidth;
        layout.treeWidth = cx - kEasySelectWidth;
    } else {
        layout.treeWidth = cx;
    }
    return layout;
}

void ApplyTreeStripOptions(CTreeCtrlSelector* strip, const TreeStripOptions& options, const char* tip)
{
    strip->setVisible(options.show);
    strip->SetTooltip(options.tooltip, QString::fromUtf8(tip));
}

void PlaceTreeBar(QWidget* content, CTreeCtrlSelector* strip, QWidget* tree, bool showStrip)
{
    const QRect area = content->contentsRect();
    const TreeBarLayout layout = LayOutTreeBar(area.width(), area.height(), showStrip);
    if (layout.placeStrip)
        strip->setGeometry(area.left(), area.top(), layout.stripWidth, layout.height);
    if (tree)
        tree->setGeometry(area.left() + layout.treeLeft, area.top(), layout.treeWidth, layout.height);
}

bool MakesFolderTreeAtCreation(int filterFolderCount, bool startInLastDir)
{
    return !(filterFolderCount <= 0 && startInLastDir);
}

bool MakesCalendarAtCreation(int filterDateRangeCount)
{
    return filterDateRangeCount > 0;
}

void ImportIndexFiles(const std::vector<std::string>& paths,
                      const std::function<void(const std::string& path, int index, int count, bool last)>& import)
{
    const int count = static_cast<int>(paths.size());
    for (int i = 0; i < count; ++i)
        import(paths[static_cast<std::size_t>(i)], i, count, i == count - 1);
}

// ---- The Folders bar ------------------------------------------------------------------------

CFolderTreeBar::~CFolderTreeBar()
{
    DetachFromBrowser();
}

void CFolderTreeBar::DetachFromBrowser()
{
    if (observed_)
        observed_->Detach(this);
    observed_ = nullptr;
    if (tree_) {
        tree_->DetachFromModel();
        if (strip_)
            strip_->AttachTree(nullptr);
        delete tree_;
        tree_ = nullptr;
    }
}

void CFolderTreeBar::Attach(IViewFilterBrowser* browser)
{
    browser_ = browser;
    Content()->installEventFilter(this);
    CViewFilter* filter = browser_ ? browser_->GetViewFilter() : nullptr;
    const int folders = filter ? filter->GetFolderCount() : 0;
    const bool startInLastDir = WithOptions(browser_ ? browser_->GetOptions() : nullptr, &COptions::GetBrowserOptions,
                                            [](CBrowserOptions& o) { return o.startInLastDir != 0; });
    if (!IsContentCreated() && MakesFolderTreeAtCreation(folders, startInLastDir)) {
        CreateContent();
        SetContentCreated();
    }
}

void CFolderTreeBar::CreateContent()
{
    if (!browser_ || strip_)
        return;
    browser_->Attach(this);
    observed_ = browser_;
    strip_ = new CTreeCtrlSelector(Content());
    strip_->setObjectName(QStringLiteral("folderEasySelect"));
    strip_->setGeometry(0, 0, 0, 0);
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser_->GetDataContext());
    DataManager::CFolderTree* model = model_ ? model_ : context ? context->GetFolderTree() : nullptr;
    if (model) {
        tree_ = new CFolderTreeCtrl(browser_, model, strip_, Content());
        tree_->setObjectName(QStringLiteral("folderTree"));
        model->SetNotifyWindow(tree_->Handle());
        strip_->AttachTree(tree_);
        tree_->show();
        tree_->Create();
        SetHasSource(true);
        if (DirEntryRefCountPtr entry = std::exchange(pendingReveal_, {}))
            tree_->RevealEntry(entry);
    }
    ApplyStripOptions();
    LayOut();
}

void CFolderTreeBar::RevealEntry(const DirEntryRefCountPtr& entry)
{
    if (tree_)
        tree_->RevealEntry(entry);
    else
        pendingReveal_ = entry;
}

bool CFolderTreeBar::CreateAmbryxDisc(const std::string& drivePath, IBrowserTools& tools, bool* catalogued)
{
    Record("CreateAmbryxDisc");
    bool created = false;
    DirEntryRefCountPtr disc = tools.CreateAmbryxDisc(browser_, drivePath, &created);
    if (catalogued)
        *catalogued = disc.GetOrNull() != nullptr;
    if (disc && tree_) {
        tree_->SetDropHighlight(nullptr);
        tree_->RevealEntry(disc);
    }
    return created;
}

DirEntryRefCountPtr CFolderTreeBar::GetSelectedEntry() const
{
    if (!tree_)
        return selected_;
    void* data = nullptr;
    CBaseTreeCtrl::Item item = tree_->GetCurrentItemData(&data);
    return item ? tree_->GetItemEntry(item) : DirEntryRefCountPtr();
}

void CFolderTreeBar::ApplyStripOptions()
{
    if (strip_)
        ApplyTreeStripOptions(strip_, FolderStripOptions(browser_), BarString(IDS_FOLDER_EASY_SELECT_TIP));
}

void CFolderTreeBar::LayOut()
{
    if (strip_)
        PlaceTreeBar(Content(), strip_, tree_, FolderStripOptions(browser_).show);
}



bool CFolderTreeBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize)
        LayOut();
    return CSelectionPane::eventFilter(watched, event);
}

bool CFolderTreeBar::Update(Observable*, void* hint)
{
    if (!hint)
        return false;
    const auto* notice = static_cast<const OptionsNotification*>(hint);
    if (notice->code != kNotifyOptionsChanged)
        return false;
    if ((notice->flags & 0x20) && strip_) {
        ApplyStripOptions();
        LayOut();
    }
    return true;
}

bool CFolderTreeBar::RunTreeCommand(UINT id, const std::string& operation, HWND owner)
{
    Record(operation);
    return tree_ && tree_->RunTreeCommand(id, owner);
}

bool CFolderTreeBar::IsTreeCommandEnabled(UINT id, const std::string& question) const
{
    return tree_ ? tree_->IsTreeCommandEnabled(id) : Answer(question);
}

bool CFolderTreeBar::AddToFavorites(const CDirRefTable& entries)
{
    Record("AddToFavourites");
    return tree_ && tree_->AddToFavorites(entries);
}

bool CFolderTreeBar::RemoveFolderFromSelection(const DirEntryRefCountPtr& folder)
{
    const bool held = tree_ ? tree_->RemoveFolderFromSelection(folder) : Answer("UncheckFolder");
    if (held)
        Record("UncheckFolder");
    return held;
}

void CFolderTreeBar::ClearAllFolders()
{
    Record("ClearChecks");
    if (tree_)
        tree_->ClearAllFolders();
}

void CFolderTreeBar::ImportAmbryxIndexFiles()
{
    if (!browser_)
        return;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder =
        appData.isEmpty() ? QString() : appData + "/Qor Systems/" + QString::fromUtf8(BarString(IDS_AMBRYX_DISCS_FOLDER));
    const QString filter =
        QString::fromUtf8(BarString(IDS_AMBRYX_DATABASE_FILES)) + " (" + QString::fromLatin1(kIndexFilePattern) + ")";
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, QString::fromUtf8(BarString(IDS_BROWSE_AMBRYX_FILES)), folder, filter);
    if (chosen.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());

    ProgressDialog progress;
    progress.Create(BrowserResources(), browser_->GetFrameWndFromIBrowser(), 0, 0, false);
    progress.SetTitle(BarString(IDS_IMPORTING_AMBRYX_DISCS));
    progress.PumpMessages();
    int anyMissing = 0;
    ImportIndexFiles(paths, [&](const std::string& path, int index, int count, bool last) {
        const std::string name = path.substr(path.rfind('/') + 1);
        std::string line = BarString(IDS_IMPORTING_AMBRYX_FILE);
        if (const std::size_t at = line.find("%1!s!"); at != std::string::npos)
            line.replace(at, 5, name);
        progress.SetMessage(line.c_str());
        progress.SetProgress(index, count);
        int missing = 0;
        DirEntryRefCountPtr disc = ImportAmbryxIndex(browser_, path, &progress, &missing);
        anyMissing |= missing;
        if (disc && tree_)
            tree_->AddOfflineMediaEntry(disc, last);
    });
    if (anyMissing)
        MessageBoxResText(BrowserResources(), browser_->GetFrameWndFromIBrowser(), IDS_AMBRYX_THUMBNAILS_NOT_CONVERTED,
                          nullptr, MB_ICONWARNING);
    progress.Close();
}
