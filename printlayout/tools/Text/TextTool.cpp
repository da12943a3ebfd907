// The "Text" tool: a text object drawn in the tool's rectangle, its font sized by the page's
// pixels per point.
#include "printlayout/engine/Page.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/XMLTree.h"

#include <QPainter>

#include <string_view>

namespace {

constexpr double kRealUnitsPerPoint = engine::kRealUnitsPerInch / 72.0;

class CTextTool : public CTool {
public:
    CTextTool() : CTool("Text") { GetDim() = CToolDim(0, 0, 5080, 1270, 0); }

    // A serif "A".
    QIcon GetToolIcon() const override
    {
        return PaintedToolIcon([](QPainter& painter, int side) {
            QFont font(QStringLiteral("Serif"));
            font.setPixelSize(side * 7 / 8);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(QColor(32, 32, 32));
            painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("A"));
        });
    }

    CTextObject& GetTextObject() { return text_; }

    // The generators copy band texts between tools through the text object.
    void* GetData(const char* key, int* size) override
    {
        if (key && std::string_view(key) == "TextObject")
            return &text_;
        return CTool::GetData(key, size);
    }

    void Draw(int quality, QPainter& painter, const QRectF& target) const override
    {
        const double realWidth = GetDim().GetRealWidth();
        if (quality != 5 && realWidth > 0)
            text_.Draw(painter, target, target.width() / realWidth * kRealUnitsPerPoint);
        CTool::Draw(quality, painter, target);
    }

protected:
    bool WriteXML(CXMLTreeNode& element, int kind) const override { return text_.WriteXML(element); }
    bool ReadXML(const CXMLTreeNode& element) override
    {
        text_.ReadXML(element);
        return true;
    }

private:
    CTextObject text_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int GetNumToolTypes()
{
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char* GetToolTypeName(int type)
{
    return type == 0 ? "Text" : nullptr;
}

extern "C" __attribute__((visibility("default"))) CTool* NewTool(int type)
{
    return type == 0 ? new CTextTool : nullptr;
}

extern "C" __attribute__((visibility("default"))) void DeleteTool(CTool* tool)
{
    delete tool;
}
