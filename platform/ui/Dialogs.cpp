#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kControlIdProperty[] = "lumvexControlId";

QString DialogText(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

// ---- Controls by id ------------------------------------------------------------------------

void SetDlgCtrlID(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int GetDlgCtrlID(const QWidget* control)
{
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(QWidget* dialog, int id)
{
    if (!dialog || id == 0)
        return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

bool SetDlgItemText(QWidget* dialog, int id, const char* text)
{
    QWidget* item = GetDlgItem(dialog, id);
    if (!item)
        return false;
    const QString t = DialogText(text);
    if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(t);
    else if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(t);
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(t);
    else if (auto* group = qobject_cast<QGroupBox*>(item))
        group->setTitle(t);
    else if (auto* combo = qobject_cast<QComboBox*>(item); combo && combo->isEditable())
        combo->setEditText(t);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
        plain->setPlainText(t);
    else if (auto* rich = qobject_cast<QTextEdit*>(item))
        rich->setPlainText(t);
    else
        item->setWindowTitle(t);
    return true;
}

std::string GetDlgItemText(QWidget* dialog, int id)
{
    QWidget* item = GetDlgItem(dialog, id);
    QString t;
    if (!item)
        return {};
    if (auto* label = qobject_cast<QLabel*>(item))
        t = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(item))
        t = edit->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        t = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(item))
        t = group->title();
    else if (auto* combo = qobject_cast<QComboBox*>(item))
        t = combo->currentText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
        t = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(item))
        t = rich->toPlainText();
    else
        t = item->windowTitle();
    return t.toStdString();
}

bool CheckDlgButton(QWidget* dialog, int id, UINT check)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id));
    if (!button)
        return false;
    if (auto* box = qobject_cast<QCheckBox*>(button); box && check == BST_INDETERMINATE) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return true;
    }
    button->setCheckable(true);
    button->setChecked(check == BST_CHECKED);
    return true;
}

UINT IsDlgButtonChecked(QWidget* dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id));
    if (!button)
        return BST_UNCHECKED;
    if (auto* box = qobject_cast<QCheckBox*>(button); box && box->checkState() == Qt::PartiallyChecked)
        return BST_INDETERMINATE;
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

bool ButtonChecked(QWidget* dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void CheckButton(QWidget* dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool EnableDlgItem(QWidget* dialog, int id, bool enable)
{
    QWidget* item = GetDlgItem(dialog, id);
    if (!item)
        return false;
    item->setEnabled(enable);
    return true;
}

bool ReplaceDlgItem(QWidget* dialog, int id, QWidget* control)
{
    QWidget* old = GetDlgItem(dialog, id);
    if (!old || !control || old == control)
        return false;
    const std::string text = GetDlgItemText(dialog, id);
    const DWORD style = GetWindowStyle(WindowHandle(old));
    QWidget* parent = old->parentWidget();
    control->setParent(parent);
    control->setGeometry(old->geometry());
    if (old->testAttribute(Qt::WA_SetFont))
        control->setFont(old->font());
    control->setToolTip(old->toolTip());
    control->stackUnder(old);
    QWidget::setTabOrder(old, control);
    SetDlgCtrlID(old, 0);
    SetDlgCtrlID(control, id);
    SetDlgItemText(parent, id, text.c_str());
    SetWindowStyle(WindowHandle(control), style);
    delete old;
    return true;
}

bool SetDlgItemText(HWND dialog, int id, const char* text)
{
    return SetDlgItemText(WidgetFromHandle(dialog), id, text);
}

std::string GetDlgItemText(HWND dialog, int id)
{
    return GetDlgItemText(WidgetFromHandle(dialog), id);
}

bool CheckDlgButton(HWND dialog, int id, UINT check)
{
    return CheckDlgButton(WidgetFromHandle(dialog), id, check);
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(WidgetFromHandle(dialog), id);
}

bool EnableDlgItem(HWND dialog, int id, bool enable)
{
    return EnableDlgItem(WidgetFromHandle(dialog), id, enable);
}

// ---- Dialog base ---------------------------------------------------------------------------

DialogBase::DialogBase(QWidget* parent) : QDialog(parent) {}

int DialogBase::DoModal()
{
    ConnectButtons();
    ended_ = false;
    OnInitDialog();  // FALSE only says that it placed the focus itself
    if (ended_)
        return endResult_;  // ended while initialising: never shown
    RunDialogShownHook(WindowHandle(this));
    if (ended_)
        return endResult_;
    return exec();
}

void DialogBase::EndDialog(int result)
{
    ended_ = true;
    endResult_ = result;
    setResult(result);
    if (isVisible())
        done(result);
}

bool DialogBase::LoadTemplate(HINSTANCE instance, UINT dialogId)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(instance, dialogId);
    if (!t)
        return false;
    BuildDialogControls(this, *t);
    return true;
}

void DialogBase::ConnectButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const int id = GetDlgCtrlID(button);
        if (id == 0 || button->property("lumvexConnected").toBool())
            continue;
        button->setProperty("lumvexConnected", true);
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (id == IDOK)
                OnOK();
            else if (id == IDCANCEL)
                OnCancel();
            else
                OnCommand(static_cast<UINT>(id));
        });
    }
}

