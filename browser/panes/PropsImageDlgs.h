#pragma once
// The pages of the properties pane's file tab that describe one selected entry more closely:
// the picture's facts (CPropsImageDlg), the multimedia fields of sound and video files
// (CPropsMediaAudioDlg, CPropsMediaVideoDlg) and a player for a picture's sound annotation
// (CPropsAudioDlg).
//
// Threads: user-interface thread only.

#include "browser/panes/PropertyDialog.h"

#include <memory>
#include <string>
#include <vector>

class QAudioOutput;
class QMediaPlayer;

class CPropsImageDlg : public CPropertyDialog {
public:
    enum : int { IDC_DIMENSIONS = 3332, IDC_FILE_SIZE = 3334, IDC_DEPTH = 3333, IDC_PAGES = 3335, IDC_PROFILE = 3660 };

    explicit CPropsImageDlg(IPropertyBar* bar) : CPropertyDialog(143, bar) {}

    void UpdateProperties() override;
    int IsApplicable(const CDirRefTable& selection) override;
    // The colour depth text of a picture of these bits per pixel.
    static std::string DepthText(int bitsPerPixel, bool grey);
    // The description of the picture's embedded profile; "" when it has none or it is unreadable.
    static std::string ProfileDescription(CDirEntry& entry);

protected:
    void OnInitDialog() override;
};

// A page of multimedia fields (metadata group 5) shown as read-only texts.
class CPropsMediaDlg : public CPropertyDialog {
public:
    struct Row {
        int control;
        const char* label;
        int field;
    };

    CPropsMediaDlg(UINT resourceId, IPropertyBar* bar, DWORD decoderFlag, std::vector<Row> rows, const char* title);

    void UpdateProperties() override;
    int IsApplicable(const CDirRefTable& selection) override;

protected:
    void OnInitDialog() override;

private:
    DWORD decoderFlag_;
    std::vector<Row> rows_;
    const char* title_;
};

class CPropsMediaAudioDlg : public CPropsMediaDlg {
public:
    explicit CPropsMediaAudioDlg(IPropertyBar* bar);
};

class CPropsMediaVideoDlg : public CPropsMediaDlg {
public:
    explicit CPropsMediaVideoDlg(IPropertyBar* bar);
};

// Plays the selected picture's sound annotation from a temporary wave file of its own.
class CPropsAudioDlg : public CPropertyDialog {
public:
    explicit CPropsAudioDlg(IPropertyBar* bar);
    ~CPropsAudioDlg() override;

    void UpdateProperties() override;
    int IsApplicable(const CDirRefTable& selection) override;

    QMediaPlayer* GetPlayer() const { return player_.get(); }
    const std::string& GetSoundFile() const { return soundFile_; }

protected:
    void OnInitDialog() override;

private:
    void ReleaseSound();

    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> output_;
    std::string soundFile_;
};
