// The editor window's colour management, palette editor and TWAIN import commands.
#include "photoeditor/frame/EditorFrame.h"

#include "core/FileVersionInfo.h"
#include "core/WindowUtils.h"
#include "editing/EditMgr.h"
#include "editing/view/LayerView.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/color/PaletteEditDlg.h"
#include "photoeditor/frame/EditorResources.h"

#include <algorithm>

namespace {

std::string ColorAcquireText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

std::string ProgramVersionText()
{
    FileVersionInfo info(static_cast<modules::ModuleHandle>(nullptr));
    char buffer[256] = {};
    const int length = info.GetString(buffer, sizeof buffer - 1, "ProductVersion");
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, 255)));
}

} // namespace

void CQORPhotoEditorFrame::MapColorAndAcquireCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_COLOR_MANAGEMENT, [this] {
        colorManager_.ShowSettingsDialog(displayPath_.empty() ? path_ : displayPath_, this);
        ApplyColorManagement();
    });
    map.On(ID_PE_EDIT_PALETTE, [this] { EditPalette(); });
    map.On(ID_PE_TWAIN_IMPORT, [this] { TwainImport(); });
}

void CQORPhotoEditorFrame::ApplyColorManagement()
{
    colorManager_.CreateColorSpace(displayPath_.empty() ? path_ : displayPath_);
    const EditColorState state = colorManager_.DisplayColorState();
    if (CLayerView* view = GetImageView())
        ApplyColorState(*view, state);
    if (editMgr_)
        editMgr_->SetColorState(state);
    if (CLayerView* view = GetImageView())
        view->viewport()->update();
}

void CQORPhotoEditorFrame::EditPalette()
{
    if (!picture_ || !picture_->GetColorTable())
        return;
    CPaletteEditDlg dialog(this, *picture_, kPhotoEditorSettingsPath);
    dialog.Grid()->SetCustomColors(&ProcessToolSettings().customColors);
    if (dialog.DoModal() != IDOK)
        return;
    // A palette with fewer colours than the picture's table leaves black in the rest.
    std::vector<RGBQUAD> colours = dialog.Grid()->Colors();
    if (colours.size() < GetDibColorCount(picture_->header))
        colours.resize(GetDibColorCount(picture_->header), RGBQUAD{0, 0, 0, 0});
    RecordPaletteChange(colours, dialog.dither != 0);
}

void CQORPhotoEditorFrame::TwainImport()
{
    if (picture_ && editMgr_ && editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    WaitCursor wait;
    if (twain_.IsOpen()) {
        twain_.SelectSource(1);
        return;
    }
    if (twain_.Open(Handle(), kPhotoEditorProductName, ProgramVersionText(), WM_PE_PICTURE_ACQUIRED))
        twain_.SelectSource(1);
    else {
        photoeditor::TwainDialogsInstance(); // the message's text is registered with the dialog
        MessageBox(Handle(), ColorAcquireText(photoeditor::IDS_PE_TWAIN_LOAD_FAILED).c_str(), kPhotoEditorProductName,
                   MB_OK | MB_ICONEXCLAMATION);
    }
}

void CQORPhotoEditorFrame::OnPictureAcquired()
{
    SaveSettings(options_, tools_, ProcessToolSettings());
    PictureHolder picture(twain_.TakePicture());
    if (!picture)
        return;
    CQORPhotoEditorFrame* target = HoldsPicture() ? list_.OpenNewWindow() : this;
    if (target)
        target->AttachPicture(std::move(picture));
}
