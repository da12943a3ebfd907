#pragma once
// The voice-annotation editor of a picture (dialog 241): records from a chosen input in a
// chosen format, joins recordings to the annotation, keeps or removes the part between the
// markers, saves a copy and on OK writes the annotation back beside the picture.
// OpenAudioEditor is what the browser's and the viewer's audio commands call.
//
// Threads: user-interface thread only.

#include "dialogs/AudioEditSession.h"
#include "platform/audio/AudioOutput.h"
#include "platform/ui/Dialogs.h"

#include <memory>

#include <string>
#include <vector>

class CDirEntry;

enum : int { IDD_AUDIO_EDITOR = 241 };

class CDlgAudioEditor : public DialogBase {
public:
    explicit CDlgAudioEditor(QWidget* parent);
    ~CDlgAudioEditor() override;

    // The annotation to edit (the caller's extracted copy), and the picture it belongs to.
    void SetWorkingFile(const std::string& path) { openFile_ = path; }
    void SetPicture(const std::string& folder, const std::string& fileName);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    audioedit::AudioEditSession& Session() { return session_; }
    // What the wait loop does on each turn while a sound plays: the slider follows the play
    // position, and with markers the sound stops at the end marker.
    void FollowPlayback();
    audio::AudioBuffer* PlayingBuffer() { return player_.get(); }
    bool IsModified() const { return modified_ != 0; }

protected:
    // The file the open dialog chose; empty when cancelled.
    virtual std::string AskOpenFile();
    // The file the save dialog chose; empty when cancelled.
    virtual std::string AskSaveFile();

private:
    std::string AskAudioFile(bool save, const std::string& folder);
    void OnBrowse();
    void OnPlay();
    void OnStop();
    void SetPlaying(bool playing);
    void OnDeviceChosen();
    bool ScanFormats();
    void SetMarkerCommands();
    void ChooseMode(int id);
    void OnRecord();
    bool StartRecording();
    void StopRecording();
    void OnRecordingFailed();
    void OnKeepMarked(bool keep);
    void OnSaveAs();
    void OnFormatChosen();
    void ShowSound();
    void SelectFormat(const audio::WAVEFORMATEX& format);
    audioedit::Markers CurrentMarkers();
    audioedit::RecordMode CurrentMode() const;
    int Message(UINT id, UINT type);
    bool WriteBack();
    void SetStopped(bool recordingNow);

    audioedit::AudioEditSession session_;
    audioedit::AudioRecorder recorder_;
    std::string openFile_;
    std::string pictureName_;
    std::string device_;
    audio::WAVEFORMATEX recordingFormat_{};
    int supported_[audioedit::kFormatCount] = {};
    int modified_ = 0;
    bool recording_ = false;
    bool hadSoundBeforeRecording_ = false;
    int mode_ = 0;
    std::unique_ptr<audio::AudioBuffer> player_;
    bool paused_ = false;
    class QTimer* follow_ = nullptr;
};

// Edits the annotation of the picture at the path, already extracted to annotationFile (empty
// when it has none). True when the dialog ended with OK.
bool OpenAudioEditorForPicture(const std::string& picturePath, const std::string& annotationFile, QWidget* parent);

// Edits the entry's annotation; the extraction file is where the caller's copy of it goes (and
// is deleted afterwards). True when the dialog ended with OK.
bool OpenAudioEditor(CDirEntry* entry, const std::string& extractionFile, QWidget* parent = nullptr);
