#include "dialogs/ReplaceConfirmDialog.h"

#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/PathUtils.h"
#include "core/ProgramHelp.h"
#include "dialogs/ReplacePreviews.h"
#include "model/DirEntry.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/LanguageCheck.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageClipboard.h"
#include "plugins/host/PageData.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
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

const StringResource kReplaceConfirmStrings[] = {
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
    {ID_REPLACE_WHOLE_PICTURES, "顯示整圖"},
    {ID_REPLACE_NO_PICTURES, "無圖檔"},
    {ID_REPLACE_SCROLL_UNISON, "同步捲動"},
    {ID_REPLACE_THUMBNAILS, "顯示縮圖"},
};

enum : UINT {
    IDI_REPLACE_VIEW_OPTIONS = 321,
    IDI_REPLACE_ZOOM_IN = 322,
    IDI_REPLACE_ZOOM_OUT = 323,
    IDI_REPLACE_FIT = 324,
};

// The view buttons' glyph where the desktop's theme has no icon of that name.
QImage ViewButtonGlyph(UINT id)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    switch (id) {
    case IDI_REPLACE_ZOOM_IN:
        painter.drawLine(8, 3, 8, 13);
        [[fallthrough]];
    case IDI_REPLACE_ZOOM_OUT:
        painter.drawLine(3, 8, 13, 8);
        break;
    case IDI_REPLACE_FIT:
        painter.drawRect(3, 3, 10, 10);
        break;
    default:
        for (int x : {3, 8, 13})
            painter.drawPoint(x, 8);
        break;
    }
    return image;
}

HINSTANCE ReplaceModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance =
            RegisterStringTable("LumvexReplace", kReplaceConfirmStrings, std::size(kReplaceConfirmStrings));
        const std::pair<UINT, const char*> icons[] = {{IDI_REPLACE_VIEW_OPTIONS, "view-more"},
                                                      {IDI_REPLACE_ZOOM_IN, "zoom-in"},
                                                      {IDI_REPLACE_ZOOM_OUT, "zoom-out"},
                                                      {IDI_REPLACE_FIT, "zoom-fit-best"}};
        for (const auto& [id, theme] : icons)
            RegisterIconGroup(instance, id, {ViewButtonGlyph(id)}, theme);
        return instance;
    }();
    return module;
}

std::string Text(UINT id)
{
    const char* text = FindResourceString(ReplaceModule(), id);
    return text ? text : "";
}

constexpr char kReplaceConfirmCaption[] = "確認檔案替代";
// Both forms: the controls 220 lacks are simply never found.
constexpr ControlHelpTopic kHelpTopics[] = {
    {IDC_REPLACE_EXISTING_FOLDER, IDH_REPLACE_EXISTING_FILE},
    {IDC_REPLACE_EXISTING_NAME, IDH_REPLACE_EXISTING_FILE},
    {IDC_REPLACE_INCOMING_FOLDER, IDH_REPLACE_INCOMING_FILE},
    {IDC_REPLACE_INCOMING_NAME, IDH_REPLACE_INCOMING_FILE},
    {IDC_REPLACE_EXISTING_FACTS, IDH_REPLACE_FACTS},
    {IDC_REPLACE_INCOMING_FACTS, IDH_REPLACE_FACTS},
    {IDC_REPLACE_EXISTING_PICTURE, IDH_REPLACE_PICTURE_FACTS},
    {IDC_REPLACE_INCOMING_PICTURE, IDH_REPLACE_PICTURE_FACTS},
    {IDC_REPLACE_EXISTING_FRAME, IDH_REPLACE_PREVIEW},
    {IDC_REPLACE_INCOMING_FRAME, IDH_REPLACE_PREVIEW},
    {IDC_REPLACE_DELETE_EXISTING, IDH_REPLACE_DELETE_EXISTING},
    {IDC_REPLACE_DELETE_INCOMING, IDH_REPLACE_DELETE_INCOMING},
    {IDC_REPLACE_RENAME, IDH_REPLACE_RENAME},
    {IDC_REPLACE_RENAME_NAME, IDH_REPLACE_RENAME},
    {IDC_REPLACE_ZOOM_OUT, IDH_REPLACE_ZOOM},
    {IDC_REPLACE_ZOOM_IN, IDH_REPLACE_ZOOM},
    {IDC_REPLACE_FIT, IDH_REPLACE_ZOOM},
    {IDC_REPLACE_VIEW_OPTIONS, IDH_REPLACE_VIEW_OPTIONS},
    {IDC_REPLACE_DIFFERENCE, IDH_REPLACE_DIFFERENCE},
    {IDC_REPLACE_APPLY_TO_ALL, IDH_REPLACE_APPLY_TO_ALL},
    {DataManager::kReplaceFile, IDH_REPLACE_REPLACE},
    {DataManager::kSkipFile, IDH_REPLACE_SKIP},
    {IDCANCEL, IDH_REPLACE_CANCEL},
};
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

