// The viewer's commands that hand the current picture to another part of the program or of
// the desktop: printing, the external programs and editors, rating, the owning browser's image
// basket, the desktop wallpaper, the screen capture and the file associations.

#include "app/Frames.h"

#include "app/CommandLine.h"
#include "app/FileAssociations.h"
#include "app/LumvexApp.h"
#include "app/TrayWnd.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserTools.h"
#include "core/Options.h"
#include "core/ShellUtils.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/KeyState.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/EditPanes.h"
#include "writing/Wallpaper.h"

#include <QApplication>

namespace {

enum : UINT {
    ID_VIEWER_EDIT_DEFAULT = 2138,
    ID_VIEWER_RATING_FIRST = 2114,
    ID_VIEWER_RATING_LAST = 2119,
    ID_VIEWER_OPEN_VERB = 2233,
    ID_VIEWER_PRINT = 2259,
    ID_VIEWER_SET_CAPTION = 2263,
    ID_VIEWER_WALLPAPER = 2264,
    ID_VIEWER_WALLPAPER_CENTRE = 2265,
    ID_VIEWER_WALLPAPER_TILE = 2266,
    ID_VIEWER_WALLPAPER_RESTORE = 2267,
    ID_VIEWER_PRINT_ALL = 2282,
    ID_VIEWER_FILE_ASSOCIATIONS = 2287,
    ID_VIEWER_OPEN_IN_EDITOR = 2296,
    ID_VIEWER_EDIT_VERB = 2334,
    ID_VIEWER_ADD_TO_BASKET = 2380,
    ID_VIEWER_REMOVE_FROM_BASKET = 2384,
    ID_VIEWER_CAPTURE = 2396,
    kLastEditorCommand = 33999,
};

bool ShiftHeld()
{
    return (Viewer::HeldModifiers() & Qt::ShiftModifier) != 0;
}

bool AltHeld()
{
    return (Viewer::HeldModifiers() & Qt::AltModifier) != 0;
}

double DisplayGamma(COptions* options)
{
    LockedSharedPtr<CDisplayOptions> area = options->GetDisplayOptions();
    LockHolder<CDisplayOptions> display(area);
    return display->useGamma && display->gammaVal > 0 ? display->gammaVal : 1.0;
}

} // namespace

std::function<Qt::KeyboardModifiers()>& Viewer::ModifiersHook()
{
    static std::function<Qt::KeyboardModifiers()> hook;
    return hook;
}

Qt::KeyboardModifiers Viewer::HeldModifiers()
{
    return ModifiersHook() ? ModifiersHook()() : QApplication::keyboardModifiers();
}

