#include "maintenance/database/ScanWizard.h"

#include "browser/filelist/DropListCtrl.h"
#include "browser/trees/CheckBoxFolderTreeCtrl.h"
#include "browser/trees/ExcludedFolders.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "core/Formatting.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "core/ShellUtils.h"
#include "model/FolderTree.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Window.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItem>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int kHelpTopic = 4500;

QString ScanCaptionText(UINT id)
{
    return QString::fromStdString(ScanWizardText(id));
}

template <class T> T* Identified(T* control, int id)
{
    SetDlgCtrlID(control, id);
    return control;
}

bool SameList(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    return shell::ItemIdListToBytes(a) == shell::ItemIdListToBytes(b);
}

FILETIME Now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

std::mutex gSeamLock;
CScanWiz2Tab1Dlg::FolderChooser gChooser;
CScanWiz2Tab1Dlg::SubfolderQuestion gQuestion;

} // namespace

// ---- ScanSettings

void ScanSettings::DeleteScanFolder(ScanFolder* folder)
{
    if (!folder)
        return;
    shell::FreeItemIdList(folder->idList);
    delete folder;
}

ScanSettings::ScanSettings() { folders.SetOwnsItems(true); }

ScanSettings::ScanFolder* ScanSettings::AddFolder(LPCITEMIDLIST idList, int includeSubfolders, int rescan)
{
    if (!idList)
        return nullptr;
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        if (SameList(folders[i]->idList, idList))
            return nullptr;
    auto* folder = new ScanFolder;
    folder->idList = shell::CopyItemIdList(idList);
    folder->includeSubfolders = includeSubfolders;
    folder->rescan = rescan;
    folders.Add(folder);
    return folder;
}

void ScanSettings::Load(COptions* options)
{
    if (!options)
        return;
    {
        LockHolder<CScannerOptions> scanner(options->GetScannerOptions());
        if (CScannerOptions* area = scanner.Get()) {
            for (int i = 0; i < area->GetFolderCount(); ++i) {
                const CScannerOptions::ScannerFolder* stored = area->GetFolder(i);
                AddFolder(stored->idList, stored->includeSubfolders, stored->rescan);
            }
            myPicturesMode = area->scanMyPics;
            buildThumbnails = area->buildThumb;
            includeArchives = area->includeArchives;
            imagesOnly = area->imagesOnly;
        }
    }
    LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
    if (CFileListOptions* area = fileList.Get()) {
        importExif = area->importExifMetadata;
        dateMode = area->dateCatMode;
        // A date never stored stands for now.
        FILETIME date = area->catSpecificDateTime;
        if (date.dwLowDateTime == 0 && date.dwHighDateTime == 0)
            date = Now();
        FileTimeToSystemTime(&date, &givenDate);
    }
}

void ScanSettings::Save(COptions* options) const
{
    if (!options)
        return;
    LockHolder<CScannerOptions> scanner(options->GetScannerOptions());
    CScannerOptions* area = scanner.Get();
    if (!area)
        return;
    if (!myPicturesMode) {
        area->RemoveAllFolders();
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            area->AddFolder(folders[i]->idList, folders[i]->includeSubfolders, folders[i]->rescan);
    }
    area->scanMyPics = myPicturesMode;
    area->buildThumb = buildThumbnails;
    area->includeArchives = includeArchives;
    area->imagesOnly = imagesOnly;
    area->Save();
}

void ScanSettings::SaveFileListValues(COptions* options) const
{
    if (!options)
        return;
    LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
    CFileListOptions* area = fileList.Get();
    if (!area)
        return;
    area->importExifMetadata = importExif;
    area->dateCatMode = dateMode;
    SystemTimeToFileTime(&givenDate, &area->catSpecificDateTime);
    area->Save();
}

// ---- The sheet