std::string ReplacedFolderPart(const std::string& path)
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

constexpr double kZoomStep = 1.4142135623730951;
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 100.0;
// The previews start loading a moment after the dialog shows, so that it appears at once.
constexpr int kPreviewDelayMs = 30;
// What the previews send when a load ends.
constexpr UINT kPreviewNotify = 1123;

// The picture at path when a decoder takes it, else null.
std::unique_ptr<Image> OpenPicture(const std::string& path)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (!manager || path.empty())
        return nullptr;
    auto image = std::make_unique<Image>(*manager, path.c_str());
    if (image->Open() != 0 || image->GetPageCount() <= 0)
        return nullptr;
    return image;
}

// A tag's text form: its number, type and value bytes.
std::string TagText(const MetadataItem& item)
{
    std::string text = std::to_string(item.tag) + ":" + std::to_string(item.type) + ":";
    text.append(item.value.begin(), item.value.end());
    return text;
}

ReplacePictureFacts PictureFacts(Image& image)
{
    ReplacePictureFacts facts;
    facts.format = image.GetFormatCode();
    facts.width = image.GetPageWidth(0);
    facts.height = image.GetPageHeight(0);
    facts.bitsPerPixel = image.GetPageBitsPerPixel(0);
    facts.pages = image.GetPageCount();
    for (int page = 0; page < std::min(facts.pages, kMaxComparedPages); ++page) {
        const Metadata* metadata = image.GetPageMetadata(page);
        facts.pageHasMetadata.push_back(metadata && metadata->GetCount() > 0);
        std::vector<std::string> tags;
        for (int i = 0; metadata && i < metadata->GetCount(); ++i)
            if (const MetadataItem* item = metadata->GetItem(i))
                tags.push_back(TagText(*item));
        facts.pageTags.push_back(std::move(tags));
    }
    return facts;
}

// Format, size, depth and pages; the name is shown beside it already.
std::string PictureLine(Image& image)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    return BuildImageInfoText(*manager, nullptr, image.GetFormatCode(), image.GetPageWidth(0), image.GetPageHeight(0),
                              image.GetPageBitsPerPixel(0), image.GetPageCount(), false, false, true);
}

