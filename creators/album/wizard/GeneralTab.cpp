#include "creators/album/wizard/CorvantineSettings.h"

#include "controls/Buttons.h"
#include "controls/SpinButton.h"
#include "creators/album/AlbumItemDialogs.h"
#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kAudioRadios[] = {IDC_CV_AUDIO_LOOP, IDC_CV_AUDIO_ONCE, IDC_CV_AUDIO_FIT, IDC_CV_AUDIO_LOOP_SLIDES};
constexpr int kMaxDelay = 60;

} // namespace

CCorvantineGeneralTab::CCorvantineGeneralTab(CCorvantineWizard& wizard)
    : CCorvantinePage(wizard, IDD_CORVANTINE_GENERAL)
{
    colour_ = new CColorBtn;
    if (colour_->SubclassDlgItem(IDC_CV_BACKGROUND, this))
        QObject::connect(colour_, &QPushButton::clicked, colour_, [this] { OnColorButton(); });
    else
        delete colour_, colour_ = nullptr;
    spin_ = new CSpinButtonCtrl;
    if (ReplaceDlgItem(this, IDC_CV_DELAY_SPIN, spin_)) {
        spin_->SetRange(0, kMaxDelay);
        spin_->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_CV_DELAY)));
        spin_->SetBuddyInt(true);
    } else {
        delete spin_, spin_ = nullptr;
    }
    if (auto* order = qobject_cast<QComboBox*>(Item(IDC_CV_ORDER)))
        order->addItems({QStringLiteral("向前"), QStringLiteral("反向"), QStringLiteral("隨機")});
}

void CCorvantineGeneralTab::LoadFromOptions(const CCorvantineOptions& options)
{
    const CorvantineShowSettings& show = options.GetShowSettings();
    quality = show.cacheSize;
    autoHide = show.autoHide;
    repeat = show.repeat;
    audioMode = show.audioMode;
    manual = show.autoAdvance ? 0 : 1;
    delay = show.delay;
    backgroundColor = show.backgroundColor;
    audioFile = show.audioFile;
    order = show.direction;
    if (IsCreated())
        DoDataExchange(false);
}

void CCorvantineGeneralTab::SaveToOptions(CCorvantineOptions& options)
{
    if (IsCreated())
        DoDataExchange(true);
    CorvantineShowSettings& show = options.GetShowSettings();
    show.cacheSize = quality;
    show.autoHide = autoHide;
    show.repeat = repeat;
    show.audioMode = audioMode;
    show.autoAdvance = manual ? 0 : 1;
    show.delay = delay;
    show.backgroundColor = backgroundColor;
    show.audioFile = audioFile;
    show.direction = order;
}

BOOL CCorvantineGeneralTab::OnInitDialog()
{
    if (auto* slider = qobject_cast<QSlider*>(Item(IDC_CV_QUALITY)))
        slider->setRange(0, qualityMax);
    if (colour_)
        colour_->SetColor(backgroundColor);
    DoDataExchange(false);
    return TRUE;
}

