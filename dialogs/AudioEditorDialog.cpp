#include "dialogs/AudioEditorDialog.h"

#include "core/ProgramHelp.h"
#include "core/ProgressDialog.h"
#include "model/DirEntry.h"
#include "platform/files/Paths.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <iterator>

namespace {

using namespace audioedit;

enum : int {
    IDC_BROWSE = 3867,
    IDC_START_MARKER = 3868,
    IDC_END_MARKER = 3869,
    IDC_USE_MARKERS = 3870,
    IDC_MIX = 3871,
    IDC_APPEND = 3872,
    IDC_POSITION_TEXT = 3873,
    IDC_DEVICES = 3874,
    IDC_SAVE_AS = 3875,
    IDC_FILE_LABEL = 3876,
    IDC_FORMATS = 3877,
    IDC_POSITION = 3878,
    IDC_PLAY = 3879,
    IDC_STOP = 3880,
    IDC_RECORD = 3881,
    IDC_INSERT = 3882,
    IDC_KEEP_MARKED = 3883,
    IDC_REMOVE_MARKED = 3884,
    IDC_OVERWRITE = 3885,
    IDC_REPLACE = 3886,
    IDC_ACTIVITY = 3887,
    IDC_HELP_BUTTON = 9,
};

constexpr int kAudioEditorHelpContext = 200;

enum : UINT {
    IDS_CANNOT_SET_UP_RECORDING = 1265,
    IDS_AUDIO_FILTER = 1266,
    IDS_CAPTION_PREFIX = 1268,
    IDS_SAVE_TITLE = 1270,
    IDS_CANNOT_CREATE_FILE = 1271,
    IDS_OPEN_TITLE = 1272,
    IDS_CANNOT_MAKE_BUFFER = 1274,
    IDS_CAPTURE_BUFFER_ERROR = 1275,
    IDS_APPLY_CHANGES = 1276,
    IDS_KEEP_FOUR_BIT = 1285,
    IDS_SAVING_INTO_PICTURE = 1287,
    IDS_SAVE_AUDIO = 1288,
    IDS_CANNOT_OPEN_FILE = 1296,
};

constexpr int kModeIds[] = {IDC_REPLACE, IDC_OVERWRITE, IDC_MIX, IDC_INSERT, IDC_APPEND};

const StringResource kAudioEditorStrings[] = {
    {1265, "不能設定錄音音訊，請檢查硬體和軟體設定。"},
    {1266, "音訊檔案 (*.wav)|*.wav|所有檔案 (*.*)|*.*||"},
    {1267, "錯誤啟動DirectSound"},
    {1268, "編輯音訊 -"},
    {1269, "暫停(&P)"},
    {1270, "儲存音訊檔案"},
    {1271, "不能建立音訊檔案"},
    {1272, "開啟音訊檔案"},
    {1273, "載入中..."},
    {1274, "不能建立音訊緩衝區"},
    {1275, "DirectSoundCapture 緩衝區出錯。"},
    {1276, "此音訊已被改變，要將之套用到圖像音訊嗎?"},
    {1277, "播放(&P)"},
    {1278, "不支援 24 或 32 位元的音訊與錄音合併。"},
    {1279, "音訊是 16 位元，錄音格式是 8 位元，不能合併。"},
    {1280, "音訊是 8 位元，錄音格式是 16 位元，不能合併。"},
    {1281, "音訊格式 (%u Hz, %s) 與錄音格式 (%u Hz, %s) 不同。"},
    {1282, "要改用 %u Hz, %s 錄音嗎?"},
    {1284, "不支援音訊檔案格式。"},
    {1285, "來源音訊是4位元。想要轉換到4位元嗎?"},
    {1287, "正在將音訊存入圖像..."},
    {1288, "儲存音訊"},
    {1289, "音訊嵌入失敗"},
    {1290, "插入點在音訊結尾，請使用附加。"},
    {1291, "將不發生截斷。因為截斷的起始和結尾標記處在同一位置。"},
    {1292, "保留的部分之外剩下的音訊太短。"},
    {1293, "將不發生移除。因為移除的起始和結尾標記處在同一位置。"},
    {1294, "標記涵蓋整個音訊檔案。"},
    {1295, "移除後剩下的音訊太短。"},
    {1296, "不能開啟音訊檔案"},
    {1297, "不能附加錄音。"},
    {1298, "不能插入錄音。"},
};

const DialogItemResource kAudioEditorItems[] = {
    {"ComboBox", "", IDC_DEVICES, 7, 7, 180, 14, dialogstyles::kTab | CBS_DROPDOWNLIST},
    {"ComboBox", "", IDC_FORMATS, 192, 7, 120, 14, dialogstyles::kTab | CBS_DROPDOWNLIST},
    {"Static", "", IDC_FILE_LABEL, 7, 24, 305, 10, dialogstyles::kVisible},
    {"msctls_trackbar32", "", IDC_POSITION, 7, 38, 250, 14, dialogstyles::kTab},
    {"Static", "", IDC_POSITION_TEXT, 258, 40, 58, 10, dialogstyles::kVisible},
    {"msctls_trackbar32", "", IDC_START_MARKER, 7, 54, 250, 12, dialogstyles::kTab},
    {"msctls_trackbar32", "", IDC_END_MARKER, 7, 68, 250, 12, dialogstyles::kTab},
    {"Button", "使用標記(&U)", IDC_USE_MARKERS, 260, 56, 52, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"msctls_progress32", "", IDC_ACTIVITY, 7, 84, 305, 6, dialogstyles::kVisible},
    {"Button", "取代(&R)", IDC_REPLACE, 7, 96, 58, 10, dialogstyles::kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "覆寫(&O)", IDC_OVERWRITE, 68, 96, 58, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "混合(&M)", IDC_MIX, 129, 96, 58, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "插入(&I)", IDC_INSERT, 190, 96, 58, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "附加(&A)", IDC_APPEND, 251, 96, 58, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "播放(&P)", IDC_PLAY, 7, 112, 48, 14, dialogstyles::kTab | WS_GROUP},
    {"Button", "停止(&S)", IDC_STOP, 58, 112, 48, 14, dialogstyles::kTab},
    {"Button", "錄音(&E)", IDC_RECORD, 109, 112, 48, 14, dialogstyles::kTab},
    {"Button", "保留標記部分(&K)", IDC_KEEP_MARKED, 160, 112, 74, 14, dialogstyles::kTab},
    {"Button", "移除標記部分(&D)", IDC_REMOVE_MARKED, 238, 112, 74, 14, dialogstyles::kTab},
    {"Button", "瀏覽(&B)...", IDC_BROWSE, 7, 132, 48, 14, dialogstyles::kTab},
    {"Button", "另存新檔(&V)...", IDC_SAVE_AS, 58, 132, 64, 14, dialogstyles::kTab},
    {"Button", "確定", IDOK, 152, 132, 50, 14, dialogstyles::kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 207, 132, 50, 14, dialogstyles::kTab},
    {"Button", "說明(&H)", IDC_HELP_BUTTON, 262, 132, 50, 14, dialogstyles::kTab},
};
const DialogResource kAudioEditorDialog = {
    "編輯音訊", 0, 0, 319, 153, DS_SETFONT, "MS Shell Dlg", 8, kAudioEditorItems, std::size(kAudioEditorItems)};

constexpr UINT IDC_RECORDING_CURSOR = 3067;

// The recording cursor: a microphone on its stand, the hot spot at the top of the head.
QImage Microphone()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(11, 2, 10, 16), 5, 5);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(7, 6, 18, 18), 180 * 16, 180 * 16);
    p.drawLine(16, 24, 16, 29);
    p.drawLine(11, 29, 21, 29);
    return image;
}