void Viewer::InitPictureCommands()
{
    Commands().On(ID_VIEWER_PRINT, [this] { PrintCurrentPicture(); });
    Commands().On(ID_VIEWER_PRINT_ALL, [this] { PrintAllPictures(); });
    Commands().OnUpdate(ID_VIEWER_PRINT, [this](CmdUI& ui) {
        ui.Enable(!IsPlugInViewActive() && HasFormattedPicture() && pictures_ && !pictures_->IsNavigationLocked());
    });
    Commands().OnUpdate(ID_VIEWER_PRINT_ALL, [this](CmdUI& ui) { ui.Enable(HasFormattedPicture()); });

    Commands().On(ID_VIEWER_OPEN_VERB, [this] { OpenWithShellVerb("open"); });
    Commands().On(ID_VIEWER_EDIT_VERB, [this] { OpenWithShellVerb("edit"); });
    for (UINT id : {ID_VIEWER_OPEN_VERB, ID_VIEWER_EDIT_VERB})
        Commands().OnUpdate(id, [this](CmdUI& ui) { ui.Enable(static_cast<bool>(GetCurrentEntry())); });

    Commands().OnRange(kFirstEditorCommand, kLastEditorCommand, [this](UINT id) { OpenInEditor(id); });
    Commands().OnUpdateRange(kFirstEditorCommand, kLastEditorCommand, [this](CmdUI& ui) {
        ui.Enable(static_cast<bool>(GetCurrentEntry()) && !IsPlugInViewActive());
    });
    Commands().On(ID_VIEWER_EDIT_DEFAULT, [this] { OpenInDefaultEditor(true); });
    Commands().OnUpdate(ID_VIEWER_EDIT_DEFAULT, [this](CmdUI& ui) {
        const DirEntryRefCountPtr entry = GetCurrentEntry();
        ui.Enable(entry && !IsPlugInViewActive() && pictures_ &&
                  IsDecodablePath(pictures_->GetManager(), entry->GetPath().c_str()) != 0 && !entry->IsDecoderFormat());
    });
    // Like the other file commands, nothing while the editing mode is on.
    Commands().On(ID_VIEWER_OPEN_IN_EDITOR, [this] {
        if (!IsEditMode())
            OpenInDefaultEditor(false);
    });
    Commands().OnUpdate(ID_VIEWER_OPEN_IN_EDITOR, [this](CmdUI& ui) { ui.Enable(HasFormattedPicture()); });

    Commands().OnRange(ID_VIEWER_RATING_FIRST, ID_VIEWER_RATING_LAST,
                       [this](UINT id) { SetRating(static_cast<int>(id - ID_VIEWER_RATING_FIRST)); });
    Commands().OnUpdateRange(ID_VIEWER_RATING_FIRST, ID_VIEWER_RATING_LAST,
                             [this](CmdUI& ui) { ui.Enable(CanCatalogueCurrentEntry()); });

    Commands().On(ID_VIEWER_ADD_TO_BASKET, [this] { ChangeBasket(true); });
    Commands().On(ID_VIEWER_REMOVE_FROM_BASKET, [this] { ChangeBasket(false); });
    Commands().OnUpdate(ID_VIEWER_ADD_TO_BASKET,
                        [this](CmdUI& ui) { ui.Enable(ownerBrowser_ && GetCurrentEntry() && !IsInBasket()); });
    Commands().OnUpdate(ID_VIEWER_REMOVE_FROM_BASKET,
                        [this](CmdUI& ui) { ui.Enable(ownerBrowser_ && GetCurrentEntry() && IsInBasket()); });

    Commands().OnRange(ID_VIEWER_WALLPAPER, ID_VIEWER_WALLPAPER_RESTORE, [this](UINT id) { SetWallpaper(id); });
    Commands().OnUpdateRange(ID_VIEWER_WALLPAPER, ID_VIEWER_WALLPAPER_TILE, [this](CmdUI& ui) {
        ui.Enable(HasFormattedPicture() && !IsPlugInViewActive());
    });

    Commands().On(ID_VIEWER_SET_CAPTION, [this] {
        if (!IsEditMode())
            SetCaptionOfCurrent();
    });
    Commands().OnUpdate(ID_VIEWER_SET_CAPTION, [this](CmdUI& ui) { ui.Enable(CanCaptionCurrentEntry()); });
    Commands().On(ID_VIEWER_CAPTURE, [this] { ShowCaptureSettings(); });
    Commands().On(ID_VIEWER_FILE_ASSOCIATIONS, [this] { ShowFileAssociations(); });
}

// ---- The caption ----

std::function<bool(QWidget* owner, std::string& caption, const std::string& title)>& Viewer::CaptionDialogHook()
{
    static std::function<bool(QWidget*, std::string&, const std::string&)> hook;
    return hook;
}

// The browser's caption box, for one entry.
static bool AskViewerCaption(QWidget* owner, std::string& caption, const std::string& title)
{
    if (Viewer::CaptionDialogHook())
        return Viewer::CaptionDialogHook()(owner, caption, title);
    return MakeDesktopBrowserTools()->AskCaption(owner, caption, title, false, nullptr) == kToolOk;
}

bool Viewer::CanCaptionCurrentEntry() const
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry)
        return false;
    const auto folder = entry->GetFolder();
    return !folder || !folder->IsExcluded(context_);
}

void Viewer::SetCaptionOfCurrent()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry || !CanCaptionCurrentEntry())
        return;
    std::string caption = entry->GetCaption(0);
    if (!AskViewerCaption(this, caption, entry->GetTitle()))
        return;
    const bool stored = entry->SetCaption(caption, 1);
    RefreshStatusTexts();
    ApplyTextOverlays();
    CDirRefTable one;
    one.Add(entry);
    NotifyEntriesChanged(one);
    if (!stored)
        TellCatalogueChangeNotStored(Handle());
}

bool Viewer::HasFormattedPicture() const
{
    Image* image = pictures_ ? pictures_->GetCurrentImage() : nullptr;
    return image && image->GetFormatCode() != 0;
}

// The edited picture printed in place of the file: in the editing mode the edit view's, else the
// edit history's latest; null when there is none.
const Dib* Viewer::PicturePrintedInstead()
{
    if (IsEditMode())
        return viewTabs_ && viewTabs_->GetEditView() ? viewTabs_->GetEditView()->GetDib() : nullptr;
    return GetEditedPicture();
}

