// The editor window's painting tools: the tool commands, the tool object and the view state of
// each kind, the view's mouse handed to the tool, the tool's own surfaces on the canvas, and the
// colour-depth and canvas-size changes of the picture.

#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/TaskPanel.h"

#include "editing/EditMgr.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorPages.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/ImageDialogs.h"
#include "photoeditor/tools/ToolOptionsBar.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {

enum : UINT {
    IDS_PE_CANVAS_SIZE = 678,
    IDS_PE_COLOUR_DEPTH = 680,
};

// What a tool command does before its switch: A anchors a floating selection; P also drops the
// selection and closes an open page; W (the magic wand) anchors and closes the page. F after the
// switch drops a selection that still floats.
struct ToolCommand {
    UINT command;
    int kind;
    char before;
    bool dropFloatingAfter;
    int mouseMode;
};

constexpr ToolCommand kToolCommands[] = {
    {1084, kToolSelect, 'A', true, kModeRectangle},
    {1176, kToolSelect, 'A', true, kModeEllipse},
    {1049, kToolLasso, 'A', true, -1},
    {1056, kToolMagicWand, 'W', true, -1},
    {1070, kToolPencil, 'P', false, -1},
    {1071, kToolDodge, 'P', false, -1},
    {1150, kToolBurn, 'P', false, -1},
    {1054, kToolLine, 'P', false, -1},
    {1017, kToolRectangle, 'P', false, -1},
    {1033, kToolEllipse, 'P', false, -1},
    {1040, kToolFill, 'P', false, -1},
    {1013, kToolAirbrush, 'P', false, -1},
    {1038, kToolEyedropper, 'P', false, -1},
    {1016, kToolBlur, 'P', false, -1},
    {1090, kToolSharpen, 'P', false, -1},
    {1059, kToolMover, ' ', false, -1},
    {1083, kToolHand, ' ', false, -1},
    {1108, kToolZoom, ' ', false, -1},
    {1111, kToolClone, 'P', false, -1},
    {1148, kToolBezier, 'P', false, -1},
    {1151, kToolPolygon, 'P', false, -1},
};

struct DepthCommand {
    UINT command;
    int pixelFormat;
};

constexpr DepthCommand kDepthCommands[] = {
    {1010, PF_GREY1},    {1005, PF_GREY4},  {1008, PF_GREY8}, {1009, PF_PALETTE1}, {1004, PF_PALETTE4},
    {1007, PF_PALETTE8}, {1046, PF_RGB555}, {1095, PF_RGB24}, {1178, PF_GREY16},   {1179, PF_RGB48},
};

std::string EditorToolText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

// The old picture's place on the new canvas for the anchor.
POINT AnchorOffset(int anchor, LONG oldWidth, LONG oldHeight, LONG newWidth, LONG newHeight)
{
    if (anchor < 0 || anchor > 8)
        anchor = 0;
    const LONG columns[] = {0, (newWidth - oldWidth) / 2, newWidth - oldWidth};
    const LONG rows[] = {0, (newHeight - oldHeight) / 2, newHeight - oldHeight};
    return POINT{columns[anchor / 3], rows[anchor % 3]};
}

UINT ReleasedButton(Qt::MouseButton button)
{
    return button == Qt::RightButton ? UINT{MK_RBUTTON} : (button == Qt::LeftButton ? UINT{MK_LBUTTON} : UINT{0});
}

UINT Modifiers(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? UINT{MK_SHIFT} : UINT{0}) |
           (modifiers & Qt::ControlModifier ? UINT{MK_CONTROL} : UINT{0});
}

UINT Buttons(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? UINT{MK_LBUTTON} : UINT{0}) |
           (buttons & Qt::RightButton ? UINT{MK_RBUTTON} : UINT{0});
}

CanvasSizeRunner& CanvasRunner()
{
    static CanvasSizeRunner runner;
    return runner;
}

} // namespace

void SetCanvasSizeRunner(CanvasSizeRunner runner)
{
    CanvasRunner() = std::move(runner);
}

