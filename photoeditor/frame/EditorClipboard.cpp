// The editor window's selection and clipboard commands: copy and cut, select all, clear,
// float and anchor, Escape and Delete, and the two pastes.

#include "photoeditor/frame/ClipboardMask.h"

#include "editing/EditMgr.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/tools/StrokeTools.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Drawing.h"

#include <QKeyEvent>

#include <algorithm>
#include <cstring>

namespace {

enum : UINT {
    ID_PE_CUT = 1031,
    ID_PE_COPY = 1027,
    ID_PE_PASTE = 1067,
    ID_PE_PASTE_NEW_IMAGE = 1068,
    ID_PE_SELECT_ALL = 1085,
    ID_PE_FLOAT = 1086,
    ID_PE_CLEAR_SELECTION = 1087,
    IDS_PE_CUT_IMAGE = 684,
    IDS_PE_PASTE = 699,
    IDS_PE_SELECT_ALL = 707,
    IDS_PE_CUT = 783,
};

std::string ClipboardText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

bool IsEmptyClipRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

struct ClipboardDibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using ClipboardDibPtr = std::unique_ptr<Dib, ClipboardDibDeleter>;

// The copied pixels: the source through the mask onto black (or colour 0).
Dib* MaskedCopy(const Dib& source, const Dib& mask)
{
    ClipboardDibPtr blank(NewDib(source.GetWidth(), source.GetHeight(), source.header->biBitCount,
                                 GetDibColorCount(source.header), source.GetColorTable()));
    if (!blank)
        return nullptr;
    CompositeParams params;
    return CompositeDibsIntoNew(blank.get(), nullptr, &source, &mask, params, 0, 0);
}

} // namespace

UINT SelectionMaskClipboardFormat()
{
    return RegisterClipboardMimeType(kSelectionMaskMimeType);
}

std::vector<BYTE> PackDib(const Dib& picture)
{
    if (!picture.header || !picture.bits)
        return {};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.GetWidth();
    header.biHeight = picture.GetHeight();
    header.biPlanes = 1;
    header.biBitCount = picture.header->biBitCount;
    header.biCompression = picture.header->biCompression;
    header.biSizeImage = static_cast<DWORD>(picture.GetImageSize());
    const DWORD colours = GetDibColorCount(picture.header);
    header.biClrUsed = picture.header->biBitCount <= 8 ? colours : 0;
    std::vector<BYTE> block(sizeof header + colours * sizeof(RGBQUAD) + picture.GetImageSize());
    std::memcpy(block.data(), &header, sizeof header);
    if (colours)
        std::memcpy(block.data() + sizeof header, picture.GetColorTable(), colours * sizeof(RGBQUAD));
    std::memcpy(block.data() + sizeof header + colours * sizeof(RGBQUAD), picture.bits, picture.GetImageSize());
    return block;
}

Dib* MaskFromClipboardBlock(const std::vector<BYTE>& block, LONG width, LONG height)
{
    // Every size the block declares is checked against the block before a row is read.
    ClipboardDibPtr mask(DibFromPackedBlock(block.data(), block.size()));
    if (!mask || mask->header->biBitCount != 8 || mask->GetWidth() != width || mask->GetHeight() != height)
        return nullptr;
    return mask.release();
}

void CQORPhotoEditorFrame::MapClipboardCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_COPY, [this] { CopyToClipboard(); });
    map.On(ID_PE_CUT, [this] { CutSelection(); });
    map.On(ID_PE_PASTE, [this] { PasteAsNewSelection(); });
    map.On(ID_PE_PASTE_NEW_IMAGE, [this] { PasteAsNewImage(); });
    map.On(ID_PE_SELECT_ALL, [this] { SelectAll(); });
    map.On(ID_PE_FLOAT, [this] { FloatOrAnchor(); });
    map.On(ID_PE_CLEAR_SELECTION, [this] { ClearSelection(); });
}

