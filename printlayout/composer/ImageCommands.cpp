// The Image menu and the frame commands of a template window, and the picture a chosen file
// gives to the page's picture tools.
#include "printlayout/composer/ImageCommands.h"

#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"

#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ImageInfo.h"
#include "printlayout/composer/PictureChooser.h"
#include "printlayout/composer/TemplateComposerApp.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/controls/ImageEditor.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/ImageFactory.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include <QSize>

#include <filesystem>

namespace {

constexpr const char* kSignatureKey = "ImageSignature";
constexpr const char* kShrinkKey = "ShrinkToFit";

bool HasSignature(CTool& tool)
{
    return ToolSignature(tool) != nullptr;
}

bool IsSelectedTool(CTool& tool)
{
    return tool.IsSelected();
}

bool ShrinkValue(CTool& tool)
{
    int size = 0;
    const void* value = tool.GetData(kShrinkKey, &size);
    return value && size >= static_cast<int>(sizeof(int)) && *static_cast<const int*>(value) != 0;
}

template <typename Op> void ForSelected(CPage& page, bool (*test)(CTool&), Op op)
{
    for (int i = 0; i < page.GetNumTools(); ++i) {
        CTool* tool = page.GetToolAt(i);
        if (tool && tool->IsSelected() && test(*tool))
            op(*tool);
    }
}

} // namespace

CImageSignature* ToolSignature(CTool& tool)
{
    return static_cast<CImageSignature*>(tool.GetData(kSignatureKey));
}

bool HasImageFile(CTool& tool)
{
    const CImageSignature* signature = ToolSignature(tool);
    return signature && !signature->GetFile().empty();
}

CTool* FirstSelected(const CPage& page, bool (*test)(CTool&))
{
    for (int i = 0; i < page.GetNumTools(); ++i) {
        CTool* tool = page.GetToolAt(i);
        if (tool && tool->IsSelected() && test(*tool))
            return tool;
    }
    return nullptr;
}

bool ReadPictureSignature(PlugInManager& plugIns, const std::string& path, CImageSignature* signature)
{
    Image image(plugIns, path.c_str());
    if (image.Open() != 0 || image.GetPageCount() <= 0)
        return false;
    CImageSignature read;
    read.SetFile(path);
    read.SetPage(0);
    if (image.GetDisplayWidth(0) > 0) {
        read.SetActualImageSize(static_cast<int>(image.GetPageWidth(0)), static_cast<int>(image.GetPageHeight(0)));
        read.SetBPP(image.GetPageBitsPerPixel(0));
        read.SetPages(image.GetPageCount());
    }
    *signature = read;
    return true;
}

int GiveSignature(CPage& page, CTool* tool, const CImageSignature& signature)
{
    CImageSignature copy = signature;
    int given = 0;
    if (tool) {
        if (HasSignature(*tool) && tool->SetData(kSignatureKey, &copy))
            ++given;
    } else {
        ForSelected(page, HasSignature, [&](CTool& each) { given += each.SetData(kSignatureKey, &copy) ? 1 : 0; });
    }
    if (given > 0) {
        page.SaveUndoState();
        page.update();
    }
    return given;
}

bool AddImage(PlugInManager& plugIns, CTemplateComposerView& view, CTool* tool)
{
    CPage* page = view.GetPage();
    std::string path;
    if (!page || !ChoosePictureFile(plugIns, &view, &path))
        return false;
    CImageSignature signature;
    if (!ReadPictureSignature(plugIns, path, &signature))
        return false;
    return GiveSignature(*page, tool, signature) > 0;
}

namespace {

bool HasFrame(CTool& tool)
{
    return tool.GetFrame() != nullptr;
}

bool HasNamedFrame(CTool& tool)
{
    return tool.GetFrame() && !tool.GetFrame()->GetFrameName().empty();
}

// The tool's size in the page's pixels, as the frame is drawn around it.
QSize PixelSize(const CPage& page, const CTool& tool)
{
    const double sx = page.GetPixelToUnitWidthRatio(), sy = page.GetPixelToUnitHeightRatio();
    return QSize(static_cast<int>(tool.GetDim().GetRealWidth() * sx),
                 static_cast<int>(tool.GetDim().GetRealHeight() * sy));
}

} // namespace

bool SetToolFrame(CPage& page)
{
    CTool* first = FirstSelected(page, HasFrame);
    if (!first)
        return false;
    const QSize firstSize = PixelSize(page, *first);
    if (first->GetFrame()->ChooseFrame(firstSize.width(), firstSize.height()) != 1)
        return false;
    // Every other selected framed tool takes the chosen frame at its own size.
    const FrameInfo chosen = first->GetFrame()->GetFrameInfo();
    ForSelected(page, HasFrame, [&](CTool& tool) {
        if (&tool == first)
            return;
        const QSize size = PixelSize(page, tool);
        tool.GetFrame()->Load(chosen, size.width(), size.height());
    });
    page.update();
    return true;
}

void RemoveToolFrame(CPage& page)
{
    ForSelected(page, HasFrame, [](CTool& tool) { tool.GetFrame()->Load(FrameInfo{}, -1, -1); });
    page.update();
}

CImageSignature* DescribedSignature(CPage& page, CTool* tool)
{
    if (tool)
        return ToolSignature(*tool);
    CTool* first = FirstSelected(page, HasImageFile);
    return first ? ToolSignature(*first) : nullptr;
}

