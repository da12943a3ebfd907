#include "printlayout/papersheet/PaperSheetPage.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/PaperSheetStrings.h"

#include "platform/ui/Dialogs.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

QColor FromColorRef(std::uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace

CPaperSheetPage::CPaperSheetPage() = default;

CPaperSheetPage::~CPaperSheetPage()
{
    // The tools belong to the engine page part; the snapshots go with the members.
    DeleteAllTools();
}

std::string CPaperSheetPage::PlaceholderName()
{
    return papersheet::Text(papersheet::IDS_NEW_TYPE);
}

bool CPaperSheetPage::HasPaperTypeNamed(std::string_view name) const
{
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& n) { return SameName(n, name); });
}

int CPaperSheetPage::AddPaperType(int unit, double width, double height, const std::string& name)
{
    return InsertPaperType(name, unit, width, height, GetNumPaperTypes());
}

int CPaperSheetPage::AddPaperTypeBeforePlaceholder(int unit, double width, double height, const std::string& name)
{
    const int last = GetNumPaperTypes() - 1;
    const int index = last >= 0 && GetPaperTypeName(last) == PlaceholderName() ? last : GetNumPaperTypes();
    return InsertPaperType(name, unit, width, height, index) ? index : -1;
}

int CPaperSheetPage::InsertPaperType(const std::string& name, int unit, double width, double height, int index)
{
    // !(x > 0) also refuses sizes that are not numbers.
    if (name.empty() || !(width > 0) || !(height > 0) || HasPaperTypeNamed(name) || index < 0 ||
        index > GetNumPaperTypes())
        return 0;
    names_.insert(names_.begin() + index, name);
    units_.insert(units_.begin() + index, unit);
    widths_.insert(widths_.begin() + index, width);
    heights_.insert(heights_.begin() + index, height);
    return 1;
}

int CPaperSheetPage::RemovePaperType(int index)
{
    if (index < 0 || index >= GetNumPaperTypes())
        return 0;
    names_.erase(names_.begin() + index);
    units_.erase(units_.begin() + index);
    widths_.erase(widths_.begin() + index);
    heights_.erase(heights_.begin() + index);
    return 1;
}

std::string CPaperSheetPage::GetPaperTypeName(int index) const
{
    return index >= 0 && index < GetNumPaperTypes() ? names_[static_cast<std::size_t>(index)] : std::string();
}

int CPaperSheetPage::GetPaperTypeUnit(int index) const
{
    return index >= 0 && index < GetNumPaperTypes() ? units_[static_cast<std::size_t>(index)] : 0;
}

double CPaperSheetPage::GetPaperTypeWidth(int index) const
{
    return index >= 0 && index < GetNumPaperTypes() ? widths_[static_cast<std::size_t>(index)] : 0.0;
}

double CPaperSheetPage::GetPaperTypeHeight(int index) const
{
    return index >= 0 && index < GetNumPaperTypes() ? heights_[static_cast<std::size_t>(index)] : 0.0;
}

int CPaperSheetPage::SetPaperTypeSize(int index, int unit, double width, double height)
{
    if (index < 0 || index >= GetNumPaperTypes())
        return 0;
    units_[static_cast<std::size_t>(index)] = unit;
    widths_[static_cast<std::size_t>(index)] = width;
    heights_[static_cast<std::size_t>(index)] = height;
    return 1;
}

int CPaperSheetPage::GetStyleNameAt(int index, char* buffer, int size) const
{
    if (index < 0 || index >= GetNumPaperTypes() || !buffer || size <= 0)
        return 0;
    const std::string& name = names_[static_cast<std::size_t>(index)];
    // Cut on a character boundary, as the engine copies texts into buffers.
    std::size_t length = std::min(name.size(), static_cast<std::size_t>(size) - 1);
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return 1;
}

CPageDim CPaperSheetPage::TurnedDim(int index) const
{
    const std::size_t i = static_cast<std::size_t>(index);
    return portrait_ ? CPageDim(widths_[i], heights_[i], units_[i]) : CPageDim(heights_[i], widths_[i], units_[i]);
}

void CPaperSheetPage::SettleOutsideTools()
{
    int answer = 0;
    for (int i = 0; i < GetNumTools();) {
        CTool* tool = GetToolAt(i);
        if (!tool->IsOutsidePage()) {
            ++i;
            continue;
        }
        if (!answer)
            answer = ResourceMessageBox(papersheet::Module(), papersheet::IDS_TOOLS_OUTSIDE, MB_YESNO);
        if (answer == IDYES) {
            RemoveTool(tool, 1); // the walk stays on this index
        } else {
            tool->MoveInsidePage();
            ++i;
        }
    }
}

int CPaperSheetPage::SetCurrentStyle(int index)
{
    if (index < 0 || index >= GetNumPaperTypes())
        return 0;
    SetPageDim(TurnedDim(index));
    if (index != GetCurrentStyle() && GetNumTools() > 0)
        SettleOutsideTools();
    return CPage::SetCurrentStyle(index);
}

void* CPaperSheetPage::GetData(const char* key, int* size)
{
    if (!key)
        return CPage::GetData(key, size);
    const std::string_view k(key);
    int* member = nullptr;
    if (k == "Portrait" || k == "Orientation")
        member = &portrait_;
    else if (k == "AutoRotate")
        member = &autoRotate_;
    else if (k == "AutoFill")
        member = &autoFill_;
    else if (k == "BGColor" && useBGColor_ == 1)
        member = reinterpret_cast<int*>(&bgColor_);
    else if (k == "UseBGColor")
        return &useBGColor_; // the size is left as it was
    if (!member)
        return CPage::GetData(key, size);
    if (size)
        *size = 4;
    return member;
}

