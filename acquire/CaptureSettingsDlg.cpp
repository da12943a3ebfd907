#include "acquire/CaptureSettingsDlg.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/DesktopGrabEntry.h"
#include "acquire/HotKeyEdit.h"
#include "core/ProgramHelp.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kHelpTopic = 800;
constexpr int kMaxDelay = 60;

const char* const kSourceTexts[] = {"目前視窗(&U)", "整個視窗(&E)", "只限內容(&C)", "固定大小(&X):",
                                    "被選區域(&R)", "子視窗(&H)",   "游標下的功能表(&M)", "所有視窗(&L)"};
const char* const kDestinationTexts[] = {"剪貼簿(&B)", "檔案(&F)", "編輯器(&D)"};

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    SetDlgCtrlID(widget, id);
    return widget;
}

constexpr ControlHelpTopic kHelpTopics[] = {{4509, 801}, {4510, 802}, {4511, 803}, {4513, 804}, {4512, 805},
                                            {4514, 806}, {4515, 807}, {4507, 808}, {4517, 809}, {4518, 810},
                                            {4519, 811}, {4521, 812}, {4523, 813}};

void Warn(QWidget* dialog, const char* text)
{
    MessageBox(WindowHandle(dialog), text, "螢幕擷取", MB_OK | MB_ICONWARNING);
}

// The hot-key control's modifiers in the library's form.
DWORD LibraryModifiers(WORD control)
{
    DWORD modifiers = 0;
    if (control & kHotKeyControlAlt)
        modifiers |= kHotKeyAlt;
    if (control & kHotKeyControlCtrl)
        modifiers |= kHotKeyCtrl;
    if (control & kHotKeyControlShift)
        modifiers |= kHotKeyShift;
    return modifiers;
}

QRadioButton* AddRadio(QButtonGroup* group, QGridLayout* layout, const char* text, int id, int row, int column,
                       int controlId = 0)
{
    auto* button = new QRadioButton(Text(text));
    if (controlId)
        SetDlgCtrlID(button, controlId);
    group->addButton(button, id);
    layout->addWidget(button, row, column);
    return button;
}

} // namespace

