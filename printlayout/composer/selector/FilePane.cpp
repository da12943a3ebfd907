#include "printlayout/composer/selector/FilePane.h"

#include "core/Formatting.h"
#include "core/WindowUtils.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Drawing.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/composer/selector/FolderPane.h"
#include "printlayout/composer/selector/ImageViewer.h"
#include "printlayout/composer/selector/SelectorResources.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <strings.h>

namespace {

namespace fs = std::filesystem;

constexpr DWORD kPlpFormatCode = 'P' | ('L' << 8) | ('P' << 16);

// Draws the tiles: a filled tile with a soft raised frame, the picture centred and never
// enlarged with a sunken frame around it (or the file's icon until it arrives), and the label
// below with an ellipsis and the focus rectangle.
class ThumbTileDelegate : public QStyledItemDelegate {
public:
    explicit ThumbTileDelegate(CThumbListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const int line = option.fontMetrics.height();
        return QSize(view_->ThumbWidth() + 2 * view_->Border() + 4,
                     view_->ThumbHeight() + 2 * view_->Border() + line + 12);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = view_->hasFocus();
        const QPalette& pal = option.palette;
        const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
        const QColor back =
            selected ? (focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Inactive, QPalette::Highlight))
                     : pal.color(QPalette::Base);
        const int tileWidth = view_->ThumbWidth() + 2 * view_->Border();
        const int tileHeight = view_->ThumbHeight() + 2 * view_->Border();
        QRect tile(option.rect.left() + (option.rect.width() - tileWidth) / 2, option.rect.top() + 1, tileWidth,
                   tileHeight - 2);
        ThumbItemInfo info;
        info.item = index.row();
        info.width = tileWidth;
        info.height = tileHeight;
        info.depth = GetScreenColorDepth();
        info.flags = kThumbInfoThumbnail;
        view_->GetItemInfo(&info);
        const QColor tileFill = !selected ? pal.color(QPalette::Button) : back;
        p->fillRect(tile, tileFill);
        if (view_->Border() > 0)
            DrawFrame(p, tile, pal.color(QPalette::Light), pal.color(QPalette::Mid));
        if ((info.flags & kThumbInfoThumbnail) && info.thumbnail && info.thumbnail->header) {
            const Dib& dib = *info.thumbnail;
            const int w = dib.GetWidth(), h = std::abs(dib.GetHeight());
            const double t =
                std::min({1.0, (view_->ThumbWidth() - 8) / double(w), (view_->ThumbHeight() - 8) / double(h)});
            const QSize size(int(t * w + 0.5), int(t * h + 0.5));
            const QRect picture(tile.center().x() - size.width() / 2 + 1, tile.center().y() - size.height() / 2 + 1,
                                size.width(), size.height());
            if (view_->Border() > 3)
                DrawFrame(p, picture.adjusted(-1, -1, 1, 1), pal.color(QPalette::Mid), pal.color(QPalette::Light));
            p->drawImage(picture, DibToImage(*dib.header, dib.GetColorTable(), dib.bits));
        } else {
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            QRect iconRect(0, 0, 32, 32);
            iconRect.moveCenter(tile.center());
            p->setOpacity(selected ? 0.5 : 1.0);
            icon.paint(p, iconRect);
            p->setOpacity(1.0);
        }
        const int line = option.fontMetrics.height() + 2;
        QRect label(tile.left(), tile.bottom() + 4, tile.width(), line);
        p->fillRect(label.adjusted(-1, -1, 1, 0), back);
        p->setPen(text);
        const QString name = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, label.width() - 4);
        p->drawText(label, Qt::AlignCenter | Qt::TextSingleLine, name);
        DrawFrame(p, label.adjusted(-1, -1, 1, 0), pal.color(QPalette::Mid), pal.color(QPalette::Light));
        if (focused && (option.state & QStyle::State_HasFocus)) {
            p->setPen(QPen(text, 1, Qt::DotLine));
            p->drawRect(label.adjusted(0, 0, -1, -1));
        }
    }

private:
    static void DrawFrame(QPainter* p, const QRect& r, const QColor& light, const QColor& dark)
    {
        p->setPen(light);
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.topLeft(), r.bottomLeft());
        p->setPen(dark);
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
    }

    CThumbListView* view_;
};

bool IsDesktopLink(const std::string& path)
{
    return path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0;
}

} // namespace

// ---- The thumbnail list ----

CThumbListView::CThumbListView(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new ThumbTileDelegate(this));
    setUniformItemSizes(true);
}

bool CThumbListView::SetThumbnailSize(int border, int width, int height)
{
    if (border == border_ && width == width_ && height == height_)
        return false;
    border_ = border;
    width_ = width;
    height_ = height;
    viewport()->update();
    UpdateSpacing();
    return true;
}

void CThumbListView::SetViewType(int type)
{
    viewType_ = type;
    if (type == 4) {
        setViewMode(QListView::IconMode);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        setWrapping(true);
    } else {
        setViewMode(QListView::ListMode);
    }
    UpdateSpacing();
}

int CThumbListView::GetItemInfo(ThumbItemInfo* info)
{
    info->flags = 0;
    return 0;
}

