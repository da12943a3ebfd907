#pragma once
// The show settings page of a program or screen saver: an inner sheet with the general tab
// (timing, order, repeat, background colour and sound, manual advance) and the text tab
// (header, footer, caption look). The tabs keep their values when their windows are gone; the
// wizard loads them from the album settings and the project writer stores them back.
//
// Threads: the user-interface thread.

#include "creators/album/wizard/CorvantineWizard.h"

#include <functional>
#include <string>

class CColorBtn;
class CSpinButtonCtrl;

class CCorvantineGeneralTab : public CCorvantinePage {
public:
    explicit CCorvantineGeneralTab(CCorvantineWizard& wizard);

    void LoadFromOptions(const CCorvantineOptions& options);
    void SaveToOptions(CCorvantineOptions& options);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    bool OnCommand(UINT id) override;
    void DoDataExchange(bool save);
    void OnAutomatic();
    void OnManual();
    void OnColorButton();
    void OnBrowseAudio();

    int quality = 0;
    int qualityMax = 0; // set by the settings page before the tab's window is made
    int autoHide = 0;
    int repeat = 0;
    int audioMode = 0;
    int manual = 0;
    int delay = 0;
    COLORREF backgroundColor = 0;
    std::string audioFile;
    int order = 0;

    // Answers the audio chooser with the folder it opens in (tests).
    std::function<bool(const std::string& folder, std::string* path)> audioChooser;

protected:
    BOOL OnInitDialog() override;
    // The audio chooser opened in the folder; true with the chosen file.
    bool ChooseAudioFile(const std::string& folder, std::string* path);

private:
    void EnableTimingControls(bool enable);

    CColorBtn* colour_ = nullptr;
    CSpinButtonCtrl* spin_ = nullptr;
};

class CCorvantineTextTab : public CCorvantinePage {
public:
    explicit CCorvantineTextTab(CCorvantineWizard& wizard);

    void LoadFromOptions(const CCorvantineOptions& options);
    void StoreToOptions(CCorvantineOptions& options);
    void SetDataManagerContext(CDataManagerContext* context) { context_ = context; }

    BOOL OnKillActive() override;
    bool OnCommand(UINT id) override;
    void DoDataExchange(bool save);
    void OnCaptionColor();
    void OnCaptionUseBackground();
    void OnHeaderFont() { ChooseFont(&header.font, &header.fontColor); }
    void OnFooterFont() { ChooseFont(&footer.font, &footer.fontColor); }
    void OnCaptionFont() { ChooseFont(&caption.font, &caption.fontColor); }
    void OnInsertHeaderTag();
    void OnInsertFooterTag();

    CorvantineTextBand header;
    CorvantineTextBand footer;
    CorvantineTextBand caption; // its text stays the options' own

    // Answer the font dialog and the property picker (tests).
    std::function<bool(LOGFONT* font, COLORREF* colour)> fontChooser;
    std::function<bool(std::string* tags)> tagPicker;

protected:
    BOOL OnInitDialog() override;
    // The font dialog with the colour; true when chosen (font and colour changed).
    bool ChooseFont(LOGFONT* font, COLORREF* colour);
    // The metadata property picker; true with the tag text of the chosen properties.
    bool PickTags(std::string* tags);

private:
    void InsertTags(int editId);

    CDataManagerContext* context_ = nullptr;
    CColorBtn* headerColour_ = nullptr;
    CColorBtn* footerColour_ = nullptr;
    CColorBtn* captionColour_ = nullptr;
};

class CCorvantineSettingsPage : public CCorvantinePage {
public:
    static constexpr int kQualityMax = 25;

    explicit CCorvantineSettingsPage(CCorvantineWizard& wizard);
    ~CCorvantineSettingsPage() override;

    BOOL OnSetActive() override;
    // Refuses a display time outside 0-60 seconds (or none) and an audio file that is not one.
    LRESULT OnWizardNext() override;
    CCorvantineGeneralTab& GeneralTab() { return *general_; }
    CCorvantineTextTab& TextTab() { return *text_; }
    PropertySheet* InnerSheet() const { return sheet_; }

protected:
    BOOL OnInitDialog() override;

private:
    PropertySheet* sheet_ = nullptr;
    CCorvantineGeneralTab* general_;
    CCorvantineTextTab* text_;
};
