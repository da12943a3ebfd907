#pragma once
// The picture tools of a page: which carry a picture, the picture a file gives them, and
// Add image, which lets the user choose that file.
//
// Threads: the user-interface thread.

#include <functional>
#include <string>

class CCImageEditor;
class CImageDecoder;
class CImageFactory;
class CImageSignature;
class CPage;
class CTemplateComposerView;
class CTool;
class PlugInManager;

// The tool's "ImageSignature" data; null on tools that cannot hold a picture.
CImageSignature* ToolSignature(CTool& tool);
// The tool holds a picture whose signature names a file.
bool HasImageFile(CTool& tool);
// The first selected tool (page order) that passes test; null when none does.
CTool* FirstSelected(const CPage& page, bool (*test)(CTool&));

// A signature for page 0 of the picture in path, with its size, depth and page count; false
// when the file cannot be read as a picture.
bool ReadPictureSignature(PlugInManager& plugIns, const std::string& path, CImageSignature* signature);
// Gives the signature to tool, or without one to every selected tool that can hold a
// picture, then records an undo state of the page and repaints it. The number of tools given.
int GiveSignature(CPage& page, CTool* tool, const CImageSignature& signature);
// The picture the editor and the information describe: tool's, or the first selected tool's
// that has a file; null when none.
CImageSignature* DescribedSignature(CPage& page, CTool* tool);
// The image-information dialog for that picture, or "file does not exist" when its file is
// gone; the factory describes its colour profile.
void ShowImageInfo(PlugInManager& plugIns, const CImageFactory* factory, CTemplateComposerView& view, CTool* tool);
// Set frame: the frame is chosen once, for the first selected framed tool, and every other
// selected framed tool takes the same; false when the user cancelled (nothing changes).
bool SetToolFrame(CPage& page);
// Remove frame: every selected framed tool loses its frame.
void RemoveToolFrame(CPage& page);
// Add image: the picture chooser, then the chosen picture for tool (or the selected tools).
// False when nothing was given.
bool AddImage(PlugInManager& plugIns, CTemplateComposerView& view, CTool* tool);

// How the image editor runs: DoModal by default; tests answer it in place of the user.
using ImageEditorRunner = std::function<int(CCImageEditor&)>;
void SetImageEditorRunner(ImageEditorRunner runner);
// The image editor for the picture (tool's, or the first selected one's that has a file) with
// the tool's size as its target; OK records an undo state and repaints the page. "file does not
// exist" when the file is gone. True when the editor closed with OK.
bool EditImage(CImageDecoder* decoder, void* colourManager, CTemplateComposerView& view, CTool* tool);
