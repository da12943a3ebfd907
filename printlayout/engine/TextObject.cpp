#include "printlayout/engine/TextObject.h"

#include "printlayout/engine/XMLTree.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

void CTextObject::SetFontSize(double points)
{
    fontSize_ = std::isfinite(points) ? std::clamp(points, 1.0, 1000.0) : 12.0;
}

void CTextObject::SetAlignment(int alignment)
{
    alignment_ = alignment == TEXT_CENTER || alignment == TEXT_RIGHT ? alignment : TEXT_LEFT;
}

void CTextObject::Draw(QPainter& painter, const QRectF& target, double pixelsPerPoint) const
{
    if (text_.empty() || target.isEmpty())
        return;
    QFont font(QString::fromStdString(fontName_));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize_ * pixelsPerPoint))));
    font.setBold(bold_ != 0);
    font.setItalic(italic_ != 0);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF));
    painter.translate(target.center());
    painter.rotate(-rotation_);
    const QRectF box(-target.width() / 2, -target.height() / 2, target.width(), target.height());
    const Qt::Alignment horizontal = alignment_ == TEXT_CENTER  ? Qt::AlignHCenter
                                     : alignment_ == TEXT_RIGHT ? Qt::AlignRight
                                                                : Qt::AlignLeft;
    painter.drawText(box, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextWordWrap), QString::fromStdString(text_));
    painter.restore();
}

bool CTextObject::WriteXML(CXMLTreeNode& element) const
{
    return NewStringNode("Text", text_, &element) && NewStringNode("Font", fontName_, &element) &&
           NewFloatNode("Size", fontSize_, &element) && NewIntNode("Color", static_cast<int>(color_), &element) &&
           NewIntNode("Alignment", alignment_, &element) && NewIntNode("Rotation", rotation_, &element) &&
           NewBoolNode("Bold", bold_ != 0, &element) && NewBoolNode("Italic", italic_ != 0, &element);
}

void CTextObject::ReadXML(const CXMLTreeNode& element)
{
    if (const CXMLTreeNode* node = element.FindValue("Text"))
        text_ = node->GetContent();
    if (const CXMLTreeNode* node = element.FindValue("Font"))
        fontName_ = node->GetContent();
    if (const CXMLTreeNode* node = element.FindValue("Size"))
        SetFontSize(node->GetFloatValue(fontSize_));
    if (const CXMLTreeNode* node = element.FindValue("Color"))
        SetColor(static_cast<std::uint32_t>(node->GetIntValue(static_cast<int>(color_))));
    if (const CXMLTreeNode* node = element.FindValue("Alignment"))
        SetAlignment(node->GetIntValue(alignment_));
    if (const CXMLTreeNode* node = element.FindValue("Rotation"))
        SetRotation(node->GetIntValue(rotation_));
    if (const CXMLTreeNode* node = element.FindValue("Bold"))
        SetBold(node->GetBoolValue(bold_ != 0));
    if (const CXMLTreeNode* node = element.FindValue("Italic"))
        SetItalic(node->GetBoolValue(italic_ != 0));
}
