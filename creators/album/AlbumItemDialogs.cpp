#include "creators/album/AlbumItemDialogs.h"

#include "browser/panes/MetadataTagPicker.h"
#include "core/PathUtils.h"
#include "core/ProgramHelp.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/media/MediaGraph.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/SystemLook.h"
#include "plugins/host/Image.h"
#include "slideshow/SlideItem.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowDlg.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace {

enum : UINT {
    IDD_ALBUM_AUDIO = 179,
    IDD_ALBUM_CAPTION = 180,
    IDD_ALBUM_TRANSITION = 182,
    IDS_AUDIO_FILES = 71,
    IDS_NOT_AUDIO_FILE = 10081,
    IDR_PREVIEW_PICTURE_1 = 4069,
};

enum : int {
    IDC_AUDIO_NONE = 3555,
    IDC_AUDIO_FILE = 3546,
    IDC_AUDIO_PATH = 3535,
    IDC_AUDIO_BROWSE = 3347,
    IDC_AUDIO_OWN = 3545,
    IDC_CAPTION_TEXT = 3445,
    IDC_APPLY_TO_ALL = 3459,
    IDC_CAPTION_TAG = 3544,
    IDC_TRANSITION_LIST = 3574,
    IDC_TRANSITION_PLACE = 3577,
    IDC_TRANSITION_PREVIEW = 220,
};

constexpr int kPreviewSteps = 10;
constexpr DWORD kPreviewSlideMs = 2000;
// Every transition of the slide show, for the random preview.
const std::vector<int> kRandomIds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

const StringResource kAlbumItemStrings[] = {
    {IDS_AUDIO_FILES, "音效檔案"},
    {IDS_NOT_AUDIO_FILE, "%s 不是有效的音效檔案。"},
};

constexpr DWORD kVisible = DWORD{WS_VISIBLE};
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kAudioItems[] = {
    {"Button", "無音效(&N)", IDC_AUDIO_NONE, 7, 7, 220, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "使用音效檔案(&F):", IDC_AUDIO_FILE, 7, 21, 220, 10, kVisible | BS_AUTORADIOBUTTON},
    {"Button", "使用相片本身的音效(&P)", IDC_AUDIO_OWN, 7, 53, 220, 10, kVisible | BS_AUTORADIOBUTTON},
    {"Edit", "", IDC_AUDIO_PATH, 19, 34, 150, 13, kTab | WS_GROUP | WS_BORDER},
    {"Button", "瀏覽(&B)...", IDC_AUDIO_BROWSE, 173, 33, 54, 14, kTab | BS_PUSHBUTTON},
    {"Button", "確定", IDOK, 119, 72, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 177, 72, 50, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kAudioDialog = {"音效", 0, 0, 234, 93, DS_SETFONT, "MS Shell Dlg", 8, kAudioItems,
                                     std::size(kAudioItems)};

const DialogItemResource kCaptionItems[] = {
    {"Edit", "", IDC_CAPTION_TEXT, 7, 7, 220, 60, kTab | WS_BORDER | ES_MULTILINE},
    {"Button", "插入中繼資料標籤(&M)...", IDC_CAPTION_TAG, 7, 72, 100, 14, kTab | BS_PUSHBUTTON},
    {"Button", "套用至所有相片(&A)", IDC_APPLY_TO_ALL, 7, 92, 220, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 119, 110, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 177, 110, 50, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kCaptionDialog = {"標題", 0, 0, 234, 131, DS_SETFONT, "MS Shell Dlg", 8, kCaptionItems,
                                       std::size(kCaptionItems)};

const DialogItemResource kTransitionItems[] = {
    {"ListBox", "", IDC_TRANSITION_LIST, 7, 7, 100, 110, kTab | WS_BORDER},
    {"Static", "", IDC_TRANSITION_PLACE, 114, 7, 150, 110, kVisible | 7},
    {"Button", "套用至所有相片(&A)", IDC_APPLY_TO_ALL, 7, 124, 160, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 156, 140, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 214, 140, 50, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kTransitionDialog = {"轉場效果", 0, 0, 271, 161, DS_SETFONT, "MS Shell Dlg", 8,
                                          kTransitionItems, std::size(kTransitionItems)};

constexpr ControlHelpTopic kAudioTopics[] = {{IDC_AUDIO_NONE, 6553}, {IDC_AUDIO_FILE, 6551}, {IDC_AUDIO_OWN, 6552}};
constexpr ControlHelpTopic kCaptionTopics[] = {
    {IDC_CAPTION_TEXT, 6541}, {IDC_CAPTION_TAG, 6542}, {IDC_APPLY_TO_ALL, 6543}};
constexpr ControlHelpTopic kTransitionTopics[] = {{IDC_TRANSITION_PREVIEW, 6531}, {IDC_APPLY_TO_ALL, 6532}};

HINSTANCE AlbumDialogModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kAlbumItemStrings);
        RegisterDialog(instance, IDD_ALBUM_AUDIO, kAudioDialog);
        RegisterDialog(instance, IDD_ALBUM_CAPTION, kCaptionDialog);
        RegisterDialog(instance, IDD_ALBUM_TRANSITION, kTransitionDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { AlbumDialogModule(); });

std::string AlbumString(UINT id)
{
    const char* text = FindResourceString(AlbumDialogModule(), id);
    return text ? text : "";
}

void BuildFromTemplate(DialogBase* dialog, UINT id)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(AlbumDialogModule(), id)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(dialog, *dialogTemplate);
    }
}

bool IsSoundFile(const std::string& path)
{
    return HasExtension(path.c_str(), "wav") || HasExtension(path.c_str(), "mp3") ||
           HasExtension(path.c_str(), "wma");
}

class QtPreviewTimer : public CPreviewTimer {
public:
    QtPreviewTimer()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (fire_)
                fire_();
        });
    }
    void Restart(int milliseconds, std::function<void()> fire) override
    {
        fire_ = std::move(fire);
        timer_.start(milliseconds);
    }
    void Kill() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// "label|*.a;*.b||" as a Qt name filter: "label (*.a *.b)".
QString NameFilter(const std::string& types)
{
    const std::size_t bar = types.find('|');
    if (bar == std::string::npos)
        return QString::fromStdString(types);
    std::string patterns = types.substr(bar + 1);
    patterns = patterns.substr(0, patterns.find('|'));
    for (char& c : patterns)
        if (c == ';')
            c = ' ';
    return QString::fromStdString(types.substr(0, bar) + " (" + patterns + ")");
}

} // namespace