bool CQORPhotoEditorFrame::CopyToClipboard()
{
    if (!picture_)
        return false;
    const SelectionMask* selection = Selection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{};
    ClipboardWriter writer;
    bool made = true;
    if (floating_ && floatingPicture_ && floatingMask_) {
        ClipboardDibPtr copy(MaskedCopy(*floatingPicture_, *floatingMask_));
        made = copy != nullptr;
        if (copy) {
            writer.Set(SelectionMaskClipboardFormat(), PackDib(*floatingMask_));
            writer.Set(CF_DIB, PackDib(*copy));
        }
    } else if (selection && selection->GetMask() && !IsEmptyClipRect(bounds)) {
        ClipboardDibPtr mask(CropDib(selection->GetMask(), bounds, nullptr, nullptr));
        ClipboardDibPtr source(CropDib(picture_.get(), bounds, nullptr, nullptr));
        ClipboardDibPtr copy(mask && source ? MaskedCopy(*source, *mask) : nullptr);
        made = copy != nullptr;
        if (copy) {
            writer.Set(SelectionMaskClipboardFormat(), PackDib(*mask));
            writer.Set(CF_DIB, PackDib(*copy));
        }
    } else {
        writer.Set(CF_DIB, PackDib(*picture_));
    }
    if (made && writer.Commit())
        return true;
    SetPaneText(0, ClipboardText(IDS_PE_COPY_FAILED).c_str());
    return false;
}

bool CQORPhotoEditorFrame::FillSelection(UINT descriptionId)
{
    const SelectionMask* selection = Selection();
    if (!picture_ || floating_ || !selection || !selection->GetMask() || IsEmptyClipRect(selection->GetBounds()))
        return false;
    Dib* filled = CopyPicture(picture_.get());
    if (!filled)
        return false;
    PaintColourThroughMask(filled, selection->GetMask(), 0, 0, ToolBackgroundColor());
    const RECT bounds = selection->GetBounds();
    return RecordPictureChange(filled, &bounds, ClipboardText(descriptionId), true) == 1;
}

void CQORPhotoEditorFrame::OnSelectionMoveStarted(POINT viewPoint, bool copy)
{
    CLayerView* view = GetImageView();
    if (!picture_ || !view)
        return;
    const POINT at = view->ViewToImage(viewPoint.x, viewPoint.y);
    if (!floating_) {
        const SelectionMask* selection = Selection();
        if (!selection || !selection->GetMask() || IsEmptyClipRect(selection->GetBounds()))
            return;
        if (toolKind_ != kToolMover || selection->Contains(at.x, at.y)) {
            std::unique_ptr<SelectionMask> vacated;
            if (!copy) {
                vacated = std::make_unique<SelectionMask>();
                if (!vacated->CopyFrom(*selection))
                    vacated.reset();
            }
            FloatSelection(true);
            if (vacated && floating_) {
                if (Dib* filled = CopyPicture(picture_.get())) {
                    PaintColourThroughMask(filled, vacated->GetMask(), 0, 0, ToolBackgroundColor());
                    const RECT bounds = vacated->GetBounds();
                    RecordPictureChange(filled, &bounds, ClipboardText(IDS_PE_CUT_FLOATING), true);
                    RenderFloatingSelection();
                }
            }
        } else {
            DropSelection(true);
        }
    }
    SelectTool(kToolMover);
    if (floating_ && floatingPicture_) {
        const RECT piece{floatingPos_.x, floatingPos_.y, floatingPos_.x + floatingPicture_->GetWidth(),
                         floatingPos_.y + floatingPicture_->GetHeight()};
        if (at.x < piece.left || at.x >= piece.right || at.y < piece.top || at.y >= piece.bottom) {
            AnchorFloatingSelection();
            view->ResetMoveOffset();
        }
    }
}

void CQORPhotoEditorFrame::OnSelectionMoveEnded()
{
    CLayerView* view = GetImageView();
    if (!view)
        return;
    const POINT offset = view->GetMoveOffset();
    view->ResetMoveOffset();
    if (!floating_ || (offset.x == 0 && offset.y == 0))
        return;
    RecordFloatingMove(floatingPos_.x + offset.x, floatingPos_.y + offset.y, ClipboardText(IDS_PE_MOVE_SELECTION));
}