int CPaperSheetPage::SetData(const char* key, void* value)
{
    if (!key || !value)
        return CPage::SetData(key, value);
    const std::string_view k(key);
    const int v = *static_cast<const int*>(value);
    if (k == "Portrait")
        portrait_ = v;
    else if (k == "AutoRotate")
        autoRotate_ = v;
    else if (k == "AutoFill")
        autoFill_ = v;
    else if (k == "UseBGColor")
        useBGColor_ = v;
    else if (k == "BGColor") {
        bgColor_ = static_cast<std::uint32_t>(v);
        useBGColor_ = 1;
    } else
        return CPage::SetData(key, value);
    return 1;
}

int CPaperSheetPage::DoCommand(int code, void* data)
{
    if (code != 0)
        return 0;
    ShowPropertiesDialog();
    return 1;
}

void CPaperSheetPage::FillContextMenuStrings(std::vector<ContextMenuEntry>& entries)
{
    if (IsInEditor()) {
        CPage::FillContextMenuStrings(entries);
        return;
    }
    entries.push_back({papersheet::Text(papersheet::IDS_PAGE_CONTENT_ENTRY),
                       [](CPlugIn* plugIn) {
                           if (auto* page = dynamic_cast<CPage*>(plugIn))
                               page->ShowPropertiesDialog();
                       },
                       0, 1});
}

void CPaperSheetPage::GetTemplateData(CPage* page)
{
    if (auto* other = dynamic_cast<CPaperSheetPage*>(page)) {
        autoFill_ = other->autoFill_;
        autoRotate_ = other->autoRotate_;
    }
    CPage::GetTemplateData(page);
}

int CPaperSheetPage::CopyFromPage(CPlugIn* plugIn)
{
    auto* other = dynamic_cast<CPaperSheetPage*>(plugIn);
    if (!other || other == this || other->GetPageManager() != GetPageManager() ||
        other->GetNumPaperTypes() != GetNumPaperTypes())
        return 0;
    for (int i = 0; i < GetNumPaperTypes(); ++i)
        if (!SameName(names_[static_cast<std::size_t>(i)], other->names_[static_cast<std::size_t>(i)]))
            return 0;
    // Every paper type must have the same size on both pages, or the same turned by 90
    // degrees (the other page may be in landscape).
    for (int i = 0; i < GetNumPaperTypes(); ++i) {
        const CPageDim mine = TurnedDim(i), theirs = other->TurnedDim(i);
        const CPageDim turned(mine.GetHeight(), mine.GetWidth(), mine.GetUnitType());
        if (!(mine == theirs) && !(theirs == turned))
            return 0;
    }
    portrait_ = other->portrait_;
    autoFill_ = other->autoFill_;
    autoRotate_ = other->autoRotate_;
    author_ = other->author_;
    useBGColor_ = other->useBGColor_;
    bgColor_ = other->bgColor_;
    return SetCurrentStyle(other->GetCurrentStyle());
}

void CPaperSheetPage::DrawPage(int quality, QPainter& painter)
{
    if (quality < 0 || quality > 7 || quality == 5)
        return;
    const bool print = quality == 0 || quality == 6 || quality == 7;
    const QRect rect = TargetRect(quality);
    const QColor background = useBGColor_ == 1 && quality != 4 ? FromColorRef(bgColor_) : QColor(Qt::white);
    const CLayoutSettings& settings = GetGlobalPageManager()->GetSettings();
    painter.fillRect(rect, background);
    if (!print) {
        QPen pen(Qt::black);
        if (quality == 1 && HasPageFocus())
            pen = QPen(GetFocussedToolColor(), 5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (quality == 2 && settings.showGrid == 1)
        DrawGrid(2, painter);
    if ((quality == 1 || quality == 2) && settings.showMargin == 1)
        DrawMargin(quality, painter);
    DrawTools(quality, painter);
}

void CPaperSheetPage::DrawMargin(int quality, QPainter& painter)
{
    if (quality == 1 || quality == 2)
        CPage::DrawMargin(quality, painter);
}

void CPaperSheetPage::DrawGrid(int quality, QPainter& painter)
{
    if (quality == 2)
        CPage::DrawGrid(quality, painter);
}

int CPaperSheetPage::SaveUndoState()
{
    if (GetUndoDisabled())
        return GetUndoDisabled();
    // A new change ends the redo branch.
    snapshots_.resize(static_cast<std::size_t>(undoPosition_ + 1));
    if (static_cast<int>(snapshots_.size()) >= kMaxUndoSnapshots)
        snapshots_.erase(snapshots_.begin());
    std::unique_ptr<CXMLTreeNode> snapshot(BuildXMLTreeNode(2));
    if (!snapshot)
        return undoPosition_;
    snapshots_.push_back(std::move(snapshot));
    undoPosition_ = GetNumUndoSnapshots() - 1;
    SetUndoAvailability(GetNumUndoSnapshots() >= 2, false);
    return undoPosition_;
}

int CPaperSheetPage::StepUndo(int back)
{
    DisableUndo(1);
    const int position = undoPosition_ + (back ? -1 : 1);
    if (position >= 0 && position < GetNumUndoSnapshots()) {
        undoPosition_ = position;
        QWidget* parent = IsInEditor() ? parentWidget() : nullptr;
        // Loading keeps the snapshot list; the snapshot itself stays in it.
        LoadFromXMLTreeNode(snapshots_[static_cast<std::size_t>(position)].get(), nullptr);
        if (GetPageManager() && GetPageManager()->GetSettings().usePrinterMargin == 1)
            GetMargins();
        Query(1, this);
        if (parent) {
            ViewHasSized(-1, -1);
            parent->update();
        }
    }
    SetUndoAvailability(undoPosition_ > 0, undoPosition_ < GetNumUndoSnapshots() - 1);
    return DisableUndo(0);
}