LRESULT DialogBase::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_COMMAND: {
        const int id = static_cast<int>(message.wParam & 0xFFFF);
        const WORD code = static_cast<WORD>((message.wParam >> 16) & 0xFFFF);
        if (code != 0)  // a control's notification, not a command
            OnControlNotify(id, code);
        else if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
        else
            OnCommand(static_cast<UINT>(id));
        return 0;
    }
    case WM_CLOSE:
        OnCancel();
        return 0;
    default:
        return 0;
    }
}

// ---- Property sheets and wizards -----------------------------------------------------------

namespace {

// The white band over a wizard's interior pages: the page's title in bold, its subtitle
// indented below, the header bitmap at the right.
QWidget* MakeHeaderBand(QWidget* sheet, QLabel** title, QLabel** subtitle)
{
    auto* band = new QFrame(sheet);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(palette);
    band->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(band);
    auto* texts = new QVBoxLayout;
    *title = new QLabel(band);
    QFont bold = (*title)->font();
    bold.setBold(true);
    (*title)->setFont(bold);
    *subtitle = new QLabel(band);
    (*subtitle)->setWordWrap(true);
    (*subtitle)->setContentsMargins(16, 0, 0, 0);
    texts->addWidget(*title);
    texts->addWidget(*subtitle);
    row->addLayout(texts, 1);
    auto* picture = new QLabel(band);
    picture->setObjectName(QStringLiteral("headerBitmap"));
    row->addWidget(picture);
    return band;
}

// A window's least size from its layout leaves out the lines that wrapped texts (the header's
// subtitle) take at its width, so a page whose controls grew as it was shown would be pressed
// under its least height: the window grows to what its layout needs at the width it has.
void GrowToHeightForWidth(QWidget* window)
{
    if (!window->isWindow() || !window->layout())
        return;
    window->layout()->activate();
    const int need = window->layout()->totalMinimumHeightForWidth(window->width());
    if (need > window->height())
        window->resize(window->width(), need);
}

// Does so when the window shows and whenever its layout is done again.
class HeightForWidthKeeper : public QObject {
public:
    explicit HeightForWidthKeeper(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
            GrowToHeightForWidth(window_);
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

PropertyPage::PropertyPage(const char* title) : title_(title ? title : "") {}

bool PropertyPage::LoadTemplate(HINSTANCE instance, UINT dialogId)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(instance, dialogId);
    if (!t)
        return false;
    BuildDialogControls(this, *t);
    setMinimumSize(size());
    // A page given no title is named by its template's caption, as its tab shows it.
    if (title_.empty())
        title_ = t->caption;
    return true;
}

void PropertyPage::SetHeader(const char* title, const char* subtitle)
{
    headerTitle_ = title ? title : "";
    headerSubtitle_ = subtitle ? subtitle : "";
}

LRESULT PropertyPage::WindowProc(Message& message)
{
    if (message.message != WM_COMMAND)
        return OnMessage(message);
    const int id = static_cast<int>(message.wParam & 0xFFFF);
    const WORD code = static_cast<WORD>((message.wParam >> 16) & 0xFFFF);
    if (code != 0)
        OnControlNotify(id, code);
    else
        OnCommand(static_cast<UINT>(id));
    return 0;
}

void PropertyPage::SetModified(bool modified)
{
    modified_ = modified;
    if (sheet_)
        if (QPushButton* apply = sheet_->Button(ID_APPLY_NOW))
            apply->setEnabled(modified || std::any_of(sheet_->pages_.begin(), sheet_->pages_.end(),
                                                      [](PropertyPage* p) { return p->IsModified(); }));
}

// While the sheet is shown, the program's idle time reaches it as WM_KICKIDLE, as a modal
// loop's idle does.
class PropertySheet::IdleRelay : public IdleClient {
public:
    explicit IdleRelay(PropertySheet* sheet) : sheet_(sheet)
    {
        if (Application* app = Application::Instance())
            app->AddIdleClient(this);
    }
    ~IdleRelay() override
    {
        if (Application* app = Application::Instance())
            app->RemoveIdleClient(this);
    }
    BOOL OnIdle(LONG) override
    {
        if (sheet_->isVisible())
            SendMessage(WindowHandle(sheet_), WM_KICKIDLE, 0, 0);
        return FALSE;
    }

private:
    PropertySheet* sheet_;
};

PropertySheet::~PropertySheet() = default;

PropertySheet::PropertySheet(const char* caption, QWidget* parent) : DialogBase(parent)
{
    idleRelay_ = std::make_unique<IdleRelay>(this);
    new HeightForWidthKeeper(this);
    setWindowTitle(DialogText(caption));
    auto* layout = new QVBoxLayout(this);
    header_ = MakeHeaderBand(this, &headerTitle_, &headerSubtitle_);
    header_->hide();
    tabs_ = new QTabBar(this);
    stack_ = new QStackedWidget(this);
    watermark_ = new QLabel(this);
    watermark_->hide();
    auto* body = new QHBoxLayout;
    body->addWidget(watermark_);
    body->addWidget(stack_, 1);
    layout->addWidget(header_);
    layout->addWidget(tabs_);
    layout->addLayout(body, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    layout->addLayout(row);
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index != active_ && !SetActivePage(index))
            tabs_->setCurrentIndex(active_);
    });
    const struct {
        int id;
        const char* text;
    } buttons[] = {{ID_WIZBACK, "< 上一步(&B)"}, {ID_WIZNEXT, "下一步(&N) >"}, {ID_WIZFINISH, "完成"},
                   {IDOK, "確定"},          {IDCANCEL, "取消"},          {ID_APPLY_NOW, "套用(&A)"},
                   {IDHELP, "說明"}};
    for (const auto& b : buttons)
        row->addWidget(AddButton(b.id, b.text));
    Button(IDHELP)->hide();
    Button(ID_WIZBACK)->hide();
    Button(ID_WIZNEXT)->hide();
    Button(ID_WIZFINISH)->hide();
    Button(ID_APPLY_NOW)->setEnabled(false);
}

