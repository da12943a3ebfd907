#include "printlayout/engine/Tool.h"

#include <QPainter>
#include <QPixmap>

#include "printlayout/engine/Page.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/XMLTree.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A value of the tool's element; none when missing or not a finite number.
bool ReadFloat(const CXMLTreeNode& element, const char* id, double& out)
{
    const CXMLTreeNode* node = element.FindValue(id);
    if (!node)
        return false;
    const double value = node->GetFloatValue(NAN);
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace

CTool::CTool(std::string typeName) : typeName_(std::move(typeName)) {}

CTool::~CTool()
{
    Unlink();
}

void CTool::Select(int redraw, int select)
{
    flags_ = select ? (flags_ | TOOL_SELECTED) : (flags_ & ~TOOL_SELECTED);
    if (page_ && select)
        page_->SetFocussedTool(this);
    else if (page_ && page_->GetFocussedTool() == this)
        page_->SetFocussedTool(nullptr);
    if (redraw && page_)
        page_->update();
}

int CTool::PlaceOnPage(const CToolDim* dim, CPage* page)
{
    if (!page || page_)
        return 0;
    if (dim)
        dim_ = *dim;
    return page->AddTool(this);
}

CTool* CTool::Previous() const
{
    CTool* p = next_;
    while (p->next_ != this)
        p = p->next_;
    return p;
}

void CTool::LinkToGroup(CTool* previous)
{
    if (!previous || IsInGroupOf(previous))
        return;
    CTool* last = Previous();
    last->next_ = previous->next_;
    previous->next_ = this;
}

void CTool::Unlink()
{
    Previous()->next_ = next_;
    next_ = this;
}

int CTool::GroupSize() const
{
    int n = 1;
    for (const CTool* p = next_; p != this; p = p->next_)
        ++n;
    return n;
}

bool CTool::IsInGroupOf(const CTool* other) const
{
    if (other == this)
        return true;
    for (const CTool* p = next_; p != this; p = p->next_)
        if (p == other)
            return true;
    return false;
}

int CTool::CheckGroup() const
{
    for (const CTool* p = next_; p != this; p = p->next_)
        if (p->page_ != page_)
            return 0;
    return 1;
}

void CTool::RepairGroup()
{
    while (next_ != this)
        next_->Unlink();
}

int CTool::IsOutsidePage() const
{
    if (!page_)
        return 0;
    const CPageDim& size = page_->GetPageDim();
    return dim_.GetRealXPos() < 0 || dim_.GetRealYPos() < 0 || dim_.GetRealRight() > size.GetRealWidth() ||
                   dim_.GetRealBottom() > size.GetRealHeight()
               ? 1
               : 0;
}

void CTool::MoveInsidePage()
{
    if (!page_)
        return;
    const CPageDim& size = page_->GetPageDim();
    const double width = std::min(dim_.GetRealWidth(), size.GetRealWidth());
    const double height = std::min(dim_.GetRealHeight(), size.GetRealHeight());
    const double x = std::clamp(dim_.GetRealXPos(), 0.0, size.GetRealWidth() - width);
    const double y = std::clamp(dim_.GetRealYPos(), 0.0, size.GetRealHeight() - height);
    dim_.SetRealWidth(width);
    dim_.SetRealHeight(height);
    dim_.SetRealXPos(x);
    dim_.SetRealYPos(y);
}

void CTool::RotateWithPage()
{
    if (!page_)
        return;
    // On the turned page the old top edge is the right edge.
    const double newWidth = page_->GetPageDim().GetRealWidth();
    const double x = newWidth - dim_.GetRealYPos() - dim_.GetRealHeight(), y = dim_.GetRealXPos();
    const double width = dim_.GetRealHeight(), height = dim_.GetRealWidth();
    dim_ = CToolDim(x, y, width, height, engine::UNIT_REAL);
    MoveInsidePage();
}

QIcon PaintedToolIcon(const std::function<void(QPainter& painter, int side)>& paint)
{
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, side);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CTool::GetToolIcon() const
{
    return {};
}

QCursor CTool::GetPlacementCursor() const
{
    return QCursor(Qt::CrossCursor);
}

void CTool::Draw(int quality, QPainter& painter, const QRectF& target) const
{
    // Outlines and selection marks belong to the editing qualities only, never to print.
    if (quality != 1 && quality != 2)
        return;
    painter.save();
    QPen pen(IsSelected() ? QColor(0, 0, 255) : QColor(128, 128, 128));
    pen.setStyle(IsSelected() ? Qt::SolidLine : Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target);
    painter.restore();
}

CXMLTreeNode* CTool::BuildXMLTreeNode(int kind)
{
    std::unique_ptr<CXMLTreeNode> element(NewNode(typeName_, "", "", nullptr));
    if (!element)
        return nullptr;
    const bool made = NewFloatNode("X", dim_.GetRealXPos(), element.get()) &&
                      NewFloatNode("Y", dim_.GetRealYPos(), element.get()) &&
                      NewFloatNode("Width", dim_.GetRealWidth(), element.get()) &&
                      NewFloatNode("Height", dim_.GetRealHeight(), element.get()) && WriteXML(*element, kind);
    return made ? element.release() : nullptr;
}

int CTool::LoadFromXMLTreeNode(const CXMLTreeNode* element)
{
    if (!element || element->GetName() != typeName_)
        return 0;
    double x = 0, y = 0, width = 0, height = 0;
    if (!ReadFloat(*element, "X", x) || !ReadFloat(*element, "Y", y) || !ReadFloat(*element, "Width", width) ||
        !ReadFloat(*element, "Height", height) || width < 0 || height < 0)
        return 0;
    dim_ = CToolDim(x, y, width, height, engine::UNIT_REAL);
    return ReadXML(*element) ? 1 : 0;
}