void CThumbListView::UpdateSpacing()
{
    if (viewType_ != 4)
        return;
    const int line = fontMetrics().height();
    setGridSize(QSize(width_ + 2 * border_ + 4, height_ + 2 * border_ + line + 12));
    scheduleDelayedItemsLayout();
}

// ---- The file pane ----

bool IsListedFormatCode(DWORD code)
{
    return code != 0 && code != 1 && code != kPlpFormatCode;
}

bool AcceptPictureFile(PlugInManager& manager, const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        Image image(manager, path.c_str());
        return IsListedFormatCode(image.GetFormatCode());
    }
    if (strncasecmp(name.c_str() + dot, ".plp", 4) == 0)
        return false;
    return IsDecodablePath(manager, path.c_str()) != 0;
}

CAddFileView::CAddFileView(PlugInManager& manager, QWidget* parent)
    : CThumbListView(parent), manager_(manager), model_(new QStandardItemModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { OpenItem(index); });
    folderPath_ = fs::current_path().string();
}

CAddFileView::~CAddFileView() = default;

void CAddFileView::ShowFolder(LPCITEMIDLIST list)
{
    setUpdatesEnabled(false);
    std::string path = shell::PathFromItemIdList(list);
    std::error_code error;
    // A folder that cannot be read shows the Desktop's items.
    if (!fs::is_directory(path, error))
        path = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    folderPath_ = path;
    model_->clear();
    static const QFileIconProvider icons;
    struct Entry {
        unsigned flags;
        QString name;
        std::string path;
        std::string target;
    };
    std::vector<Entry> entries;
    for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name[0] == '.')
            continue;
        const std::string full = it->path().string();
        std::error_code typeError;
        const bool link = it->is_symlink(typeError) || IsDesktopLink(full);
        const bool folder = it->is_directory(typeError);
        Entry entry{folder ? kFileItemFolder : kFileItemFile, QString::fromStdString(name), full, {}};
        if (link) {
            shell::ShortcutTarget target;
            if (shell::ReadShortcutFile(full, &target) == ERROR_SUCCESS && !target.path.empty()) {
                entry.target = target.path;
                if (fs::is_directory(target.path, typeError))
                    entry.flags = kFileItemFolder;
            }
            entry.flags |= kFileItemShortcut;
        }
        // Folders and shortcuts to folders always; files when they are pictures.
        if (!(entry.flags & kFileItemFolder) && !AcceptPictureFile(manager_, full))
            continue;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int ka = (a.flags & kFileItemFile) ? 2 : (a.flags & kFileItemFolder) ? 1 : 0;
        const int kb = (b.flags & kFileItemFile) ? 2 : (b.flags & kFileItemFolder) ? 1 : 0;
        if (ka != kb)
            return ka < kb;
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    for (const Entry& entry : entries) {
        auto* item = new QStandardItem(entry.name);
        item->setData(QString::fromStdString(entry.path), kPathRole);
        item->setData(entry.flags, kFlagsRole);
        item->setData(QString::fromStdString(entry.target), kTargetRole);
        item->setIcon((entry.flags & kFileItemFolder) ? icons.icon(QFileIconProvider::Folder)
                                                      : shell::FileTypeIcon(entry.path));
        model_->appendRow(item);
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void CAddFileView::SetViewType(int type)
{
    CThumbListView::SetViewType(type);
    if (folders_)
        if (LPCITEMIDLIST list = folders_->SelectedList())
            ShowFolder(list);
}

int CAddFileView::GetItemInfo(ThumbItemInfo* info)
{
    const QStandardItem* item = model_->item(info->item);
    if (!item || !(item->data(kFlagsRole).toUInt() & kFileItemFile) ||
        (item->data(kFlagsRole).toUInt() & kFileItemFolder)) {
        info->flags = 0;
        return 1;
    }
    if (!(info->flags & kThumbInfoThumbnail))
        return 1;
    const std::string path = item->data(kPathRole).toString().toStdString();
    ThumbnailAnswer* entry = nullptr;
    if (cache_.Lookup(path, &entry)) {
        info->thumbnail = entry ? entry->thumbnail.get() : nullptr;
        if (!info->thumbnail)
            info->flags &= ~kThumbInfoThumbnail;
        return 1;
    }
    // Asked once: the path stays known while its picture is decoded or when it cannot be.
    cache_.Insert(nullptr, path);
    info->flags &= ~kThumbInfoThumbnail;
    if (!worker_)
        return 1;
    ThumbnailRequest request;
    request.image = std::make_unique<Image>(manager_, path.c_str());
    request.width = info->width;
    request.height = info->height;
    request.depth = info->depth;
    request.window = WindowHandle(this);
    request.tag = std::make_unique<ThumbnailTag>(ThumbnailTag{info->item, path});
    worker_->Enqueue(std::move(request));
    worker_->Wake();
    return 1;
}

int CAddFileView::RowOfPath(const std::string& path) const
{
    const QString wanted = QString::fromStdString(path);
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->item(row)->data(kPathRole).toString() == wanted)
            return row;
    return -1;
}