CScanWizard::CScanWizard(const char* caption, QWidget* owner, std::unique_ptr<ScanSettings> settings)
    : PropertySheet(caption, owner), settings_(std::move(settings))
{
    settings_->sheet = this;
    SetWizardMode();
    SetWizard97(LoadScanWizardBitmap(IDB_SCAN_WATERMARK), LoadScanWizardBitmap(IDB_SCAN_HEADER));
    ShowHelpButton();
}

CScanWizard::~CScanWizard() = default;

void CScanWizard::SetInBackground()
{
    background_ = true;
    if (QWidget* owner = parentWidget())
        owner->installEventFilter(this);
}

bool CScanWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == parentWidget()) {
        watched->removeEventFilter(this);
        for (int i = 0; i < PageCount(); ++i)
            if (auto* progress = dynamic_cast<CScanPage3*>(Page(i)))
                progress->Detach();
        DestroyWindow(WindowHandle(this));
    }
    return PropertySheet::eventFilter(watched, event);
}

void CScanWizard::OnCancel()
{
    if (auto* progress = dynamic_cast<CScanPage3*>(Page(ActiveIndex())))
        progress->OnCancel();
    PropertySheet::OnCancel();
}

CScanPage::CScanPage(ScanSettings& settings, UINT title, UINT subtitle, std::vector<ControlHelpTopic> help)
    : PropertyPage(""), settings_(settings)
{
    ControlHelp(this, std::move(help), kHelpTopic);
    if (title)
        SetHeader(ScanWizardText(title).c_str(), ScanWizardText(subtitle).c_str());
    else
        SetExterior(true);
}

void CScanPage::OnHelp() { OpenProgramHelp(kHelpTopic); }

// ---- Welcome

CScanPage1::CScanPage1(ScanSettings& settings) : CScanPage(settings, 0, 0)
{
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(ScanCaptionText(IDS_SCAN_WELCOME_TITLE), this);
    // The title's face falls back to the desktop's sans font where Verdana is missing.
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(11);
    font.setBold(true);
    title_->setFont(font);
    layout->addWidget(title_);
    myPictures_ = Identified(new QRadioButton(QStringLiteral("編目「我的圖片」資料夾及其子資料夾"), this),
                             IDC_SCAN_MY_PICTURES);
    chosen_ = Identified(new QRadioButton(QStringLiteral("編目選擇的資料夾"), this), IDC_SCAN_CHOSEN_FOLDERS);
    layout->addWidget(myPictures_);
    layout->addWidget(chosen_);
    layout->addStretch();
    (settings_.myPicturesMode ? myPictures_ : chosen_)->setChecked(true);
}

BOOL CScanPage1::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

LRESULT CScanPage1::OnWizardNext()
{
    if (!myPictures_->isChecked()) {
        settings_.myPicturesMode = 0;
        return 0;
    }
    settings_.folders.RemoveAll();
    LPITEMIDLIST pictures = nullptr;
    if (GetMyPicturesIDList(&pictures)) {
        settings_.AddFolder(pictures, 1, 0);
        shell::FreeItemIdList(pictures);
    }
    settings_.myPicturesMode = 1;
    return Sheet()->PageCount() - 1;
}

void CScanPage1::OnCancel() { PostMessage(WindowHandle(Sheet()), WM_CLOSE, 0, 0); }

// ---- The folder list tab

void CScanWiz2Tab1Dlg::SetFolderChooser(FolderChooser chooser)
{
    std::lock_guard<std::mutex> hold(gSeamLock);
    gChooser = std::move(chooser);
}

void CScanWiz2Tab1Dlg::SetSubfolderQuestion(SubfolderQuestion question)
{
    std::lock_guard<std::mutex> hold(gSeamLock);
    gQuestion = std::move(question);
}