void CQORPhotoEditorFrame::CutSelection()
{
    if (!picture_)
        return;
    CopyToClipboard();
    if (!floating_)
        FillSelection(IDS_PE_CUT);
    DropSelection(true);
}

void CQORPhotoEditorFrame::SelectAll()
{
    if (!picture_)
        return;
    if (editMgr_ && editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    DropSelection(true);
    auto all = std::make_unique<SelectionMask>();
    if (!all->Init(picture_->GetWidth(), picture_->GetHeight()))
        return;
    all->ApplyShape(0, 0, picture_->GetWidth(), picture_->GetHeight(), SelectionMask::kReplace,
                    SelectionMask::kRectangle);
    RecordSelectionChange(std::move(all), ClipboardText(IDS_PE_SELECT_ALL));
    SelectTool(kToolMover);
}

void CQORPhotoEditorFrame::ClearSelection()
{
    if (editMgr_ && editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    DropSelection(true);
}

void CQORPhotoEditorFrame::FloatOrAnchor()
{
    if (!picture_)
        return;
    if (floating_) {
        AnchorFloatingSelection();
        return;
    }
    if (CLayerView* view = GetImageView()) {
        ViewState state;
        view->GetViewState(&state);
        state.mouseMode = kModeMoveSelection;
        state.brushOutline = 0;
        view->SetViewState(&state);
    }
    FloatSelection(false);
}

bool CQORPhotoEditorFrame::SelectionKey(int key)
{
    // Neither key changes the picture under an effect that is still running: it would be lost
    // when the effect lands.
    if (!picture_ || !openPageName_.empty() || worker_.IsBusy())
        return false;
    if (key == Qt::Key_Escape) {
        DropSelection(true);
        return true;
    }
    if (key == Qt::Key_Delete)
        return FillSelection(IDS_PE_CUT_IMAGE);
    return false;
}

void CQORPhotoEditorFrame::PasteAsNewSelection()
{
    ClipboardDibPtr pasted(PasteDibFromClipboard());
    if (!pasted)
        return;
    if (!picture_) {
        SaveSettings(options_, tools_, ProcessToolSettings());
        AttachPicture(PictureHolder(pasted.release()));
        return;
    }
    if (editMgr_ && editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    if (floating_)
        AnchorFloatingSelection();
    else
        RecordSelectionChange(nullptr, "");
    if (picture_->GetPixelFormat() != PF_RGB24 || pasted->GetPixelFormat() != PF_RGB24) {
        const int colours = static_cast<int>(std::min<DWORD>(GetDibColorCount(picture_->header), 256));
        Dib* converted = ConvertDibToFormat(pasted.get(), picture_->GetPixelFormat(), nullptr, nullptr,
                                            colours ? picture_->GetColorTable() : nullptr, colours);
        if (!converted)
            return;
        if (converted != pasted.get())
            pasted.reset(converted);
    }
    const LONG width = pasted->GetWidth(), height = pasted->GetHeight();
    ClipboardDibPtr mask;
    std::vector<BYTE> block;
    const UINT format = SelectionMaskClipboardFormat();
    if (IsClipboardFormatAvailable(format) && GetClipboardData(format, block))
        mask.reset(MaskFromClipboardBlock(block, width, height));
    if (!mask) {
        // No mask, or one that does not fit the picture: all of it is selected.
        mask.reset(NewMaskDib(width, height, 255));
        if (!mask)
            return;
    }
    const POINT at{0, 0};
    RecordFloatingSelection(pasted.release(), mask.release(), ClipboardText(IDS_PE_PASTE), &at);
    ChainLastUndo();
    SelectTool(kToolMover);
    RenderFloatingSelection();
    UpdateToolUI();
}

void CQORPhotoEditorFrame::PasteAsNewImage()
{
    ClipboardDibPtr pasted(PasteDibFromClipboard());
    if (!pasted)
        return;
    SaveSettings(options_, tools_, ProcessToolSettings());
    if (!picture_) {
        AttachPicture(PictureHolder(pasted.release()));
        return;
    }
    if (CQORPhotoEditorFrame* window = list_.OpenNewWindow())
        window->AttachPicture(PictureHolder(pasted.release()));
}
