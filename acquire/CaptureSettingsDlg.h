#pragma once
// CCaptureSettingsDlg, the modal dialog "螢幕擷取" with which the user sets up and starts a
// screen capture: the source, the destination, the trigger (hot key or timer), a fixed capture
// size and the cursor. Start keeps the choices, minimises the program's frames and starts the
// capture library, whose callbacks (CaptureDelivery.h) finish the work after the dialog has
// closed. CCaptureSizeDlg asks for a custom size.
//
// Threads: the user-interface thread.

#include "acquire/CaptureChoices.h"
#include "platform/ui/Window.h"

#include <QDialog>

#include <functional>
#include <string>

class QButtonGroup;
class QComboBox;
class QSpinBox;
class HotKeyEdit;

enum : int {
    IDD_CAPTURE_SETTINGS = 4505,
    IDD_CAPTURE_SIZE = 4506,
    IDC_CAPTURE_INCLUDE_CURSOR = 4507,
    IDC_CAPTURE_SOURCE = 4509,
    IDC_CAPTURE_DESTINATION = 4517,
    IDC_CAPTURE_TRIGGER = 4521,
    IDC_CAPTURE_HOTKEY = 4522,
    IDC_CAPTURE_DELAY = 4524,
    IDC_CAPTURE_SIZE_LIST = 4526,
    IDC_CAPTURE_ICON_CLIPBOARD = 4527,
    IDC_CAPTURE_ICON_FILE = 4528,
    IDC_CAPTURE_ICON_EDITOR = 4529,
    IDC_CAPTURE_SIZE_WIDTH = 4530,
    IDC_CAPTURE_OPEN_IN_EDITOR = 4531,
    IDC_CAPTURE_SIZE_HEIGHT = 4532,
    IDC_CAPTURE_DELETE_SIZE = 4535,
    IDS_CAPTURE_NO_HOTKEY = 4552,
};

// Asks for a custom capture size, each side from 1 to the screen's.
class CCaptureSizeDlg : public QDialog {
public:
    CCaptureSizeDlg(QWidget* parent, int screenWidth, int screenHeight);
    int Width() const;
    int Height() const;

private:
    QSpinBox* width_;
    QSpinBox* height_;
};

class CCaptureSettingsDlg : public QDialog {
public:
    explicit CCaptureSettingsDlg(HWND parent);

    void SetPassThroughValue1(int showTips) { showTips_ = showTips; }
    void SetPassThroughValue2(HWND notify) { notify_ = notify; }
    static void SetEditorPath(const std::string& path);
    static void SetGivenFolder(const std::string& folder);
    static void SetUseGivenFolder(int use);

    // Runs the custom-size dialog when the size list's last entry is chosen (tests replace it).
    using SizeAsker = std::function<bool(int* width, int* height)>;
    void SetSizeAsker(SizeAsker asker) { askSize_ = std::move(asker); }

    // Start: keeps the choices and starts the capture; the dialog ends either way.
    void accept() override;

    QComboBox* SizeList() const { return sizes_; }
    HotKeyEdit* HotKey() const { return hotKey_; }
    void ChooseSource(int source);
    void ChooseDestination(int destination);
    void ChooseTrigger(int trigger);
    void DeleteSelectedSize();

private:
    void Build();
    void LoadSettings();
    void SetDefaults();
    void OnSourceChosen(int source);
    void OnDestinationChosen(int destination);
    void OnTriggerChosen(int trigger);
    void OnSizeChosen(int index);
    void AddCustomSize(int width, int height);
    bool Start();
    void SaveSettings();

    int showTips_ = 0;
    HWND notify_ = nullptr;
    CaptureChoices choices_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    QButtonGroup* source_ = nullptr;
    QButtonGroup* destination_ = nullptr;
    QButtonGroup* trigger_ = nullptr;
    QComboBox* sizes_ = nullptr;
    HotKeyEdit* hotKey_ = nullptr;
    QSpinBox* delay_ = nullptr;
    SizeAsker askSize_;
};
