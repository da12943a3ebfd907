// Floating selections of the editor window: lifting, moving, anchoring and the composite
// picture the views show while a piece floats.
#include "editing/panel/ViewTabManager.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMoverTool = 14;

std::string FloatingText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

Dib* CopyFloatingDib(const Dib* dib)
{
    if (!dib)
        return nullptr;
    Dib* copy = new Dib;
    if (!copy->Assign(*dib)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool IsZero(const RECT& r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

} // namespace

// A selection of the mask's size holding the mask, as undo steps keep floating masks.
std::unique_ptr<SelectionMask> SelectionFromMask(const Dib* mask)
{
    if (!mask)
        return nullptr;
    auto selection = std::make_unique<SelectionMask>();
    if (!selection->Init(mask->GetWidth(), mask->GetHeight()) ||
        selection->GetMask()->GetImageSize() != mask->GetImageSize() || !selection->LoadMask(mask->bits, RECT{}))
        return nullptr;
    return selection;
}

void CQORPhotoEditorFrame::EndFloating()
{
    floatingPicture_.reset();
    floatingMask_.reset();
    composite_.reset();
    floating_ = false;
    floatingPos_ = POINT{0, 0};
    lastFloatingRect_ = RECT{0, 0, 0, 0};
}

// While the view drags the piece it is shown where the pointer has taken it; the position is
// kept until the drag ends as one undoable move.
POINT CQORPhotoEditorFrame::ShownFloatingPosition() const
{
    CLayerView* view = GetImageView();
    if (!view || !view->IsButtonDown())
        return floatingPos_;
    ViewState state;
    view->GetViewState(&state);
    if (state.mouseMode != kModeMoveSelection)
        return floatingPos_;
    const POINT offset = view->GetMoveOffset();
    return POINT{floatingPos_.x + offset.x, floatingPos_.y + offset.y};
}

bool CQORPhotoEditorFrame::FloatingPieceCovers(int x, int y) const
{
    if (!floating_ || !floatingMask_ || !floatingMask_->header || floatingMask_->header->biBitCount != 8)
        return false;
    const LONG px = x - floatingPos_.x;
    const LONG py = y - floatingPos_.y;
    if (px < 0 || py < 0 || px >= floatingMask_->GetWidth() || py >= floatingMask_->GetHeight())
        return false;
    return floatingMask_->Row(py)[px] != 0;
}

void CQORPhotoEditorFrame::RenderFloatingSelection()
{
    if (!floating_ || !floatingPicture_ || !floatingMask_ || !picture_)
        return;
    ClampToolSettings(tools_);
    const POINT at = ShownFloatingPosition();
    const RECT piece{at.x, at.y, at.x + floatingPicture_->GetWidth(), at.y + floatingPicture_->GetHeight()};
    if (IsZero(lastFloatingRect_))
        lastFloatingRect_ = piece;
    if (!composite_) {
        composite_.reset(CopyFloatingDib(picture_.get()));
        if (!composite_)
            return;
        if (viewTabs_)
            viewTabs_->SetCurrentDib(composite_.get());
    }
    // Whole rows under the piece's last place come back from the picture, so a move leaves
    // no trace; rows outside the picture are not touched.
    const LONG height = picture_->GetHeight();
    const LONG first = std::max<LONG>(0, lastFloatingRect_.top);
    const LONG end = std::min<LONG>(height, lastFloatingRect_.bottom + 1);
    for (LONG y = first; y < end; ++y)
        std::memcpy(composite_->Row(y), picture_->Row(y), picture_->GetStride());
    CompositeParams params;
    params.x = at.x;
    params.y = at.y;
    params.mode = tools_.BlendMode;
    params.opacity = tools_.Opacity;
    CompositeDibs(composite_.get(), nullptr, floatingPicture_.get(), floatingMask_.get(), params, 0, 0);
    if (CLayerView* view = GetImageView())
        view->viewport()->update();
    lastFloatingRect_ = piece;
}

void CQORPhotoEditorFrame::RecordFloatingSelection(Dib* picture, Dib* mask, const std::string& description,
                                                   const POINT* position)
{
    PictureHolder newPicture(picture);
    PictureHolder newMask(mask);
    if (!picture_)
        return;
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kFloating;
    entry->description = description;
    entry->pageModified = CurrentPageModified() ? 1 : 0;
    entry->hasFloating = floating_ ? 1 : 0;
    entry->floatingX = floatingPos_.x;
    entry->floatingY = floatingPos_.y;
    entry->selection = SelectionFromMask(floatingMask_.get()).release();
    entry->image = floatingPicture_.release();
    floatingMask_.reset();
    const bool ends = !newPicture || !newMask;
    if (ends) {
        ShowPicture(); // the views let go of the composite before it goes
        EndFloating();
    } else {
        floatingPicture_ = std::move(newPicture);
        floatingMask_ = std::move(newMask);
        floating_ = true;
    }
    history_.PushUndo(std::move(entry), options_.UndoActive != 0, options_.CompressUndoBuffer != 0,
                      static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
    history_.ClearRedo();
    if (position && !ends)
        floatingPos_ = *position;
    SetModified(true);
    RenderFloatingSelection();
}

void CQORPhotoEditorFrame::RecordFloatingMove(int x, int y, const std::string& description)
{
    if (!floating_)
        return;
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kFloatingMove;
    entry->description = description;
    entry->pageModified = CurrentPageModified() ? 1 : 0;
    entry->floatingX = floatingPos_.x;
    entry->floatingY = floatingPos_.y;
    floatingPos_ = POINT{x, y};
    history_.PushUndo(std::move(entry), options_.UndoActive != 0, options_.CompressUndoBuffer != 0,
                      static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
    history_.ClearRedo();
    SetModified(true);
    RenderFloatingSelection();
}

void CQORPhotoEditorFrame::FloatSelection(bool chain)
{
    const SelectionMask* selection = Selection();
    if (floating_ || !picture_ || !selection || !selection->GetMask())
        return;
    RECT rect = selection->GetBounds();
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    const bool thin = width < 2 || height < 2;
    int feather = std::min<int>(tools_.FeatherRadius, std::min(width, height));
    if (picture_->header->biBitCount != 24)
        feather = 0;
    if (feather > 0) {
        rect = RECT{std::max<LONG>(0, rect.left - feather / 2), std::max<LONG>(0, rect.top - feather / 2),
                    std::min(picture_->GetWidth(), rect.right + feather / 2),
                    std::min(picture_->GetHeight(), rect.bottom + feather / 2)};
    }
    PictureHolder piece(CropDib(picture_.get(), rect, nullptr, nullptr));
    PictureHolder mask(CropDib(selection->GetMask(), rect, nullptr, nullptr));
    if (!piece || !mask)
        return;
    // A thin selection would vanish under the blur.
    if (feather > 0 && !thin) {
        PictureHolder soft(GaussianBlurDib(mask.get(), feather, nullptr, nullptr));
        if (soft)
            mask = std::move(soft);
    }
    RecordSelectionChange(nullptr, "");
    if (chain)
        ChainLastUndo();
    const POINT at{rect.left, rect.top};
    floatingPos_ = at;
    RecordFloatingSelection(piece.release(), mask.release(), FloatingText(IDS_PE_FLOAT_SELECTION), &at);
    ChainLastUndo();
    SetToolKind(kMoverTool);
}

void CQORPhotoEditorFrame::AnchorFloatingSelection()
{
    if (!floating_ || !floatingPicture_ || !floatingMask_ || !picture_)
        return;
    RenderFloatingSelection();
    PictureHolder merged(CopyFloatingDib(composite_.get()));
    if (!merged)
        return;
    const RECT rect{floatingPos_.x, floatingPos_.y, floatingPos_.x + floatingPicture_->GetWidth(),
                    floatingPos_.y + floatingPicture_->GetHeight()};
    // The new selection: the floating mask placed where the piece lies.
    auto selection = std::make_unique<SelectionMask>();
    if (!selection->Init(picture_->GetWidth(), picture_->GetHeight()))
        return;
    PictureHolder placed(SelectionMask::CopyShifted(selection->GetMask(), floatingMask_.get(), floatingPos_));
    if (!placed || !selection->LoadMask(placed->bits, rect))
        return;
    RecordFloatingSelection(nullptr, nullptr, "", nullptr);
    RecordSelectionChange(std::move(selection), "");
    ChainLastUndo();
    if (RecordPictureChange(merged.release(), &rect, FloatingText(IDS_PE_ANCHOR_SELECTION), true))
        ChainLastUndo();
    SetToolKind(kMoverTool);
}

int CQORPhotoEditorFrame::DropSelection(bool commit)
{
    const SelectionMask* selection = Selection();
    if (!picture_ || !selection)
        return 0;
    int recorded = 0;
    if (floating_) {
        if (commit) {
            RecordFloatingSelection(nullptr, nullptr, FloatingText(IDS_PE_CLEAR_SELECTION), nullptr);
            RecordSelectionChange(nullptr, FloatingText(IDS_PE_CLEAR_SELECTION));
            ChainLastUndo();
            recorded = 1;
        } else {
            ShowPicture();
            EndFloating();
            InstallSelection(nullptr);
            SetToolKind(kMoverTool);
        }
        EndFloating();
    } else if (commit) {
        const RECT bounds = selection->GetBounds();
        const bool empty = bounds.left >= bounds.right || bounds.top >= bounds.bottom;
        if (empty && selection->GetWidth() == picture_->GetWidth() && selection->GetHeight() == picture_->GetHeight())
            return 0;
        RecordSelectionChange(nullptr, FloatingText(IDS_PE_CLEAR_SELECTION));
        recorded = 1;
    } else {
        InstallSelection(nullptr);
    }
    if (CLayerView* view = GetImageView())
        view->viewport()->update();
    return recorded;
}

void CQORPhotoEditorFrame::InvertSelection()
{
    const SelectionMask* selection = Selection();
    if (!picture_ || !selection || !selection->GetMask() || floating_)
        return;
    const Dib* mask = selection->GetMask();
    std::vector<BYTE> bits(mask->bits, mask->bits + mask->GetImageSize());
    for (BYTE& b : bits)
        b = static_cast<BYTE>(255 - b);
    auto inverted = std::make_unique<SelectionMask>();
    if (!inverted->Init(selection->GetWidth(), selection->GetHeight()) || !inverted->LoadMask(bits.data(), RECT{}))
        return;
    RecordSelectionChange(std::move(inverted), FloatingText(IDS_PE_INVERT_SELECTION));
}