std::vector<COLORREF> CanvasPaletteColours(const Dib& picture)
{
    const int count =
        picture.header && picture.header->biBitCount <= 8 ? static_cast<int>(GetDibColorCount(picture.header)) : 0;
    std::vector<COLORREF> colours;
    const RGBQUAD* table = picture.GetColorTable();
    const int step = count / 20 + 1;
    for (int i = 0; table && i < std::min(count, 19); ++i) {
        const RGBQUAD& q = table[(i * step) % count];
        colours.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    colours.resize(20, 0xFFFFFF);
    return colours;
}

void CQORPhotoEditorFrame::CanvasSizeCommand()
{
    if (!picture_)
        return;
    if (editMgr_ && editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    CanvasSizeRequest request;
    request.width = request.newWidth = picture_->GetWidth();
    request.height = request.newHeight = picture_->GetHeight();
    request.colour = lastCanvasColour_;
    if (picture_->header->biBitCount <= 8 && picture_->GetColorTable()) {
        request.offeredColours = CanvasPaletteColours(*picture_);
        request.otherAllowed = false;
        request.colour = request.offeredColours.front();
    }
    const CanvasSizeRunner& runner = CanvasRunner();
    if (!(runner ? runner(this, request) : RunCanvasSizeDialog(this, request)))
        return;
    if (ResizeCanvas(request.newWidth, request.newHeight, request.colour, request.anchor))
        lastCanvasColour_ = request.colour;
}

void CQORPhotoEditorFrame::MapToolCommands()
{
    CommandMap& map = Commands();
    for (const ToolCommand& tool : kToolCommands) {
        map.On(tool.command, [this, tool] {
            if (tool.before == 'A' || tool.before == 'W' || tool.before == 'P')
                AnchorFloatingSelection();
            if (tool.before == 'P')
                DropSelection(true);
            if ((tool.before == 'P' || tool.before == 'W') && editMgr_ && editMgr_->GetCurrentSheet())
                editMgr_->CloseCurrentFilter();
            // The hand picked again leaves no tool at all.
            SelectTool(tool.kind == kToolHand && toolKind_ == kToolHand ? kToolNone : tool.kind, tool.mouseMode);
            if (tool.dropFloatingAfter && floating_)
                DropSelection(true);
            UpdateToolUI();
        });
    }
    map.On(1020, [this] { CanvasSizeCommand(); });
    // Crop and red-eye are pages of the editing library, on the picture without a selection.
    for (const auto& [command, sheet] : {std::pair<UINT, const char*>{1028, "CROP"}, {1057, "REDEYE"}}) {
        map.On(command, [this, sheet = sheet] {
            AnchorFloatingSelection();
            DropSelection(true);
            OpenFilterPage(sheet, -1);
        });
    }
    for (const DepthCommand& depth : kDepthCommands) {
        map.On(depth.command, [this, depth] { ConvertColorDepth(depth.pixelFormat); });
    }
}

void CQORPhotoEditorFrame::SetToolKind(int kind)
{
    toolKind_ = kind;
    tool_ = CreateDrawingTool(kind, *this);
    toolButtonHeld_ = false;
}

void CQORPhotoEditorFrame::SelectTool(int kind, int mouseMode)
{
    SetToolKind(kind);
    // The cursor kind picks the pointer the view shows while the tool has the mouse.
    SetViewSubMode(GetToolKindInfo(kind).cursor);
    if (CLayerView* view = GetImageView()) {
        const ToolKindInfo info = GetToolKindInfo(kind);
        ViewState state;
        view->GetViewState(&state);
        state.mouseMode = mouseMode >= 0 ? mouseMode : info.mouseMode;
        state.showSelection = info.selecting ? 1 : state.showSelection;
        state.selectionMovable = info.selecting ? 1 : 0;
        int num = 1;
        int den = 1;
        view->GetZoomRatio(&num, &den);
        state.brushOutline = IsBrushOutlineShown(kind, tools_, num, den) ? 1 : 0;
        view->SetViewState(&state);
        view->SetBrushSize(ToolBrushSize(kind, tools_));
    }
    UpdateToolUI();
}

void CQORPhotoEditorFrame::CreateToolOptionsBar()
{
    ToolPageHooks hooks;
    hooks.canBlend = [this](int format) { return tool_ && tool_->CanBlend(format); };
    hooks.brushWidthChanged = [this] { UpdateBrushOutline(); };
    hooks.toolDisplayChanged = [this] {
        if (floating_)
            RenderFloatingSelection();
    };
    hooks.done = [this] { SelectTool(kToolHand); };
    optionsBar_ = new CToolOptionsBar(hooks);
    optionsBar_->SetSettings(&tools_);
    // The bar lives in the task panel's third group.
    taskPanelWidget_->SetToolOptionsBar(optionsBar_);
    UpdateTaskPanel();
}

COLORREF CQORPhotoEditorFrame::ToolForegroundColor() const
{
    return optionsBar_ ? optionsBar_->GetForegroundColor() : 0xFFFFFF;
}

COLORREF CQORPhotoEditorFrame::ToolBackgroundColor() const
{
    return optionsBar_ ? optionsBar_->GetBackgroundColor() : 0x000000;
}

void CQORPhotoEditorFrame::PickToolForegroundColor(COLORREF colour)
{
    if (optionsBar_)
        optionsBar_->SetForegroundColor(colour);
}

void CQORPhotoEditorFrame::PickToolBackgroundColor(COLORREF colour)
{
    if (optionsBar_)
        optionsBar_->SetBackgroundColor(colour);
}

void CQORPhotoEditorFrame::UpdateBrushOutline()
{
    CLayerView* view = GetImageView();
    if (!view)
        return;
    int num = 1;
    int den = 1;
    view->GetZoomRatio(&num, &den);
    ViewState state;
    view->GetViewState(&state);
    const int shown = IsBrushOutlineShown(toolKind_, tools_, num, den) ? 1 : 0;
    view->SetBrushSize(ToolBrushSize(toolKind_, tools_));
    if (state.brushOutline != shown) {
        state.brushOutline = shown;
        view->SetViewState(&state);
    }
}

PictureHolder CQORPhotoEditorFrame::SwapInPicture(PictureHolder next)
{
    if (optionsBar_)
        optionsBar_->SetImage(next.get());
    PictureHolder old = std::move(picture_);
    picture_ = std::move(next);
    return old;
}

void CQORPhotoEditorFrame::UpdateToolUI()
{
    if (!optionsBar_)
        return;
    optionsBar_->SetImage(picture_.get());
    if (picture_ && tool_ && !tool_->CanEdit(picture_->GetPixelFormat())) {
        // A picture the tool cannot edit leaves the hand tool selected, without a message.
        SetToolKind(kToolHand);
        SetViewSubMode(0);
        if (CLayerView* view = GetImageView()) {
            ViewState state;
            view->GetViewState(&state);
            state.mouseMode = kModePan;
            state.selectionMovable = 0;
            state.brushOutline = 0;
            view->SetViewState(&state);
            view->InvalidateAll();
        }
    }
    if (toolKind_ != shownToolKind_ || toolKind_ == kToolSelect) {
        optionsBar_->ShowPage(GetToolKindInfo(toolKind_).page);
        shownToolKind_ = toolKind_;
        UpdateTaskPanel();
    }
    tools_.ForegroundColor = static_cast<int>(optionsBar_->GetForegroundColor());
    tools_.BackgroundColor = static_cast<int>(optionsBar_->GetBackgroundColor());
    optionsBar_->SetImage(picture_.get());
    const SelectionMask* selection = Selection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{};
    optionsBar_->EnableFeatherControls(picture_ && picture_->GetPixelFormat() == PF_RGB24 && !floating_ &&
                                       bounds.right > bounds.left && bounds.bottom > bounds.top);
    if (CToolDlg* page = optionsBar_->Page())
        page->UpdateControls();
    UpdateBrushOutline();
}

void CQORPhotoEditorFrame::ToolButtonDown(int x, int y, UINT flags)
{
    if (!picture_)
        return;
    ClampToolSettings(tools_);
    if (optionsBar_ && optionsBar_->Page())
        optionsBar_->Page()->UpdateControls();
    toolButtonHeld_ = true;
    toolFlags_ = flags;
    if (toolKind_ == kToolZoom) {
        ZoomCommand(flags & MK_RBUTTON ? ZoomOutIndex(zoomIndex_) : ZoomInIndex(zoomIndex_));
        return;
    }
    if (!tool_)
        SetToolKind(toolKind_);
    RunToolStep([&] { tool_->OnButtonDown(x, y, flags); });
}

void CQORPhotoEditorFrame::RunToolStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        AbandonToolGesture(error.what());
    } catch (...) {
        AbandonToolGesture("unknown error");
    }
}