CCaptureSizeDlg::CCaptureSizeDlg(QWidget* parent, int screenWidth, int screenHeight) : QDialog(parent)
{
    setWindowTitle(Text("螢幕擷取大小"));
    setObjectName(QString::number(IDD_CAPTURE_SIZE));
    auto* box = new QGroupBox(Text("自訂大小"), this);
    auto* row = new QHBoxLayout(box);
    width_ = Named(new QSpinBox, IDC_CAPTURE_SIZE_WIDTH);
    height_ = Named(new QSpinBox, IDC_CAPTURE_SIZE_HEIGHT);
    width_->setRange(1, std::max(1, screenWidth));
    height_->setRange(1, std::max(1, screenHeight));
    width_->setValue(100);
    height_->setValue(100);
    row->addWidget(width_);
    row->addWidget(new QLabel(Text("x")));
    row->addWidget(height_);
    row->addWidget(new QLabel(Text("畫素")));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(Text("確定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

int CCaptureSizeDlg::Width() const
{
    return width_->value();
}

int CCaptureSizeDlg::Height() const
{
    return height_->value();
}

void CCaptureSettingsDlg::SetEditorPath(const std::string& path)
{
    SetCaptureEditorPath(path);
}

void CCaptureSettingsDlg::SetGivenFolder(const std::string& folder)
{
    SetCaptureGivenFolder(folder);
}

void CCaptureSettingsDlg::SetUseGivenFolder(int use)
{
    SetCaptureUseGivenFolder(use != 0);
}

CCaptureSettingsDlg::CCaptureSettingsDlg(HWND parent) : QDialog(WidgetFromHandle(parent))
{
    SetCaptureEditorPath({});
    SetCaptureUseGivenFolder(false);
    const QScreen* screen = QGuiApplication::primaryScreen();
    screenWidth_ = screen ? screen->geometry().width() : 0;
    screenHeight_ = screen ? screen->geometry().height() : 0;
    askSize_ = [this](int* width, int* height) {
        CCaptureSizeDlg dialog(this, screenWidth_, screenHeight_);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *width = dialog.Width();
        *height = dialog.Height();
        return true;
    };
    Build();
    if (LoadCaptureChoices(&choices_))
        LoadSettings();
    else
        SetDefaults();
    if (destination_->checkedId() == kToClipboard)
        findChild<QCheckBox*>(QString::number(IDC_CAPTURE_OPEN_IN_EDITOR))->setEnabled(false);
}

void CCaptureSettingsDlg::Build()
{
    setWindowTitle(Text("螢幕擷取"));
    setObjectName(QString::number(IDD_CAPTURE_SETTINGS));
    auto* layout = new QVBoxLayout(this);

    auto* sourceBox = new QGroupBox(Text("擷取來源:"));
    auto* sourceGrid = new QGridLayout(sourceBox);
    source_ = new QButtonGroup(this);
    const int rows[] = {0, 1, 1, 2, 2, 3, 3, 0};
    const int columns[] = {0, 0, 1, 0, 1, 0, 1, 1};
    for (int id = 0; id < 8; ++id)
        AddRadio(source_, sourceGrid, kSourceTexts[id], id, rows[id], columns[id], id < 7 ? IDC_CAPTURE_SOURCE + id : 0);
    source_->button(7)->setVisible(false);
    source_->button(7)->setEnabled(false);
    sizes_ = Named(new QComboBox, IDC_CAPTURE_SIZE_LIST);
    auto* deleteSize = Named(new QPushButton(Text("x")), IDC_CAPTURE_DELETE_SIZE);
    sourceGrid->addWidget(sizes_, 2, 2);
    sourceGrid->addWidget(deleteSize, 2, 3);
    layout->addWidget(sourceBox);
    auto* cursor = Named(new QCheckBox(Text("包括滑鼠游標(&I)")), IDC_CAPTURE_INCLUDE_CURSOR);
    layout->addWidget(cursor);
    auto* autoScroll = new QCheckBox(Text("自動捲動(&A)"), this);
    autoScroll->setVisible(false);
    autoScroll->setEnabled(false);

    auto* destinationBox = new QGroupBox(Text("目的地"));
    auto* destinationGrid = new QGridLayout(destinationBox);
    destination_ = new QButtonGroup(this);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogSaveButton, QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView};
    for (int id = 0; id < 3; ++id) {
        AddRadio(destination_, destinationGrid, kDestinationTexts[id], id, id, 0, IDC_CAPTURE_DESTINATION + id);
        auto* icon = Named(new QLabel, IDC_CAPTURE_ICON_CLIPBOARD + id);
        icon->setPixmap(style()->standardIcon(icons[id]).pixmap(32, 32));
        destinationGrid->addWidget(icon, 0, 1, 3, 1);
    }
    auto* openInEditor = Named(new QCheckBox(Text("在編輯器中開啟(&O)")), IDC_CAPTURE_OPEN_IN_EDITOR);
    openInEditor->setVisible(false);
    destinationGrid->addWidget(openInEditor, 3, 0);
    layout->addWidget(destinationBox);

    auto* startBox = new QGroupBox(Text("啟動擷取"));
    auto* startGrid = new QGridLayout(startBox);
    trigger_ = new QButtonGroup(this);
    AddRadio(trigger_, startGrid, "快速鍵(&K):", kTriggerHotKey, 0, 0, IDC_CAPTURE_TRIGGER);
    AddRadio(trigger_, startGrid, "計時器(&T):", kTriggerTimer, 1, 0, IDC_CAPTURE_TRIGGER + 2);
    QRadioButton* rightButton = AddRadio(trigger_, startGrid, "滑鼠右鍵", 2, 2, 0);
    rightButton->setVisible(false);
    rightButton->setEnabled(false);
    hotKey_ = Named(new HotKeyEdit, IDC_CAPTURE_HOTKEY);
    startGrid->addWidget(hotKey_, 0, 1, 1, 2);
    delay_ = Named(new QSpinBox, IDC_CAPTURE_DELAY);
    delay_->setRange(0, kMaxDelay);
    startGrid->addWidget(delay_, 1, 1);
    startGrid->addWidget(new QLabel(Text("秒")), 1, 2);
    layout->addWidget(startBox);

    auto* buttons = new QDialogButtonBox;
    QPushButton* start = buttons->addButton(Text("開始(&S)"), QDialogButtonBox::AcceptRole);
    start->setDefault(true);
    buttons->addButton(Text("取消(&A)"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(Text("說明(&P)"), QDialogButtonBox::HelpRole);
    ConnectHelpButton(help, kHelpTopic);
    ControlHelp(this, kHelpTopics);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(source_, &QButtonGroup::idClicked, this, [this](int id) { OnSourceChosen(id); });
    connect(destination_, &QButtonGroup::idClicked, this, [this](int id) { OnDestinationChosen(id); });
    connect(trigger_, &QButtonGroup::idClicked, this, [this](int id) { OnTriggerChosen(id); });
    connect(deleteSize, &QPushButton::clicked, this, [this] { DeleteSelectedSize(); });
    connect(sizes_, &QComboBox::activated, this, [this](int index) { OnSizeChosen(index); });
}

void CCaptureSettingsDlg::ChooseSource(int source)
{
    if (QAbstractButton* button = source_->button(source))
        button->setChecked(true);
    OnSourceChosen(source);
}

void CCaptureSettingsDlg::ChooseDestination(int destination)
{
    if (QAbstractButton* button = destination_->button(destination))
        button->setChecked(true);
    OnDestinationChosen(destination);
}

void CCaptureSettingsDlg::ChooseTrigger(int trigger)
{
    if (QAbstractButton* button = trigger_->button(trigger))
        button->setChecked(true);
    OnTriggerChosen(trigger);
}

void CCaptureSettingsDlg::LoadSettings()
{
    ChooseSource(choices_.source);
    ChooseDestination(choices_.destination);
    ChooseTrigger(choices_.trigger);
    auto* cursor = findChild<QCheckBox*>(QString::number(IDC_CAPTURE_INCLUDE_CURSOR));
    cursor->setChecked(choices_.includeCursor != 0);
    findChild<QCheckBox*>(QString::number(IDC_CAPTURE_OPEN_IN_EDITOR))->setChecked(choices_.openInEditor != 0);
    cursor->setEnabled(choices_.includeCursorEnabled != 0);
    hotKey_->setEnabled(choices_.hotKeyEnabled != 0);
    findChild<QPushButton*>(QString::number(IDC_CAPTURE_DELETE_SIZE))->setEnabled(choices_.deleteSizeEnabled != 0);
    sizes_->setEnabled(choices_.sizeListEnabled != 0);
    hotKey_->SetHotKey(choices_.virtualKey, choices_.hotKeyModifiers);
    delay_->setEnabled(choices_.delayEditEnabled != 0 && choices_.delaySpinEnabled != 0);
    delay_->setValue(std::clamp(choices_.timerDelay, 0, kMaxDelay));
    sizes_->clear();
    for (const std::string& entry : choices_.sizes)
        sizes_->addItem(QString::fromStdString(entry));
    sizes_->setCurrentIndex(0);
}

void CCaptureSettingsDlg::SetDefaults()
{
    choices_.timerDelay = 5;
    delay_->setValue(5);
    ChooseSource(Desktop);
    ChooseDestination(kToFile);
    ChooseTrigger(kTriggerHotKey);
    hotKey_->SetHotKey('P', kHotKeyControlCtrl | kHotKeyControlShift);
    sizes_->clear();
    for (const std::string& entry : DefaultCaptureSizes(screenWidth_, screenHeight_))
        sizes_->addItem(QString::fromStdString(entry));
    sizes_->setCurrentIndex(0);
}

void CCaptureSettingsDlg::OnSourceChosen(int source)
{
    const bool fixed = source == FixedRegion;
    const bool cursorAllowed = source != FixedRegion && source != SelectedRegion;
    auto* cursor = findChild<QCheckBox*>(QString::number(IDC_CAPTURE_INCLUDE_CURSOR));
    sizes_->setEnabled(fixed);
    findChild<QPushButton*>(QString::number(IDC_CAPTURE_DELETE_SIZE))->setEnabled(fixed);
    cursor->setEnabled(cursorAllowed);
    if (!cursorAllowed)
        cursor->setChecked(false);
    choices_.sizeListEnabled = choices_.deleteSizeEnabled = fixed ? 1 : 0;
    choices_.includeCursorEnabled = cursorAllowed ? 1 : 0;
}

void CCaptureSettingsDlg::OnDestinationChosen(int destination)
{
    for (int id = 0; id < 3; ++id)
        findChild<QLabel*>(QString::number(IDC_CAPTURE_ICON_CLIPBOARD + id))->setVisible(id == destination);
    auto* openInEditor = findChild<QCheckBox*>(QString::number(IDC_CAPTURE_OPEN_IN_EDITOR));
    if (destination == kToClipboard)
        openInEditor->setEnabled(false);
    else if (destination == kToFile)
        openInEditor->setEnabled(true);
}

void CCaptureSettingsDlg::OnTriggerChosen(int trigger)
{
    const bool hotKey = trigger == kTriggerHotKey;
    hotKey_->setEnabled(hotKey);
    delay_->setEnabled(!hotKey);
    if (hotKey)
        hotKey_->setFocus();
    else
        delay_->setFocus();
    choices_.hotKeyEnabled = hotKey ? 1 : 0;
    choices_.delayEditEnabled = choices_.delaySpinEnabled = hotKey ? 0 : 1;
}

void CCaptureSettingsDlg::DeleteSelectedSize()
{
    const int selected = sizes_->currentIndex();
    if (selected < 0 || selected == sizes_->count() - 1 || sizes_->count() < 3)
        return;
    sizes_->removeItem(selected);
    sizes_->setCurrentIndex(0);
}

void CCaptureSettingsDlg::OnSizeChosen(int index)
{
    if (index != sizes_->count() - 1)
        return;
    int width = 0, height = 0;
    if (askSize_ && askSize_(&width, &height))
        AddCustomSize(width, height);
    sizes_->setCurrentIndex(0);
}

void CCaptureSettingsDlg::AddCustomSize(int width, int height)
{
    if (width <= 0 || height <= 0 || width > screenWidth_ || height > screenHeight_) {
        Warn(this, "輸入值不在有效範圍內。");
        return;
    }
    const QString entry = QString::fromStdString(FormatCaptureSize(width, height));
    for (int i = 0; i < sizes_->count(); ++i) {
        if (sizes_->itemText(i).startsWith(entry, Qt::CaseInsensitive)) {
            Warn(this, "輸入值已經存在。");
            return;
        }
    }
    sizes_->insertItem(0, entry);
}

void CCaptureSettingsDlg::SaveSettings()
{
    ParseCaptureSize(sizes_->currentText().toStdString(), &choices_.fixedWidth, &choices_.fixedHeight);
    const int selected = sizes_->currentIndex();
    if (selected > 0 && selected < sizes_->count() - 1 && !sizes_->currentText().isEmpty()) {
        const QString entry = sizes_->currentText();
        sizes_->removeItem(selected);
        sizes_->insertItem(0, entry);
        sizes_->setCurrentIndex(0);
    }
    choices_.sizes.clear();
    for (int i = 0; i < sizes_->count(); ++i)
        choices_.sizes.push_back(sizes_->itemText(i).toStdString());
    SaveCaptureChoices(choices_);
}

bool CCaptureSettingsDlg::Start()
{
    choices_.includeCursor = findChild<QCheckBox*>(QString::number(IDC_CAPTURE_INCLUDE_CURSOR))->isChecked() ? 1 : 0;
    choices_.timerDelay = delay_->value();
    choices_.source = source_->checkedId();
    choices_.destination = destination_->checkedId();
    choices_.trigger = trigger_->checkedId();
    choices_.openInEditor = findChild<QCheckBox*>(QString::number(IDC_CAPTURE_OPEN_IN_EDITOR))->isChecked() ? 1 : 0;
    DWORD modifiers = 0;
    if (choices_.trigger == kTriggerHotKey) {
        choices_.virtualKey = hotKey_->VirtualKey();
        choices_.hotKeyModifiers = hotKey_->Modifiers();
        modifiers = LibraryModifiers(choices_.hotKeyModifiers);
        if (modifiers == 0 && choices_.virtualKey == 0) {
            Warn(this, "請指定擷取螢幕使用的快速鍵。");
            return false;
        }
    } else if (choices_.trigger == kTriggerTimer && (choices_.timerDelay < 0 || choices_.timerDelay > kMaxDelay)) {
        return false;
    }
    SaveSettings();

    GrabberSettings settings{};
    settings.nSource = choices_.source;
    settings.nInitCapture = choices_.trigger;
    settings.nDestination = choices_.destination;
    settings.fIncMouse = choices_.includeCursor;
    settings.fShowTips = showTips_;
    settings.nTimerDelay = choices_.timerDelay;
    settings.nFixedWidth = choices_.fixedWidth;
    settings.nFixedHeight = choices_.fixedHeight;
    settings.dwHotKey = static_cast<DWORD>(choices_.virtualKey) << 16 | modifiers;
    settings.hwndNotify = notify_;
    MinimiseHiddenWindows();
    switch (settings.nDestination) {
    case kToClipboard: settings.pfnClipboardDone = &RestoreHiddenWindows; break;
    case kToFile: settings.pfnImageReady = &SaveCaptureAs; break;
    case kToEditor: settings.pfnImageReady = &OpenCaptureInEditor; break;
    default: return false;
    }
    std::string error;
    const StartDesktopGrabProc start = DesktopGrabEntry(&error);
    if (!start) {
        RestoreHiddenWindows();
        Warn(this, ("無法載入螢幕擷取程式庫 " + DesktopGrabLibraryPath() + "。\n" + error).c_str());
        return false;
    }
    // A refused start (another capture still pending) must not leave the frames minimised.
    if (start(&settings) == 0)
        RestoreHiddenWindows();
    return true;
}

void CCaptureSettingsDlg::accept()
{
    if (Start())
        QDialog::accept();
    else
        QDialog::reject();
}