// ---- The preview player -----------------------------------------------------------------------

CMediaPlayer2::CMediaPlayer2() = default;
CMediaPlayer2::~CMediaPlayer2() = default;

void CMediaPlayer2::SetFileName(const std::string& path)
{
    file_ = path;
    if (graph_)
        graph_->Close();
    if (path.empty() || !MediaGraph::IsBackendAvailable())
        return;
    if (!graph_)
        graph_ = std::make_unique<MediaGraph>();
    if (graph_->Open(path, nullptr, nullptr, 0))
        graph_->Run();
}

// ---- The audio chooser ------------------------------------------------------------------------

std::string& LastAudioFolder()
{
    static std::string folder;
    std::error_code error;
    if (folder.empty() || !std::filesystem::exists(folder, error))
        folder = shell::GetSpecialFolder(shell::SpecialFolder::Documents);
    return folder;
}

CAudioFileDialog::CAudioFileDialog(QWidget* parent, const std::string& types, const std::string& folder,
                                   std::unique_ptr<CPreviewTimer> timer, std::unique_ptr<CMediaPlayer2> player)
    : QFileDialog(parent), timer_(timer ? std::move(timer) : std::make_unique<QtPreviewTimer>()),
      player_(player ? std::move(player) : std::make_unique<CMediaPlayer2>())
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(NameFilter(types));
    setDefaultSuffix("wav");
    setDirectory(QString::fromStdString(folder));
    QObject::connect(this, &QFileDialog::currentChanged, this,
                     [this](const QString& path) { OnFileNameChange(path.toStdString()); });
}

CAudioFileDialog::~CAudioFileDialog()
{
    timer_->Kill();
    player_->SetFileName("");
}

int CAudioFileDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

std::string CAudioFileDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

void CAudioFileDialog::OnFileNameChange(const std::string& path)
{
    current_ = path;
    timer_->Restart(kPreviewDelayMs, [this] { OnTimer(); });
}

void CAudioFileDialog::OnTimer()
{
    player_->SetFileName(IsSoundFile(current_) ? current_ : std::string());
    timer_->Kill();
}

// ---- The sound dialog -------------------------------------------------------------------------

CCorvantineAudioDlg::CCorvantineAudioDlg(QWidget* parent, CCorvantineFile* record, CDataManagerContext* context)
    : DialogBase(parent), record_(record), context_(context)
{
    BuildFromTemplate(this, IDD_ALBUM_AUDIO);
    ControlHelp(this, kAudioTopics);
    if (record_) {
        audioMode = record_->audioMode;
        audioFile = record_->audioFile;
    }
}

