// The scanning pages of the acquire wizard and their options.

#include "acquire/wizard/TwainPages.h"

#include "acquire/wizard/AcquirePages.h"
#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/DestinationLists.h"
#include "browser/filelist/FileListControl.h"
#include "core/RegKey.h"
#include "datamanager/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "writing/EncodeOptions.h"
#include "writing/ImageWriter.h"
#include "writing/WriterSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kMultiScan = 3465;
constexpr int kSingleFile = 3561;
constexpr int kMultiPageFile = 3678;
constexpr int kFormatList = 3437;
constexpr int kFormatOptions = 3679;
constexpr int kTwainTemplate = 3099;
constexpr int kTwainEditTemplate = 3135;
constexpr int kResetTemplate = 3004;
constexpr int kCounter = 3694;
constexpr int kTwainSubFolder = 3402;
constexpr int kTwainFolder = 3403;
constexpr int kTwainBrowse = 3093;
constexpr int kTwainListPlace = 3577;

constexpr char kEncodePrefix[] = "TwainEncodeParams";
const acquire::DestinationValueNames kTwainDestinationValues = {"TwainNewFolder", "TwainNewFolderMode",
                                                                "TwainWithinFolder"};

PlugInManager* TwainPlugIns()
{
    return GetFolderModelPlugIns().GetManager();
}

std::string CodeText(DWORD code)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        if (const char c = static_cast<char>((code >> (8 * i)) & 0xFF))
            text += c;
    return text;
}

std::string FieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string ReadTwainText(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

} // namespace

// ---- Options

void CTwainWizardOptions::Load(const std::string& keyPath)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    showFirstPage = key.ReadDword("TwainWizardShowFirstPage", 1);
    browseToFiles = key.ReadDword("TwainWizardBrowseToFiles", 1);
    multiScan = key.ReadDword("TwainWizardMultiScan", 0);
    multiPage = key.ReadDword("TwainWizardMultiPage", 0);
    formatSingle = key.ReadDword("TwainWizardOutputFormatS", kTwainFormatJpeg);
    formatMulti = key.ReadDword("TwainWizardOutputFormatM", kTwainFormatTiff);
    scannerName = ReadTwainText(key, "TwainWizardScannerName");
    sequence = key.ReadDword("TwainWizardSequence", 1);
    nameTemplate = ReadTwainText(key, "TwainWizardFilename");
}

void CTwainWizardOptions::Save(const std::string& keyPath) const
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    key.WriteDword("TwainWizardShowFirstPage", showFirstPage);
    key.WriteDword("TwainWizardBrowseToFiles", browseToFiles);
    key.WriteDword("TwainWizardMultiScan", multiScan);
    key.WriteDword("TwainWizardMultiPage", multiPage);
    key.WriteDword("TwainWizardOutputFormatS", formatSingle);
    key.WriteDword("TwainWizardOutputFormatM", formatMulti);
    key.WriteString("TwainWizardScannerName", scannerName.c_str());
    key.WriteDword("TwainWizardSequence", sequence);
    key.WriteString("TwainWizardFilename", nameTemplate.c_str());
}

void* LoadTwainEncodeParams(PlugInManager& manager, const std::string& keyPath, DWORD format)
{
    const EncodeOptionsBlock block =
        LoadEncodeOptions(manager, keyPath.c_str(), kEncodePrefix, format, HKEY_CURRENT_USER);
    if (block.empty())
        return nullptr;
    void* copy = std::malloc(block.size());
    if (copy)
        std::memcpy(copy, block.data(), block.size());
    return copy;
}

int MoveSelectedIndices(std::vector<int>* order, const std::vector<int>& selected, int index)
{
    std::vector<int> moved;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int i = *it;
        if (i < 0 || static_cast<std::size_t>(i) >= order->size())
            continue;
        moved.insert(moved.begin(), (*order)[static_cast<std::size_t>(i)]);
        order->erase(order->begin() + i);
        if (i < index)
            --index;
    }
    index = std::clamp(index, 0, static_cast<int>(order->size()));
    order->insert(order->begin() + index, moved.begin(), moved.end());
    return index;
}