CScanWiz2Tab1Dlg::CScanWiz2Tab1Dlg(ScanSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    auto* layout = new QGridLayout(this);
    list_ = Identified(new CDropListCtrl(this), IDC_SCAN_FOLDER_LIST);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setColumnCount(3);
    list_->setHorizontalHeaderLabels({ScanCaptionText(IDS_SCAN_FOLDER_COLUMN), ScanCaptionText(IDS_SCAN_LOCATION_COLUMN),
                                      ScanCaptionText(IDS_SCAN_SUBFOLDERS_COLUMN)});
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->setColumnWidth(0, 100);
    list_->setColumnWidth(2, 70);
    layout->addWidget(list_, 0, 0, 4, 1);
    auto button = [&](int id, const char* text, int row) {
        auto* b = Identified(new QPushButton(QString::fromUtf8(text), this), id);
        layout->addWidget(b, row, 1);
        QObject::connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(static_cast<UINT>(id)); });
    };
    button(IDC_SCAN_ADD, "新增資料夾...", 0);
    button(IDC_SCAN_REMOVE, "移除資料夾", 1);
    button(IDC_SCAN_PROPERTIES, "內容...", 2);

    if (settings_.folders.GetCount() == 0) {
        LPITEMIDLIST pictures = nullptr;
        if (GetMyPicturesIDList(&pictures)) {
            settings_.AddFolder(pictures, 1, 0);
            shell::FreeItemIdList(pictures);
        }
    }
    for (std::int32_t i = 0; i < settings_.folders.GetCount(); ++i)
        AddFolderToList(settings_.folders[i]);
    QObject::connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { UpdateButtons(); });
    timer_.start(100);
    UpdateButtons();
}

ScanSettings::ScanFolder* CScanWiz2Tab1Dlg::FolderOfRow(int row) const
{
    const QTableWidgetItem* cell = list_->item(row, 0);
    return cell ? reinterpret_cast<ScanSettings::ScanFolder*>(cell->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

bool CScanWiz2Tab1Dlg::AddFolderToList(ScanSettings::ScanFolder* folder)
{
    if (!folder)
        return false;
    for (int row = 0; row < list_->rowCount(); ++row) {
        const ScanSettings::ScanFolder* listed = FolderOfRow(row);
        if (listed == folder || (listed && SameList(listed->idList, folder->idList)))
            return false;
    }
    const std::string path = shell::PathFromItemIdList(folder->idList);
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
    const int row = list_->rowCount();
    list_->insertRow(row);
    const QString texts[] = {QString::fromStdString(name), QString::fromStdString(path),
                             ScanCaptionText(folder->includeSubfolders ? IDS_SCAN_YES : IDS_SCAN_NO)};
    for (int column = 0; column < 3; ++column)
        list_->setItem(row, column, new QTableWidgetItem(texts[column]));
    list_->item(row, 0)->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(folder)));
    // The subfolders column writes the folder's third field, the one after its rescan flag.
    list_->SetRowFields(row, &folder->rescan, &folder->includeSubfolders);
    return true;
}

void CScanWiz2Tab1Dlg::RefreshSubfolderTexts()
{
    for (int row = 0; row < list_->rowCount(); ++row)
        if (const ScanSettings::ScanFolder* folder = FolderOfRow(row))
            list_->item(row, 2)->setText(ScanCaptionText(folder->includeSubfolders ? IDS_SCAN_YES : IDS_SCAN_NO));
}

std::vector<ScanSettings::ScanFolder*> CScanWiz2Tab1Dlg::SelectedFolders() const
{
    std::vector<ScanSettings::ScanFolder*> selected;
    for (int row = 0; row < list_->rowCount(); ++row)
        if (list_->selectionModel()->isRowSelected(row, QModelIndex()))
            if (ScanSettings::ScanFolder* folder = FolderOfRow(row))
                selected.push_back(folder);
    return selected;
}

void CScanWiz2Tab1Dlg::UpdateButtons()
{
    const bool selected = list_->selectionModel()->hasSelection();
    EnableDlgItem(this, IDC_SCAN_REMOVE, selected);
    EnableDlgItem(this, IDC_SCAN_PROPERTIES, selected);
}