void Colour(QWidget* dialog, int id, const std::string& colour)
{
    if (QWidget* line = GetDlgItem(dialog, id); line && !colour.empty())
        line->setStyleSheet(QString("color: %1").arg(QString::fromLatin1(colour.c_str())));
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
    : DialogBase(parent), request_(request), source_(request.source)
{
    existingPath_ = request.target + "/" + request.fileName;
    sourcePath_ = source_ ? source_->GetPath() : std::string();
    UseExtractedMember();
    existingImage_ = OpenPicture(existingPath_);
    incomingImage_ = OpenPicture(sourcePath_);
    if (existingImage_ || incomingImage_)
        form_ = IDD_REPLACE_CONFIRM_PICTURES;
    setWindowTitle(QString::fromUtf8(kReplaceConfirmCaption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    AddLabel(this, grid, IDC_REPLACE_EXISTING_FOLDER, 0, 0);
    AddLabel(this, grid, IDC_REPLACE_EXISTING_NAME, 1, 0);
    AddLabel(this, grid, IDC_REPLACE_EXISTING_FACTS, 2, 0);
    AddLabel(this, grid, IDC_REPLACE_INCOMING_FOLDER, 0, 1);
    AddLabel(this, grid, IDC_REPLACE_INCOMING_NAME, 1, 1);
    AddLabel(this, grid, IDC_REPLACE_INCOMING_FACTS, 2, 1);
    if (form_ == IDD_REPLACE_CONFIRM_PICTURES) {
        AddLabel(this, grid, IDC_REPLACE_EXISTING_PICTURE, 3, 0);
        AddLabel(this, grid, IDC_REPLACE_INCOMING_PICTURE, 3, 1);
        existingFrame_ = new QWidget(this);
        incomingFrame_ = new QWidget(this);
        SetDlgCtrlID(existingFrame_, IDC_REPLACE_EXISTING_FRAME);
        SetDlgCtrlID(incomingFrame_, IDC_REPLACE_INCOMING_FRAME);
        for (QWidget* frame : {existingFrame_, incomingFrame_})
            frame->setMinimumSize(200, 160);
        grid->addWidget(existingFrame_, 4, 0);
        grid->addWidget(incomingFrame_, 4, 1);
        auto* views = new QHBoxLayout;
        layout->addLayout(views);
        const std::pair<int, UINT> buttons[] = {{IDC_REPLACE_ZOOM_OUT, IDI_REPLACE_ZOOM_OUT},
                                                {IDC_REPLACE_ZOOM_IN, IDI_REPLACE_ZOOM_IN},
                                                {IDC_REPLACE_FIT, IDI_REPLACE_FIT},
                                                {IDC_REPLACE_VIEW_OPTIONS, IDI_REPLACE_VIEW_OPTIONS}};
        for (const auto& [id, icon] : buttons)
            AddButton(this, views, id, "")
                ->setIcon(QIcon(QPixmap::fromImage(LoadIconImage(ReplaceModule(), icon, 16, 16))));
    }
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
    ConnectHelpButton(AddButton(this, answers, IDHELP, "說明"), IDH_REPLACE_CONFIRM);
    ControlHelp(this, kHelpTopics, IDH_REPLACE_CONFIRM);
    // Enter in the name field renames instead of replacing.
    newName_->installEventFilter(this);
}

void CReplaceConfirmDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The dialog's bare face has no pop-up topic of its own.
    const QWidget* control = childAt(event->pos());
    if (const int topic = control ? FindControlHelpTopic(control, kHelpTopics) : 0)
        OpenProgramHelp(topic);
    event->accept();
}

bool CReplaceConfirmDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == newName_ && event->type() == QEvent::FocusIn) {
        if (auto* rename = qobject_cast<QPushButton*>(Item(IDC_REPLACE_RENAME)))
            rename->setDefault(true);
    }
    return DialogBase::eventFilter(watched, event);
}

