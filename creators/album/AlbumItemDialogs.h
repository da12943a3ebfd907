#pragma once
// The dialogs that set what accompanies one picture of an album or PDF show: its sound (with
// the audio chooser that previews the selected file), its caption (with metadata tags) and
// its transition to the next picture (with a live preview of the transition). Each is run
// modally by the file-settings page on the picture's record; OK writes back, Cancel changes
// nothing.
//
// Threads: the user-interface thread.

#include "creators/album/AlbumProject.h"
#include "creators/album/TransitionChoices.h"
#include "platform/ui/Dialogs.h"

#include <QFileDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class CImageSrc;
class CSlideItem;
class CSlideShow;
class MediaGraph;
class PlugInManager;

// The preview player of the audio chooser: a file name starts playing that file, an empty
// one stops.
class CMediaPlayer2 {
public:
    CMediaPlayer2();
    virtual ~CMediaPlayer2();
    virtual void SetFileName(const std::string& path);
    const std::string& GetFileName() const { return file_; }

private:
    std::unique_ptr<MediaGraph> graph_;
    std::string file_;
};

// The one-shot timer of the chooser's preview; tests give their own.
class CPreviewTimer {
public:
    virtual ~CPreviewTimer() = default;
    // Kills a running timer and starts it again.
    virtual void Restart(int milliseconds, std::function<void()> fire) = 0;
    virtual void Kill() = 0;
};

// The folder the audio chooser opens in: one process-wide value, reset to the user's
// documents folder whenever it does not name an existing path.
std::string& LastAudioFolder();

class CAudioFileDialog : public QFileDialog {
public:
    static constexpr int kPreviewDelayMs = 250;

    // types: "label|*.wav;*.wma;*.mp3||" as the file-types text gives it.
    CAudioFileDialog(QWidget* parent, const std::string& types, const std::string& folder,
                     std::unique_ptr<CPreviewTimer> timer = nullptr, std::unique_ptr<CMediaPlayer2> player = nullptr);
    ~CAudioFileDialog() override;

    int DoModal();
    std::string GetPathName() const;

    // Every change of the selected file restarts the timer, so only a selection that stays
    // for a quarter of a second is previewed.
    void OnFileNameChange(const std::string& path);
    // Plays the current file when it is a sound by its extension, else stops.
    void OnTimer();
    CMediaPlayer2& Player() { return *player_; }

private:
    std::unique_ptr<CPreviewTimer> timer_;
    std::unique_ptr<CMediaPlayer2> player_;
    std::string current_;
};

class CCorvantineAudioDlg : public DialogBase {
public:
    CCorvantineAudioDlg(QWidget* parent, CCorvantineFile* record, CDataManagerContext* context);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    void OnBrowse();

    // -1 no sound, 0 the file, 1 the picture's own sound.
    int audioMode = -1;
    std::string audioFile;

protected:
    // Runs the chooser; true with the chosen file.
    virtual bool ChooseAudioFile(const std::string& folder, std::string* path);

private:
    void DoDataExchange(bool save);
    void EnablePath(bool enable);
    bool IsValidAudioFile(const std::string& path);

    CCorvantineFile* record_;
    CDataManagerContext* context_;
};

class CCorvantineCaptionDlg : public DialogBase {
public:
    // album: every picture of the show, for the apply-to-all box (may be null).
    CCorvantineCaptionDlg(QWidget* parent, CCorvantineFile* record, CDataManagerContext* context,
                          CorvantineFileTable* album);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    void OnInsertTag();

protected:
    // Runs the metadata picker; true with the tags of the checked fields.
    virtual bool PickTags(std::string* tags);

private:
    CCorvantineFile* record_;
    CDataManagerContext* context_;
    CorvantineFileTable* album_;
};

class CCorvantineTransitionDlg : public DialogBase {
public:
    // mode: 0 every transition of the slide show, 1 the Flash ones, 2 the PDF ones.
    CCorvantineTransitionDlg(QWidget* parent, int mode, PlugInManager& manager);
    ~CCorvantineTransitionDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlNotify(int id, WORD code) override;
    void OnSelChangeTransition();
    // The name the list showed for the id; empty for a negative id or one it did not hold.
    std::string GetTransitionName(int id) const { return TransitionChoiceName(choices_, id); }

    int chosenTransition = -1;
    bool applyToAll = false;

    const std::vector<TransitionChoice>& Choices() const { return choices_; }
    CSlideShow* Preview() const { return preview_.get(); }

private:
    class PreviewPicture;
    void CreatePreview();
    void SetPreviewTransition(int id);

    int mode_;
    PlugInManager& manager_;
    std::vector<std::string> names_;
    std::vector<TransitionChoice> choices_;
    std::array<std::unique_ptr<PreviewPicture>, 2> pictures_;
    std::vector<CSlideItem*> slides_;
    std::unique_ptr<CSlideShow> preview_;
};
