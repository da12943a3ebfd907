// The browser frame's audio annotations (play, stop, toggle, record or edit, delete), the
// ratings of the selected entries from the menu, the keys and the rating popup, and the
// clicks on the overlay icons that the file list draws on a thumbnail.

#include "browser/Browser.h"

#include "browser/BrowserExternal.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "browser/filelist/RatingPopup.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "viewer/AudioNotePlayer.h"

#include <QGuiApplication>

#include <strings.h>

namespace {

enum : UINT {
    ID_AUDIO_TOGGLE = 2171,
    ID_AUDIO_PLAY = 2491,
    ID_AUDIO_STOP = 2189,
    ID_AUDIO_EDIT = 2190,
    ID_AUDIO_DELETE = 2191,
    ID_RATING_CLEAR = 2114,
    ID_RATING_5 = 2119,
    IDS_DELETE_AUDIO_QUESTION = 1299,
    IDS_DELETE_AUDIO_CAPTION = 600,
};

class DesktopAudioPlayer : public IBrowserAudioPlayer {
public:
    bool Play(const std::string& wavePath, const char* imagePath, int tag, Callback callback, void* context) override
    {
        return player_.Play(wavePath, imagePath, tag, callback, context);
    }
    bool Stop() override { return player_.Stop(); }
    bool IsPlaying() const override { return player_.IsPlaying(); }
    const char* GetImagePath() const override { return player_.GetImagePath(); }
    int GetTag() const override { return player_.GetTag(); }

private:
    AudioNotePlayer player_;
};

bool HasAnnotation(CDirEntry& entry)
{
    return entry.HasEmbeddedAudio(0) || entry.HasAudio(false);
}

int ItemKey(CDirEntry& entry)
{
    return static_cast<int>(entry.GetSerial());
}

} // namespace

std::unique_ptr<IBrowserAudioPlayer> MakeDesktopAudioPlayer()
{
    return std::make_unique<DesktopAudioPlayer>();
}

void CBrowser::RegisterAudioRatingCommands()
{
    CommandMap& map = Commands();
    map.On(ID_AUDIO_TOGGLE, [this] { ToggleAudio(-1); });
    map.On(ID_AUDIO_PLAY, [this] { ToggleAudio(1); });
    map.On(ID_AUDIO_STOP, [this] { ToggleAudio(0); });
    map.On(ID_AUDIO_EDIT, [this] { OnEditAudio(); });
    map.On(ID_AUDIO_DELETE, [this] { OnDeleteAudio(); });
    map.OnUpdate(ID_AUDIO_EDIT, [this](CmdUI& ui) { OnUpdateAudioCommands(ui); });
    map.OnUpdate(ID_AUDIO_DELETE, [this](CmdUI& ui) { OnUpdateAudioCommands(ui); });
    const auto focusedHasAudio = [this] {
        DirEntryRefCountPtr entry;
        GetFocusedEntry(kSourceFocused, &entry);
        return entry && HasAnnotation(*entry.Get());
    };
    map.OnUpdate(ID_AUDIO_TOGGLE, [this, focusedHasAudio](CmdUI& ui) {
        ui.Enable(AudioPlayer().GetImagePath() != nullptr || focusedHasAudio());
    });
    map.OnUpdate(ID_AUDIO_STOP, [this](CmdUI& ui) { ui.Enable(AudioPlayer().GetImagePath() != nullptr); });
    map.OnUpdate(ID_AUDIO_PLAY, [focusedHasAudio](CmdUI& ui) { ui.Enable(focusedHasAudio()); });
    map.OnRange(ID_RATING_CLEAR, ID_RATING_5, [this](UINT id) { OnSetRating(id); });
}

IBrowserAudioPlayer& CBrowser::AudioPlayer()
{
    if (!audioPlayer_)
        audioPlayer_ = MakeDesktopAudioPlayer();
    return *audioPlayer_;
}

int CBrowser::GetPlayingAudioItem()
{
    return audioPlayer_ && audioPlayer_->GetImagePath() ? audioPlayer_->GetTag() : 0;
}

// ---- Audio annotations ----

int CBrowser::ToggleAudio(int mode)
{
    IBrowserAudioPlayer& player = AudioPlayer();
    DirEntryRefCountPtr entry;
    GetFocusedEntry(kSourceFocused, &entry);
    if (!entry || !HasAnnotation(*entry.Get())) {
        const int key = player.GetTag();
        player.Stop();
        if (key != 0)
            list_->RedrawItem(key);
        return mode == 1 ? 0 : 1;
    }
    const std::string path = entry->GetPath();
    const char* playing = player.GetImagePath();
    const bool stopOnly = mode == 0 || (mode == -1 && playing && strcasecmp(playing, path.c_str()) == 0);
    const int key = player.GetTag();
    player.Stop();
    if (key != 0)
        list_->RedrawItem(key);
    if (stopOnly)
        return 1;
    if (audioTempFile_.empty() || !entry->ExtractAudio(audioTempFile_))
        return 0;
    const bool started = player.Play(audioTempFile_, path.c_str(), ItemKey(*entry.Get()), &CBrowser::OnAudioPlaybackEnded, this);
    if (started)
        list_->RedrawItem(ItemKey(*entry.Get()));
    return started ? 1 : 0;
}