bool CScanWiz2Tab1Dlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SCAN_ADD:
        OnAddFolders();
        return true;
    case IDC_SCAN_REMOVE:
        OnRemoveFolders();
        return true;
    case IDC_SCAN_PROPERTIES:
        OnProperties();
        return true;
    default:
        return CommandTarget::OnCommand(id);
    }
}

void CScanWiz2Tab1Dlg::OnAddFolders()
{
    FolderChooser chooser;
    {
        std::lock_guard<std::mutex> hold(gSeamLock);
        chooser = gChooser;
    }
    std::vector<std::string> chosen;
    if (chooser) {
        chosen = chooser(this);
    } else {
        CScanWizardAddFoldersDialog dialog(settings_, this, this);
        dialog.DoModal();
    }
    for (const std::string& path : chosen)
        AddChosenFolder(settings_, this, path, this);
    UpdateButtons();
}

void CScanWiz2Tab1Dlg::OnRemoveFolders()
{
    // From the last row up, so that the rows and the table keep the same indices.
    for (int row = list_->rowCount() - 1; row >= 0; --row) {
        if (!list_->selectionModel()->isRowSelected(row, QModelIndex()))
            continue;
        ScanSettings::ScanFolder* folder = FolderOfRow(row);
        list_->removeRow(row);
        for (std::int32_t i = 0; i < settings_.folders.GetCount(); ++i)
            if (settings_.folders[i] == folder) {
                settings_.folders.DeleteAt(i);
                break;
            }
    }
    UpdateButtons();
}

void CScanWiz2Tab1Dlg::OnProperties()
{
    const std::vector<ScanSettings::ScanFolder*> selected = SelectedFolders();
    if (selected.empty())
        return;
    int with = 0;
    for (ScanSettings::ScanFolder* folder : selected)
        with += folder->includeSubfolders ? 1 : 0;
    UINT state = with == 0 ? BST_UNCHECKED : with == static_cast<int>(selected.size()) ? BST_CHECKED : BST_INDETERMINATE;
    SubfolderQuestion question;
    {
        std::lock_guard<std::mutex> hold(gSeamLock);
        question = gQuestion;
    }
    bool ok = false;
    if (question) {
        ok = question(&state);
    } else {
        CScasnFolderPropDlg dialog(state, this);
        ok = dialog.DoModal() == IDOK;
        state = dialog.State();
    }
    if (!ok)
        return;
    for (ScanSettings::ScanFolder* folder : selected) {
        folder->rescan = 0;
        if (state != BST_INDETERMINATE)
            folder->includeSubfolders = state == BST_CHECKED ? 1 : 0;
    }
    RefreshSubfolderTexts();
}

// ---- The folder chooser

namespace {

// The item of the folder among the items shown under open items.
QStandardItem* FindOpenItem(CScanFoldersCtrl& tree, QStandardItem* under, const std::string& path)
{
    for (int row = 0; row < under->rowCount(); ++row) {
        QStandardItem* item = under->child(row);
        DirEntryRefCountPtr entry = tree.GetItemEntry(item);
        if (entry && entry->GetPath() == path)
            return item;
        if (tree.isExpanded(item->index()))
            if (QStandardItem* found = FindOpenItem(tree, item, path))
                return found;
    }
    return nullptr;
}

} // namespace

