#include "printlayout/engine/Page.h"

#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

CPage::CPage() = default;

CPage::~CPage()
{
    DeleteAllTools();
    delete propertiesView_.data();
}

int CPage::Create(QWidget* parent)
{
    if (!parent)
        return 0;
    setParent(parent);
    return 1;
}

int CPage::GetStyleNameAt(int index, char* buffer, int size) const
{
    return 0;
}

int CPage::SetCurrentStyle(int index)
{
    if (index < 0 || index >= GetNumStyles())
        return 0;
    currentStyle_ = index;
    return 1;
}

char* CPage::GetName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return buffer;
    if (!GetStyleNameAt(currentStyle_, buffer, size))
        buffer[0] = '\0';
    return buffer;
}

void CPage::GetTemplateData(CPage* page)
{
    if (!page)
        return;
    margins_ = page->margins_;
    restriction_ = page->restriction_;
}

namespace {

QWidget* PlaceView(QWidget* view, QWidget* parent, QSize& size)
{
    if (!view || !parent)
        return nullptr;
    view->setParent(parent);
    view->adjustSize();
    view->move(0, size.height());
    size = QSize(std::max(size.width(), view->width()), size.height() + view->height());
    view->show();
    return view;
}

} // namespace

QWidget* CPage::CreatePropertiesFormView(QWidget* parent, QSize& size)
{
    limitedView_ = false;
    return PlaceView(propertiesView_, parent, size);
}

QWidget* CPage::CreatePropertiesFormViewLimited(QWidget* parent, QSize& size)
{
    limitedView_ = true;
    return PlaceView(propertiesView_, parent, size);
}

void CPage::ReleasePropertiesFormView()
{
    // The view may be the one asking: it goes once its handler has returned.
    if (propertiesView_)
        propertiesView_->deleteLater();
    propertiesView_ = nullptr;
}

void CPage::OnViewRestart()
{
    QWidget* view = propertiesView_;
    if (!view)
        return;
    QWidget* parent = view->parentWidget();
    QSize size(0, view->y());
    view->hide();
    ReleasePropertiesFormView();
    if (limitedView_)
        CreatePropertiesFormViewLimited(parent, size);
    else
        CreatePropertiesFormView(parent, size);
}

int CPage::AddTool(CTool* tool)
{
    if (!tool || tool->GetPage())
        return 0;
    tools_.emplace_back(tool);
    tool->AttachToPage(this);
    return 1;
}

CTool* CPage::GetToolAt(int index) const
{
    if (index < 0 || index >= GetNumTools())
        return nullptr;
    return tools_[static_cast<std::size_t>(index)].get();
}

int CPage::GetToolIndex(const CTool* tool) const
{
    for (int i = 0; i < GetNumTools(); ++i)
        if (tools_[static_cast<std::size_t>(i)].get() == tool)
            return i;
    return -1;
}

int CPage::RemoveTool(CTool* tool, int destroy)
{
    const int index = GetToolIndex(tool);
    if (index < 0)
        return 0;
    if (tool == focussed_)
        focussed_ = nullptr;
    std::unique_ptr<CTool> taken = std::move(tools_[static_cast<std::size_t>(index)]);
    tools_.erase(tools_.begin() + index);
    taken->AttachToPage(nullptr);
    if (!destroy)
        taken.release(); // the caller owns it now
    return 1;
}

void CPage::DeleteAllTools()
{
    // Rings are undone member by member as each tool goes.
    while (!tools_.empty())
        RemoveTool(tools_.back().get(), 1);
}

void CPage::DeleteSelectedTools()
{
    for (CTool* tool : Selected())
        RemoveTool(tool, 1);
}

void CPage::PageHasChanged(int redraw)
{
    modified_ = true;
    if (redraw)
        update();
}

int CPage::MoveTool(CTool* tool, int to)
{
    const int from = GetToolIndex(tool);
    if (from < 0)
        return 0;
    to = std::clamp(to, 0, GetNumTools() - 1);
    std::unique_ptr<CTool> moving = std::move(tools_[static_cast<std::size_t>(from)]);
    tools_.erase(tools_.begin() + from);
    tools_.insert(tools_.begin() + to, std::move(moving));
    return 1;
}

