#include "printlayout/engine/controls/TemplateViewCtrl.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/XMLTree.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kTemplateIconSide = 64;
// The page drawn as printed, without editing marks.
constexpr int kPrintQuality = 7;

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

// The template's page drawn as printed, fitted into a square of side pixels on its paper; a null
// pixmap when the file holds no page that the loaded page types read.
QPixmap TemplatePreview(const std::string& path, int side)
{
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(path.c_str()));
    CPageManager* manager = GetGlobalPageManager();
    CPage* page = root && manager ? manager->New(root.get(), nullptr) : nullptr;
    if (!page)
        return {};
    const double width = page->GetPageDim().GetRealWidth(), height = page->GetPageDim().GetRealHeight();
    QPixmap preview;
    if (width > 0 && height > 0) {
        const QSize size = QSizeF(width, height).scaled(side, side, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
        preview = QPixmap(size);
        preview.fill(Qt::white);
        page->SetPagePrintRect(QRect(QPoint(), size));
        QPainter painter(&preview);
        page->Draw(kPrintQuality, painter);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(QRect(QPoint(), size).adjusted(0, 0, -1, -1));
    }
    manager->Delete(page);
    return preview;
}

} // namespace

TemplateViewCtrl::TemplateViewCtrl(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(kTemplateIconSide, kTemplateIconSide));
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
        item->setIcon(QIcon(TemplatePreview(file.string(), kTemplateIconSide)));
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