// ---- CTwainFileList

CTwainFileList::CTwainFileList(IBrowser* browser, QWidget* page, const QRect& rect)
    : CFileListControllerBase(browser, 0), page_(page)
{
    SetFixedSizeFetch(true);
    control_ = new FileListControl();
    if (!control_->Create(page, 100, this, true)) {
        delete control_;
        control_ = nullptr;
        return;
    }
    control_->setGeometry(rect);
    SetListCtrl(control_);
}

CTwainFileList::~CTwainFileList()
{
    // The thumbnail thread calls this list's own functions: it ends before they are gone.
    StopFetchThread(INFINITE);
    if (control_) {
        SetListCtrl(nullptr);
        delete control_;
    }
}

std::string CTwainFileList::GetItemTitle(int item)
{
    if (!numbered_)
        return CFileListControllerBase::GetItemTitle(item);
    std::string title = AcquireString(IDS_TWAIN_PAGE_TITLE);
    const std::size_t at = title.find("%d");
    if (at != std::string::npos)
        title.replace(at, 2, std::to_string(item + 1));
    return title;
}

void CTwainFileList::OnSelectionChanged()
{
    if (page_)
        PostMessage(WindowHandle(page_), kSelectionChangedMessage, 0, 0);
}

void CTwainFileList::AddEntries(const CDirRefTable& entries)
{
    AppendEntries(entries);
    if (GetListCtrl())
        GetListCtrl()->Reload(0);
}

void CTwainFileList::CopyEntries(CDirRefTable* out)
{
    GetEntries(*out, true);
}

void CTwainFileList::RedrawItem(int item)
{
    if (control_)
        PostMessage(control_->GetSafeHwnd(), LVM_REDRAWITEMS, static_cast<WPARAM>(item), item);
}

std::vector<int> CTwainFileList::SelectedItems()
{
    std::vector<int> selected;
    CFileListCtrl* list = GetListCtrl();
    for (int i = 0; list && i < GetItemCount(true); ++i)
        if (list->IsItemSelected(i))
            selected.push_back(i);
    return selected;
}

void CTwainFileList::MoveSelectionUpDown(bool up)
{
    const std::vector<int> selected = SelectedItems();
    if (selected.empty())
        return;
    MoveSelectedItems(up ? std::max(0, selected.front() - 1) : std::min(GetItemCount(true), selected.back() + 2));
}