void CCorvantineAudioDlg::DoDataExchange(bool save)
{
    if (save) {
        audioMode = IsDlgButtonChecked(this, IDC_AUDIO_FILE) == BST_CHECKED  ? 0
                    : IsDlgButtonChecked(this, IDC_AUDIO_OWN) == BST_CHECKED ? 1
                                                                              : -1;
        audioFile = GetDlgItemText(this, IDC_AUDIO_PATH);
        return;
    }
    CheckDlgButton(this, IDC_AUDIO_FILE, audioMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_AUDIO_OWN, audioMode == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_AUDIO_NONE, audioMode != 0 && audioMode != 1 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(this, IDC_AUDIO_PATH, audioFile.c_str());
}

void CCorvantineAudioDlg::EnablePath(bool enable)
{
    EnableDlgItem(this, IDC_AUDIO_PATH, enable);
    EnableDlgItem(this, IDC_AUDIO_BROWSE, enable);
}

BOOL CCorvantineAudioDlg::OnInitDialog()
{
    ConnectButtons();
    if (record_)
        audioMode = record_->audioMode, audioFile = record_->audioFile;
    const bool embedded = record_ && record_->entry && record_->entry->HasEmbeddedAudio(kLoadCatalogueThenSource);
    EnableDlgItem(this, IDC_AUDIO_OWN, embedded);
    DoDataExchange(false);
    EnablePath(audioMode == 0);
    return TRUE;
}

bool CCorvantineAudioDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_AUDIO_FILE:
        EnablePath(true);
        return true;
    case IDC_AUDIO_OWN:
    case IDC_AUDIO_NONE:
        EnablePath(false);
        return true;
    case IDC_AUDIO_BROWSE:
        OnBrowse();
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

bool CCorvantineAudioDlg::ChooseAudioFile(const std::string& folder, std::string* path)
{
    char types[256];
    std::snprintf(types, sizeof types, "%s|*.wav;*.wma;*.mp3||", AlbumString(IDS_AUDIO_FILES).c_str());
    CAudioFileDialog chooser(this, types, folder);
    if (chooser.DoModal() != IDOK)
        return false;
    *path = chooser.GetPathName();
    return true;
}

void CCorvantineAudioDlg::OnBrowse()
{
    DoDataExchange(true);
    std::string path;
    if (ChooseAudioFile(LastAudioFolder(), &path))
        SetDlgItemText(this, IDC_AUDIO_PATH, path.c_str());
}

bool CCorvantineAudioDlg::IsValidAudioFile(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || !context_)
        return false;
    DirEntryRefCountPtr entry = context_->GetEntry(path);
    return entry && entry->HasDecoderFlag8();
}

void CCorvantineAudioDlg::OnOK()
{
    DoDataExchange(true);
    if (audioMode == 0 && !IsValidAudioFile(audioFile)) {
        const std::string format = AlbumString(IDS_NOT_AUDIO_FILE);
        std::vector<char> text(format.size() + audioFile.size() + 1);
        std::snprintf(text.data(), text.size(), format.c_str(), audioFile.c_str());
        MessageBox(WindowHandle(this), text.data(), nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    if (record_) {
        record_->audioMode = audioMode;
        record_->audioFile = audioFile;
    }
    DialogBase::OnOK();
}

// ---- The caption dialog -----------------------------------------------------------------------

CCorvantineCaptionDlg::CCorvantineCaptionDlg(QWidget* parent, CCorvantineFile* record, CDataManagerContext* context,
                                             CorvantineFileTable* album)
    : DialogBase(parent), record_(record), context_(context), album_(album)
{
    BuildFromTemplate(this, IDD_ALBUM_CAPTION);
    ControlHelp(this, kCaptionTopics);
}

BOOL CCorvantineCaptionDlg::OnInitDialog()
{
    ConnectButtons();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Item(IDC_CAPTION_TEXT)))
        edit->setPlainText(QString::fromStdString(record_ ? record_->caption : std::string()));
    CheckDlgButton(this, IDC_APPLY_TO_ALL, BST_UNCHECKED);
    return TRUE;
}

bool CCorvantineCaptionDlg::OnCommand(UINT id)
{
    if (id == IDC_CAPTION_TAG) {
        OnInsertTag();
        return true;
    }
    return DialogBase::OnCommand(id);
}

bool CCorvantineCaptionDlg::PickTags(std::string* tags)
{
    return PickMetadataTags(context_, this, tags);
}

void CCorvantineCaptionDlg::OnInsertTag()
{
    std::string tags;
    if (!PickTags(&tags))
        return;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Item(IDC_CAPTION_TEXT))) {
        // insertText replaces the selection as one step the edit can undo.
        edit->textCursor().insertText(QString::fromStdString(tags));
        edit->setFocus(Qt::OtherFocusReason);
    }
}