HINSTANCE AudioEditorModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kAudioEditorStrings);
        RegisterDialog(instance, IDD_AUDIO_EDITOR, kAudioEditorDialog);
        RegisterIconGroup(instance, IDC_RECORDING_CURSOR, {Microphone()});
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kAudioEditorTemplatesListed = ListDialogTemplates([] { AudioEditorModule(); });

std::string String(UINT id)
{
    const char* text = FindResourceString(AudioEditorModule(), id);
    return text ? text : "";
}

const char* ChannelWord(const audio::WAVEFORMATEX& format)
{
    return format.nChannels == 1 ? "Mono" : "Stereo";
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The filter resource's "description|patterns|...||" pairs as the file dialog's filters; each
// description names its patterns in parentheses, which is what the dialog reads.
QStringList NameFilters(const std::string& resource)
{
    QStringList filters;
    const QStringList parts = QString::fromStdString(resource).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    return filters;
}

QSlider* Slider(DialogBase* dialog, int id)
{
    return qobject_cast<QSlider*>(dialog->Item(id));
}

} // namespace

CDlgAudioEditor::CDlgAudioEditor(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(AudioEditorModule(), IDD_AUDIO_EDITOR);
    Commands().On(IDC_RECORD, [this] { OnRecord(); });
    Commands().On(IDC_KEEP_MARKED, [this] { OnKeepMarked(true); });
    Commands().On(IDC_REMOVE_MARKED, [this] { OnKeepMarked(false); });
    Commands().On(IDC_USE_MARKERS, [this] { SetMarkerCommands(); });
    Commands().On(IDC_SAVE_AS, [this] { OnSaveAs(); });
    Commands().On(IDC_BROWSE, [this] { OnBrowse(); });
    Commands().On(IDC_PLAY, [this] { OnPlay(); });
    recorder_.SetOnBlock([this] {
        auto* activity = qobject_cast<QProgressBar*>(Item(IDC_ACTIVITY));
        activity->setValue(activity->value() >= kSteps - 1 ? 0 : activity->value() + 1);
    });
    // Queued: the recording ends outside the input's own notification.
    recorder_.SetOnFailure([this] {
        QMetaObject::invokeMethod(this, [this] { OnRecordingFailed(); }, Qt::QueuedConnection);
    });
    Commands().On(IDC_STOP, [this] { OnStop(); });
    if (auto* help = qobject_cast<QAbstractButton*>(Item(IDC_HELP_BUTTON)))
        ConnectHelpButton(help, kAudioEditorHelpContext);
    ControlHelp(this, std::vector<ControlHelpTopic>{}, kAudioEditorHelpContext);
    follow_ = new QTimer(this);
    follow_->setInterval(100);
    QObject::connect(follow_, &QTimer::timeout, this, [this] { FollowPlayback(); });
    for (int id : kModeIds)
        Commands().On(id, [this, id] { ChooseMode(id); });
    if (auto* formats = qobject_cast<QComboBox*>(Item(IDC_FORMATS)))
        QObject::connect(formats, &QComboBox::activated, this, [this] { OnFormatChosen(); });
    if (auto* position = qobject_cast<QSlider*>(Item(IDC_POSITION)))
        QObject::connect(position, &QSlider::sliderMoved, this, [this](int value) {
            if (player_)
                player_->SetPosition(static_cast<DWORD>(value) * session_.Step());
        });
    if (auto* devices = qobject_cast<QComboBox*>(Item(IDC_DEVICES)))
        QObject::connect(devices, &QComboBox::activated, this, [this] { OnDeviceChosen(); });
}

