#include "browser/BrowserPanes.h"

#include "browser/BrowserResources.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

QString Title(UINT stringId)
{
    return QString::fromUtf8(BrowserString(stringId));
}

struct PaneSize {
    UINT id;
    int width;
    int height;
};

constexpr PaneSize kInitialPaneSizes[] = {
    {ID_PANE_FOLDERS, 235, 600}, {ID_PANE_ORGANISE, 235, 600},   {ID_PANE_CALENDAR, 235, 600},
    {ID_PANE_PROPERTIES, 200, 100}, {ID_PANE_PREVIEW, 235, 200}, {ID_PANE_SEARCH, 235, 600},
    {ID_PANE_IMAGE_BASKET, 120, 140},
};

} // namespace

CBrowserPane::CBrowserPane(UINT id, const QString& title, QWidget* parent)
    : CLumvexDockingControlBar(title, parent), id_(id), content_(new QWidget(this))
{
    setObjectName(QStringLiteral("pane%1").arg(id));
    content_->setFocusPolicy(Qt::StrongFocus);
    content_->setAutoFillBackground(true);
    setWidget(content_);
}

void CBrowserPane::showEvent(QShowEvent* event)
{
    CLumvexDockingControlBar::showEvent(event);
    if (sized_ || isFloating())
        return;
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    const auto size = std::find_if(std::begin(kInitialPaneSizes), std::end(kInitialPaneSizes),
                                   [this](const PaneSize& row) { return row.id == id_; });
    if (!frame || size == std::end(kInitialPaneSizes))
        return;
    sized_ = true;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
    const bool across = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    // After the layout has placed the pane: resizing before that is forgotten.
    QMetaObject::invokeMethod(
        this,
        [this, frame, across, size] {
            if (isVisible() && !isFloating())
                frame->resizeDocks({this}, {across ? size->height : size->width},
                                   across ? Qt::Vertical : Qt::Horizontal);
        },
        Qt::QueuedConnection);
}

bool CBrowserPane::CanFocus() const
{
    return isVisible() && isEnabled();
}

int CBrowserPane::CountOperations(const std::string& operation) const
{
    return static_cast<int>(std::count(operations_.begin(), operations_.end(), operation));
}

void CBrowserPane::Record(const std::string& operation)
{
    operations_.push_back(operation);
    Perform(operation);
}

bool CBrowserPane::Answer(const std::string& question) const
{
    if (bool value = false; AnswerFromContent(question, &value))
        return value;
    for (const auto& [name, value] : answers_)
        if (name == question)
            return value;
    return false;
}

void CBrowserPane::SetAnswer(const std::string& question, bool value)
{
    for (auto& [name, current] : answers_)
        if (name == question) {
            current = value;
            return;
        }
    answers_.emplace_back(question, value);
}

CFolderTreeBar::CFolderTreeBar(QWidget* parent) : CSelectionPane(ID_PANE_FOLDERS, Title(IDS_BROWSER_FOLDERS_PANE), parent)
{
}

CCategoryTreeBar::CCategoryTreeBar(QWidget* parent)
    : CSelectionPane(ID_PANE_ORGANISE, Title(IDS_BROWSER_ORGANISE_PANE), parent)
{
}



CPreviewBar::CPreviewBar(QWidget* parent) : CBrowserPane(ID_PANE_PREVIEW, Title(IDS_BROWSER_PREVIEW_PANE), parent) {}

CImageBasketBar::CImageBasketBar(QWidget* parent)
    : CSelectionPane(ID_PANE_IMAGE_BASKET, Title(IDS_BROWSER_IMAGE_BASKET_PANE), parent)
{
}
