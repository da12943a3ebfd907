#include "plugins/decoders/SpiBridge/SpiDialog.h"

#include "plugins/decoders/skeleton/DecoderModule.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace spi {

namespace {

QPushButton* AddButton(QWidget* parent, QBoxLayout* row, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(id);
    row->addWidget(button);
    return button;
}

// A plug-in's filters as the list shows them: '*' and '.' dropped, ';' a space, filters apart.
QString FilterText(const SpiPlugin& plugin)
{
    QStringList filters;
    for (const std::string& filter : plugin.Filters()) {
        std::string text;
        for (char c : filter)
            if (c != '*' && c != '.')
                text += c == ';' ? ' ' : c;
        filters << QString::fromStdString(text);
    }
    return filters.join(' ');
}

void TellNotKept(QWidget* parent)
{
    QMessageBox::warning(parent, QStringLiteral("ID_SpiBridge"),
                         QStringLiteral("无法保存 Susie 插件的设置：设置存储无法写入。本次更改将在关闭程序后丢失。"));
}

// The nearest folder above a path that exists.
QString ExistingFolder(QString folder)
{
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const int slash = folder.lastIndexOf('/', folder.endsWith('/') ? -2 : -1);
        folder = slash <= 0 ? QString() : folder.left(slash);
    }
    return folder;
}

} // namespace

SpiDialog::SpiDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 ID_SpiBridge"));
    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(
        QStringLiteral("Susie 图档导入过滤抽象层 - 版本%1").arg(QString::fromStdString(FormatModuleVersion(0, 0, 0, 0))),
        this);
    version->setObjectName("1004");
    layout->addWidget(version);
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(this);
    folder_->setObjectName("1003");
    folder_->setReadOnly(true);
    folderRow->addWidget(folder_);
    QPushButton* browse = AddButton(this, folderRow, "1002", "浏览(&B)...");
    layout->addLayout(folderRow);
    list_ = new QTreeWidget(this);
    list_->setObjectName("455");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSortingEnabled(false);
    list_->setIconSize(QSize(16, 16));
    list_->setHeaderLabels({QStringLiteral("插件名称"), QStringLiteral("说明"), QStringLiteral("文件类型")});
    list_->setColumnWidth(0, 115);
    list_->setColumnWidth(1, 260);
    list_->setColumnWidth(2, 90);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    up_ = AddButton(this, buttons, "1000", "上移(&U) ^");
    down_ = AddButton(this, buttons, "1001", "v 下移(&D)");
    buttons->addStretch();
    QPushButton* ok = AddButton(this, buttons, "1", "确定");
    ok->setDefault(true);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(up_, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { Move(1); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    Fill();
}

void SpiDialog::Fill()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    folder_->setText(QString::fromStdString(PluginFolder()));
    shown_ = PluginSnapshot();
    list_->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const auto& plugin : shown_) {
        auto* row = new QTreeWidgetItem(list_);
        row->setIcon(0, icon);
        row->setText(0, QString::fromStdString(plugin->Title()));
        row->setText(1, QString::fromStdString(plugin->Info(1)));
        row->setText(2, FilterText(*plugin));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, plugin->enabled ? Qt::Checked : Qt::Unchecked);
    }
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(2);
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    UpdateButtons();
    QApplication::restoreOverrideCursor();
}

void SpiDialog::UpdateButtons()
{
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < list_->topLevelItemCount());
}

void SpiDialog::Move(int step)
{
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    const int other = row + step;
    if (row < 0 || other < 0 || other >= list_->topLevelItemCount())
        return;
    QTreeWidgetItem* item = list_->takeTopLevelItem(row);
    list_->insertTopLevelItem(other, item);
    std::swap(shown_[static_cast<std::size_t>(row)], shown_[static_cast<std::size_t>(other)]);
    list_->setCurrentItem(item);
    UpdateButtons();
    list_->scrollToItem(item);
}

void SpiDialog::Browse()
{
    const QString start = ExistingFolder(folder_->text());
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("指定包含有 Susie 插件的文件夹"), start,
                                          QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        ChangeFolder(chosen);
}

void SpiDialog::ChangeFolder(const QString& folder)
{
    // The plug-ins are loaded from the folder the settings name: one not kept is not used.
    if (!WritePluginFolder(folder.toStdString())) {
        TellNotKept(this);
        return;
    }
    ReloadPlugins();
    Fill();
}

void SpiDialog::TakeOver()
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        SpiPlugin& plugin = *shown_[static_cast<std::size_t>(i)];
        plugin.position = static_cast<std::uint16_t>(i);
        plugin.enabled = list_->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    }
    {
        Bridge& bridge = TheBridge();
        std::lock_guard<std::mutex> hold(bridge.lock);
        SortByPosition(bridge.plugins);
    }
    RebuildFormats();
}

void SpiDialog::done(int result)
{
    // Cancel keeps the changes as OK does.
    TakeOver();
    QDialog::done(result);
}

int ShowSpiDialog()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application) || QThread::currentThread() != application->thread())
        return LVX_IDP_NOT_NOW;
    SpiDialog dialog(QApplication::activeWindow());
    dialog.exec();
    KeepPluginSettings(QApplication::activeWindow());
    return LVX_IDP_OK;
}

bool KeepPluginSettings(QWidget* parent)
{
    if (WritePluginSettings(PluginSnapshot()))
        return true;
    TellNotKept(parent);
    return false;
}

} // namespace spi