QPushButton* PropertySheet::AddButton(int id, const char* text)
{
    auto* button = new QPushButton(DialogText(text), this);
    SetDlgCtrlID(button, id);
    button->setAutoDefault(false);
    buttons_.push_back(button);
    connect(button, &QPushButton::clicked, this, [this, id] {
        switch (id) {
        case ID_WIZBACK:
            PressBack();
            break;
        case ID_WIZNEXT:
            PressNext();
            break;
        case ID_WIZFINISH:
        case IDOK:
            OnOK();
            break;
        case IDCANCEL:
            OnCancel();
            break;
        case ID_APPLY_NOW:
            PressApply();
            break;
        case IDHELP:
            PressHelp();
            break;
        }
    });
    return button;
}

QPushButton* PropertySheet::Button(int id) const
{
    for (QPushButton* button : buttons_)
        if (GetDlgCtrlID(button) == id)
            return button;
    return nullptr;
}

void PropertySheet::AddPage(PropertyPage* page)
{
    page->sheet_ = this;
    pages_.push_back(page);
    shown_.push_back(false);
    stack_->addWidget(page);
    tabs_->addTab(DialogText(page->Title().c_str()));
}

bool PropertySheet::RemovePage(int index)
{
    PropertyPage* page = Page(index);
    if (!page || (index == active_ && PageCount() < 2))
        return false;
    const auto at = static_cast<std::ptrdiff_t>(index);
    pages_.erase(pages_.begin() + at);
    shown_.erase(shown_.begin() + at);
    stack_->removeWidget(page);
    tabs_->removeTab(index);
    page->setParent(nullptr);
    page->sheet_ = nullptr;
    if (index == active_) {
        active_ = -1;
        SetActivePage(std::max(0, index - 1));
    } else if (index < active_) {
        --active_;
    }
    page->OnDestroy();
    return true;
}