BOOL CReplaceConfirmDlg::OnInitDialog()
{
    DialogBase::OnInitDialog();
    // Names, folders and the decoders' descriptions of the pictures are shown as they are.
    for (int id : {IDC_REPLACE_EXISTING_FOLDER, IDC_REPLACE_EXISTING_NAME, IDC_REPLACE_INCOMING_FOLDER,
                   IDC_REPLACE_INCOMING_NAME, IDC_REPLACE_EXISTING_PICTURE, IDC_REPLACE_INCOMING_PICTURE})
        if (QWidget* line = GetDlgItem(this, id))
            line->setProperty(kShowsOutsideText, true);
    SetDlgItemText(this, IDC_REPLACE_EXISTING_FOLDER, ReplacedFolderPart(existingPath_).c_str());
    SetDlgItemText(this, IDC_REPLACE_EXISTING_NAME, NamePart(existingPath_).c_str());
    SetDlgItemText(this, IDC_REPLACE_INCOMING_FOLDER, ReplacedFolderPart(sourcePath_).c_str());
    SetDlgItemText(this, IDC_REPLACE_INCOMING_NAME, NamePart(sourcePath_).c_str());
    newName_->setText(QString::fromStdString(NamePart(existingPath_)));
    FillComparison();
    EnableDlgItem(this, IDC_REPLACE_DELETE_INCOMING, source_ && source_->CanDelete());
    if (form_ == IDD_REPLACE_CONFIRM_PICTURES)
        CreatePreviews();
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
    text += ComparePictureDescriptions();
    const bool bothPictures = form_ == IDD_REPLACE_CONFIRM_PICTURES && existingImage_ && incomingImage_;
    if (text.empty())
        text = Text(bothPictures ? IDS_SAME_PICTURES : IDS_SAME_FILES);
    SetDlgItemText(this, IDC_REPLACE_DIFFERENCE, text.c_str());
    for (int id : {IDC_REPLACE_EXISTING_FACTS, IDC_REPLACE_INCOMING_FACTS})
        if (QWidget* line = Item(id); line && !factsColour_.empty())
            line->setStyleSheet(QString("color: %1").arg(QString::fromLatin1(factsColour_.c_str())));
}

void CReplaceConfirmDlg::UseExtractedMember()
{
    // An archive member has no file of its own: it is shown, compared and deleted as the file
    // its archive extracts it to.
    if (!source_)
        return;
    RefCountPtr<CVirtualFolder> folder = source_->GetFolder();
    std::string extracted;
    if (!folder || !folder->IsArchiveFolder() || !source_->GetDisplayName(extracted, 1) || extracted.empty())
        return;
    sourcePath_ = extracted;
    if (request_.context)
        if (DirEntryRefCountPtr entry = request_.context->GetEntry(extracted))
            source_ = entry;
}

std::string CReplaceConfirmDlg::ComparePictureDescriptions()
{
    if (form_ != IDD_REPLACE_CONFIRM_PICTURES)
        return {};
    if (existingImage_)
        SetDlgItemText(this, IDC_REPLACE_EXISTING_PICTURE, PictureLine(*existingImage_).c_str());
    if (incomingImage_)
        SetDlgItemText(this, IDC_REPLACE_INCOMING_PICTURE, PictureLine(*incomingImage_).c_str());
    if (!existingImage_ || !incomingImage_)
        return {};
    const PictureDifference difference = ComparePictures(PictureFacts(*existingImage_), PictureFacts(*incomingImage_));
    for (int id : {IDC_REPLACE_EXISTING_PICTURE, IDC_REPLACE_INCOMING_PICTURE})
        Colour(this, id, difference.descriptionColour);
    std::string text;
    for (const std::string& line : {difference.type, difference.dimensionsOrMetadata})
        if (!line.empty())
            text += line + " ";
    return text;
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
    case IDC_REPLACE_ZOOM_IN:
        Zoom(kZoomStep);
        return true;
    case IDC_REPLACE_ZOOM_OUT:
        Zoom(1 / kZoomStep);
        return true;
    case IDC_REPLACE_FIT:
        ApplyViewMode();
        RestartPreviews();
        return true;
    case IDC_REPLACE_VIEW_OPTIONS:
        if (form_ == IDD_REPLACE_CONFIRM_PICTURES) {
            std::unique_ptr<QMenu> menu(BuildViewMenu());
            if (QAction* chosen = menu->exec(QCursor::pos()))
                ChooseViewOption(chosen->data().toUInt());
        }
        return true;
    case ID_REPLACE_WHOLE_PICTURES:
    case ID_REPLACE_NO_PICTURES:
    case ID_REPLACE_SCROLL_UNISON:
    case ID_REPLACE_THUMBNAILS:
        ChooseViewOption(id);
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
    DirEntryRefCountPtr entry = incoming ? source_ : (context ? context->GetEntry(path) : DirEntryRefCountPtr());
    DirEntryRefCountPtr parent = context ? context->GetEntry(ReplacedFolderPart(path)) : DirEntryRefCountPtr();
    RefCountPtr<CVirtualFolder> folder;
    if (parent)
        parent->OpenAsFolder(folder);
    if (!entry || !folder || !context)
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
    // The decode thread reads the file that is about to go.
    StopPreview(incoming);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = 0;
    context->RunFileOperation(&deletion, false, &result);
    QApplication::restoreOverrideCursor();
    if (!Facts(path).found)
        EndDialog(DataManager::kSkipFile);
}