PrintRequest Viewer::MakePrintRequest() const
{
    PrintRequest request;
    request.instance = AppInstance();
    request.title = kProductName;
    request.settingsKey = std::string(kOptionsKeyPath) + "\\PrintOptions";
    request.helpFile = kHelpFile;
    request.owner = const_cast<Viewer*>(this)->Handle();
    if (colorManager_ && colorManager_->IsEnabled()) {
        request.colourManagement = 1;
        request.colorSpace = colorManager_->GetColorSpace();
        colorManager_->GetMonitorProfile(&request.monitorProfile);
        colorManager_->GetProofProfile(&request.proofProfile);
        colorManager_->GetPrinterProfile(&request.printerProfile);
        request.proofing = colorManager_->IsProofing() ? 1 : 0;
    }
    return request;
}

void Viewer::PrintAllPictures()
{
    CLumvexApp* app = TheApp();
    if (!pictures_ || IsEditMode() || !app)
        return;
    pictures_->StopAutoPlay();
    Image* image = pictures_->GetCurrentImage();
    if (!image || image->GetDisplayWidth(-1) <= 0)
        return;
    app->GetPrintDialogs().Print(PrintEntry::DirEntries, MakePrintRequest(), GetContext(), pictures_->GetPictures());
}

// With Shift the whole list; otherwise the picture as shown, its selection and zoom with it,
// and the edited picture when edits exist.
void Viewer::PrintCurrentPicture()
{
    CLumvexApp* app = TheApp();
    if (!pictures_ || pictures_->IsBusy() || !app)
        return;
    if (ShiftHeld()) {
        PrintAllPictures();
        return;
    }
    pictures_->StopAutoPlay();
    Image* image = pictures_->GetCurrentImage();
    if (!image || image->GetDisplayWidth(-1) <= 0)
        return;
    PrintRequest request = MakePrintRequest();
    VImageView* view = pictures_->GetImageView();
    request.scale = view->GetZoom();
    view->GetSelectionRect(&request.sourceRect, 1);
    std::vector<QImage> edited;
    if (IsEditMode() || GetEditedPicture()) {
        request.inMemory = 1;
        if (const Dib* picture = PicturePrintedInstead())
            edited.push_back(DibToImage(*picture->header, picture->GetColorTable(), picture->bits));
    }
    app->GetPrintDialogs().Print(request.inMemory ? PrintEntry::EditedImage : PrintEntry::ImageList, request,
                                 GetContext(), {pictures_->GetCurrentPath()}, edited);
}

// "edit" opens the default external editor when there is one (not the editing mode), else
// the desktop's application for the file; a file whose type has none offers the programs that
// claim it.
void Viewer::OpenWithShellVerb(const char* verb)
{
    if (IsEditMode())
        return;
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    if (path.empty())
        return;
    WaitCursor wait;
    if (std::string(verb) == "edit") {
        PhotoEditor* editor = photoEditors_.GetByCommandId(kFirstEditorCommand + photoEditors_.GetDefaultIndex());
        if (editor && !editor->self && StartEditor(*editor, path))
            return;
    }
    ShellOpenFile(path, files::ParentPath(path), verb);
}

// The editor gets the path as one argument of its own, whatever the name holds.
bool Viewer::StartEditor(const PhotoEditor& editor, const std::string& path)
{
    const std::vector<std::string> argv = EditorCommand(editor, {path});
    return !argv.empty() && shell::StartProcess(argv) == ERROR_SUCCESS;
}

void Viewer::OpenInEditor(UINT id)
{
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    PhotoEditor* editor = photoEditors_.GetByCommandId(id);
    if (path.empty() || !editor)
        return;
    if (editor->self) {
        if (!IsEditMode())
            EnterEditMode();
        return;
    }
    StartEditor(*editor, path);
}

void Viewer::OpenInDefaultEditor(bool onlyOutsideEditMode)
{
    const std::int32_t index = photoEditors_.GetDefaultIndex();
    if (index < 0)
        return;
    const UINT id = kFirstEditorCommand + static_cast<UINT>(index);
    PhotoEditor* editor = photoEditors_.GetByCommandId(id);
    if (onlyOutsideEditMode && editor && editor->self && IsEditMode())
        return;
    OpenInEditor(id);
}