CScanWizardAddFoldersDialog::CScanWizardAddFoldersDialog(ScanSettings& settings, CScanWiz2Tab1Dlg* list,
                                                         QWidget* parent, const DirEntryRefCountPtr& root)
    : DialogBase(parent), settings_(settings), list_(list)
{
    setWindowTitle(ScanCaptionText(IDS_SCAN_FOLDERS_TITLE));
    auto* browser = dynamic_cast<IViewFilterBrowser*>(settings_.browser);
    CDataManagerContext* context = settings_.browser ? settings_.browser->GetDataContext() : nullptr;
    DirEntryRefCountPtr top = root;
    if (!top && context)
        top = context->GetEntry(kRootFolderPath);
    auto* layout = new QVBoxLayout(this);
    if (top && context) {
        model_ = std::make_unique<DataManager::CFolderTree>(top, context, 0, 0, 0);
        tree_ = std::make_unique<CScanFoldersCtrl>(browser, model_.get(), nullptr, 0, this);
        model_->SetNotifyWindow(tree_->Handle());
        tree_->setMinimumSize(280, 320);
        layout->addWidget(tree_.get());
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = Identified(new QPushButton(QStringLiteral("確定"), this), IDOK);
    auto* cancel = Identified(new QPushButton(QStringLiteral("取消"), this), IDCANCEL);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

CScanWizardAddFoldersDialog::~CScanWizardAddFoldersDialog()
{
    // The model's workers call the tree: it lets go of them before either goes.
    if (tree_)
        tree_->DetachFromModel();
    tree_.reset();
    model_.reset();
}

BOOL CScanWizardAddFoldersDialog::OnInitDialog()
{
    if (!tree_)
        return TRUE;
    tree_->Create();
    // The tree opens where most pictures are: the way down to My Pictures is listed now, and
    // the folder stays in view while the rest of the tree arrives around it.
    CDataManagerContext* context = settings_.browser ? settings_.browser->GetDataContext() : nullptr;
    LPITEMIDLIST pictures = nullptr;
    if (context && GetMyPicturesIDList(&pictures)) {
        const std::string path = shell::PathFromItemIdList(pictures);
        shell::FreeItemIdList(pictures);
        if (DirEntryRefCountPtr entry = context->GetEntry(path); entry && tree_->RevealEntry(entry))
            if (QStandardItem* item = FindOpenItem(*tree_, tree_->Model().invisibleRootItem(), path)) {
                // The caret (not the checked set) starts there; the folder comes to the top
                // once the dialog has its size.
                tree_->SetCaretItem(item);
                QTimer::singleShot(0, tree_.get(), [tree = tree_.get(), index = QPersistentModelIndex(item->index())] {
                    if (index.isValid())
                        tree->ScrollItemToTop(tree->Model().itemFromIndex(index));
                });
            }
    }
    return TRUE;
}

namespace {

bool AnyChecked(CScanFoldersCtrl& tree, QStandardItem* item)
{
    for (int row = 0; row < item->rowCount(); ++row)
        if (tree.IsItemChecked(item->child(row)) || AnyChecked(tree, item->child(row)))
            return true;
    return false;
}

} // namespace

bool CScanWizardAddFoldersDialog::AddCheckedFolders()
{
    if (!tree_)
        return true;
    QStandardItem* top = tree_->Model().invisibleRootItem();
    if (AnyChecked(*tree_, top)) {
        for (int row = 0; row < top->rowCount(); ++row)
            CollectCheckedFolders(*tree_, top->child(row), settings_, list_);
        return true;
    }
    DirEntryRefCountPtr selected = tree_->GetItemEntry(tree_->GetCaretItem());
    return !selected || AddChosenFolder(settings_, list_, selected->GetPath(), this);
}

void CScanWizardAddFoldersDialog::OnOK()
{
    if (AddCheckedFolders())
        DialogBase::OnOK();
}

bool AddChosenFolder(ScanSettings& settings, CScanWiz2Tab1Dlg* list, const std::string& path, QWidget* owner)
{
    CDataManagerContext* context = settings.browser ? settings.browser->GetDataContext() : nullptr;
    if (DirEntryRefCountPtr folder = context ? context->GetEntry(path) : DirEntryRefCountPtr();
        folder && folder->IsExcluded()) {
        ShowExclusionMessage(WindowHandle(owner), IDS_EXCLUDE_ALREADY_EXCLUDED);
        return false;
    }
    LPITEMIDLIST idList = shell::ItemIdListFromPath(path);
    ScanSettings::ScanFolder* added = settings.AddFolder(idList, 1, 0);
    shell::FreeItemIdList(idList);
    if (added && list)
        list->AddFolderToList(added);
    return true;
}

bool IsSubtreeChecked(CScanFoldersCtrl& tree, QStandardItem* item)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        QStandardItem* child = item->child(row);
        if (!tree.IsItemChecked(child) || !IsSubtreeChecked(tree, child))
            return false;
    }
    return true;
}

