#include "printlayout/engine/controls/TemplateViewCtrl.h"

#include <QFocusEvent>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

bool IsTemplateFile(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    if (!entry.is_regular_file(error))
        return false;
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".xml";
}

} // namespace

TemplateViewCtrl::TemplateViewCtrl(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (notify_)
            notify_(TVN_OPEN_TEMPLATE, row(item));
    });
}

void TemplateViewCtrl::SetupTemplateList(bool refresh, const std::string& folder)
{
    if (!refresh && folder == folder_)
        return;
    folder_ = folder;
    clear();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!folder.empty())
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (IsTemplateFile(*it))
                files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        auto* item = new QListWidgetItem(QString::fromStdString(file.stem().string()), this);
        item->setData(kPathRole, QString::fromStdString(file.string()));
        item->setToolTip(QString::fromStdString(file.string()));
    }
}

std::string TemplateViewCtrl::GetTemplatePath(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(kPathRole).toString().toStdString() : std::string();
}

void TemplateViewCtrl::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // Working in the list leaves no page with the keyboard.
    if (notify_ && inComposer_)
        notify_(TVN_PAGE_FOCUS_OFF, 0);
}