void CQORPhotoEditorFrame::AbandonToolGesture(const char* reason)
{
    qWarning("Photo editor: tool %d failed (%s); its stroke is dropped", toolKind_, reason);
    StopToolTimer();
    // The tool's working copies go with it; the canvas shows the picture as it was.
    tool_ = CreateDrawingTool(toolKind_, *this);
    toolButtonHeld_ = false;
    ShowOnCanvas(nullptr);
    InvalidateCanvas(nullptr, true);
}

void CQORPhotoEditorFrame::InstallTool(std::unique_ptr<CDrawingTool> tool)
{
    tool_ = std::move(tool);
    toolButtonHeld_ = false;
}

void CQORPhotoEditorFrame::ToolMouseMove(int x, int y, UINT flags)
{
    if (!picture_ || !tool_ || (!toolButtonHeld_ && toolKind_ != kToolEyedropper && toolKind_ != kToolPolygon))
        return;
    toolFlags_ = flags;
    RunToolStep([&] { tool_->OnMouseMove(x, y, flags); });
}

void CQORPhotoEditorFrame::ToolButtonUp(int x, int y, UINT flags)
{
    if (!picture_ || !toolButtonHeld_)
        return;
    if (toolKind_ != kToolZoom && tool_)
        RunToolStep([&] { tool_->OnButtonUp(x, y, flags); });
    if (toolKind_ != kToolPolygon)
        toolButtonHeld_ = false;
    toolFlags_ = flags;
}