void PropertySheet::ApplyQueuedPages(std::vector<PropertyPage*>& queue)
{
    if (PageCount() >= 2)
        while (PageCount() > 1)
            RemovePage(PageCount() - 1);
    for (PropertyPage* page : queue)
        AddPage(page);
    queue.clear();
}

int PropertySheet::PageIndex(const PropertyPage* page) const
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void PropertySheet::HideCancelButton()
{
    Button(IDCANCEL)->hide();
}

LRESULT PropertySheet::OnKickIdle()
{
    PropertyPage* current = Page(active_);
    return current ? current->OnKickIdle() : 0;
}

LRESULT PropertySheet::WindowProc(Message& message)
{
    switch (message.message) {
    case PSM_SETWIZBUTTONS:
        SetWizardButtons(static_cast<DWORD>(message.lParam));
        return 0;
    case WM_KICKIDLE:
        return OnKickIdle();
    default:
        return DialogBase::WindowProc(message);
    }
}

void PropertySheet::CreateChild(QWidget* parent, const QRect& rect)
{
    setParent(parent, Qt::Widget);
    for (QPushButton* button : buttons_)
        button->hide();
    setGeometry(rect);
    OnInitDialog();
    show();
}

PropertyPage* PropertySheet::Page(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void PropertySheet::SetWizardMode()
{
    wizard_ = true;
    tabs_->hide();
    Button(IDOK)->hide();
    Button(ID_APPLY_NOW)->hide();
    Button(ID_WIZBACK)->show();
    Button(ID_WIZNEXT)->show();
    Button(ID_WIZFINISH)->show();
    SetWizardButtons(PSWIZB_NEXT);
}

void PropertySheet::ShowHelpButton()
{
    Button(IDHELP)->show();
}

void PropertySheet::PressHelp()
{
    if (PropertyPage* current = Page(active_))
        current->OnHelp();
}

void PropertySheet::SetWizardButtons(DWORD flags)
{
    Button(ID_WIZBACK)->setEnabled(flags & PSWIZB_BACK);
    Button(ID_WIZNEXT)->setEnabled(flags & PSWIZB_NEXT);
    Button(ID_WIZFINISH)->setEnabled((flags & PSWIZB_FINISH) != 0);
    Button(ID_WIZFINISH)->setVisible(wizard_);
}

void PropertySheet::ShowPage(int index)
{
    active_ = index;
    stack_->setCurrentIndex(index);
    tabs_->setCurrentIndex(index);
    shown_[static_cast<std::size_t>(index)] = true;
    ShowHeaderOf(Page(index));
}

void PropertySheet::SetWizard97(const QImage& watermark, const QImage& header)
{
    wizard97_ = true;
    watermark_->setPixmap(QPixmap::fromImage(watermark));
    if (auto* picture = header_->findChild<QLabel*>(QStringLiteral("headerBitmap")))
        picture->setPixmap(QPixmap::fromImage(header));
    ShowHeaderOf(Page(active_));
}

QWidget* PropertySheet::Watermark() const
{
    return watermark_;
}

void PropertySheet::ShowHeaderOf(const PropertyPage* page)
{
    if (!wizard97_ || !page)
        return;
    header_->setVisible(!page->IsExterior());
    watermark_->setVisible(page->IsExterior());
    headerTitle_->setText(DialogText(page->HeaderTitle().c_str()));
    headerSubtitle_->setText(DialogText(page->HeaderSubtitle().c_str()));
}

void PropertySheet::SetFinishText(const char* text)
{
    Button(ID_WIZFINISH)->setText(DialogText(text));
    Button(ID_WIZFINISH)->setVisible(true);
    Button(ID_WIZFINISH)->setEnabled(true);
    Button(ID_WIZBACK)->hide();
    Button(ID_WIZNEXT)->hide();
}

void PropertySheet::PressButton(int button)
{
    switch (button) {
    case PSBTN_BACK:
        PressBack();
        break;
    case PSBTN_NEXT:
        PressNext();
        break;
    case PSBTN_FINISH:
        OnOK();
        break;
    case PSBTN_CANCEL:
        OnCancel();
        break;
    default:
        break;
    }
}

bool PropertySheet::SetActivePage(int index)
{
    PropertyPage* next = Page(index);
    if (!next)
        return false;
    if (PropertyPage* current = Page(active_); current && !current->OnKillActive())
        return false;
    ShowPage(index);
    if (!next->OnSetActive())
        return false;
    return true;
}

// The header band of interior pages is taller than the watermark's page takes, so a wizard
// opened on its welcome page would have to grow on Next, and a window manager need not follow
// a window that grows once it is shown: the window opens large enough for both looks.
BOOL PropertySheet::OnInitDialog()
{
    if (active_ < 0 && !pages_.empty())
        SetActivePage(0);
    if (!wizard97_ || !isWindow() || !layout())
        return TRUE;
    const bool headerShown = !header_->isHidden();
    const bool watermarkShown = !watermark_->isHidden();
    // A window never sized by its owner takes its size from the layout alone.
    QSize need = testAttribute(Qt::WA_Resized) ? size() : QSize();
    for (const bool interior : {true, false}) {
        header_->setVisible(interior);
        watermark_->setVisible(!interior);
        layout()->invalidate();
        layout()->activate();
        need = need.expandedTo(layout()->totalMinimumSize()).expandedTo(layout()->totalSizeHint());
    }
    header_->setVisible(headerShown);
    watermark_->setVisible(watermarkShown);
    layout()->invalidate();
    layout()->activate();
    resize(need);
    GrowToHeightForWidth(this);
    return TRUE;
}

void PropertySheet::PressBack()
{
    PropertyPage* current = Page(active_);
    if (!current)
        return;
    LRESULT to = current->OnWizardBack();
    if (to == -1)
        return;
    SetActivePage(to == 0 ? active_ - 1 : static_cast<int>(to));
}

void PropertySheet::PressNext()
{
    PropertyPage* current = Page(active_);
    if (!current)
        return;
    LRESULT to = current->OnWizardNext();
    if (to == -1)
        return;
    SetActivePage(to == 0 ? active_ + 1 : static_cast<int>(to));
}

bool PropertySheet::ApplyAll()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (!shown_[i])
            continue;
        if (!pages_[i]->OnApply()) {
            SetActivePage(static_cast<int>(i));
            return false;
        }
    }
    Button(ID_APPLY_NOW)->setEnabled(false);
    return true;
}