void CollectCheckedFolders(CScanFoldersCtrl& tree, QStandardItem* item, ScanSettings& settings,
                           CScanWiz2Tab1Dlg* list)
{
    if (!item)
        return;
    bool visitChildren = true;
    if (tree.IsItemChecked(item)) {
        DirEntryRefCountPtr entry = tree.GetItemEntry(item);
        LPITEMIDLIST idList = entry ? shell::ItemIdListFromPath(entry->GetPath()) : nullptr;
        if (idList) {
            const int subfolders = IsSubtreeChecked(tree, item) ? 1 : 0;
            if (ScanSettings::ScanFolder* folder = settings.AddFolder(idList, subfolders, 0))
                if (list)
                    list->AddFolderToList(folder);
            shell::FreeItemIdList(idList);
            visitChildren = subfolders == 0;
        }
    }
    if (visitChildren)
        for (int row = 0; row < item->rowCount(); ++row)
            CollectCheckedFolders(tree, item->child(row), settings, list);
}

// ---- The options tab

CScanWiz2Tab2Dlg::CScanWiz2Tab2Dlg(ScanSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    auto* layout = new QVBoxLayout(this);
    auto box = [&](int id, const char* text, int value) {
        auto* b = Identified(new QCheckBox(QString::fromUtf8(text), this), id);
        b->setChecked(value != 0);
        layout->addWidget(b);
        return b;
    };
    exif_ = box(IDC_SCAN_EXIF, "匯入 EXIF 中繼資料", settings_.importExif);
    archives_ = box(IDC_SCAN_ARCHIVES, "包含壓縮檔的內容", settings_.includeArchives);
    thumbnails_ = box(IDC_SCAN_THUMBNAILS, "將縮圖建立到資料庫中", settings_.buildThumbnails);
    imagesOnly_ = box(IDC_SCAN_IMAGES_ONLY, "只編目影像檔", settings_.imagesOnly);
    layout->addStretch();
}

void CScanWiz2Tab2Dlg::Apply()
{
    settings_.importExif = exif_->isChecked() ? 1 : 0;
    settings_.includeArchives = archives_->isChecked() ? 1 : 0;
    settings_.buildThumbnails = thumbnails_->isChecked() ? 1 : 0;
    settings_.imagesOnly = imagesOnly_->isChecked() ? 1 : 0;
}

// ---- The folder page

CScanPage2::CScanPage2(ScanSettings& settings)
    : CScanPage(settings, IDS_SCAN_FOLDERS_TITLE, IDS_SCAN_FOLDERS_SUBTITLE,
                {{IDC_SCAN_FOLDER_LIST, 4511},
                 {IDC_SCAN_ADD, 4512},
                 {IDC_SCAN_REMOVE, 4513},
                 {IDC_SCAN_PROPERTIES, 4514},
                 {IDC_SCAN_EXIF, 4521},
                 {IDC_SCAN_ARCHIVES, 4522},
                 {IDC_SCAN_THUMBNAILS, 4523},
                 {IDC_SCAN_IMAGES_ONLY, 4524}})
{
    auto* layout = new QVBoxLayout(this);
    tabs_ = Identified(new QTabBar(this), IDC_SCAN_TABS);
    tabs_->addTab(ScanCaptionText(IDS_SCAN_FOLDERS_TAB));
    tabs_->addTab(ScanCaptionText(IDS_SCAN_OPTIONS_TAB));
    stack_ = new QStackedWidget(this);
    tab1_ = new CScanWiz2Tab1Dlg(settings_, stack_);
    tab2_ = new CScanWiz2Tab2Dlg(settings_, stack_);
    stack_->addWidget(tab1_);
    stack_->addWidget(tab2_);
    layout->addWidget(tabs_);
    layout->addWidget(stack_);
    QObject::connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
}