LRESULT CAddFileView::WindowProc(Message& message)
{
    if (message.message == WM_THUMBNAIL_ANSWER)
        if (auto* answer = message.PayloadAs<ThumbnailAnswer>())
            OnThumbnail(*answer);
    return 0;
}

void CAddFileView::OnThumbnail(ThumbnailAnswer& answer)
{
    if (!answer.tag)
        return;
    const std::string path = answer.tag->path;
    // The row is looked up by path: rows removed since the request moved the others.
    const int row = RowOfPath(path);
    if (answer.thumbnail) {
        cache_.Insert(std::make_unique<ThumbnailAnswer>(std::move(answer)), path);
        if (row >= 0)
            viewport()->update(visualRect(model_->index(row, 0)));
    } else if (dropUndecodable_ && row >= 0) {
        model_->removeRow(row);
    }
}

std::vector<std::string> CAddFileView::SelectedPaths() const
{
    std::vector<std::string> paths;
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        paths.push_back(index.data(kPathRole).toString().toStdString());
    return paths;
}

void CAddFileView::ViewSelection()
{
    std::vector<std::string> pictures;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (!(index.data(kFlagsRole).toUInt() & kFileItemFolder))
            pictures.push_back(index.data(kPathRole).toString().toStdString());
    if (pictures.empty())
        return;
    if (opener_) {
        opener_(pictures);
        return;
    }
    auto* frame = new CImageViewerFrame(manager_);
    for (const std::string& path : pictures)
        frame->GetViewer()->AddPath(path);
    frame->Create(window());
}

void CAddFileView::OpenItem(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const unsigned flags = index.data(kFlagsRole).toUInt();
    const std::string target = index.data(kTargetRole).toString().toStdString();
    if ((flags & kFileItemShortcut) && !target.empty()) {
        if (folders_)
            folders_->SelectPath(target);
        return;
    }
    if (flags & kFileItemFolder) {
        if (folders_)
            folders_->SelectPath(index.data(kPathRole).toString().toStdString());
        return;
    }
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    ViewSelection();
}

void CAddFileView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        SelectAll();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        if (folders_)
            folders_->SelectParent();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenItem(currentIndex());
        return;
    }
    CThumbListView::keyPressEvent(event);
}

void CAddFileView::focusInEvent(QFocusEvent* event)
{
    CThumbListView::focusInEvent(event);
    if (!currentIndex().isValid() && model_->rowCount() > 0)
        selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

void CAddFileView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool any = !selectionModel()->selectedIndexes().isEmpty();
    QAction* view = menu.addAction(QString::fromUtf8("檢視(&V)"));
    QAction* all = menu.addAction(QString::fromUtf8("全選(&A)"));
    QAction* properties = menu.addAction(QString::fromUtf8("內容(&R)"));
    for (QAction* action : menu.actions())
        action->setEnabled(any);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == view)
        ViewSelection();
    else if (chosen == all)
        SelectAll();
    else if (chosen == properties)
        ShowProperties();
}

namespace {

QString ColourText(int bits)
{
    switch (bits) {
    case 1:
        return "2";
    case 2:
        return "4";
    case 3:
        return "8";
    case 4:
        return "16";
    case 5:
        return "32";
    case 6:
        return "64";
    case 7:
        return "128";
    case 8:
        return "256";
    case 15:
    case 16:
        return QString::fromUtf8(selector::kColoursHigh);
    case 24:
    case 32:
        return QString::fromUtf8(selector::kColoursTrue);
    default:
        return QString::fromUtf8(selector::kColoursOther);
    }
}

} // namespace

bool CAddFileView::ShowProperties()
{
    const std::vector<std::string> paths = SelectedPaths();
    if (paths.empty())
        return false;
    ThumbnailAnswer* entry = nullptr;
    // Still decoding, evicted or undecodable: there is nothing to describe.
    if (!cache_.Lookup(paths.front(), &entry) || !entry || !entry->image)
        return false;
    Image& image = *entry->image;
    long long total = 0;
    for (int page = 0; page < image.GetPageCount(); ++page)
        total += static_cast<long long>(image.GetPageWidth(page)) * image.GetPageHeight(page) *
                 image.GetPageBitsPerPixel(page) / 8;
    char size[64];
    FormatFileSize(total, size);
    QDialog dialog(this);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QString::fromUtf8("寬度:"), new QLabel(QString::number(image.GetPageWidth(0)), &dialog));
    form->addRow(QString::fromUtf8("高度:"), new QLabel(QString::number(image.GetPageHeight(0)), &dialog));
    form->addRow(QString::fromUtf8("色彩:"), new QLabel(ColourText(image.GetPageBitsPerPixel(0)), &dialog));
    form->addRow(QString::fromUtf8("頁數:"), new QLabel(QString::number(image.GetPageCount()), &dialog));
    form->addRow(QString::fromUtf8("未壓縮大小:"), new QLabel(QString::fromUtf8(size), &dialog));
    form->addRow(QString::fromUtf8("路徑:"), new QLabel(QString::fromStdString(paths.front()), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    form->addRow(buttons);
    dialog.exec();
    return true;
}