void CTwainFileList::MoveSelectedItems(int index)
{
    CFileListCtrl* list = GetListCtrl();
    const std::vector<int> selected = SelectedItems();
    if (!list || selected.empty())
        return;
    const int focused = list->GetFocusedItem();
    CDirRefTable entries;
    GetEntries(entries, true);
    std::vector<int> order(static_cast<std::size_t>(entries.GetCount()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const int first = MoveSelectedIndices(&order, selected, index);
    CDirRefTable reordered;
    for (int i : order)
        reordered.Add(entries.GetAtOrNull(i));
    SetEntries(reordered);
    list->Reload(0);
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const int at = first + static_cast<int>(k);
        list->SetItemSelected(at, true);
        if (selected[k] == focused) {
            list->SetFocusedItem(at);
            list->SetSelectionMark(at);
        }
    }
}

void CTwainFileList::RemoveSelectedItems()
{
    const std::vector<int> selected = SelectedItems();
    CDirRefTable entries;
    GetEntries(entries, true);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        entries.RemoveAt(*it);
    SetEntries(entries);
    if (GetListCtrl())
        GetListCtrl()->Reload(0);
}

// ---- CTwainModePage

CTwainModePage::CTwainModePage(CTwainWizardOptions* options, std::string keyPath)
    : CAcquirePage(IDD_TWAIN_MODE, IDS_TWAIN_MODE_TITLE, IDS_TWAIN_MODE_SUBTITLE), options_(options),
      keyPath_(std::move(keyPath))
{
    auto* layout = new QGridLayout(this);
    multiScan_ = WithId(new QCheckBox(QString::fromUtf8("掃描多個文件")), kMultiScan);
    single_ =
        WithId(new QRadioButton(QString::fromUtf8("為每一個被掃描的文件分別建立一個圖檔。")), kSingleFile);
    multiPage_ = WithId(
        new QRadioButton(QString::fromUtf8("建立一個包含有全部被掃描的文件之單一的多頁面圖檔。")), kMultiPageFile);
    formats_ = WithId(new QComboBox, kFormatList);
    settings_ = WithId(new QPushButton(QString::fromUtf8("設定值...")), kFormatOptions);
    layout->addWidget(multiScan_, 0, 0, 1, 2);
    layout->addWidget(single_, 1, 0, 1, 2);
    layout->addWidget(multiPage_, 2, 0, 1, 2);
    layout->addWidget(formats_, 3, 0);
    layout->addWidget(settings_, 3, 1);
    layout->setRowStretch(4, 1);
    QObject::connect(multiScan_, &QCheckBox::clicked, this, [this] {
        FillFormats();
        single_->setEnabled(multiScan_->isChecked());
        multiPage_->setEnabled(multiScan_->isChecked());
    });
    QObject::connect(single_, &QRadioButton::clicked, this, [this] { FillFormats(); });
    QObject::connect(multiPage_, &QRadioButton::clicked, this, [this] { FillFormats(); });
    QObject::connect(formats_, &QComboBox::activated, this, [this] { OnSelect(); });
    QObject::connect(settings_, &QPushButton::clicked, this, [this] { OnOptions(); });
}

void CTwainModePage::ReadFormats()
{
    read_ = true;
    multiScan_->setChecked(options_->multiScan != 0);
    (options_->multiPage ? multiPage_ : single_)->setChecked(true);
    PlugInManager* manager = TwainPlugIns();
    if (!manager)
        return;
    Table<IE_PlugIn> encoders;
    manager->GetEncoders(encoders);
    for (std::int32_t i = 0; i < encoders.GetCount(); ++i) {
        CriticalSection& lock = encoders[i]->GetLock();
        lock.Enter();
        int count = 0;
        const IEP_FormatInfoS* formats = encoders[i]->GetFormats(&count);
        for (int f = 0; formats && f < count; ++f) {
            all_.push_back(formats[f]);
            if (formats[f].flags & 2)
                multi_.push_back(formats[f]);
        }
        lock.Leave();
    }
}

bool CTwainModePage::MultiPageMode() const
{
    return multiScan_->isChecked() && !single_->isChecked();
}

void CTwainModePage::FillFormats()
{
    formats_->clear();
    const bool multi = MultiPageMode();
    const std::vector<IEP_FormatInfoS>& table = multi ? multi_ : all_;
    const DWORD current = multi ? options_->formatMulti : options_->formatSingle;
    int selected = 0;
    for (const IEP_FormatInfoS& format : table) {
        const std::string text =
            FieldText(format.longName, sizeof format.longName) + " (" + CodeText(format.formatCode) + ")";
        if (format.formatCode == current)
            selected = formats_->count();
        formats_->addItem(QString::fromStdString(text), QVariant::fromValue(static_cast<uint>(format.formatCode)));
    }
    formats_->setCurrentIndex(formats_->count() ? selected : -1);
    OnSelect();
}

void CTwainModePage::OnSelect()
{
    if (formats_->currentIndex() < 0) {
        settings_->setEnabled(false);
        return;
    }
    const DWORD code = formats_->currentData().toUInt();
    bool hasOptions = false;
    for (const IEP_FormatInfoS& format : all_)
        if (format.formatCode == code)
            hasOptions = (format.flags & 1) != 0;
    settings_->setEnabled(hasOptions);
    (MultiPageMode() ? options_->formatMulti : options_->formatSingle) = code;
}

void CTwainModePage::OnOptions()
{
    PlugInManager* manager = TwainPlugIns();
    if (!manager || formats_->currentIndex() < 0)
        return;
    const DWORD code = formats_->currentData().toUInt();
    IE_PlugIn* encoder = manager->FindEncoderByFormat(code, nullptr);
    if (!encoder)
        return;
    EncodeOptionsBlock block = LoadEncodeOptions(*manager, keyPath_.c_str(), kEncodePrefix, code, HKEY_CURRENT_USER);
    if (block.empty())
        return;
    if (encoder->ShowEncodeParamsDialog(code, WindowHandle(this), block.data()) == 0)
        SaveEncodeOptions(keyPath_.c_str(), kEncodePrefix, code, block, HKEY_CURRENT_USER);
}

BOOL CTwainModePage::OnSetActive()
{
    if (!read_)
        ReadFormats();
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    single_->setEnabled(multiScan_->isChecked());
    multiPage_->setEnabled(multiScan_->isChecked());
    FillFormats();
    return TRUE;
}

LRESULT CTwainModePage::OnWizardNext()
{
    options_->multiPage = single_->isChecked() ? 0 : 1;
    options_->multiScan = multiScan_->isChecked() ? 1 : 0;
    OnSelect();
    return MoveOnTo(IDD_TWAIN_FILENAME);
}

// ---- CTwainFilenamePage

CTwainFilenamePage::CTwainFilenamePage(CTwainWizardOptions* options, std::string keyPath, CDataManagerContext* context)
    : CAcquirePage(IDD_TWAIN_FILENAME, IDS_TWAIN_FILENAME_TITLE, IDS_TWAIN_FILENAME_SUBTITLE), options_(options),
      keyPath_(std::move(keyPath)), context_(context)
{
    auto* layout = new QGridLayout(this);
    template_ = WithId(new QLineEdit, kTwainTemplate);
    auto* edit = WithId(new QPushButton(QString::fromUtf8("編輯(&E)...")), kTwainEditTemplate);
    auto* reset = WithId(new QPushButton(QString::fromUtf8("重設")), kResetTemplate);
    counter_ = WithId(new QSpinBox, kCounter);
    counter_->setRange(0, 999);
    subFolder_ = WithId(new QComboBox, kTwainSubFolder);
    subFolder_->setEditable(true);
    folders_ = WithId(new QComboBox, kTwainFolder);
    auto* browse = WithId(new QPushButton(QString::fromUtf8("瀏覽(&O)...")), kTwainBrowse);
    layout->addWidget(template_, 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(reset, 0, 2);
    layout->addWidget(counter_, 1, 0);
    layout->addWidget(folders_, 2, 0);
    layout->addWidget(browse, 2, 1);
    layout->addWidget(subFolder_, 3, 0);
    layout->setRowStretch(4, 1);
    QObject::connect(edit, &QPushButton::clicked, this, [this] { OnEditTemplate(); });
    QObject::connect(reset, &QPushButton::clicked, this,
                     [this] { template_->setText(QString::fromStdString(acquire::DefaultNameTemplate(context_))); });
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

CTwainFilenamePage::~CTwainFilenamePage()
{
    if (initialised_)
        SaveLists();
}

void CTwainFilenamePage::Initialise()
{
    initialised_ = true;
    const std::string stored = options_->nameTemplate;
    template_->setText(QString::fromStdString(stored.empty() ? acquire::DefaultNameTemplate(context_) : stored));
    counter_->setValue(static_cast<int>(std::min<DWORD>(options_->sequence, 999)));
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath_.c_str());
    acquire::LoadDestinationLists(key, kTwainDestinationValues, subFolder_, folderPaths_);
    ShowFolders(0);
}

void CTwainFilenamePage::ShowFolders(int selected)
{
    acquire::ShowDestinationFolders(folders_, folderPaths_, selected);
}

void CTwainFilenamePage::AddFolder(const std::string& folder, bool atTop)
{
    ShowFolders(acquire::AddRecentFolder(folderPaths_, folder, atTop));
}

void CTwainFilenamePage::OnBrowse()
{
    QFileDialog dialog(this, QString::fromStdString(AcquireString(IDS_CHOOSE_DESTINATION)),
                       folders_->currentData().toString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    std::error_code error;
    const std::filesystem::path chosen =
        std::filesystem::canonical(dialog.selectedFiles().front().toStdString(), error);
    if (!error)
        AddFolder(chosen.string(), true);
}

void CTwainFilenamePage::OnEditTemplate()
{
    CAcquireEditTemplateDlg dialog(context_, this);
    dialog.SetTemplate(template_->text().toStdString());
    if (dialog.DoModal() == IDOK)
        template_->setText(QString::fromStdString(dialog.Template()));
}

BOOL CTwainFilenamePage::OnSetActive()
{
    if (!initialised_)
        Initialise();
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CTwainFilenamePage::OnWizardNext()
{
    std::string destination = folders_->currentData().toString().toStdString();
    const std::string sub = subFolder_->currentText().toStdString();
    bool usable = !destination.empty();
    if (!sub.empty()) {
        // A typed name stays one folder inside the destination.
        usable = usable && acquire::IsValidName(sub) && sub != "." && sub != "..";
        destination += (destination.empty() || destination.back() == '/' ? "" : "/") + sub;
    }
    usable = usable && destination.size() <= acquire::kMaxPathBytes &&
             files::CreateFolders(destination) == ERROR_SUCCESS && acquire::IsFolderWritable(destination);
    if (!usable) {
        std::string text = AcquireString(IDS_TWAIN_CANNOT_CREATE);
        text.replace(text.find("%s"), 2, destination);
        MessageBox(WindowHandle(this), text.c_str(), AcquireString(IDS_ACQUIRE_WIZARD_TITLE).c_str(),
                   MB_OK | MB_ICONERROR);
        return -1;
    }
    destination_ = destination;
    options_->nameTemplate = template_->text().toStdString();
    options_->sequence = static_cast<DWORD>(counter_->value());
    return MoveOnTo(IDD_TWAIN_ORGANIZE);
}

void CTwainFilenamePage::SaveLists()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath_.c_str());
    acquire::SaveDestinationLists(key, kTwainDestinationValues, subFolder_, folders_, folderPaths_);
}

// ---- CTwainOrganizePage

CTwainOrganizePage::CTwainOrganizePage(CTwainWizardOptions* options, std::string keyPath, IBrowser* browser)
    : CAcquirePage(IDD_TWAIN_ORGANIZE, IDS_TWAIN_ORGANIZE_TITLE, IDS_TWAIN_ORGANIZE_SUBTITLE), options_(options),
      keyPath_(std::move(keyPath)), browser_(browser)
{
    auto* layout = new QGridLayout(this);
    place_ = WithId(new QGroupBox, kTwainListPlace);
    place_->setMinimumSize(320, 200);
    up_ = WithId(new QPushButton(QStringLiteral("<<")), ID_MOVE_UP);
    down_ = WithId(new QPushButton(QStringLiteral(">>")), ID_MOVE_DOWN);
    auto* scan = WithId(new QPushButton(QString::fromUtf8("掃描")), ID_SCAN);
    delete_ = WithId(new QPushButton(QString::fromUtf8("刪除")), ID_DELETE);
    layout->addWidget(place_, 0, 0, 1, 4);
    layout->addWidget(up_, 1, 0);
    layout->addWidget(down_, 1, 1);
    layout->addWidget(scan, 1, 2);
    layout->addWidget(delete_, 1, 3);
    for (QPushButton* button : {up_, down_, scan, delete_}) {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(button));
        QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
}

CTwainOrganizePage::~CTwainOrganizePage()
{
    list_.reset();
    if (!temporary_.empty())
        files::RemoveFolderTree(temporary_);
}

std::string CTwainOrganizePage::MakeTemporaryFolder()
{
    if (temporary_.empty()) {
        const std::string runtime = NamedObjectFolder();
        std::string made;
        if (!runtime.empty() && files::MakeTempFolder(runtime, "twain", &made) == ERROR_SUCCESS)
            temporary_ = made;
    }
    return temporary_;
}

void CTwainOrganizePage::SetNextButton()
{
    SetButtons(list_ && list_->GetItemCount(true) > 0 ? DWORD{PSWIZB_NEXT} : DWORD{0});
}

BOOL CTwainOrganizePage::OnSetActive()
{
    if (!list_) {
        list_ = std::make_unique<CTwainFileList>(browser_, place_, place_->contentsRect());
        if (list_->Control())
            place_->setLayout(new QVBoxLayout), place_->layout()->addWidget(list_->Control());
    }
    SetNextButton();
    const bool multiRun = options_->MultiPageRun();
    up_->setVisible(multiRun);
    down_->setVisible(multiRun);
    list_->SetNumberedTitles(options_->multiPage != 0);
    sequence_ = options_->sequence;
    if (!session_)
        return TRUE;
    const DWORD format = multiRun ? options_->formatMulti : options_->formatSingle;
    session_->SetEncoderFormat(format);
    PlugInManager* manager = TwainPlugIns();
    session_->SetEncodeParams(manager ? LoadTwainEncodeParams(*manager, keyPath_, format) : nullptr);
    if (multiRun) {
        session_->SetDestinationFolder(MakeTemporaryFolder());
        session_->SetNameTemplate("Scan ###");
    } else {
        CAcquireWizard* wizard = Wizard();
        session_->SetDestinationFolder(wizard ? wizard->GetDestinationFolder() : std::string());
        session_->SetNameTemplate(options_->nameTemplate);
    }
    session_->SetSequence(sequence_);
    session_->EnableSource();
    UpdateButtons();
    return TRUE;
}

bool CTwainOrganizePage::OnCommand(UINT id)
{
    switch (id) {
    case ID_SCAN:
        if (session_) {
            session_->SetSequence(sequence_);
            session_->EnableSource();
        }
        return true;
    case ID_DELETE:
        DeleteSelected();
        return true;
    case ID_MOVE_UP:
    case ID_MOVE_DOWN:
        if (list_)
            list_->MoveSelectionUpDown(id == ID_MOVE_UP);
        UpdateButtons();
        return true;
    default:
        return CAcquirePage::OnCommand(id);
    }
}

LRESULT CTwainOrganizePage::OnMessage(Message& message)
{
    if (message.message == kSelectionChangedMessage)
        UpdateButtons();
    return 0;
}

void CTwainOrganizePage::UpdateButtons()
{
    const std::vector<int> selected = list_ ? list_->SelectedItems() : std::vector<int>();
    const int count = list_ ? list_->GetItemCount(true) : 0;
    const bool one = selected.size() == 1;
    up_->setEnabled(one && count > 0 && selected.front() > 0);
    down_->setEnabled(one && selected.front() < count - 1);
    delete_->setEnabled(one);
}

void CTwainOrganizePage::DeleteSelected()
{
    if (!list_)
        return;
    for (int item : list_->SelectedItems())
        files::DeleteFile(list_->GetItemPath(item));
    list_->RemoveSelectedItems();
    SetNextButton();
    UpdateButtons();
}

void CTwainOrganizePage::OnSourceClosed(bool)
{
    if (!session_ || !list_)
        return;
    std::vector<std::string> paths;
    session_->TakeSavedFiles(&paths);
    sequence_ = session_->GetSequence();
    CAcquireWizard* wizard = Wizard();
    CDataManagerContext* context = wizard ? wizard->DataContext() : nullptr;
    CDirRefTable entries;
    for (const std::string& path : paths)
        if (DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr())
            entries.Add(entry);
    // Documents kept one file each enter the catalogue now; pages of a multi-page file do not.
    if (options_->multiScan && !options_->multiPage && browser_ && entries.GetCount() > 0)
        browser_->ScanSelectionIntoDatabase(entries, 0);
    list_->AddEntries(entries);
    SetNextButton();
    UpdateButtons();
    if (!options_->multiScan) {
        result_.RemoveAll();
        list_->CopyEntries(&result_);
        options_->sequence += 1;
        if (wizard) {
            wizard->PushPage(IDD_TWAIN_ORGANIZE);
            wizard->ShowFinishPage();
        }
    }
}

// Every page file into one file of the multi-page format, named as single scans are; the page
// files go whatever happens.
bool CTwainOrganizePage::WriteMultiPageFile()
{
    CDirRefTable pages;
    list_->CopyEntries(&pages);
    PlugInManager* manager = TwainPlugIns();
    CAcquireWizard* wizard = Wizard();
    CDataManagerContext* context = wizard ? wizard->DataContext() : nullptr;
    std::string extension, output;
    bool ok = manager && manager->GetEncoderExtension(options_->formatMulti, &extension) &&
              files::MakeTempFile(MakeTemporaryFolder(), "qor", &output, "." + extension) == ERROR_SUCCESS;
    if (ok) {
        std::unique_ptr<void, decltype(&std::free)> params(
            LoadTwainEncodeParams(*manager, keyPath_, options_->formatMulti), &std::free);
        ImageWriter writer(*manager);
        ok = writer.Open(options_->formatMulti, output.c_str(), true) == 0;
        for (std::int32_t i = 0; ok && i < pages.GetCount(); ++i) {
            FileImage image;
            ok = image.Open(*manager, pages.GetAtOrNull(i)->GetPath().c_str()) &&
                 writer.WriteImage(i, 1, image.Get(), params.get(), nullptr, nullptr) == 0;
        }
        ok = writer.IsOpen() && writer.Close(nullptr, nullptr, !ok) == 0 && ok;
    }
    if (ok) {
        DirEntryRefCountPtr entry = context ? context->GetEntry(output) : DirEntryRefCountPtr();
        std::string name;
        acquire::ExpandNameTemplate(context, options_->nameTemplate, &name, entry, options_->sequence);
        if (name.empty() || name == " ")
            name = acquire::NowFileName();
        name = acquire::FitName(name, "." + extension);
        std::string target = (wizard ? wizard->GetDestinationFolder() : std::string()) + "/" + name + "." + extension;
        int remembered = -1, cancel = 0, skip = 0;
        ok = !name.empty() && acquire::ResolveNameConflict(
                                  &remembered, &target,
                                  [this] {
                                      CAcquireDuplicateNameDlg dialog(this);
                                      return dialog.DoModal() == IDOK ? dialog.Choice() : -1;
                                  },
                                  &cancel, &skip);
        if (ok && !skip) {
            files::TransferOptions move;
            move.overwrite = std::filesystem::exists(target);
            ok = files::MovePath(output, target, move) == ERROR_SUCCESS;
            result_.RemoveAll();
            if (DirEntryRefCountPtr filed = ok && context ? context->GetEntry(target) : DirEntryRefCountPtr())
                result_.Add(filed);
        }
    }
    if (!output.empty() && std::filesystem::exists(output))
        files::DeleteFile(output);
    for (std::int32_t i = 0; i < pages.GetCount(); ++i)
        files::DeleteFile(pages.GetAtOrNull(i)->GetPath());
    options_->sequence += 1;
    return ok;
}

LRESULT CTwainOrganizePage::OnWizardNext()
{
    if (options_->MultiPageRun() && list_) {
        WriteMultiPageFile();
    } else {
        result_.RemoveAll();
        if (list_)
            list_->CopyEntries(&result_);
        options_->sequence = static_cast<DWORD>(sequence_);
    }
    return MoveOnTo(IDD_ACQUIRE_FINISH);
}