void CCorvantineGeneralTab::DoDataExchange(bool save)
{
    auto* slider = qobject_cast<QSlider*>(Item(IDC_CV_QUALITY));
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_CV_ORDER));
    if (save) {
        if (slider)
            quality = slider->value();
        autoHide = IsDlgButtonChecked(this, IDC_CV_AUTO_HIDE) == BST_CHECKED;
        repeat = IsDlgButtonChecked(this, IDC_CV_REPEAT) == BST_CHECKED;
        for (int mode = 0; mode < 4; ++mode)
            if (IsDlgButtonChecked(this, kAudioRadios[mode]) == BST_CHECKED)
                audioMode = mode;
        manual = IsDlgButtonChecked(this, IDC_CV_MANUAL) == BST_CHECKED;
        delay = std::atoi(GetDlgItemText(this, IDC_CV_DELAY).c_str());
        audioFile = GetDlgItemText(this, IDC_CV_AUDIO_FILE);
        if (combo)
            order = std::max(0, combo->currentIndex());
        return;
    }
    if (slider)
        slider->setValue(quality);
    CheckDlgButton(this, IDC_CV_AUTO_HIDE, autoHide ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CV_REPEAT, repeat ? BST_CHECKED : BST_UNCHECKED);
    for (int mode = 0; mode < 4; ++mode)
        CheckDlgButton(this, kAudioRadios[mode], mode == audioMode ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CV_AUTOMATIC, manual ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(this, IDC_CV_MANUAL, manual ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(this, IDC_CV_DELAY, std::to_string(delay).c_str());
    SetDlgItemText(this, IDC_CV_AUDIO_FILE, audioFile.c_str());
    if (combo)
        combo->setCurrentIndex(std::clamp(order, 0, 2));
    if (colour_)
        colour_->SetColor(backgroundColor);
}

BOOL CCorvantineGeneralTab::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    const int kind = Wizard().GetOutputKind();
    if (kind == kCorvantineProgram) {
        for (int id : {IDC_CV_MANUAL, IDC_CV_REPEAT, IDC_CV_AUTO_HIDE, IDC_CV_AUDIO_FIT})
            EnableDlgItem(this, id, true);
    } else if (kind == kCorvantineScreenSaver) {
        // A screen saver runs by itself and never ends.
        repeat = 1;
        manual = 0;
        for (int id : {IDC_CV_MANUAL, IDC_CV_REPEAT, IDC_CV_AUTO_HIDE})
            EnableDlgItem(this, id, false);
    }
    for (int id : kAudioRadios)
        EnableDlgItem(this, id, true);
    EnableDlgItem(this, IDC_CV_AUDIO_FILE, true);
    EnableDlgItem(this, IDC_CV_BROWSE_AUDIO, true);
    DoDataExchange(false);
    if (manual)
        OnManual();
    else
        OnAutomatic();
    if (spin_)
        spin_->SetRange(0, kMaxDelay);
    return TRUE;
}

BOOL CCorvantineGeneralTab::OnKillActive()
{
    DoDataExchange(true);
    return TRUE;
}

bool CCorvantineGeneralTab::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_AUTOMATIC:
        OnAutomatic();
        return true;
    case IDC_CV_MANUAL:
        OnManual();
        return true;
    case IDC_CV_BROWSE_AUDIO:
        OnBrowseAudio();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineGeneralTab::EnableTimingControls(bool enable)
{
    for (int id : {IDC_CV_DELAY, IDC_CV_DELAY_SPIN, IDC_CV_AUDIO_LOOP, IDC_CV_AUDIO_ONCE, IDC_CV_AUDIO_FIT,
                   IDC_CV_AUDIO_LOOP_SLIDES, IDC_CV_AUDIO_FILE, IDC_CV_BROWSE_AUDIO})
        EnableDlgItem(this, id, enable);
}

void CCorvantineGeneralTab::OnAutomatic()
{
    EnableTimingControls(true);
}

void CCorvantineGeneralTab::OnManual()
{
    EnableTimingControls(false);
}

void CCorvantineGeneralTab::OnColorButton()
{
    if (colour_)
        backgroundColor = colour_->GetColor();
}

bool CCorvantineGeneralTab::ChooseAudioFile(const std::string& folder, std::string* path)
{
    if (audioChooser)
        return audioChooser(folder, path);
    const std::string types = CorvantineWizardString(IDS_CV_AUDIO_FILES) + "|*.wav;*.wma;*.mp3||";
    CAudioFileDialog chooser(this, types, folder);
    if (chooser.DoModal() != IDOK)
        return false;
    *path = chooser.GetPathName();
    return !path->empty();
}

void CCorvantineGeneralTab::OnBrowseAudio()
{
    std::string folder = LastAudioFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        folder = shell::GetSpecialFolder(shell::SpecialFolder::Documents);
    DoDataExchange(true);
    std::string path;
    if (!ChooseAudioFile(folder, &path))
        return;
    LastAudioFolder() = std::filesystem::path(path).parent_path().string();
    audioFile = path;
    DoDataExchange(false);
}
