#include "comparator/addfile/AddFileBar.h"

#include "comparator/addfile/AddFileResources.h"
#include "comparator/addfile/ThumbLoader.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Text(UINT id)
{
    const char* text = FindResourceString(AddFileInstance(), id);
    return QString::fromUtf8(text ? text : "");
}

} // namespace

// The pane's client: the list, framed by a one-pixel line in the button-shadow colour.
class CAddFileBar::Frame : public QWidget {
public:
    Frame(int margin, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margin, margin, margin, margin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QWidget* list = layout()->count() ? layout()->itemAt(0)->widget() : nullptr;
        if (!list)
            return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(list->geometry().adjusted(-1, -1, 0, 0));
    }
};

CAddFileBar::CAddFileBar(PlugInManager& manager, QWidget* parent, AddFileVariant variant)
    : CLumvexDockingControlBar(QString(), parent), manager_(manager), variant_(variant)
{
    settings_.thumbWidth = 75;
    settings_.thumbHeight = 75;
    settings_.spacing = variant == AddFileVariant::PhotoEditor ? 5 : 10;
    loader_ = std::make_unique<CThumbLoader>();
    settings_.singleSelection = variant == AddFileVariant::Comparator ? 1 : 0;
    CreateList();
    setAcceptDrops(true);
    SetContentCreated();
}

CAddFileBar::~CAddFileBar()
{
    // The list goes before the loader it posts to; the loader's thread stops with it.
    delete widget();
    loader_.reset();
}

void CAddFileBar::CreateList()
{
    auto* frame = new Frame(variant_ == AddFileVariant::PhotoEditor ? 1 : 0, this);
    list_ = new CAddFileView(manager_, frame);
    frame->layout()->addWidget(list_);
    list_->ApplySettings(settings_);
    list_->SetViewMode(kViewThumbnails);
    if (variant_ == AddFileVariant::Comparator)
        list_->SetThumbSize(100, 80, 8, false);
    list_->EnableInfoTips(true);
    list_->SetSingleSelection(settings_.singleSelection != 0);
    list_->SetLoader(loader_.get());
    list_->SetNotifyWindow(WindowHandle(this));
    list_->SetPhotoEditorHost(variant_ == AddFileVariant::PhotoEditor);
    setWidget(frame);
}

void CAddFileBar::SetOwner(QWidget* owner)
{
    owner_ = owner;
    list_->SetOwnerWindow(owner);
}

LRESULT CAddFileBar::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_ADDFILE_CONFIRM:
        Relay(WM_ADDFILE_CONFIRM, 0, 0, true);
        return 0;
    case WM_ADDFILE_REMOVED:
    case WM_ADDFILE_SENDTOVIEW:
        Relay(message.message, message.wParam, message.lParam, false);
        return 0;
    default:
        return 0;
    }
}

void CAddFileBar::Relay(UINT message, WPARAM wParam, LPARAM lParam, bool post)
{
    if (!owner_)
        return;
    if (post)
        PostMessage(WindowHandle(owner_), message, wParam, lParam);
    else
        SendMessage(WindowHandle(owner_), message, wParam, lParam);
}

void CAddFileBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (variant_ == AddFileVariant::PhotoEditor && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CAddFileBar::dropEvent(QDropEvent* event)
{
    if (variant_ != AddFileVariant::PhotoEditor)
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    raise();
    const bool many = paths.size() > 100;
    if (many)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    list_->AddFiles(paths, false);
    if (many)
        QGuiApplication::restoreOverrideCursor();
    event->acceptProposedAction();
}

// ---- Button bar ----

CAddFileButtonBar::CAddFileButtonBar(CAddFileBar& pane, QWidget* parent) : CLumvexStatusBar(parent), pane_(pane)
{
    setSizeGripEnabled(false);
    const UINT ids[] = {ID_TAG_ALL, ID_UNTAG_ALL, ID_CONFIRM, ID_CANCEL};
    const UINT texts[] = {IDS_ADDFILE_TAG_ALL, IDS_ADDFILE_UNTAG_ALL, IDS_ADDFILE_OK, IDS_ADDFILE_CANCEL};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(Text(texts[i]), this);
        button->setProperty("lvxCommand", ids[i]);
        connect(button, &QPushButton::clicked, this, [this, id = ids[i]] { OnCommand(id); });
        buttons_[i] = button;
    }
    // The buttons at the left are as wide as their texts with the button's frame; all are as
    // high as the tallest needs (a taller fallback face for the text raises them), and the bar
    // keeps a pixel above and below them.
    for (QPushButton* button : buttons_)
        buttonHeight_ = std::max(buttonHeight_, button->sizeHint().height());
    for (int i = 0; i < 2; ++i)
        buttonWidths_[i] = std::max(16, buttons_[i]->sizeHint().width());
    setFixedHeight(sizeHint().height());
}

QPushButton* CAddFileButtonBar::Button(UINT id) const
{
    for (QPushButton* button : buttons_)
        if (button->property("lvxCommand").toUInt() == id)
            return button;
    return nullptr;
}

QSize CAddFileButtonBar::sizeHint() const
{
    return QSize(0, std::max(kHeight, buttonHeight_ + 2));
}

void CAddFileButtonBar::resizeEvent(QResizeEvent* event)
{
    CLumvexStatusBar::resizeEvent(event);
    PlaceButtons();
}

void CAddFileButtonBar::PlaceButtons()
{
    const int w = width();
    const int top = (height() - buttonHeight_) / 2;
    buttons_[0]->setGeometry(0, top, buttonWidths_[0], buttonHeight_);
    buttons_[1]->setGeometry(buttonWidths_[0], top, buttonWidths_[1], buttonHeight_);
    buttons_[2]->setGeometry(w - 175, top, 80, buttonHeight_);
    buttons_[3]->setGeometry(w - 95, top, 80, buttonHeight_);
}

LRESULT CAddFileButtonBar::WindowProc(Message& message)
{
    if (message.message == WM_COMMAND)
        OnCommand(UINT(message.wParam & 0xFFFF));
    return 0;
}

void CAddFileButtonBar::OnCommand(UINT id)
{
    CAddFileView* list = pane_.List();
    QWidget* owner = pane_.GetOwner();
    switch (id) {
    case ID_TAG_ALL:
        list->TagAll();
        break;
    case ID_UNTAG_ALL:
        list->UntagAll();
        break;
    case ID_CONFIRM:
        if (owner)
            PostMessage(WindowHandle(owner), WM_ADDFILE_CONFIRM, 0, 0);
        break;
    case ID_CANCEL:
        if (owner)
            DestroyWindow(WindowHandle(owner));
        break;
    default:
        break;
    }
}