void CQORPhotoEditorFrame::RouteToolMouse(const QEvent& event)
{
    CLayerView* view = GetImageView();
    if (!view)
        return;
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    const QPoint at = mouse.position().toPoint();
    const POINT p = view->ViewToImage(at.x(), at.y());
    const UINT modifiers = Modifiers(mouse.modifiers());
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        ToolButtonDown(p.x, p.y, Buttons(mouse.buttons()) | modifiers);
        break;
    case QEvent::MouseButtonDblClick:
        ToolButtonDown(p.x, p.y, Buttons(mouse.buttons()) | modifiers);
        ToolButtonUp(p.x, p.y, ReleasedButton(mouse.button()) | modifiers);
        break;
    case QEvent::MouseMove:
        ToolMouseMove(p.x, p.y, Buttons(mouse.buttons()) | modifiers);
        break;
    case QEvent::MouseButtonRelease:
        ToolButtonUp(p.x, p.y, ReleasedButton(mouse.button()) | modifiers);
        break;
    default:
        break;
    }
}

void CQORPhotoEditorFrame::ShowOnCanvas(Dib* picture)
{
    if (CLayerView* view = GetImageView()) {
        Dib* shown = picture ? picture : (floating_ && composite_ ? composite_.get() : picture_.get());
        view->SetDib(shown, TRUE);
    }
}

void CQORPhotoEditorFrame::GetCanvasZoom(int* num, int* den) const
{
    *num = 1;
    *den = 1;
    if (CLayerView* view = GetImageView())
        view->GetZoomRatio(num, den);
}

void CQORPhotoEditorFrame::InvalidateCanvas(const RECT* rect, bool update)
{
    CLayerView* view = GetImageView();
    if (!view)
        return;
    if (rect)
        view->InvalidateImageRect(*rect, FALSE);
    else
        view->InvalidateAll();
    if (update)
        view->viewport()->repaint();
}