int CPage::MoveToolToFront(CTool* tool)
{
    return MoveTool(tool, GetNumTools() - 1);
}

int CPage::MoveToolToBack(CTool* tool)
{
    return MoveTool(tool, 0);
}

int CPage::MoveToolForward(CTool* tool)
{
    return MoveTool(tool, GetToolIndex(tool) + 1);
}

int CPage::MoveToolBack(CTool* tool)
{
    return MoveTool(tool, GetToolIndex(tool) - 1);
}

std::vector<CTool*> CPage::Selected() const
{
    std::vector<CTool*> selected;
    for (const auto& tool : tools_)
        if (tool->IsSelected())
            selected.push_back(tool.get());
    return selected;
}

int CPage::GetNumSelected() const
{
    return static_cast<int>(Selected().size());
}

void CPage::SelectAll(int select)
{
    for (const auto& tool : tools_)
        tool->Select(0, select);
}

void CPage::SelectLinked()
{
    for (CTool* tool : Selected())
        for (CTool* p = tool->GetNextInGroup(); p != tool; p = p->GetNextInGroup())
            p->Select(0, 1);
}

bool CPage::FindSelectedToolsRect(double& left, double& top, double& right, double& bottom) const
{
    const std::vector<CTool*> selected = Selected();
    if (selected.empty())
        return false;
    left = top = std::numeric_limits<double>::max();
    right = bottom = std::numeric_limits<double>::lowest();
    for (const CTool* tool : selected) {
        const CToolDim& d = tool->GetDim();
        left = std::min(left, d.GetRealXPos());
        top = std::min(top, d.GetRealYPos());
        right = std::max(right, d.GetRealRight());
        bottom = std::max(bottom, d.GetRealBottom());
    }
    return true;
}

bool CPage::IsLinkAvailable() const
{
    const std::vector<CTool*> selected = Selected();
    return selected.size() >= 2 &&
           std::any_of(selected.begin() + 1, selected.end(), [&](CTool* t) { return !t->IsInGroupOf(selected[0]); });
}

bool CPage::IsUnlinkAvailable() const
{
    const std::vector<CTool*> selected = Selected();
    return std::any_of(selected.begin(), selected.end(), [](CTool* t) { return t->GroupSize() > 1; });
}

int CPage::OnLink()
{
    if (!IsLinkAvailable())
        return 0;
    const std::vector<CTool*> selected = Selected();
    for (std::size_t i = 1; i < selected.size(); ++i)
        selected[i]->LinkToGroup(selected[i - 1]);
    PageHasChanged(1);
    return 1;
}

int CPage::OnUnlink()
{
    if (!IsUnlinkAvailable())
        return 0;
    for (CTool* tool : Selected())
        tool->Unlink();
    PageHasChanged(1);
    return 1;
}

void CPage::AfterImageChange()
{
    PageHasChanged(1);
}

void CPage::SetFocussedTool(CTool* tool)
{
    focussed_ = tool && tool->GetPage() == this ? tool : nullptr;
}

namespace {

bool BuildGroups(const std::vector<CTool*>& tools, CXMLTreeNode& toolList, int kind)
{
    std::vector<CTool*> left = tools;
    for (CTool* first : tools) {
        if (std::find(left.begin(), left.end(), first) == left.end())
            continue;
        CXMLTreeNode* group = NewNode("Group", "", "", &toolList);
        if (!group)
            return false;
        CTool* member = first;
        do {
            if (CXMLTreeNode* element = member->BuildXMLTreeNode(kind))
                group->AddChild(std::unique_ptr<CXMLTreeNode>(element));
            left.erase(std::remove(left.begin(), left.end(), member), left.end());
            member = member->GetNextInGroup();
        } while (member != first);
    }
    return true;
}

} // namespace

CXMLTreeNode* CPage::BuildXMLTreeNode(int kind)
{
    std::unique_ptr<CXMLTreeNode> root(NewNode("Page", "", "", nullptr));
    CXMLTreeNode* toolList = root ? NewNode("ToolList", "", "", root.get()) : nullptr;
    std::vector<CTool*> tools;
    for (const auto& tool : tools_)
        tools.push_back(tool.get());
    if (!toolList || !BuildGroups(tools, *toolList, kind))
        return nullptr;
    return root.release();
}

void CPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(1, painter);
}