CReplaceConfirmDlg::~CReplaceConfirmDlg() = default;

namespace {

int ShowImagesMode(COptions* options)
{
    if (!options)
        return kReplaceThumbnails;
    LockHolder<CMoveCopyOptions> moveCopy(options->GetMoveCopyOptions());
    return moveCopy.Get() ? moveCopy->showImages : kReplaceThumbnails;
}

} // namespace

void CReplaceConfirmDlg::CreatePreviews()
{
    if (request_.options) {
        LockHolder<CMoveCopyOptions> moveCopy(request_.options->GetMoveCopyOptions());
        if (moveCopy.Get())
            scrollUnison_ = moveCopy->scrollUnison != 0;
    }
    existingView_ = std::make_unique<MCImageView>(existingFrame_, &scrollUnison_);
    incomingView_ = std::make_unique<MCImageView>(incomingFrame_, &scrollUnison_);
    existingView_->SetPartner(incomingView_.get());
    incomingView_->SetPartner(existingView_.get());
    for (MCImageView* view : {existingView_.get(), incomingView_.get()})
        view->SetNotifyWindow(WindowHandle(this), kPreviewNotify);
    ApplyViewMode();
    QTimer::singleShot(kPreviewDelayMs, this, [this] {
        if (ShowImagesMode(request_.options) == kReplaceNoPictures)
            return;
        // The frames have their final size by now: thumbnails fit into it.
        ApplyViewMode();
        RestartPreviews();
    });
    EnableZoomButtons();
}

LRESULT CReplaceConfirmDlg::WindowProc(Message& message)
{
    if (message.message != kPreviewNotify)
        return DialogBase::WindowProc(message);
    for (QWidget* frame : {existingFrame_, incomingFrame_})
        if (frame)
            frame->update();
    return 0;
}

void CReplaceConfirmDlg::ApplyViewMode()
{
    if (!existingView_)
        return;
    const int mode = ShowImagesMode(request_.options);
    double gamma = 1.0;
    int dither8 = 1;
    int dither16 = 1;
    if (request_.options) {
        LockHolder<CDisplayOptions> display(request_.options->GetDisplayOptions());
        if (display.Get()) {
            if (display->useGamma && display->gammaVal > 0)
                gamma = display->gammaVal;
            dither8 = display->dither8;
            dither16 = display->dither16;
        }
    }
    const std::pair<MCImageView*, Image*> views[] = {{existingView_.get(), existingImage_.get()},
                                                     {incomingView_.get(), incomingImage_.get()}};
    for (const auto& [view, image] : views) {
        QWidget* window = view->GetImageWindow();
        if (mode == kReplaceNoPictures) {
            view->StopLoading();
            window->hide();
            continue;
        }
        view->SetGamma(gamma);
        view->SetDitherModes(dither8, dither16);
        view->SetImage(nullptr, kSetImageNoRepaint, -1);
        view->SetImage(image, kSetImageNoRepaint, -1);
        QWidget* frame =
            GetDlgItem(this, view == existingView_.get() ? IDC_REPLACE_EXISTING_FRAME : IDC_REPLACE_INCOMING_FRAME);
        if (mode == kReplaceThumbnails)
            view->SetDisplaySize(std::max(frame->width(), 1), std::max(frame->height(), 1));
        else
            view->SetZoom(1.0);
        view->UpdateScrollLimits();
        view->ScrollTo(POINT{0, 0});
        view->CenterImageWindow();
        window->update();
    }
    EnableZoomButtons();
}

