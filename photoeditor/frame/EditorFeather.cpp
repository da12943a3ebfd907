// Command 1116: the floating piece of a 24-bit picture gets a soft edge of the width the user
// chooses, as one undo step.

#include "photoeditor/frame/EditorFrame.h"

#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/ImageDialogs.h"

#include <algorithm>

void CQORPhotoEditorFrame::FeatherCommand()
{
    if (!picture_ || !floating_ || !floatingPicture_ || !floatingMask_ || picture_->header->biBitCount != 24)
        return;
    int width = tools_.FeatherRadius;
    if (!RunFeatherDialog(this, width))
        return;
    tools_.FeatherRadius = width;
    const LONG pieceWidth = floatingPicture_->GetWidth();
    const LONG pieceHeight = floatingPicture_->GetHeight();
    const int w = std::max(0, std::min<int>(width, std::min(pieceWidth, pieceHeight)));
    // The piece on the background colour with room for the soft edge on every side.
    PictureHolder piece(CreateFilledDib(pieceWidth + w, pieceHeight + w, 24, ToolBackgroundColor()));
    PictureHolder mask(NewDib(pieceWidth + w, pieceHeight + w, 8, GetDibColorCount(floatingMask_->header),
                              floatingMask_->GetColorTable()));
    if (!piece || !mask)
        return;
    std::fill(mask->bits, mask->bits + mask->GetImageSize(), BYTE{0});
    CompositeParams params;
    params.x = w / 2;
    params.y = w / 2;
    CompositeDibs(piece.get(), nullptr, floatingPicture_.get(), floatingMask_.get(), params, 0, 0);
    PasteDibAt(mask.get(), floatingMask_.get(), POINT{w / 2, w / 2}, nullptr, nullptr);
    if (w > 0)
        if (PictureHolder soft{GaussianBlurDib(mask.get(), w, nullptr, nullptr)})
            mask = std::move(soft);
    const POINT at{floatingPos_.x - w / 2, floatingPos_.y - w / 2};
    RecordFloatingSelection(piece.release(), mask.release(),
                            LoadTextWithTitle(EditorFrameResources(), IDS_PE_FEATHER_SELECTION, 256), &at);
}
