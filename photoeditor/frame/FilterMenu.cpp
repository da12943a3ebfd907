#include "photoeditor/frame/FilterMenu.h"

#include "photoeditor/frame/EditorResources.h"

#include <QAction>
#include <QMenu>

namespace {

class EmptyCatalogue : public IPhotoshopFilterCatalogue {
public:
    bool HasScanned() const override { return true; }
    void Rescan(const std::function<void(int, int)>&) override {}
    std::vector<PhotoshopFilterModule> Modules() const override { return {}; }
};

IPhotoshopFilterCatalogue* installed = nullptr;

QMenu* CategoryMenu(QMenu& menu, const std::string& category)
{
    for (QAction* item : menu.actions())
        if (item->menu() && item->menu()->title().toStdString() == category)
            return item->menu();
    auto* sub = new QMenu(QString::fromStdString(category), &menu);
    const QList<QAction*> items = menu.actions();
    menu.insertMenu(items.isEmpty() ? nullptr : items.first(), sub);
    return sub;
}

} // namespace

void SetPhotoshopFilterCatalogue(IPhotoshopFilterCatalogue* catalogue)
{
    installed = catalogue;
}

IPhotoshopFilterCatalogue& PhotoshopFilterCatalogue()
{
    static EmptyCatalogue empty;
    return installed ? *installed : empty;
}

std::vector<FilterMenuEntry> BuildFilterMenu(QMenu& menu, UINT placeholder,
                                             const std::vector<PhotoshopFilterModule>& modules,
                                             const std::function<QAction*(UINT id)>& action,
                                             const std::string& noFiltersText, const std::string& cannotRunText)
{
    QAction* held = action(placeholder);
    menu.removeAction(held);
    std::vector<FilterMenuEntry> entries;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        for (std::size_t f = 0; f < modules[m].filters.size(); ++f) {
            const UINT n = static_cast<UINT>(entries.size());
            const PhotoshopFilter& filter = modules[m].filters[f];
            const FilterMenuEntry entry{static_cast<int>(m), static_cast<int>(f), ID_PE_PLUGIN_FILTER_FIRST + 2 * n,
                                        ID_PE_PLUGIN_FILTER_FIRST + 1 + 2 * n, filter.runnable};
            if (entry.aboutId > ID_PE_PLUGIN_FILTER_LAST)
                break; // the range of filter commands is full
            entries.push_back(entry);
            QString name = QString::fromStdString(filter.name);
            if (!filter.runnable && !cannotRunText.empty())
                name += " " + QString::fromStdString(cannotRunText);
            if (placeholder == ID_PE_PLUGIN_FILTER_FIRST) {
                QAction* item = action(entry.applyId);
                item->setText(name);
                CategoryMenu(menu, filter.category)->addAction(item);
            } else {
                QAction* item = action(entry.aboutId);
                item->setText(name);
                menu.addAction(item);
            }
        }
    }
    if (entries.empty()) {
        held->setText(QString::fromStdString(noFiltersText));
        const QList<QAction*> items = menu.actions();
        menu.insertAction(items.isEmpty() ? nullptr : items.first(), held);
    }
    return entries;
}
