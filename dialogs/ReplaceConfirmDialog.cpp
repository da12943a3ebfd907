#include "dialogs/ReplaceConfirmDialog.h"

#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/PathUtils.h"
#include "model/DirEntry.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/resources/Resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace {

enum : UINT {
    IDS_CANNOT_RENAME = 1109,
    IDS_NAME_HAS_BAD_CHARACTERS = 1119,
    IDS_NAME_EXISTS = 1137,
    IDS_NAME_EMPTY = 1142,
    IDS_TARGET_LARGER_PICTURE = 1143,
    IDS_TARGET_BIGGER = 1144,
    IDS_TARGET_NEWER = 1145,
    IDS_SAME_PICTURES = 1146,
    IDS_SAME_FILES = 1147,
    IDS_METADATA_DIFFERS = 1148,
    IDS_PAGE_METADATA_DIFFERS = 1149,
    IDS_PAGE_TAG_DIFFERS = 1150,
    IDS_TAG_DIFFERS = 1151,
    IDS_SIZE_AND_DATE = 1152,
    IDS_SOURCE_LARGER_PICTURE = 1153,
    IDS_PICTURE_TYPES_DIFFER = 1156,
    IDS_SOURCE_BIGGER = 1154,
    IDS_SOURCE_NEWER = 1155,
};

const StringResource kStrings[] = {
    {IDS_CANNOT_RENAME, "不能對物件進行更名。"},
    {IDS_NAME_HAS_BAD_CHARACTERS, "檔名不能包含下列字元:\n\\ / : * ? \" < > |"},
    {IDS_NAME_EXISTS, "指定的檔名已經存在。"},
    {IDS_NAME_EMPTY, "Lumvex 不能更名此檔案, 您必須輸入一個檔名。"},
    {IDS_TARGET_LARGER_PICTURE, "目的地圖檔的尺寸更大。"},
    {IDS_TARGET_BIGGER, "目的地檔案更大。"},
    {IDS_TARGET_NEWER, "目的地檔案較新。"},
    {IDS_SAME_PICTURES, "目的地圖像和來源圖像的內容相同。"},
    {IDS_SAME_FILES, "目的地檔案和來源檔案的內容相同。"},
    {IDS_METADATA_DIFFERS, "元資料不相同。"},
    {IDS_PAGE_METADATA_DIFFERS, "第 %d 頁的元資料不相同。"},
    {IDS_PAGE_TAG_DIFFERS, "第 %d 頁面上的%d元資料標記不相同。"},
    {IDS_TAG_DIFFERS, "%d 元資料標記不相同。"},
    {IDS_SIZE_AND_DATE, "%s 位元組, %s"},
    {IDS_SOURCE_LARGER_PICTURE, "來源圖檔的尺寸更大。"},
    {IDS_PICTURE_TYPES_DIFFER, "圖檔類型不相同。"},
    {IDS_SOURCE_BIGGER, "來源檔案更大。"},
    {IDS_SOURCE_NEWER, "來源檔案較新"},
};

HINSTANCE ReplaceModule()
{
    static HINSTANCE module = RegisterStringTable("LumvexReplace", kStrings, std::size(kStrings));
    return module;
}

std::string Text(UINT id)
{
    const char* text = FindResourceString(ReplaceModule(), id);
    return text ? text : "";
}

constexpr char kCaption[] = "確認檔案替代";
constexpr int kMaxNewName = 80;
constexpr char kBadNameCharacters[] = "\\/:*?\"<>|";
constexpr char kGreen[] = "#00ff00";
constexpr char kRed[] = "#ff0000";

struct FileFacts {
    bool found = false;
    long long size = 0;
    long long modified = 0; // seconds
};

FileFacts Facts(const std::string& path)
{
    FileFacts facts;
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        facts.found = true;
        facts.size = status.st_size;
        facts.modified = status.st_mtim.tv_sec;
    }
    return facts;
}