void CCorvantineCaptionDlg::OnOK()
{
    const auto* edit = qobject_cast<QPlainTextEdit*>(Item(IDC_CAPTION_TEXT));
    const std::string caption = edit ? edit->toPlainText().toStdString() : std::string();
    if (IsDlgButtonChecked(this, IDC_APPLY_TO_ALL) == BST_CHECKED && album_) {
        for (std::int32_t i = 0; i < album_->GetCount(); ++i)
            if (CCorvantineFile* file = (*album_)[i])
                file->caption = caption;
    }
    if (record_)
        record_->caption = caption;
    DialogBase::OnOK();
}

// ---- The transition dialog --------------------------------------------------------------------

// A preview picture decoded from the program's bytes as "image.jpg".
class CCorvantineTransitionDlg::PreviewPicture : public CImageSrc {
public:
    PreviewPicture(PlugInManager& manager, UINT id) : bytes_(SampleSlidePicture(id))
    {
        if (!bytes_.empty())
            image_ = Image::ImageFromMemory(manager, "image.jpg", bytes_.data(), bytes_.size());
    }
    Image* GetImage() override { return image_.get(); }

private:
    std::vector<unsigned char> bytes_;
    std::unique_ptr<Image> image_;
};

CCorvantineTransitionDlg::CCorvantineTransitionDlg(QWidget* parent, int mode, PlugInManager& manager)
    : DialogBase(parent), mode_(mode), manager_(manager)
{
    BuildFromTemplate(this, IDD_ALBUM_TRANSITION);
    ControlHelp(this, kTransitionTopics);
}

CCorvantineTransitionDlg::~CCorvantineTransitionDlg()
{
    // The show's slides read the pictures: the show goes first.
    preview_.reset();
}

void CCorvantineTransitionDlg::SetPreviewTransition(int id)
{
    for (CSlideItem* slide : slides_) {
        if (id == -2)
            slide->SetTransitions(kRandomIds, 0);
        else
            slide->SetTransition(id);
    }
}

void CCorvantineTransitionDlg::CreatePreview()
{
    QWidget* place = Item(IDC_TRANSITION_PLACE);
    const QRect area = place ? place->geometry() : QRect();
    delete place;
    preview_ = std::make_unique<CSlideShow>();
    preview_->SetTransitionSteps(kPreviewSteps);
    preview_->SetDelay(kPreviewSlideMs);
    preview_->SetShowPlayBar(0);
    // The preview's background is that of a dialog.
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        pictures_[i] = std::make_unique<PreviewPicture>(manager_, IDR_PREVIEW_PICTURE_1 + static_cast<UINT>(i));
        auto slide = std::make_unique<CSlideItem>(pictures_[i].get());
        slide->SetBackgroundColour(background);
        slides_.push_back(slide.get());
        preview_->AddSlide(std::move(slide));
    }
    SetPreviewTransition(chosenTransition);
    preview_->GetTransitionNames(&names_);
    if (area.isEmpty())
        return;
    const RECT rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    if (!preview_->CreatePreview(this, rect, IDC_TRANSITION_PREVIEW, true)) {
        preview_.reset();
        slides_.clear();
        return;
    }
    preview_->GetWindow()->show();
}

BOOL CCorvantineTransitionDlg::OnInitDialog()
{
    ConnectButtons();
    CreatePreview();
    choices_ = BuildTransitionChoices(mode_, names_);
    if (auto* list = qobject_cast<QListWidget*>(Item(IDC_TRANSITION_LIST))) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const TransitionChoice& choice : choices_) {
            auto* item = new QListWidgetItem(QString::fromStdString(choice.label), list);
            item->setData(Qt::UserRole, choice.id);
        }
        list->setCurrentRow(FindTransitionChoice(choices_, chosenTransition));
    }
    CheckDlgButton(this, IDC_APPLY_TO_ALL, applyToAll ? BST_CHECKED : BST_UNCHECKED);
    if (QWidget* box = Item(IDC_APPLY_TO_ALL))
        box->show();
    return TRUE;
}

void CCorvantineTransitionDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_TRANSITION_LIST && code == LBN_SELCHANGE)
        OnSelChangeTransition();
}

void CCorvantineTransitionDlg::OnSelChangeTransition()
{
    const auto* list = qobject_cast<QListWidget*>(Item(IDC_TRANSITION_LIST));
    const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
    if (selected.isEmpty() || !preview_)
        return;
    SetPreviewTransition(selected.front()->data(Qt::UserRole).toInt());
    // Stopped and started again so that the new transition plays at once.
    preview_->Stop(1);
    preview_->Play(1);
}

void CCorvantineTransitionDlg::OnOK()
{
    const auto* list = qobject_cast<QListWidget*>(Item(IDC_TRANSITION_LIST));
    const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
    chosenTransition = selected.isEmpty() ? -1 : selected.front()->data(Qt::UserRole).toInt();
    applyToAll = IsDlgButtonChecked(this, IDC_APPLY_TO_ALL) == BST_CHECKED;
    DialogBase::OnOK();
}
