// The "Image" tool: a picture frame holding a picture's signature, its mask and a decorative
// frame. Until its picture arrives it shows a grey placeholder in the editing qualities.
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"

#include <QPainter>

namespace {

class CImageTool : public CTool {
public:
    CImageTool() : CTool("Image") { GetDim() = CToolDim(0, 0, 2540, 2540, 0); }

    CFrame* GetFrame() override { return &frame_; }

    void Draw(int quality, QPainter& painter, const QRectF& target) const override
    {
        if (quality >= 1 && quality <= 4)
            painter.fillRect(target, QColor(224, 224, 224));
        CTool::Draw(quality, painter, target);
    }

protected:
    bool WriteXML(CXMLTreeNode& element, int kind) const override { return frame_.WriteXML(element); }
    bool ReadXML(const CXMLTreeNode& element) override
    {
        frame_.ReadXML(element);
        return true;
    }

private:
    CFrame frame_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int GetNumToolTypes()
{
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char* GetToolTypeName(int type)
{
    return type == 0 ? "Image" : nullptr;
}

extern "C" __attribute__((visibility("default"))) CTool* NewTool(int type)
{
    return type == 0 ? new CImageTool : nullptr;
}

extern "C" __attribute__((visibility("default"))) void DeleteTool(CTool* tool)
{
    delete tool;
}