std::string FactsLine(const FileFacts& facts)
{
    const QLocale locale;
    const QString size = locale.toString(facts.size);
    const QString when = locale.toString(QDateTime::fromSecsSinceEpoch(facts.modified), QLocale::ShortFormat);
    QString line = QString::fromUtf8(Text(IDS_SIZE_AND_DATE).c_str());
    line.replace(line.indexOf("%s"), 2, size);
    line.replace(line.indexOf("%s"), 2, when);
    return line.toStdString();
}

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QLabel* AddLabel(QWidget* dialog, QGridLayout* grid, int id, int row, int column)
{
    auto* label = new QLabel(dialog);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetDlgCtrlID(label, id);
    grid->addWidget(label, row, column);
    return label;
}

QPushButton* AddButton(QWidget* dialog, QLayout* layout, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), dialog);
    SetDlgCtrlID(button, id);
    layout->addWidget(button);
    return button;
}

constexpr char kCyan[] = "#00ffff";
// Tags are compared by their text form as far as the system's buffer held it.
constexpr std::size_t kTagTextLimit = 259;
constexpr int kMaxComparedPages = 99;
constexpr int kMaxComparedTags = 99;

std::string Formatted(UINT id, int first, int second = 0)
{
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, Text(id).c_str(), first, second);
    return buffer;
}

std::string MetadataDifference(const ReplacePictureFacts& existing, const ReplacePictureFacts& incoming)
{
    const int pages = std::min(existing.pages, incoming.pages);
    if (pages < 1 || pages > kMaxComparedPages)
        return {};
    auto has = [](const ReplacePictureFacts& facts, int page) {
        return page < static_cast<int>(facts.pageHasMetadata.size()) && facts.pageHasMetadata[page];
    };
    auto tags = [](const ReplacePictureFacts& facts, int page) -> const std::vector<std::string>& {
        static const std::vector<std::string> none;
        return page < static_cast<int>(facts.pageTags.size()) ? facts.pageTags[page] : none;
    };
    for (int page = 0; page < pages; ++page) {
        const std::vector<std::string>& a = tags(existing, page);
        const std::vector<std::string>& b = tags(incoming, page);
        if (has(existing, page) != has(incoming, page) || a.size() != b.size())
            return page == 0 ? Text(IDS_METADATA_DIFFERS) : Formatted(IDS_PAGE_METADATA_DIFFERS, page + 1);
        const int count = static_cast<int>(a.size());
        if (count < 2 || count > kMaxComparedTags)
            continue;
        for (int tag = 0; tag < count; ++tag)
            if (a[tag].substr(0, kTagTextLimit) != b[tag].substr(0, kTagTextLimit))
                return page == 0 ? Formatted(IDS_TAG_DIFFERS, tag + 1)
                                 : Formatted(IDS_PAGE_TAG_DIFFERS, page + 1, tag + 1);
    }
    return {};
}

} // namespace

PictureDifference ComparePictures(const ReplacePictureFacts& existing, const ReplacePictureFacts& incoming)
{
    PictureDifference difference;
    if (existing.format != incoming.format || existing.bitsPerPixel != incoming.bitsPerPixel ||
        existing.pages != incoming.pages) {
        difference.type = Text(IDS_PICTURE_TYPES_DIFFER);
        difference.descriptionColour = kGreen;
    }
    const bool sameSize = existing.width == incoming.width && existing.height == incoming.height;
    if (!sameSize) {
        const bool existingCovers = existing.width >= incoming.width && existing.height >= incoming.height;
        difference.dimensionsOrMetadata = Text(existingCovers ? IDS_TARGET_LARGER_PICTURE : IDS_SOURCE_LARGER_PICTURE);
        difference.descriptionColour = kCyan;
    } else {
        difference.dimensionsOrMetadata = MetadataDifference(existing, incoming);
    }
    return difference;
}

int ConfirmFileReplace(HWND owner, DataManager::ReplaceConfirmRequest& request)
{
    CReplaceConfirmDlg dialog(WidgetFromHandle(owner), request);
    const int answer = dialog.DoModal();
    return answer;
}

