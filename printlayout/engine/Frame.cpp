#include "printlayout/engine/Frame.h"

#include "printlayout/engine/XMLTree.h"

void CImageSignature::SetRotateValue(int degrees)
{
    const int turned = ((degrees % 360) + 360) % 360;
    rotate_ = turned / 90 * 90;
}

void CImageSignature::RemoveImage()
{
    file_.clear();
    page_ = 0;
}

bool CImageSignature::SamePicture(const CImageSignature& other) const
{
    return file_ == other.file_ && page_ == other.page_ && rotate_ == other.rotate_;
}

bool CImageSignature::WriteXML(CXMLTreeNode& element, const char* prefix) const
{
    const std::string p(prefix);
    return NewStringNode(p + "File", file_, &element) && NewIntNode(p + "Page", page_, &element) &&
           NewIntNode(p + "Rotate", rotate_, &element) && NewBoolNode(p + "Shrink", shrink_ != 0, &element) &&
           NewBoolNode(p + "Generated", generated_ != 0, &element);
}

void CImageSignature::ReadXML(const CXMLTreeNode& element, const char* prefix)
{
    const std::string p(prefix);
    if (const CXMLTreeNode* node = element.FindValue(p + "File"))
        file_ = node->GetContent();
    if (const CXMLTreeNode* node = element.FindValue(p + "Page"))
        SetPage(node->GetIntValue(page_));
    if (const CXMLTreeNode* node = element.FindValue(p + "Rotate"))
        SetRotateValue(node->GetIntValue(rotate_));
    if (const CXMLTreeNode* node = element.FindValue(p + "Shrink"))
        shrink_ = node->GetBoolValue(shrink_ != 0) ? 1 : 0;
    if (const CXMLTreeNode* node = element.FindValue(p + "Generated"))
        generated_ = node->GetBoolValue(generated_ != 0) ? 1 : 0;
}

bool CFrame::WriteXML(CXMLTreeNode& element) const
{
    return signature_.WriteXML(element, "Image") && mask_.WriteXML(element, "Mask") &&
           NewStringNode("Frame", frameName_, &element);
}

void CFrame::ReadXML(const CXMLTreeNode& element)
{
    signature_.ReadXML(element, "Image");
    mask_.ReadXML(element, "Mask");
    if (const CXMLTreeNode* node = element.FindValue("Frame"))
        frameName_ = node->GetContent();
}

namespace {

CFrame::Chooser& FrameChooser()
{
    static CFrame::Chooser chooser;
    return chooser;
}

} // namespace

void CFrame::SetChooser(Chooser chooser)
{
    FrameChooser() = std::move(chooser);
}

int CFrame::ChooseFrame(int width, int height)
{
    return FrameChooser() ? FrameChooser()(*this, width, height) : 0;
}

void CFrame::Load(const FrameInfo& info, int, int)
{
    frameName_ = info.name;
    if (info.maskFile.empty())
        mask_.RemoveImage();
    else
        mask_.SetFile(info.maskFile);
}