bool PropertySheet::PressApply()
{
    PropertyPage* current = Page(active_);
    if (current && !current->OnKillActive())
        return false;
    return ApplyAll();
}

void PropertySheet::OnOK()
{
    PropertyPage* current = Page(active_);
    if (current && !current->OnKillActive())
        return;
    if (wizard_ && current && !current->OnWizardFinish())
        return;
    if (!ApplyAll())
        return;
    EndDialog(wizard_ ? static_cast<int>(ID_WIZFINISH) : static_cast<int>(IDOK));
}

void PropertySheet::OnCancel()
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (shown_[i])
            pages_[i]->OnReset();
    EndDialog(IDCANCEL);
}

void AddPanelBelowControls(QDialog& dialog, QWidget* panel)
{
    QLayout* layout = dialog.layout();
    if (!layout || !panel)
        return;
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addWidget(panel);
    const auto* grip = dialog.findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
    if (!grip || !dialog.isSizeGripEnabled())
        return;
    QMargins margins = layout->contentsMargins();
    margins.setBottom(std::max(margins.bottom(), grip->sizeHint().height()));
    layout->setContentsMargins(margins);
}

void PumpDialogMessages(HWND)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---- Message boxes -------------------------------------------------------------------------

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonAnswer> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_CANCELTRYCONTINUE:
        return {{QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Retry, IDTRYAGAIN}, {QMessageBox::Ignore, IDCONTINUE}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Closed without a button: Cancel when there is one, else the only button.
int ClosedAnswer(UINT type)
{
    const auto buttons = ButtonsOf(type);
    for (const ButtonAnswer& b : buttons)
        if (b.answer == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 1 ? buttons[0].answer : IDCANCEL;
}

int AnswerOf(const QMessageBox& box, UINT type)
{
    auto* clicked = box.clickedButton();
    const auto buttons = ButtonsOf(type);
    for (const ButtonAnswer& b : buttons)
        if (clicked && box.button(b.button) == clicked)
            return b.answer;
    return ClosedAnswer(type);
}

// Keeps a box from going with its owner: a window destroyed while its box is shown (its delete
// is posted) lets go of the box and ends it, so that the box's own owner frees it once.
class MessageBoxKeeper : public QObject {
public:
    MessageBoxKeeper(QMessageBox* box, QWidget* owner) : QObject(box), box_(box) { owner->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && box_->parent()) {
            box_->setParent(nullptr, box_->windowFlags());
            box_->reject();
        }
        return false;
    }

private:
    QMessageBox* box_;
};

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    QWidget* ownerWidget = WidgetFromHandle(owner);
    auto box = std::make_unique<QMessageBox>(ownerWidget);
    if (ownerWidget)
        new MessageBoxKeeper(box.get(), ownerWidget);
    box->setWindowTitle(DialogText(caption ? caption : "Error"));
    box->setText(DialogText(text));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(IconOf(type));
    const auto buttons = ButtonsOf(type);
    for (const ButtonAnswer& b : buttons)
        box->addButton(b.button);
    std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    if (defaultIndex < buttons.size())
        box->setDefaultButton(buttons[defaultIndex].button);
    for (const ButtonAnswer& b : buttons)
        if (b.answer == IDCANCEL || buttons.size() == 1)
            box->setEscapeButton(b.button);
    return box;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    std::unique_ptr<QMessageBox> box = CreateMessageBox(owner, text, caption, type);
    const QPointer<QMessageBox> shown(box.get());
    const int answer = RunMessageBox(*box, type);
    if (!shown)
        (void)box.release();  // its owner went while it was shown and took it along
    return answer;
}

int RunMessageBox(QMessageBox& box, UINT type)
{
    if (Hook())
        return Hook()(box);
    const QPointer<QMessageBox> shown(&box);
    box.exec();
    return shown ? AnswerOf(box, type) : ClosedAnswer(type);
}

int ResourceMessageBox(HINSTANCE instance, UINT textId, UINT type, HWND owner)
{
    const char* text = FindResourceString(instance, textId);
    const std::string caption = QApplication::applicationName().toStdString();
    return MessageBox(owner, text ? text : "", caption.c_str(), type);
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    Hook() = std::move(hook);
}
