#include "browser/trees/TreeOrder.h"

#include <QString>

namespace {

int RowAfter(const std::vector<TreeOrderItem>& siblings, TreeSpecial special)
{
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].special == special)
            return static_cast<int>(i) + 1;
    return -1;
}

bool NameBefore(const std::string& a, const std::string& b)
{
    const QString left = QString::fromStdString(a), right = QString::fromStdString(b);
    const int order = left.compare(right, Qt::CaseInsensitive);
    return order < 0 || (order == 0 && left.compare(right, Qt::CaseSensitive) < 0);
}

int SortedRow(const std::vector<TreeOrderItem>& siblings, const TreeOrderItem& child, std::size_t from, std::size_t end)
{
    for (std::size_t i = from; i < end; ++i)
        if (NameBefore(child.name, siblings[i].name))
            return static_cast<int>(i);
    return static_cast<int>(end);
}

int DesktopRow(const std::vector<TreeOrderItem>& siblings, const TreeOrderItem& child)
{
    const int count = static_cast<int>(siblings.size());
    switch (child.special) {
    case TreeSpecial::kDocuments:
        return 0;
    case TreeSpecial::kComputer:
        return std::max(RowAfter(siblings, TreeSpecial::kDocuments), 0);
    case TreeSpecial::kNetwork: {
        const int afterComputer = RowAfter(siblings, TreeSpecial::kComputer);
        return afterComputer >= 0 ? afterComputer : std::max(RowAfter(siblings, TreeSpecial::kDocuments), 0);
    }
    case TreeSpecial::kDesktop:
        return count;
    case TreeSpecial::kNone:
        break;
    }
    // The plain children sort between the special folders and the Desktop's own item.
    std::size_t from = 0;
    while (from < siblings.size() && siblings[from].special != TreeSpecial::kNone &&
           siblings[from].special != TreeSpecial::kDesktop)
        ++from;
    std::size_t end = siblings.size();
    if (end > from && siblings[end - 1].special == TreeSpecial::kDesktop)
        --end;
    return SortedRow(siblings, child, from, end);
}

} // namespace

int TreeInsertRow(TreeParentKind parent, const std::vector<TreeOrderItem>& siblings, const TreeOrderItem& child)
{
    const int count = static_cast<int>(siblings.size());
    switch (parent) {
    case TreeParentKind::kDesktop:
        return DesktopRow(siblings, child);
    case TreeParentKind::kNetwork:
        return count;
    case TreeParentKind::kComputer: {
        if (!child.volumeRoot)
            return count;
        int row = count;
        for (int i = 0; i < count; ++i)
            if (siblings[i].volumeRoot && siblings[i].path < child.path)
                row = i + 1;
        return row;
    }
    case TreeParentKind::kPlain:
        break;
    }
    return SortedRow(siblings, child, 0, siblings.size());
}