void CReplaceConfirmDlg::RestartPreviews()
{
    if (!existingView_ || ShowImagesMode(request_.options) == kReplaceNoPictures)
        return;
    for (MCImageView* view : {existingView_.get(), incomingView_.get()}) {
        if (!view->GetImage())
            continue;
        view->GetImageWindow()->show();
        view->StopLoading();
        view->StartLoading(0, kRowsTimeSliced);
    }
}

void CReplaceConfirmDlg::StopPreview(bool incoming)
{
    if (MCImageView* view = Preview(incoming); view && view->IsLoading())
        view->StopLoading();
}

void CReplaceConfirmDlg::Zoom(double factor)
{
    if (!existingView_ || ShowImagesMode(request_.options) == kReplaceNoPictures)
        return;
    for (MCImageView* view : {existingView_.get(), incomingView_.get()}) {
        if (!view->GetImage())
            continue;
        view->SetZoom(std::clamp(view->GetZoom() * factor, kMinZoom, kMaxZoom));
        view->UpdateScrollLimits();
        view->CenterImageWindow();
        view->GetImageWindow()->update();
    }
    EnableZoomButtons();
}

void CReplaceConfirmDlg::EnableZoomButtons()
{
    if (!existingView_)
        return;
    const bool shown = ShowImagesMode(request_.options) != kReplaceNoPictures;
    bool canZoomIn = shown;
    bool canZoomOut = shown;
    for (MCImageView* view : {existingView_.get(), incomingView_.get()}) {
        if (!view->GetImage())
            continue;
        canZoomIn = canZoomIn && view->GetZoom() < kMaxZoom;
        canZoomOut = canZoomOut && view->GetZoom() > kMinZoom;
    }
    EnableDlgItem(this, IDC_REPLACE_ZOOM_IN, canZoomIn);
    EnableDlgItem(this, IDC_REPLACE_ZOOM_OUT, canZoomOut);
    EnableDlgItem(this, IDC_REPLACE_FIT, shown);
}

QMenu* CReplaceConfirmDlg::BuildViewMenu()
{
    auto* menu = new QMenu(this);
    const int mode = ShowImagesMode(request_.options);
    auto add = [&](UINT id, bool ticked) {
        QAction* action = menu->addAction(QString::fromUtf8(Text(id).c_str()));
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(ticked);
        return action;
    };
    add(ID_REPLACE_NO_PICTURES, mode == kReplaceNoPictures);
    add(ID_REPLACE_THUMBNAILS, mode == kReplaceThumbnails);
    add(ID_REPLACE_WHOLE_PICTURES, mode == kReplaceWholePictures);
    menu->addSeparator();
    add(ID_REPLACE_SCROLL_UNISON, scrollUnison_)->setEnabled(mode != kReplaceNoPictures);
    return menu;
}

void CReplaceConfirmDlg::ChooseViewOption(UINT id)
{
    if (!existingView_)
        return;
    if (id == ID_REPLACE_SCROLL_UNISON) {
        scrollUnison_ = !scrollUnison_;
        if (request_.options) {
            LockHolder<CMoveCopyOptions> moveCopy(request_.options->GetMoveCopyOptions());
            if (moveCopy.Get())
                moveCopy->scrollUnison = scrollUnison_ ? 1 : 0;
        }
        return;
    }
    const int mode = id == ID_REPLACE_NO_PICTURES  ? kReplaceNoPictures
                     : id == ID_REPLACE_THUMBNAILS ? kReplaceThumbnails
                                                   : kReplaceWholePictures;
    if (request_.options) {
        LockHolder<CMoveCopyOptions> moveCopy(request_.options->GetMoveCopyOptions());
        if (moveCopy.Get())
            moveCopy->showImages = mode;
    }
    ApplyViewMode();
    RestartPreviews();
}