void ShowImageInfo(PlugInManager& plugIns, const CImageFactory* factory, CTemplateComposerView& view, CTool* tool)
{
    CPage* page = view.GetPage();
    const CImageSignature* signature = page ? DescribedSignature(*page, tool) : nullptr;
    if (!signature)
        return;
    std::error_code error;
    if (signature->GetFile().empty() || !std::filesystem::exists(signature->GetFile(), error)) {
        MessageBox(nullptr, ComposerString(IDS_TC_FILE_MISSING).c_str(), "TemplateComposer", MB_OK | MB_ICONWARNING);
        return;
    }
    ImageInfoDialog dialog(plugIns, *signature, factory ? factory->GetImageClrProfile(*signature) : std::string(),
                           &view);
    dialog.DoModal();
}

namespace {

ImageEditorRunner& EditorRunner()
{
    static ImageEditorRunner runner;
    return runner;
}

} // namespace

void SetImageEditorRunner(ImageEditorRunner runner)
{
    EditorRunner() = std::move(runner);
}

bool EditImage(CImageDecoder* decoder, void* colourManager, CTemplateComposerView& view, CTool* tool)
{
    CPage* page = view.GetPage();
    CTool* target = tool ? tool : page ? FirstSelected(*page, HasImageFile) : nullptr;
    CImageSignature* signature = target ? ToolSignature(*target) : nullptr;
    if (!page || !signature)
        return false;
    std::error_code error;
    if (signature->GetFile().empty() || !std::filesystem::exists(signature->GetFile(), error)) {
        MessageBox(nullptr, ComposerString(IDS_TC_FILE_MISSING).c_str(), "TemplateComposer", MB_OK | MB_ICONWARNING);
        return false;
    }
    CCImageEditor editor(decoder, *signature, colourManager);
    editor.SetTarget(static_cast<int>(target->GetDim().GetRealWidth()),
                     static_cast<int>(target->GetDim().GetRealHeight()));
    const int result = EditorRunner() ? EditorRunner()(editor) : editor.DoModal();
    if (result != IDOK)
        return false;
    page->SaveUndoState();
    page->update();
    return true;
}

void CTemplateComposerView::AddImageCommands()
{
    auto onPage = [this](UINT id, auto op) {
        Commands().On(id, [this, op] {
            if (page_) {
                op(*page_);
                page_->update();
            }
        });
    };
    auto enableWhen = [this](UINT id, bool (*test)(CTool&)) {
        Commands().OnUpdate(id, [this, test](CmdUI& ui) { ui.Enable(page_ && FirstSelected(*page_, test)); });
    };
    onPage(ID_TC_SHRINK_TO_FIT, [](CPage& page) {
        CTool* first = FirstSelected(page, HasImageFile);
        int shrink = first && ShrinkValue(*first) ? 0 : 1;
        ForSelected(page, IsSelectedTool, [&](CTool& tool) { tool.SetData(kShrinkKey, &shrink); });
    });
    Commands().OnUpdate(ID_TC_SHRINK_TO_FIT, [this](CmdUI& ui) {
        CTool* first = page_ ? FirstSelected(*page_, HasImageFile) : nullptr;
        ui.Enable(first != nullptr);
        ui.SetCheck(first && ShrinkValue(*first) ? 1 : 0);
    });
    for (const auto& [id, degrees] : {std::pair<UINT, int>{ID_TC_ROTATE_CW, 90}, {ID_TC_ROTATE_CCW, -90}}) {
        // Copied by name: Clang 14 cannot capture a structured binding.
        onPage(id, [turn = degrees](CPage& page) {
            ForSelected(page, HasImageFile, [&](CTool& tool) {
                CImageSignature* signature = ToolSignature(tool);
                signature->SetRotateValue(signature->GetRotateValue() + turn);
            });
        });
        enableWhen(id, HasImageFile);
    }
    onPage(ID_TC_REMOVE_IMAGE, [](CPage& page) {
        ForSelected(page, HasSignature, [](CTool& tool) {
            CImageSignature empty;
            tool.SetData(kSignatureKey, &empty);
        });
    });
    enableWhen(ID_TC_REMOVE_IMAGE, HasImageFile);
    Commands().On(ID_TC_SET_FRAME, [this] {
        if (page_)
            SetToolFrame(*page_);
    });
    enableWhen(ID_TC_SET_FRAME, HasFrame);
    Commands().On(ID_TC_REMOVE_FRAME, [this] {
        if (page_)
            RemoveToolFrame(*page_);
    });
    enableWhen(ID_TC_REMOVE_FRAME, HasNamedFrame);
    Commands().On(ID_TC_IMAGE_EDITOR, [this] {
        if (TemplateComposerApp* app = ComposerApp())
            EditImage(app->Decoder(), app->ColourManager(), *this, nullptr);
    });
    // Editor and information describe one picture: exactly one tool may be selected.
    for (UINT id : {ID_TC_IMAGE_EDITOR, ID_TC_IMAGE_INFO})
        Commands().OnUpdate(id, [this](CmdUI& ui) {
            ui.Enable(page_ && page_->GetNumSelected() == 1 && FirstSelected(*page_, HasImageFile));
        });
}