CReplaceConfirmDlg::CReplaceConfirmDlg(QWidget* parent, DataManager::ReplaceConfirmRequest& request)
    : DialogBase(parent), request_(request)
{
    existingPath_ = request.target + "/" + request.fileName;
    sourcePath_ = request.source ? request.source->GetPath() : std::string();
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    AddLabel(this, grid, IDC_REPLACE_EXISTING_FOLDER, 0, 0);
    AddLabel(this, grid, IDC_REPLACE_EXISTING_NAME, 1, 0);
    AddLabel(this, grid, IDC_REPLACE_EXISTING_FACTS, 2, 0);
    AddLabel(this, grid, IDC_REPLACE_INCOMING_FOLDER, 0, 1);
    AddLabel(this, grid, IDC_REPLACE_INCOMING_NAME, 1, 1);
    AddLabel(this, grid, IDC_REPLACE_INCOMING_FACTS, 2, 1);
    auto* deletes = new QHBoxLayout;
    layout->addLayout(deletes);
    AddButton(this, deletes, IDC_REPLACE_DELETE_EXISTING, "刪除");
    AddButton(this, deletes, IDC_REPLACE_DELETE_INCOMING, "刪除");
    auto* rename = new QHBoxLayout;
    layout->addLayout(rename);
    AddButton(this, rename, IDC_REPLACE_RENAME, "更名");
    newName_ = new QLineEdit(this);
    newName_->setMaxLength(kMaxNewName);
    SetDlgCtrlID(newName_, IDC_REPLACE_RENAME_NAME);
    rename->addWidget(newName_);
    auto* difference = new QLabel(this);
    SetDlgCtrlID(difference, IDC_REPLACE_DIFFERENCE);
    layout->addWidget(difference);
    applyToAll_ = new QCheckBox(QString::fromUtf8("套用至全部"), this);
    SetDlgCtrlID(applyToAll_, IDC_REPLACE_APPLY_TO_ALL);
    layout->addWidget(applyToAll_);
    // The new name is made for each file when the answer goes to all of them.
    QObject::connect(applyToAll_, &QCheckBox::toggled, newName_, [this](bool on) { newName_->setEnabled(!on); });
    auto* answers = new QHBoxLayout;
    layout->addLayout(answers);
    QPushButton* replace = AddButton(this, answers, DataManager::kReplaceFile, "取代");
    replace->setDefault(true);
    AddButton(this, answers, DataManager::kSkipFile, "略過");
    AddButton(this, answers, IDCANCEL, "取消");
}

BOOL CReplaceConfirmDlg::OnInitDialog()
{
    DialogBase::OnInitDialog();
    SetDlgItemText(this, IDC_REPLACE_EXISTING_FOLDER, FolderPart(existingPath_).c_str());
    SetDlgItemText(this, IDC_REPLACE_EXISTING_NAME, NamePart(existingPath_).c_str());
    SetDlgItemText(this, IDC_REPLACE_INCOMING_FOLDER, FolderPart(sourcePath_).c_str());
    SetDlgItemText(this, IDC_REPLACE_INCOMING_NAME, NamePart(sourcePath_).c_str());
    newName_->setText(QString::fromStdString(NamePart(existingPath_)));
    FillComparison();
    EnableDlgItem(this, IDC_REPLACE_DELETE_INCOMING, request_.source && request_.source->CanDelete());
    if (QWidget* replace = Item(DataManager::kReplaceFile))
        replace->setFocus();
    return TRUE;
}

void CReplaceConfirmDlg::FillComparison()
{
    const FileFacts existing = Facts(existingPath_);
    const FileFacts incoming = Facts(sourcePath_);
    SetDlgItemText(this, IDC_REPLACE_EXISTING_FACTS, FactsLine(existing).c_str());
    SetDlgItemText(this, IDC_REPLACE_INCOMING_FACTS, FactsLine(incoming).c_str());
    std::string text;
    if (incoming.size != existing.size) {
        text += Text(incoming.size > existing.size ? IDS_SOURCE_BIGGER : IDS_TARGET_BIGGER) + " ";
        factsColour_ = kGreen;
    }
    if (incoming.modified != existing.modified) {
        text += Text(incoming.modified > existing.modified ? IDS_SOURCE_NEWER : IDS_TARGET_NEWER) + " ";
        factsColour_ = kRed;
    }
    if (text.empty())
        text = Text(IDS_SAME_FILES);
    SetDlgItemText(this, IDC_REPLACE_DIFFERENCE, text.c_str());
    for (int id : {IDC_REPLACE_EXISTING_FACTS, IDC_REPLACE_INCOMING_FACTS})
        if (QWidget* line = Item(id); line && !factsColour_.empty())
            line->setStyleSheet(QString("color: %1").arg(QString::fromLatin1(factsColour_.c_str())));
}

