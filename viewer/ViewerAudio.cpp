// The viewer's commands on the current picture's audio annotation: play, stop, the backquote
// key's toggle, the tool button, and delete; and the scratch wave file the note is played from.
#include "viewer/AudioNotePlayer.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "dialogs/AudioEditorDialog.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>

using namespace viewer_detail;

// The scratch file is made exclusively in the user's private runtime folder, where no other
// user can have put a file or link of that name first.
void ViewerPictures::SetAudioTempPath()
{
    audioTempPath_.clear();
    const std::string folder = NamedObjectFolder();
    if (folder.empty() || files::MakeTempFile(folder, "LumvexAudio", &audioTempPath_, ".wav") != ERROR_SUCCESS)
        audioTempPath_.clear();
}

void ViewerPictures::InitAudioCommands()
{
    audioPlayer_ = std::make_unique<AudioNotePlayer>();
    SetAudioTempPath();

    commands_.On(ID_VIEWER_PLAY_AUDIO, [this] { PlayAnnotation(1); });
    commands_.OnUpdate(ID_VIEWER_PLAY_AUDIO, [this](CmdUI& ui) {
        ui.Enable(HasAnnotation());
        ui.SetCheck(audioPlayer_->IsPlaying() && !Host().IsPlugInViewActive() ? 1 : 0);
    });
    commands_.On(ID_VIEWER_STOP_AUDIO, [this] { PlayAnnotation(0); });
    commands_.OnUpdate(ID_VIEWER_STOP_AUDIO,
                       [this](CmdUI& ui) { ui.Enable(audioPlayer_->IsPlaying() && !Host().IsPlugInViewActive()); });
    commands_.On(ID_VIEWER_TOGGLE_AUDIO, [this] {
        if (!editMode_)
            PlayAnnotation(-1);
    });
    // The tool button plays the note again, or stops a playing one when there is none.
    commands_.On(ID_VIEWER_AUDIO_BUTTON, [this] {
        if (HasAnnotation() || audioPlayer_->IsPlaying())
            PlayAnnotation(1);
    });
    commands_.OnUpdate(ID_VIEWER_AUDIO_BUTTON,
                       [this](CmdUI& ui) { ui.Enable(!GetCurrentPath().empty() && !Host().IsPlugInViewActive()); });
    commands_.On(ID_VIEWER_DELETE_AUDIO, [this] { RunDeleteAnnotation(); });
    commands_.OnUpdate(ID_VIEWER_DELETE_AUDIO, [this](CmdUI& ui) {
        files::FileFacts facts;
        const bool inFolder = files::GetFileFacts(GetCurrentPath(), &facts) == ERROR_SUCCESS && !facts.isFolder;
        ui.Enable(inFolder && HasAnnotation() && !Host().IsPlugInViewActive());
    });
    commands_.On(ID_VIEWER_EDIT_AUDIO, [this] { RunAudioEditor(); });
    commands_.OnUpdate(ID_VIEWER_EDIT_AUDIO, [this](CmdUI& ui) {
        files::FileFacts facts;
        const bool inFolder = files::GetFileFacts(GetCurrentPath(), &facts) == ERROR_SUCCESS && !facts.isFolder;
        ui.Enable(inFolder && currentImage_ && !Host().IsPlugInViewActive());
    });
}

void ViewerPictures::RunAudioEditor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    PlayAnnotation(0);
    const std::string path = GetCurrentPath();
    const bool extracted = HasAnnotation() && ExtractAnnotation(audioTempPath_);
    QGuiApplication::restoreOverrideCursor();
    // The picture may now carry its audio inside: what the loaded picture says is renewed.
    if (OpenAudioEditorForPicture(path, extracted ? audioTempPath_ : std::string(), frame_))
        ReloadPicture(false, true);
}

// ---- The current picture's annotation

bool ViewerPictures::HasEmbeddedAudio() const
{
    return currentImage_ && currentImage_->HasAudio();
}

bool ViewerPictures::HasAnnotation() const
{
    const std::string path = GetCurrentPath();
    if (path.empty())
        return false;
    bool companion = false;
    CompanionWavPath(path, &companion);
    return companion || HasEmbeddedAudio();
}

// Embedded audio wins over a companion file.
bool ViewerPictures::ExtractAnnotation(const std::string& target)
{
    if (target.empty())
        return false;
    if (HasEmbeddedAudio())
        return currentImage_->GetAudio(target.c_str()) != 0;
    bool exists = false;
    const std::string companion = CompanionWavPath(GetCurrentPath(), &exists);
    files::TransferOptions options;
    options.overwrite = true;
    return exists && files::CopyPath(companion, target, options) == ERROR_SUCCESS;
}

bool ViewerPictures::DeleteAnnotation()
{
    const std::string path = GetCurrentPath();
    if (!HasEmbeddedAudio()) {
        bool exists = false;
        const std::string companion = CompanionWavPath(path, &exists);
        return exists && files::DeleteFile(companion) == ERROR_SUCCESS;
    }
    if (GetFolderModelPlugIns().ReplaceImageAudio(path, nullptr) != 0)
        return false;
    // The loaded picture still describes the file as it was.
    ReloadPicture(false, true);
    return true;
}

int ViewerPictures::AskDeleteAnnotation()
{
    return MessageBox(frameHandle_, kDeleteAudioText, kDeleteAudioCaption, MB_YESNO | MB_ICONQUESTION);
}

void ViewerPictures::RunDeleteAnnotation()
{
    if (!HasAnnotation() || AskDeleteAnnotation() != IDYES)
        return;
    PlayAnnotation(0);
    DeleteAnnotation();
}

// ---- Playing

int ViewerPictures::PlayAnnotation(int mode)
{
    const std::string path = GetCurrentPath();
    if (path.empty() || !HasAnnotation()) {
        audioPlayer_->Stop();
        return mode == 1 ? 0 : 1;
    }
    // Paths name files with exact case: a note of another file that differs only in case is
    // another note.
    const char* playing = audioPlayer_->GetImagePath();
    const bool onlyStop = mode == 0 || (mode == -1 && playing && path == playing);
    audioPlayer_->Stop();
    if (onlyStop)
        return 1;
    if (!ExtractAnnotation(audioTempPath_))
        return 0;
    return audioPlayer_->Play(audioTempPath_, path.c_str(), currentIndex_, nullptr, this) ? 1 : 0;
}

void ViewerPictures::PlayAnnotationOnAutoPlay()
{
    if (ReadSettings(options_).playAudio)
        PlayAnnotation(1);
}
