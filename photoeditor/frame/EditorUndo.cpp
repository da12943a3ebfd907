// The editor window's picture and selection changes and their undo and redo.
#include "browser/panes/DockingShells.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "imaging/Quantize.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/ImmediateEffects.h"
#include "photoeditor/frame/UndoPopup.h"
#include "platform/ui/Commands.h"

#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cstring>

namespace {

std::string UndoText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

// Tool kinds that keep their place when a selection step is undone.
bool IsSelectionTool(int kind)
{
    return kind == 2 || kind == 3 || kind == 13 || kind == 14;
}
constexpr int kUndoMoverTool = 14;

Dib* CopyDib(const Dib* dib)
{
    Dib* copy = new Dib;
    if (!copy->Assign(*dib)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Whether a rectangle snapshot could not restore the old picture: another pixel format, or,
// for palette pictures, other colours.
bool FormatDiffers(const Dib& a, const Dib& b)
{
    if (a.header->biBitCount != b.header->biBitCount || a.GetPixelFormat() != b.GetPixelFormat())
        return true;
    if (a.header->biBitCount > 8)
        return false;
    const DWORD count = GetDibColorCount(a.header);
    return count != GetDibColorCount(b.header) ||
           std::memcmp(a.GetColorTable(), b.GetColorTable(), count * sizeof(RGBQUAD)) != 0;
}

RECT Normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

bool IsEmptyRect(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

std::unique_ptr<SelectionMask> EmptySelection(const Dib* picture)
{
    auto selection = std::make_unique<SelectionMask>();
    if (picture)
        selection->Init(picture->GetWidth(), picture->GetHeight());
    return selection;
}

// A picture of one pixel that carries the colour table of a palette change.
Dib* PaletteCarrier(const Dib& picture)
{
    return NewDib(1, 1, picture.header->biBitCount, GetDibColorCount(picture.header), picture.GetColorTable());
}

} // namespace

SelectionMask* CQORPhotoEditorFrame::Selection() const
{
    CLayerView* view = GetImageView();
    return view ? view->GetSelection() : nullptr;
}

std::unique_ptr<SelectionMask> CQORPhotoEditorFrame::TakeSelection()
{
    SelectionMask* current = Selection();
    if (!current)
        return nullptr;
    // The view keeps a selection of its own; the step keeps a copy.
    auto copy = std::make_unique<SelectionMask>();
    if (!copy->CopyFrom(*current))
        return nullptr;
    return copy;
}

void CQORPhotoEditorFrame::InstallSelection(std::unique_ptr<SelectionMask> selection)
{
    CLayerView* view = GetImageView();
    if (!view)
        return;
    view->SetSelection(selection ? std::move(selection) : EmptySelection(picture_.get()));
    view->InvalidateSelection(FALSE);
}

bool CQORPhotoEditorFrame::CurrentPageModified() const
{
    return !pages_.empty() && pages_[static_cast<std::size_t>(currentPage_)]->modified != 0;
}

int CQORPhotoEditorFrame::RecordPictureChange(Dib* newPicture, const RECT* rectangle, const std::string& description,
                                              bool repaint)
{
    PictureHolder fresh(newPicture);
    if (!fresh || !picture_)
        return 0;
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kPicture;
    entry->description = description;
    entry->pageModified = CurrentPageModified() ? 1 : 0;
    PictureHolder old;
    if (!rectangle || IsEmptyRect(Normalised(*rectangle)) || FormatDiffers(*picture_, *fresh)) {
        entry->selection = TakeSelection().release();
        entry->fullSnapshot = 1;
        entry->image = picture_.release();
    } else {
        RECT r = Normalised(*rectangle);
        r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min(r.right, picture_->GetWidth()),
                 std::min(r.bottom, picture_->GetHeight())};
        if (IsEmptyRect(r))
            return 0;
        entry->image = CropDib(picture_.get(), r, nullptr, nullptr);
        if (!entry->image)
            return 0;
        entry->rectangle = r;
        entry->rectangleSnapshot = 1;
        old = std::move(picture_);
    }
    const bool sizeChanged = entry->fullSnapshot && (entry->image->GetWidth() != fresh->GetWidth() ||
                                                     entry->image->GetHeight() != fresh->GetHeight());
    SwapInPicture(std::move(fresh));
    history_.PushUndo(std::move(entry), options_.UndoActive != 0, options_.CompressUndoBuffer != 0,
                      static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
    history_.ClearRedo();
    if (sizeChanged || !Selection())
        InstallSelection(nullptr);
    ShowPicture(); // the views let go of the old picture before it goes
    old.reset();
    SetModified(true);
    if (repaint && GetImageView())
        GetImageView()->viewport()->update();
    return 1;
}

void CQORPhotoEditorFrame::RecordSelectionChange(std::unique_ptr<SelectionMask> newSelection,
                                                 const std::string& description)
{
    if (!picture_)
        return;
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kSelection;
    entry->description = description;
    entry->pageModified = CurrentPageModified() ? 1 : 0;
    entry->selection = TakeSelection().release();
    InstallSelection(std::move(newSelection));
    history_.PushUndo(std::move(entry), options_.UndoActive != 0, options_.CompressUndoBuffer != 0,
                      static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
    history_.ClearRedo();
    SetModified(true);
}

void CQORPhotoEditorFrame::ChainLastUndo()
{
    if (!history_.Undos().empty())
        history_.Undos().back()->chained = 1;
}

UndoEntry CQORPhotoEditorFrame::RestoreEntry(UndoInfo& entry)
{
    auto inverse = std::make_unique<UndoInfo>();
    inverse->floatingX = floatingPos_.x;
    inverse->floatingY = floatingPos_.y;
    if (entry.kind == UndoInfo::kFloating) {
        inverse->hasFloating = floating_ ? 1 : 0;
        inverse->selection = SelectionFromMask(floatingMask_.get()).release();
        inverse->image = floatingPicture_.release();
        floatingMask_.reset();
        PictureHolder piece(entry.image);
        entry.image = nullptr;
        PictureHolder mask(entry.selection && entry.selection->GetMask() ? CopyDib(entry.selection->GetMask())
                                                                         : nullptr);
        SetToolKind(kUndoMoverTool);
        if (piece && mask) {
            floatingPicture_ = std::move(piece);
            floatingMask_ = std::move(mask);
            floating_ = true;
            floatingPos_ = POINT{entry.floatingX, entry.floatingY};
        } else {
            ShowPicture();
            EndFloating();
        }
    } else if (entry.kind == UndoInfo::kPalette) {
        const DWORD count = entry.image ? GetDibColorCount(entry.image->header) : 0;
        if (!picture_ || picture_->header->biBitCount > 8 || count != GetDibColorCount(picture_->header))
            return nullptr;
        inverse->image = PaletteCarrier(*picture_);
        if (!inverse->image)
            return nullptr;
        std::memcpy(picture_->GetColorTable(), entry.image->GetColorTable(), count * sizeof(RGBQUAD));
        ShowPicture();
    } else if (entry.kind == UndoInfo::kFloatingMove) {
        floatingPos_ = POINT{entry.floatingX, entry.floatingY};
    } else if (entry.kind == UndoInfo::kPicture && entry.rectangleSnapshot) {
        const RECT& r = entry.rectangle;
        inverse->image = CropDib(picture_.get(), r, nullptr, nullptr);
        PictureHolder restored(SelectionMask::CopyShifted(picture_.get(), entry.image, POINT{r.left, r.top}));
        if (!inverse->image || !restored)
            return nullptr;
        PictureHolder old = SwapInPicture(std::move(restored));
        ShowPicture();
    } else if (entry.kind == UndoInfo::kPicture) {
        if (!entry.image)
            return nullptr;
        inverse->selection = TakeSelection().release();
        inverse->image = SwapInPicture(PictureHolder(entry.image)).release();
        entry.image = nullptr;
        ShowPicture();
        const bool sameSize =
            inverse->image->GetWidth() == picture_->GetWidth() && inverse->image->GetHeight() == picture_->GetHeight();
        // A selection kept with the picture comes back with it; one of another size cannot stay.
        if (entry.selection && entry.selection->GetWidth() == picture_->GetWidth() &&
            entry.selection->GetHeight() == picture_->GetHeight()) {
            InstallSelection(std::unique_ptr<SelectionMask>(entry.selection));
            entry.selection = nullptr;
        } else if (!sameSize) {
            InstallSelection(nullptr);
        }
    } else if (entry.kind == UndoInfo::kSelection) {
        if (!IsSelectionTool(ToolKind()))
            SetToolKind(kUndoMoverTool);
        inverse->selection = TakeSelection().release();
        InstallSelection(std::unique_ptr<SelectionMask>(entry.selection));
        entry.selection = nullptr;
    } else {
        return nullptr;
    }
    inverse->pageModified = CurrentPageModified() ? 1 : 0;
    inverse->rectangle = entry.rectangle;
    inverse->fullSnapshot = entry.fullSnapshot;
    inverse->blended = entry.blended;
    inverse->rectangleSnapshot = entry.rectangleSnapshot;
    inverse->kind = entry.kind;
    inverse->description = entry.description;
    if (entry.kind != UndoInfo::kFloating)
        inverse->hasFloating = entry.hasFloating;
    inverse->chained = entry.chained;
    // The page is as modified as it was when the step was made.
    SetModified(entry.pageModified != 0);
    return inverse;
}

UndoEntry CQORPhotoEditorFrame::ApplyHistoryEntry(UndoEntry entry)
{
    UndoEntry inverse;
    if (entry->Decompress())
        inverse = RestoreEntry(*entry);
    if (!inverse)
        ShowWarning(IDS_PE_UNDO_LOST);
    return inverse;
}

bool CQORPhotoEditorFrame::Undo()
{
    bool done = false;
    while (UndoEntry entry = history_.TakeLastUndo()) {
        const bool chained = entry->chained != 0;
        UndoEntry inverse = ApplyHistoryEntry(std::move(entry));
        if (!inverse)
            break;
        history_.PushRedo(std::move(inverse), options_.CompressUndoBuffer != 0,
                          static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
        done = true;
        if (!chained)
            break;
    }
    ShowHistoryStep();
    ResyncEditingManager();
    return done;
}

bool CQORPhotoEditorFrame::Redo()
{
    bool done = false;
    while (UndoEntry entry = history_.TakeLastRedo()) {
        UndoEntry inverse = ApplyHistoryEntry(std::move(entry));
        if (!inverse)
            break;
        history_.PushUndo(std::move(inverse), options_.UndoActive != 0, options_.CompressUndoBuffer != 0,
                          static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
        done = true;
        if (history_.Redos().empty() || !history_.Redos().back()->chained)
            break;
    }
    ShowHistoryStep();
    ResyncEditingManager();
    return done;
}

void CQORPhotoEditorFrame::ShowHistoryStep()
{
    if (floating_) {
        // The piece is drawn afresh over the picture as it now is.
        ShowPicture();
        composite_.reset();
        lastFloatingRect_ = RECT{0, 0, 0, 0};
        RenderFloatingSelection();
    }
    if (CLayerView* view = GetImageView())
        view->viewport()->update();
    UpdateTitle();
    ShowPictureSize();
}

void CQORPhotoEditorFrame::MapEditCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_UNDO, [this] { Undo(); });
    map.On(ID_PE_REDO, [this] { Redo(); });
    map.On(ID_PE_INVERT_SELECTION, [this] { InvertSelection(); });
    std::size_t count = 0;
    const ImmediateEffect* effects = ImmediateEffects(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const UINT id = effects[i].command;
        map.On(id, [this, id] { ApplyImmediateEffect(id); });
    }
}

// ---- Effects that run at once ----------------------------------------------------------------

namespace {

struct EffectJob {
    PictureHolder source; // the picture, or the selection's rectangle of it
    PictureHolder mask;   // the selection's rectangle of the mask; null for the whole picture
    PictureHolder result;
    RECT rectangle{0, 0, 0, 0};
    bool floating = false; // the effect works on the floating piece
};

int ReportEffectProgress(void* context, int done, int total)
{
    const auto& progress = *static_cast<const CQORPhotoEditorFrame::Progress*>(context);
    return progress(done, total) ? 1 : 0;
}

} // namespace

void CQORPhotoEditorFrame::ApplyImmediateEffect(UINT command)
{
    const ImmediateEffect* effect = FindImmediateEffect(command);
    if (!effect || !picture_ || worker_.IsBusy())
        return;
    auto job = std::make_shared<EffectJob>();
    const SelectionMask* selection = Selection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{0, 0, 0, 0};
    if (floating_ && floatingPicture_ && floatingMask_) {
        job->floating = true;
        job->source.reset(CopyDib(floatingPicture_.get()));
        if (!job->source)
            return;
    } else if (selection && selection->GetMask() && !IsEmptyRect(bounds)) {
        job->rectangle = bounds;
        job->source.reset(CropDib(picture_.get(), bounds, nullptr, nullptr));
        job->mask.reset(CropDib(selection->GetMask(), bounds, nullptr, nullptr));
        if (!job->source || !job->mask)
            return;
    } else {
        // The worker reads a copy, so the window's picture stays free to be shown meanwhile.
        job->source.reset(new Dib);
        if (!job->source->Assign(*picture_))
            return;
    }
    const int group = effect->group;
    const int kind = effect->kind;
    const std::string description = UndoText(effect->description);
    RunProgressJob(
        [job, group, kind](const Progress& progress) {
            job->result.reset(RunImmediateEffect(group, kind, job->source.get(), ReportEffectProgress,
                                                 const_cast<Progress*>(&progress)));
        },
        [this, job, description] {
            if (job->floating) {
                FinishFloatingEdit(job->result.release(), floatingMask_.get(), description);
                return;
            }
            FinishImmediateEffect(std::move(job->result), job->mask.get(), job->rectangle, description);
        },
        true);
}

void CQORPhotoEditorFrame::FinishImmediateEffect(PictureHolder result, const Dib* mask, const RECT& rectangle,
                                                 const std::string& description)
{
    // A failed or cancelled effect leaves the picture as it was.
    if (!result || !picture_)
        return;
    if (!mask) {
        RecordPictureChange(result.release(), nullptr, description, true);
        return;
    }
    // Only the selected pixels change: the result goes onto a copy through the selection.
    CompositeParams params;
    params.x = rectangle.left;
    params.y = rectangle.top;
    params.opacity = 100;
    Dib* blended = CompositeDibsIntoNew(picture_.get(), nullptr, result.get(), mask, params, 0, 0);
    if (blended)
        RecordPictureChange(blended, &rectangle, description, true);
}

void CQORPhotoEditorFrame::FinishFloatingEdit(Dib* picture, const Dib* mask, const std::string& description)
{
    PictureHolder edited(picture);
    if (!edited || !mask || !floating_)
        return;
    PictureHolder maskCopy(CopyDib(mask));
    if (!maskCopy)
        return;
    // Only the piece changes; it stays where it is and the mover stays the tool.
    const POINT at = floatingPos_;
    RecordFloatingSelection(edited.release(), maskCopy.release(), description, &at);
    SetToolKind(kUndoMoverTool);
}

void CQORPhotoEditorFrame::CreateHistoryMenus()
{
    for (int mode : {CUndoPopup::kUndo, CUndoPopup::kRedo}) {
        QToolButton* button =
            mainToolBar_ ? mainToolBar_->ButtonOf(mode == CUndoPopup::kUndo ? ID_PE_UNDO : ID_PE_REDO) : nullptr;
        auto* menu = new QMenu(this);
        historyMenus_[mode] = menu;
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu, mode] {
            menu->clear();
            const std::vector<std::string> lines =
                mode == CUndoPopup::kUndo ? history_.UndoLines() : history_.RedoLines();
            auto* popup = new CUndoPopup(mode, lines, [this, menu, mode](int steps) {
                // Each Undo or Redo performs a whole chain, so a line is one call.
                for (int i = 0; i < steps; ++i)
                    mode == CUndoPopup::kUndo ? Undo() : Redo();
                menu->close();
                setFocus();
            });
            auto* action = new QWidgetAction(menu);
            action->setDefaultWidget(popup);
            menu->addAction(action);
        });
        if (button) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

int CQORPhotoEditorFrame::RecordPaletteChange(const std::vector<RGBQUAD>& colours, bool remap)
{
    if (!picture_ || picture_->header->biBitCount > 8)
        return 0;
    const DWORD count = GetDibColorCount(picture_->header);
    if (colours.size() < count)
        return 0;
    if (remap) {
        // Dithered into the new colours by error diffusion from a 24-bit copy.
        PictureHolder full(NewDib(picture_->GetWidth(), picture_->GetHeight(), 24));
        if (!full)
            return 0;
        for (LONG y = 0; y < picture_->GetHeight(); ++y)
            for (LONG x = 0; x < picture_->GetWidth(); ++x)
                full->SetPixel24(x, y, static_cast<int>(picture_->GetPixel(x, y)));
        Dib* remapped =
            QuantizeDib(full.get(), 2, picture_->header->biBitCount, static_cast<int>(count), 0, 0, colours.data());
        if (!remapped)
            return 0;
        return RecordPictureChange(remapped, nullptr, UndoText(IDS_PE_CHANGE_PALETTE), true);
    }
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kPalette;
    entry->description = UndoText(IDS_PE_CHANGE_PALETTE);
    entry->pageModified = CurrentPageModified() ? 1 : 0;
    entry->image = PaletteCarrier(*picture_);
    if (!entry->image)
        return 0;
    std::memcpy(picture_->GetColorTable(), colours.data(), count * sizeof(RGBQUAD));
    history_.PushUndo(std::move(entry), options_.UndoActive != 0, options_.CompressUndoBuffer != 0,
                      static_cast<std::size_t>(std::max(0, options_.UndoBufferSize)));
    history_.ClearRedo();
    ShowPicture();
    SetModified(true);
    return 1;
}
