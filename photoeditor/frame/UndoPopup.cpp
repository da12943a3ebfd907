#include "photoeditor/frame/UndoPopup.h"

#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QString UndoPopupText(UINT id)
{
    return QString::fromStdString(LoadTextWithTitle(EditorFrameResources(), id, 1024));
}

} // namespace

CUndoListBox::CUndoListBox(QWidget* parent) : QListWidget(parent)
{
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CUndoListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && onHover)
        onHover(index.row());
}

void CUndoListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && onRelease)
        onRelease(index.row());
}

CUndoPopup::CUndoPopup(int mode, const std::vector<std::string>& lines, std::function<void(int steps)> run,
                       QWidget* parent)
    : QWidget(parent), mode_(mode), list_(new CUndoListBox(this)), caption_(new QLabel(this)), run_(std::move(run))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    for (const std::string& line : lines)
        list_->addItem(QString::fromStdString(line));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(list_);
    layout->addWidget(caption_);
    list_->onHover = [this](int row) { ChooseUpTo(row); };
    list_->onRelease = [this](int row) {
        if (run_)
            run_(row + 1);
    };
    ChooseUpTo(0);
}

void CUndoPopup::ChooseUpTo(int row)
{
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setSelected(i <= row);
    const int steps = row + 1;
    caption_->setText(QStringLiteral("%1 %2 %3")
                          .arg(UndoPopupText(mode_ == kUndo ? IDS_PE_UNDO_STEPS : IDS_PE_REDO_STEPS))
                          .arg(steps)
                          .arg(UndoPopupText(steps == 1 ? IDS_PE_ONE_STEP : IDS_PE_STEPS)));
}

QString CUndoPopup::Caption() const
{
    return caption_->text();
}