// Ratings live in the catalogue: without it, or for a folder left out of it, none is set.
bool Viewer::CanCatalogueCurrentEntry() const
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry || !catalogueConnected_)
        return false;
    const auto folder = entry->GetFolder();
    return !folder || !folder->IsExcluded(context_);
}

void Viewer::SetRating(int rating)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry || !CanCatalogueCurrentEntry())
        return;
    const bool stored = entry->SetRating(rating, 1);
    CDirRefTable one;
    one.Add(entry);
    NotifyEntriesChanged(one);
    ApplyTextOverlays();
    if (!stored)
        TellCatalogueChangeNotStored(Handle());
}

bool Viewer::IsInBasket() const
{
    CImageBasketBar* basket = ownerBrowser_ ? ownerBrowser_->GetImageBasketPane() : nullptr;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!basket || !entry)
        return false;
    const std::string path = entry->GetPath();
    const CDirRefTable items = basket->GetItems();
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        if (items[i]->GetPath() == path)
            return true;
    return false;
}

void Viewer::ChangeBasket(bool add)
{
    CImageBasketBar* basket = ownerBrowser_ ? ownerBrowser_->GetImageBasketPane() : nullptr;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!basket || !entry || IsInBasket() == add)
        return;
    CDirRefTable one;
    one.Add(entry);
    if (add)
        basket->AddEntries(one);
    else
        basket->RemoveEntries(one);
}

// 2264 is the tool bar's button: restore with Alt, tiled with Shift, else centred.
void Viewer::SetWallpaper(UINT id)
{
    CLumvexApp* app = TheApp();
    if (IsEditMode() || !pictures_ || !app || !app->GetPlugInManager())
        return;
    if (id == ID_VIEWER_WALLPAPER)
        id = AltHeld() ? ID_VIEWER_WALLPAPER_RESTORE : ShiftHeld() ? ID_VIEWER_WALLPAPER_TILE : ID_VIEWER_WALLPAPER_CENTRE;
    PlugInManager& manager = *app->GetPlugInManager();
    if (id == ID_VIEWER_WALLPAPER_RESTORE) {
        SetDesktopWallpaper(manager, Handle(), nullptr, 0, 1.0, nullptr);
        FocusFrame();
        return;
    }
    Image* image = pictures_->GetCurrentImage();
    if (!image || image->GetDisplayWidth(-1) <= 0)
        return;
    int flags = kWallpaperTile;
    if (id == ID_VIEWER_WALLPAPER_CENTRE) {
        LockedSharedPtr<CGenericOptions> area = options_->GetGenericOptions();
        LockHolder<CGenericOptions> generic(area);
        flags = generic->stretchWallpaper ? kWallpaperFit : 0;
    }
    RECT selection{0, 0, 0, 0};
    VImageView* view = pictures_->GetImageView();
    if (view->HasSelection())
        view->GetSelectionRect(&selection, 1);
    const std::string path = pictures_->GetCurrentPath();
    SetDesktopWallpaper(manager, Handle(), path.c_str(), flags, DisplayGamma(options_),
                        view->HasSelection() ? &selection : nullptr);
    FocusFrame();
}

void Viewer::ShowCaptureSettings()
{
    CLumvexApp* app = TheApp();
    if (!app)
        return;
    CaptureSettingsRequest request = app->MakeCaptureRequest(Handle());
    if (const PhotoEditor* editor = photoEditors_[photoEditors_.GetDefaultIndex()])
        request.editorPath = editor->path;
    const std::string current = pictures_ ? pictures_->GetCurrentPath() : std::string();
    request.givenFolder = current.empty() ? modules::ProgramFolder() : files::ParentPath(current);
    request.useGivenFolder = true;
    app->GetCaptureSettingsDialog().Run(request);
}

// The types the association file lists and the desktop opens with another program; the answer
// "never ask again" clears VerifyFileAssocs, a later yes here sets it again.
void Viewer::ShowFileAssociations()
{
    CLumvexApp* app = TheApp();
    if (!app)
        return;
    AssociationQuestion question;
    question.types = TypesOpenedByOthers(AssociationTypes(CLumvexApp::GetAssociationFile()));
    question.programPath = shell::RunningProgramPath();
    if (question.types.empty())
        return;
    const AssociationAnswer answer = AskAboutAssociations(Handle(), question);
    LockedSharedPtr<CGlobalOptions> global = app->GetGlobalOptions();
    LockHolder<CGlobalOptions> options(global);
    options->verifyFileAssocs = answer.askAgain ? 1 : 0;
    options->Save();
}