CDlgAudioEditor::~CDlgAudioEditor() = default;

void CDlgAudioEditor::SetPicture(const std::string& folder, const std::string& fileName)
{
    pictureName_ = fileName;
    session_.SetPicture(folder, fileName);
}

int CDlgAudioEditor::Message(UINT id, UINT type)
{
    return ResourceMessageBox(AudioEditorModule(), id, type, WindowHandle(this));
}

bool CDlgAudioEditor::ScanFormats()
{
    auto* list = qobject_cast<QComboBox*>(Item(IDC_FORMATS));
    list->clear();
    for (int code = 0; code < kFormatCount; ++code) {
        const audio::WAVEFORMATEX format = RecordingFormat(code);
        supported_[code] = audio::TheCaptureSystem().IsCaptureFormatSupported(device_, ToPcmFormat(format)) ? 1 : 0;
        if (supported_[code])
            list->addItem(QString::fromStdString(FormatLabel(format)), code);
    }
    if (list->count() == 0)
        return false;
    list->setCurrentIndex(0);
    recordingFormat_ = RecordingFormat(list->itemData(0).toInt());
    return true;
}

BOOL CDlgAudioEditor::OnInitDialog()
{
    auto* devices = qobject_cast<QComboBox*>(Item(IDC_DEVICES));
    for (const audio::CaptureDeviceInfo& device : audio::TheCaptureSystem().ListCaptureDevices())
        devices->addItem(QString::fromStdString(device.description), QString::fromStdString(device.id));
    devices->setCurrentIndex(0);
    if (session_.OwnFolder().empty() || !ScanFormats()) {
        Message(IDS_CANNOT_SET_UP_RECORDING, MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    for (int id : {IDC_POSITION, IDC_START_MARKER, IDC_END_MARKER}) {
        Slider(this, id)->setRange(0, kSteps - 1);
        Slider(this, id)->setTickInterval(5);
    }
    Slider(this, IDC_END_MARKER)->setValue(kSteps - 1);
    qobject_cast<QProgressBar*>(Item(IDC_ACTIVITY))->setRange(0, kSteps - 1);
    qobject_cast<QProgressBar*>(Item(IDC_ACTIVITY))->setValue(0);
    qobject_cast<QPushButton*>(Item(IDC_RECORD))->setCheckable(true);
    qobject_cast<QAbstractButton*>(Item(IDC_REPLACE))->setChecked(true);
    mode_ = IDC_REPLACE;
    SetMarkerCommands();
    setWindowTitle(QString::fromStdString(String(IDS_CAPTION_PREFIX) + " " + pictureName_));
    if (!openFile_.empty()) {
        if (const UINT message = session_.Open(openFile_)) {
            Message(message, MB_OK | MB_ICONERROR);
            EndDialog(IDCANCEL);
            return TRUE;
        }
        SelectFormat(session_.Format());
    }
    if (!recorder_.MakeBuffer(device_, recordingFormat_)) {
        Message(IDS_CANNOT_MAKE_BUFFER, MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    ShowSound();
    return TRUE;
}

void CDlgAudioEditor::SelectFormat(const audio::WAVEFORMATEX& format)
{
    auto* list = qobject_cast<QComboBox*>(Item(IDC_FORMATS));
    const int index = list->findText(QString::fromStdString(FormatLabel(format)));
    if (index < 0)
        return;
    list->setCurrentIndex(index);
    recordingFormat_ = RecordingFormat(list->itemData(index).toInt());
}

void CDlgAudioEditor::OnFormatChosen()
{
    auto* list = qobject_cast<QComboBox*>(Item(IDC_FORMATS));
    recordingFormat_ = RecordingFormat(list->currentData().toInt());
    recorder_.MakeBuffer(device_, recordingFormat_);
}

std::string CDlgAudioEditor::AskOpenFile()
{
    return AskAudioFile(false, OpenStartFolder(RememberedFolders().open, session_.PictureFolder(), files::TempFolder()));
}

std::string CDlgAudioEditor::AskSaveFile()
{
    return AskAudioFile(true, RememberedFolders().save);
}

std::string CDlgAudioEditor::AskAudioFile(bool save, const std::string& folder)
{
    QFileDialog chooser(this, QString::fromStdString(String(save ? IDS_SAVE_TITLE : IDS_OPEN_TITLE)),
                        QString::fromStdString(folder.empty() ? QDir::homePath().toStdString() : folder));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setNameFilters(NameFilters(String(IDS_AUDIO_FILTER)));
    chooser.setDefaultSuffix("wav");
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::string();
    return chooser.selectedFiles().front().toStdString();
}

void CDlgAudioEditor::OnBrowse()
{
    Slider(this, IDC_POSITION)->setValue(0);
    const std::string chosen = AskOpenFile();
    if (chosen.empty())
        return;
    // The chosen file is copied into the editor's own folder: the user's file is never edited
    // in place, and no shared folder is written.
    if (const UINT message = session_.OpenCopy(chosen)) {
        Message(message, MB_OK | MB_ICONERROR);
        return;
    }
    SelectFormat(session_.Format());
    recorder_.MakeBuffer(device_, recordingFormat_);
    modified_ = 1;
    ShowSound();
}

// Another input: its formats are scanned again and a ring made for the first one.
void CDlgAudioEditor::OnDeviceChosen()
{
    auto* devices = qobject_cast<QComboBox*>(Item(IDC_DEVICES));
    const std::string id = devices->currentData().toString().toStdString();
    if (id.empty())
        return;
    device_ = id;
    if (!ScanFormats() || !recorder_.MakeBuffer(device_, recordingFormat_))
        Message(IDS_CANNOT_MAKE_BUFFER, MB_OK | MB_ICONERROR);
}

void CDlgAudioEditor::SetPlaying(bool playing)
{
    EnableDlgItem(this, IDC_STOP, playing);
    EnableDlgItem(this, IDC_RECORD, !playing);
    EnableDlgItem(this, IDC_BROWSE, !playing);
    SetDlgItemText(this, IDC_PLAY, String(playing ? 1269 : 1277).c_str());
    if (playing)
        follow_->start();
    else
        follow_->stop();
}

void CDlgAudioEditor::OnPlay()
{
    if (player_ && player_->IsPlaying()) {
        player_->Stop();
        paused_ = true;
        SetDlgItemText(this, IDC_PLAY, String(1277).c_str());
        return;
    }
    if (!session_.HasSound())
        return;
    if (!paused_ || !player_) {
        player_ = audio::TheAudioDevice().CreateBuffer(ToPcmFormat(session_.Format()),
                                                       static_cast<DWORD>(session_.Samples().size()));
        if (!player_)
            return;
        std::copy(session_.Samples().begin(), session_.Samples().end(), player_->GetData());
        QSlider* position = Slider(this, IDC_POSITION);
        if (ButtonChecked(this, IDC_USE_MARKERS))
            position->setValue(Slider(this, IDC_START_MARKER)->value());
        if (position->value() >= kSteps - 1)
            position->setValue(0);
        player_->SetPosition(static_cast<DWORD>(position->value()) * session_.Step());
    }
    if (player_->Play(false)) {
        paused_ = false;
        SetPlaying(true);
    }
}

void CDlgAudioEditor::OnStop()
{
    if (player_) {
        player_->Stop();
        player_->SetPosition(0);
    }
    paused_ = false;
    Slider(this, IDC_POSITION)->setValue(0);
    SetPlaying(false);
}

void CDlgAudioEditor::FollowPlayback()
{
    if (!player_)
        return;
    const DWORD step = std::max<DWORD>(1, session_.Step());
    const int at = std::min<int>(kSteps - 1, static_cast<int>(player_->GetPosition() / step) + 1);
    Slider(this, IDC_POSITION)->setValue(at);
    const int end = Slider(this, IDC_END_MARKER)->value();
    const bool atEndMarker =
        ButtonChecked(this, IDC_USE_MARKERS) && end >= Slider(this, IDC_START_MARKER)->value() && at >= end;
    if (atEndMarker)
        player_->Stop();
    if (!player_->IsPlaying() && !paused_)
        SetPlaying(false);
}

void CDlgAudioEditor::ShowSound()
{
    const bool sound = session_.HasSound();
    for (int id : {IDC_PLAY, IDC_STOP, IDC_APPEND, IDC_INSERT, IDC_POSITION, IDC_SAVE_AS})
        EnableDlgItem(this, id, sound);
    player_.reset();
    paused_ = false;
    EnableDlgItem(this, IDC_STOP, false);
    const DWORD rate = session_.Format().nAvgBytesPerSec; // a packed field: copied, never bound
    const double bytesPerSecond = rate > 0 ? rate : 1;
    const double total = sound ? session_.Samples().size() / bytesPerSecond : 0;
    SetDlgItemText(this, IDC_POSITION_TEXT, PositionText(0, total).c_str());
    const std::string& file = session_.WorkingFile();
    if (!file.empty())
        RememberedFolders().open = FolderOf(file);
    const std::string name = file.substr(file.rfind('/') + 1);
    const std::string label = pictureName_.empty() || name.empty() ? name : pictureName_ + " (" + name + ")";
    SetDlgItemText(this, IDC_FILE_LABEL, label.c_str());
}

void CDlgAudioEditor::SetMarkerCommands()
{
    const bool on = ButtonChecked(this, IDC_USE_MARKERS);
    EnableDlgItem(this, IDC_KEEP_MARKED, on);
    EnableDlgItem(this, IDC_REMOVE_MARKED, on);
}

void CDlgAudioEditor::ChooseMode(int id)
{
    mode_ = id;
    for (int other : kModeIds)
        qobject_cast<QAbstractButton*>(Item(other))->setChecked(other == id);
}

RecordMode CDlgAudioEditor::CurrentMode() const
{
    switch (mode_) {
    case IDC_OVERWRITE:
        return RecordMode::Overwrite;
    case IDC_MIX:
        return RecordMode::Mix;
    case IDC_INSERT:
        return RecordMode::Insert;
    case IDC_APPEND:
        return RecordMode::Append;
    default:
        return RecordMode::Replace;
    }
}

Markers CDlgAudioEditor::CurrentMarkers()
{
    return Markers{ButtonChecked(this, IDC_USE_MARKERS), Slider(this, IDC_START_MARKER)->value(),
                   Slider(this, IDC_END_MARKER)->value()};
}

void CDlgAudioEditor::OnRecord()
{
    if (ButtonChecked(this, IDC_RECORD)) {
        if (!StartRecording())
            qobject_cast<QAbstractButton*>(Item(IDC_RECORD))->setChecked(false);
        return;
    }
    StopRecording();
}

bool CDlgAudioEditor::StartRecording()
{
    if (session_.HasSound() && CurrentMode() != RecordMode::Replace) {
        const audio::WAVEFORMATEX& loaded = session_.Format();
        const UINT message = CheckRecordingFormat(loaded, recordingFormat_);
        if (message != 0 && message != IDS_RATE_OR_CHANNELS_DIFFER) {
            Message(message, MB_OK);
            return false;
        }
        if (message == IDS_RATE_OR_CHANNELS_DIFFER) {
            char text[512];
            std::snprintf(text, sizeof text, (String(1281) + "\n" + String(1282)).c_str(),
                          static_cast<unsigned>(loaded.nSamplesPerSec), ChannelWord(loaded),
                          static_cast<unsigned>(recordingFormat_.nSamplesPerSec), ChannelWord(recordingFormat_),
                          static_cast<unsigned>(loaded.nSamplesPerSec), ChannelWord(loaded));
            if (MessageBox(WindowHandle(this), text, "", MB_YESNO) == IDYES) {
                SelectFormat(loaded);
                recorder_.MakeBuffer(device_, recordingFormat_);
                return false;
            }
        }
    }
    hadSoundBeforeRecording_ = session_.HasSound();
    switch (recorder_.StartRecording(session_.RecordingTarget())) {
    case AudioRecorder::kFileFailed:
        SetDlgItemText(this, IDC_FILE_LABEL, String(IDS_CANNOT_CREATE_FILE).c_str());
        Message(IDS_CANNOT_OPEN_FILE, MB_OK);
        EndDialog(IDCANCEL);
        return false;
    case AudioRecorder::kCaptureFailed:
        Message(IDS_CAPTURE_BUFFER_ERROR, MB_OK | MB_ICONERROR);
        EndDialog(3);
        return false;
    case AudioRecorder::kStarted:
        break;
    }
    recording_ = true;
    SetStopped(true);
    return true;
}

void CDlgAudioEditor::SetStopped(bool recordingNow)
{
    if (recordingNow)
        setCursor(QCursor(QPixmap::fromImage(LoadIconImage(AudioEditorModule(), IDC_RECORDING_CURSOR, 32, 32)), 16, 2));
    else
        unsetCursor();
    for (int id : {IDC_DEVICES, IDC_FORMATS, IDC_BROWSE})
        EnableDlgItem(this, id, !recordingNow);
    EnableDlgItem(this, IDC_SAVE_AS, recordingNow || session_.HasSound());
}

void CDlgAudioEditor::StopRecording()
{
    if (!recording_)
        return;
    recording_ = false;
    recorder_.StopRecording();
    int startStep = -1;
    const UINT message = session_.FinishRecording(CurrentMode(), CurrentMarkers(), &startStep);
    if (message != 0)
        Message(message, MB_OK);
    qobject_cast<QProgressBar*>(Item(IDC_ACTIVITY))->setValue(0);
    Slider(this, IDC_POSITION)->setValue(0);
    if (startStep >= 0)
        Slider(this, IDC_START_MARKER)->setValue(startStep);
    modified_ = 1;
    SetStopped(false);
    ShowSound();
}

void CDlgAudioEditor::OnRecordingFailed()
{
    if (!recording_)
        return;
    qobject_cast<QAbstractButton*>(Item(IDC_RECORD))->setChecked(false);
    StopRecording();
    Message(IDS_CAPTURE_BUFFER_ERROR, MB_OK | MB_ICONERROR);
}

void CDlgAudioEditor::OnKeepMarked(bool keep)
{
    const int start = Slider(this, IDC_START_MARKER)->value();
    const int end = Slider(this, IDC_END_MARKER)->value();
    const UINT message = keep ? session_.KeepMarked(start, end) : session_.RemoveMarked(start, end);
    if (message != 0) {
        Message(message, MB_OK);
        return;
    }
    modified_ = 1;
    Slider(this, IDC_POSITION)->setValue(0);
    Slider(this, IDC_START_MARKER)->setValue(keep ? 0 : end);
    if (keep)
        Slider(this, IDC_END_MARKER)->setValue(kSteps - 1);
    ShowSound();
}

void CDlgAudioEditor::OnSaveAs()
{
    const std::string target = AskSaveFile();
    if (target.empty() || !session_.HasSound())
        return;
    if (!session_.SavePart(target, 0, 0, false) || session_.Open(target) != 0) {
        SetDlgItemText(this, IDC_FILE_LABEL, String(IDS_CANNOT_MAKE_BUFFER).c_str());
        return;
    }
    RememberedFolders().save = FolderOf(target);
    modified_ = 1;
    ShowSound();
}

bool CDlgAudioEditor::WriteBack()
{
    if (!session_.HasSound())
        return true;
    if (pictureName_.empty()) {
        OnSaveAs();
        return true;
    }
    const bool fourBit = session_.WasFourBit() && Message(IDS_KEEP_FOUR_BIT, MB_YESNO) == IDYES;
    const std::string companion = session_.WriteCompanion(fourBit);
    if (companion.empty())
        return false;
    if (!session_.CanEmbed())
        return true;
    ProgressDialog progress;
    progress.Create(AudioEditorModule(), WindowHandle(this), 0, 0, false);
    progress.SetTitleRes(IDS_SAVE_AUDIO);
    progress.SetMessageRes(IDS_SAVING_INTO_PICTURE);
    const UINT message = session_.EmbedCompanion(companion, &ProgressDialog::ProgressCallback, &progress);
    progress.Close();
    if (message != 0)
        Message(message, MB_OK | MB_ICONWARNING);
    return true;
}

void CDlgAudioEditor::OnOK()
{
    if (recording_) {
        qobject_cast<QAbstractButton*>(Item(IDC_RECORD))->setChecked(false);
        StopRecording();
    }
    if (modified_) {
        const int answer = Message(IDS_APPLY_CHANGES, MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES && !WriteBack())
            Message(IDS_CANNOT_OPEN_FILE, MB_OK | MB_ICONWARNING);
    }
    EndDialog(IDOK);
}

void CDlgAudioEditor::OnCancel()
{
    if (recording_) {
        recording_ = false;
        recorder_.StopRecording();
    }
    EndDialog(IDCANCEL);
}

bool OpenAudioEditorForPicture(const std::string& picturePath, const std::string& annotationFile, QWidget* parent)
{
    CDlgAudioEditor dialog(parent);
    if (!annotationFile.empty())
        dialog.SetWorkingFile(annotationFile);
    const auto slash = picturePath.rfind('/');
    if (!picturePath.empty())
        dialog.SetPicture(slash == std::string::npos ? "." : picturePath.substr(0, slash),
                          picturePath.substr(slash + 1));
    return dialog.DoModal() == IDOK;
}

bool OpenAudioEditor(CDirEntry* entry, const std::string& extractionFile, QWidget* parent)
{
    const bool extracted =
        entry && (entry->HasEmbeddedAudio(0) || entry->HasAudio(false)) && entry->ExtractAudio(extractionFile);
    const bool ok = OpenAudioEditorForPicture(entry ? entry->GetPath() : std::string(),
                                              extracted ? extractionFile : std::string(), parent);
    if (extracted)
        unlink(extractionFile.c_str());
    return ok;
}
