#include "printlayout/engine/Frame.h"

#include "printlayout/engine/XMLTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

void CImageSignature::SetRotateValue(int degrees)
{
    const int turned = ((degrees % 360) + 360) % 360;
    rotate_ = turned / 90 * 90;
}

void CImageSignature::SetCrop(const CropFractions& crop)
{
    constexpr double kLeast = 0.001;
    auto inside = [](double value, double low, double high) {
        return std::isfinite(value) ? std::clamp(value, low, high) : low;
    };
    CropFractions kept;
    kept.left = inside(crop.left, 0, 1 - kLeast);
    kept.top = inside(crop.top, 0, 1 - kLeast);
    kept.width = std::isfinite(crop.width) ? inside(crop.width, kLeast, 1 - kept.left) : 1 - kept.left;
    kept.height = std::isfinite(crop.height) ? inside(crop.height, kLeast, 1 - kept.top) : 1 - kept.top;
    crop_ = kept;
}

void CImageSignature::RemoveImage()
{
    file_.clear();
    page_ = 0;
    crop_ = {};
}

bool CImageSignature::SamePicture(const CImageSignature& other) const
{
    return file_ == other.file_ && page_ == other.page_ && rotate_ == other.rotate_ && crop_ == other.crop_;
}

bool CImageSignature::WriteXML(CXMLTreeNode& element, const char* prefix) const
{
    const std::string p(prefix);
    const bool written = NewStringNode(p + "File", file_, &element) && NewIntNode(p + "Page", page_, &element) &&
                         NewIntNode(p + "Rotate", rotate_, &element) &&
                         NewBoolNode(p + "Shrink", shrink_ != 0, &element) &&
                         NewBoolNode(p + "Generated", generated_ != 0, &element);
    // The cut only where there is one: pictures shown whole keep the values they always had.
    return written && (!HasCrop() || (NewFloatNode(p + "CropLeft", crop_.left, &element) &&
                                      NewFloatNode(p + "CropTop", crop_.top, &element) &&
                                      NewFloatNode(p + "CropWidth", crop_.width, &element) &&
                                      NewFloatNode(p + "CropHeight", crop_.height, &element)));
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
    CropFractions crop = crop_;
    const std::pair<const char*, double*> parts[] = {
        {"CropLeft", &crop.left}, {"CropTop", &crop.top}, {"CropWidth", &crop.width}, {"CropHeight", &crop.height}};
    for (const auto& [name, value] : parts)
        if (const CXMLTreeNode* node = element.FindValue(p + name))
            *value = node->GetFloatValue(*value);
    SetCrop(crop);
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