void CScanPage2::SelectTab(int index) { tabs_->setCurrentIndex(index); }

BOOL CScanPage2::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CScanPage2::OnWizardNext()
{
    tab2_->Apply();
    if (settings_.folders.GetCount() == 0) {
        ResourceMessageBox(ScanWizardModule(), IDS_SCAN_NO_FOLDER, MB_OK | MB_ICONWARNING, WindowHandle(this));
        return -1;
    }
    return 0;
}

// ---- The advanced page

CScanAdv::CScanAdv(ScanSettings& settings)
    : CScanPage(settings, IDS_SCAN_ADVANCED_TITLE, IDS_SCAN_ADVANCED_SUBTITLE,
                {{IDC_SCAN_SET_CAPTION, 4531},
                 {IDC_SCAN_SET_AUTHOR, 4532},
                 {IDC_SCAN_SET_NOTES, 4533},
                 {IDC_SCAN_SET_DATE, 4534},
                 {IDC_SCAN_DATE_EXIF, 4535},
                 {IDC_SCAN_DATE_MODIFIED, 4536},
                 {IDC_SCAN_DATE_GIVEN, 4537}})
{
    auto* layout = new QGridLayout(this);
    auto pair = [&](int boxId, const char* text, int editId, int row, QCheckBox** box, QLineEdit** edit) {
        *box = Identified(new QCheckBox(QString::fromUtf8(text), this), boxId);
        *edit = Identified(new QLineEdit(this), editId);
        (*edit)->setEnabled(false);
        layout->addWidget(*box, row, 0);
        layout->addWidget(*edit, row, 1);
        QObject::connect(*box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    };
    pair(IDC_SCAN_SET_CAPTION, "設定標題:", IDC_SCAN_CAPTION_EDIT, 0, &setCaption_, &caption_);
    pair(IDC_SCAN_SET_AUTHOR, "設定作者:", IDC_SCAN_AUTHOR_EDIT, 1, &setAuthor_, &author_);
    pair(IDC_SCAN_SET_NOTES, "設定附註:", IDC_SCAN_NOTES_EDIT, 2, &setNotes_, &notes_);
    setDate_ = Identified(new QCheckBox(QStringLiteral("設定資料庫日期"), this), IDC_SCAN_SET_DATE);
    layout->addWidget(setDate_, 3, 0, 1, 2);
    const char* texts[3] = {"EXIF 日期", "檔案修改日期", "指定的日期:"};
    const int ids[3] = {IDC_SCAN_DATE_EXIF, IDC_SCAN_DATE_MODIFIED, IDC_SCAN_DATE_GIVEN};
    for (int i = 0; i < 3; ++i) {
        radios_[i] = Identified(new QRadioButton(QString::fromUtf8(texts[i]), this), ids[i]);
        layout->addWidget(radios_[i], 4 + i, 0);
        QObject::connect(radios_[i], &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
    }
    picker_ = Identified(new QDateTimeEdit(this), IDC_SCAN_DATE_PICKER);
    layout->addWidget(picker_, 6, 1);
    QObject::connect(setDate_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    setDate_->setChecked(settings_.dateMode != 0);
    radios_[settings_.dateMode > 0 && settings_.dateMode <= 3 ? settings_.dateMode - 1 : 0]->setChecked(true);
    char pattern[128] = {};
    GetLocaleDateTimePattern(pattern, sizeof pattern, true, true);
    if (pattern[0])
        picker_->setDisplayFormat(QString::fromUtf8(pattern));
    const SYSTEMTIME& d = settings_.givenDate;
    picker_->setDateTime(QDateTime(QDate(d.wYear, d.wMonth, d.wDay), QTime(d.wHour, d.wMinute, d.wSecond)));
    UpdateEnabling();
}

void CScanAdv::UpdateEnabling()
{
    caption_->setEnabled(setCaption_->isChecked());
    author_->setEnabled(setAuthor_->isChecked());
    notes_->setEnabled(setNotes_->isChecked());
    const bool date = setDate_->isChecked();
    for (QRadioButton* radio : radios_)
        radio->setEnabled(date);
    picker_->setEnabled(date && radios_[2]->isChecked());
}

BOOL CScanAdv::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CScanAdv::OnWizardNext()
{
    if (caption_->isEnabled())
        settings_.caption = caption_->text().toStdString();
    if (author_->isEnabled())
        settings_.author = author_->text().toStdString();
    if (notes_->isEnabled())
        settings_.notes = notes_->text().toStdString();
    const QDateTime when = picker_->dateTime();
    SYSTEMTIME& d = settings_.givenDate;
    d = SYSTEMTIME{};
    d.wYear = static_cast<WORD>(when.date().year());
    d.wMonth = static_cast<WORD>(when.date().month());
    d.wDay = static_cast<WORD>(when.date().day());
    d.wDayOfWeek = static_cast<WORD>(when.date().dayOfWeek() % 7);
    d.wHour = static_cast<WORD>(when.time().hour());
    d.wMinute = static_cast<WORD>(when.time().minute());
    d.wSecond = static_cast<WORD>(when.time().second());
    int radio = 0;
    for (int i = 0; i < 3; ++i)
        if (radios_[i]->isChecked())
            radio = i;
    settings_.dateMode = setDate_->isChecked() ? radio + 1 : 0;
    return 0;
}

// ---- The folder properties box

CScasnFolderPropDlg::CScasnFolderPropDlg(UINT state, QWidget* parent) : DialogBase(parent), state_(state)
{
    auto* layout = new QVBoxLayout(this);
    box_ = Identified(new QCheckBox(QStringLiteral("包含子資料夾"), this), IDC_SCAN_SUBFOLDERS);
    layout->addWidget(box_);
    auto* buttons = new QHBoxLayout;
    auto* ok = Identified(new QPushButton(QStringLiteral("確定"), this), IDOK);
    auto* cancel = Identified(new QPushButton(QStringLiteral("取消"), this), IDCANCEL);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

BOOL CScasnFolderPropDlg::OnInitDialog()
{
    box_->setTristate(state_ == BST_INDETERMINATE);
    box_->setCheckState(state_ == BST_CHECKED ? Qt::Checked
                        : state_ == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    return TRUE;
}

void CScasnFolderPropDlg::OnOK()
{
    const Qt::CheckState state = box_->checkState();
    state_ = state == Qt::Checked ? BST_CHECKED : state == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    DialogBase::OnOK();
}

// ---- Running it

int RunScanWizard(IBrowser* browser)
{
    COptions* options = browser ? browser->GetOptions() : nullptr;
    QWidget* owner = browser ? WidgetFromHandle(browser->GetFrameWndFromIBrowser()) : nullptr;
    auto settings = std::make_unique<ScanSettings>();
    settings->browser = browser;
    settings->Load(options);
    ScanSettings* state = settings.get();
    auto* sheet = new CScanWizard(ScanWizardText(IDS_SCAN_CAPTION).c_str(), owner, std::move(settings));
    sheet->AddPage(new CScanPage1(*state));
    sheet->AddPage(new CScanPage2(*state));
    sheet->AddPage(new CScanAdv(*state));
    sheet->AddPage(new CScanPage3(*state));
    sheet->DoModal();
    state->SaveFileListValues(options);
    // A scan sent to the background keeps the sheet; its last folder destroys it.
    if (!sheet->InBackground())
        delete sheet;
    return 0;
}