std::string CReplaceConfirmDlg::DifferenceText() const
{
    return GetDlgItemText(const_cast<CReplaceConfirmDlg*>(this), IDC_REPLACE_DIFFERENCE);
}

bool CReplaceConfirmDlg::OnCommand(UINT id)
{
    switch (id) {
    case DataManager::kReplaceFile:
    case DataManager::kSkipFile:
        if (request_.applyToAll)
            *request_.applyToAll = applyToAll_->isChecked() ? 1 : 0;
        EndDialog(static_cast<int>(id));
        return true;
    case IDC_REPLACE_RENAME:
        Rename();
        return true;
    case IDC_REPLACE_DELETE_EXISTING:
    case IDC_REPLACE_DELETE_INCOMING:
        Delete(id == IDC_REPLACE_DELETE_INCOMING);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CReplaceConfirmDlg::Rename()
{
    char separator = '_';
    if (request_.options) {
        LockHolder<CFileOperationOptions> operations(request_.options->GetFileOperationOptions());
        if (operations.Get() && operations->renameSeparator > 0 && operations->renameSeparator < 128)
            separator = static_cast<char>(operations->renameSeparator);
    }
    if (applyToAll_->isChecked()) {
        std::vector<char> unique(MAX_PATH + 1, '\0');
        if (!MakeUniqueFileName(existingPath_.c_str(), unique.data(), separator, false))
            return;
        request_.target = unique.data();
        if (request_.applyToAll)
            *request_.applyToAll = 1;
        EndDialog(DataManager::kRenameFile);
        return;
    }
    const std::string name = newName_->text().toStdString();
    UINT refusal = 0;
    UINT icon = MB_ICONWARNING;
    if (name.empty()) {
        refusal = IDS_NAME_EMPTY;
    } else if (name.find_first_of(kBadNameCharacters) != std::string::npos || name == "." || name == "..") {
        refusal = IDS_NAME_HAS_BAD_CHARACTERS;
        icon = MB_ICONERROR;
    } else if (Facts(request_.target + "/" + name).found) {
        refusal = IDS_NAME_EXISTS;
    }
    if (refusal) {
        MessageBox(WindowHandle(this), Text(refusal).c_str(), Text(IDS_CANNOT_RENAME).c_str(), MB_OK | icon);
        newName_->setFocus();
        newName_->selectAll();
        return;
    }
    request_.target += "/" + name;
    if (request_.applyToAll)
        *request_.applyToAll = 0;
    EndDialog(DataManager::kRenameFile);
}

void CReplaceConfirmDlg::Delete(bool incoming)
{
    ::CDataManagerContext* context = request_.context;
    const std::string path = incoming ? sourcePath_ : existingPath_;
    DirEntryRefCountPtr entry = incoming ? request_.source : (context ? context->GetEntry(path) : DirEntryRefCountPtr());
    DirEntryRefCountPtr parent = context ? context->GetEntry(FolderPart(path)) : DirEntryRefCountPtr();
    RefCountPtr<CVirtualFolder> folder;
    if (parent)
        parent->OpenAsFolder(folder);
    if (!entry || !folder)
        return;
    FileOperationRequest deletion;
    deletion.owner = WindowHandle(this);
    deletion.operation = FILEOP_DELETE;
    deletion.entries = std::make_unique<CDirRefTable>();
    deletion.entries->Add(entry);
    deletion.target = folder;
    if (request_.options) {
        LockHolder<CFileOperationOptions> operations(request_.options->GetFileOperationOptions());
        if (!operations->useRecycleBin)
            deletion.flags |= FILEOP_PERMANENT;
        const bool ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        if (ctrl || !operations->confirmDelete) {
            deletion.flags |= FILEOP_NO_CONFIRM_FILES;
            if (!operations->confirmDirectoryDelete)
                deletion.flags |= FILEOP_NO_CONFIRM_FOLDERS;
            if (!operations->confirmReadOnly)
                deletion.flags |= FILEOP_NO_CONFIRM_READONLY;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = 0;
    context->RunFileOperation(&deletion, false, &result);
    QApplication::restoreOverrideCursor();
    if (!Facts(path).found)
        EndDialog(DataManager::kSkipFile);
}