void CBrowser::OnAudioPlaybackEnded(void* frame, int code)
{
    auto* browser = static_cast<CBrowser*>(frame);
    if (!browser || !browser->windowAlive_.load() || !browser->list_ || code == AudioNotePlayer::kNotePlaying)
        return;
    // The player forgets its picture after the notice: the item of the entry that played is
    // redrawn once it has.
    const int key = browser->audioPlayer_ ? browser->audioPlayer_->GetTag() : 0;
    if (key == 0)
        return;
    // The frame is the call's context: the call is dropped when the frame goes first.
    QMetaObject::invokeMethod(
        browser,
        [browser, key] {
            if (browser->list_)
                browser->list_->RedrawItem(key);
        },
        Qt::QueuedConnection);
}

void CBrowser::OnEditAudio()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ToggleAudio(0);
    DirEntryRefCountPtr entry;
    GetFocusedEntry(kSourceFocused, &entry);
    if (entry) {
        ExternalDialogRequest request;
        request.kind = ExternalDialog::AudioEditor;
        request.entries.Add(entry);
        request.texts.push_back(audioTempFile_);
        if (Tools().RunExternalDialog(this, request) == kToolOk) {
            std::string path;
            if (entry->GetDisplayName(path, 0) && !path.empty()) {
                std::unique_ptr<Image> image(entry->GetImage(true));
                if (image)
                    entry->SetAttributes(static_cast<int>(image->GetInfoFlags()), 0);
            }
        }
        entry->RefreshAudioState(true);
        list_->RedrawItem(ItemKey(*entry.Get()));
    }
    QGuiApplication::restoreOverrideCursor();
}

void CBrowser::OnDeleteAudio()
{
    DirEntryRefCountPtr entry;
    GetFocusedEntry(kSourceFocused, &entry);
    if (!entry || !HasAnnotation(*entry.Get()))
        return;
    if (MessageBox(frame_, BrowserString(IDS_DELETE_AUDIO_QUESTION), BrowserString(IDS_DELETE_AUDIO_CAPTION),
                   MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    ToggleAudio(0);
    std::string companion;
    const bool hasCompanion = entry->HasAudio(false) && entry->GetCompanionWavPath(&companion);
    entry->DeleteAudio(frame_);
    if (hasCompanion && !companion.empty() && !files::Exists(companion))
        BrowseEntryList({companion});
    entry->RefreshAudioState(true);
    list_->RedrawItem(ItemKey(*entry.Get()));
}

void CBrowser::OnUpdateAudioCommands(CmdUI& ui)
{
    const int pane = GetFocusedPaneKind();
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    DirEntryRefCountPtr entry;
    if (pane == kFileListPane || pane == kImageBasketPane)
        GetFocusedEntry(kSourceFocused, &entry);
    bool on = (pane == kFileListPane || pane == kImageBasketPane) && s && s->itemCount == 1 && entry;
    // The folder is asked first: the annotation tests read the picture, and a picture on a
    // disc that is in no drive would ask for the disc on every update.
    if (on) {
        RefCountPtr<CVirtualFolder> folder = entry->GetFolder();
        on = folder && folder->IsFileSystemFolder() && !folder->IsArchiveFolder() && !folder->IsOfflineMedia();
    }
    if (on)
        on = ui.Id() == ID_AUDIO_EDIT ? entry->IsImage() : HasAnnotation(*entry.Get());
    ui.Enable(on);
}

// ---- Ratings ----

void CBrowser::OnSetRating(UINT id)
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 0)
        return;
    const int rating = static_cast<int>(id - ID_RATING_CLEAR);
    categoryPane_->Record("SetRating " + std::to_string(rating));
    bool stored = true;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        stored = entries[i]->SetRating(rating, 1) && stored;
    NotifyEntriesChanged(entries);
    if (!stored)
        TellCatalogueChangeNotStored(frame_);
}

CRatingPopup* CBrowser::GetRatingPopup()
{
    if (!ratingPopup_) {
        ratingPopup_ = new CRatingPopup(this, true);
        ratingPopup_->hide();
    }
    return ratingPopup_;
}

// The popup reports only a chosen value: Esc and clicks outside it send nothing, so no rating
// changes then.
void CBrowser::OnRatingChanged()
{
    CRatingPopup* popup = GetRatingPopup();
    OnSetRating(ID_RATING_CLEAR + static_cast<UINT>(popup->GetValue()));
    popup->HidePopup();
}

void CBrowser::ShowEntryInPane(const DirEntryRefCountPtr& entry, int x, int y, int overlay)
{
    if (!entry)
        return;
    const auto showPane = [](CBrowserPane* pane) {
        pane->show();
        pane->raise();
        pane->Content()->setFocus();
    };
    switch (overlay) {
    case 0:
        if (entry->GetDatabaseStateFlag())
            showPane(propertiesPane_);
        break;
    case 1:
        if (entry->IsInCategory(false))
            showPane(categoryPane_);
        break;
    case 2:
        if (HasAnnotation(*entry.Get()))
            ToggleAudio(-1);
        break;
    case 3: {
        const int rating = entry->GetRating(3);
        if (rating == 0)
            break;
        const QPoint client = mapFromGlobal(QPoint(x, y));
        CRatingPopup* popup = GetRatingPopup();
        popup->SetValue(rating);
        popup->MoveTo(client.x() + 5, client.y());
        popup->ShowPopup(true);
        break;
    }
    case 4:
        if (!entry->IsContainer())
            showPane(propertiesPane_);
        break;
    default: break;
    }
}