void CQORPhotoEditorFrame::CommitToolPicture(Dib* picture, const RECT& rect, const std::string& description)
{
    // A rectangle that misses the picture frees the new one: the manager and the view are handed
    // the window's picture only once that is settled.
    RecordPictureChange(picture, &rect, description, true);
    if (editMgr_ && openPageName_.empty())
        editMgr_->SetImage(picture_.get(), nullptr, FALSE);
    ShowOnCanvas(nullptr);
}

void CQORPhotoEditorFrame::CommitToolSelection(std::unique_ptr<SelectionMask> selection, const std::string& description)
{
    RecordSelectionChange(std::move(selection), description);
}

void CQORPhotoEditorFrame::StartToolTimer(int milliseconds)
{
    if (!toolTimer_) {
        toolTimer_ = new QTimer(this);
        connect(toolTimer_, &QTimer::timeout, this, [this] {
            CLayerView* view = GetImageView();
            if (!view || !tool_)
                return;
            const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
            const POINT p = view->ViewToImage(at.x(), at.y());
            RunToolStep([&] { tool_->OnTimer(p.x, p.y); });
        });
    }
    toolTimer_->start(milliseconds);
}

void CQORPhotoEditorFrame::StopToolTimer()
{
    if (toolTimer_)
        toolTimer_->stop();
}

void CQORPhotoEditorFrame::SetToolBusyCursor(bool on)
{
    if (on && !toolBusy_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!on && toolBusy_)
        QApplication::restoreOverrideCursor();
    toolBusy_ = on;
}

std::string CQORPhotoEditorFrame::ToolText(UINT id) const
{
    return EditorToolText(id);
}

void CQORPhotoEditorFrame::ShowToolMessage(UINT id)
{
    MessageBox(Handle(), EditorToolText(id).c_str(), kPhotoEditorProductName, MB_OK | MB_ICONINFORMATION);
}

void CQORPhotoEditorFrame::SetToolStatus(const std::string& text, bool highlighted)
{
    if (optionsBar_ && optionsBar_->Page())
        optionsBar_->Page()->SetCloneStatus(text, highlighted);
}

int CQORPhotoEditorFrame::ConvertColorDepth(int pixelFormat)
{
    if (!picture_ || picture_->GetPixelFormat() == pixelFormat)
        return 0;
    SetToolBusyCursor(true);
    AnchorFloatingSelection();
    Dib* converted = ConvertDibToFormat(picture_.get(), pixelFormat, nullptr, nullptr, nullptr, 0);
    int recorded = 0;
    if (converted && converted != picture_.get()) {
        if (converted->GetPixelFormat() & 128 || converted->GetPixelFormat() & 64)
            ExpandColorTable(*converted);
        recorded = RecordPictureChange(converted, nullptr, EditorToolText(IDS_PE_COLOUR_DEPTH), true);
    }
    UpdateToolUI();
    SetToolBusyCursor(false);
    return recorded;
}

int CQORPhotoEditorFrame::ResizeCanvas(int width, int height, COLORREF colour, int anchor)
{
    if (!picture_ || width <= 0 || height <= 0)
        return 0;
    const WORD bits = picture_->header->biBitCount;
    // Rows padded to four bytes, in 64 bits: a large canvas must not wrap around.
    const std::uint64_t bytes =
        (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4 * static_cast<std::uint64_t>(height);
    if (bytes > kMaxDibImageBytes || !CheckMemory(bytes * 2, true))
        return 0;
    if (editMgr_ && editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    PictureHolder blank(
        CreateFilledDib(width, height, bits, colour, GetDibColorCount(picture_->header), picture_->GetColorTable()));
    if (!blank)
        return 0;
    const POINT at = AnchorOffset(anchor, picture_->GetWidth(), picture_->GetHeight(), width, height);
    Dib* result = PasteDibIntoCopy(blank.get(), picture_.get(), at.x, at.y);
    if (!result)
        return 0;
    const int recorded = RecordPictureChange(result, nullptr, EditorToolText(IDS_PE_CANVAS_SIZE), true);
    DropSelection(true);
    UpdateToolUI();
    return recorded;
}
