#include "platform/ui/DialogTemplates.h"

#include "platform/base/Text.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kFaceLimit = 31;  // 32 with the terminator

QString Utf8(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

std::string Lower(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        c = AsciiToLower(c);
    return out;
}

struct Registry {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, UINT>, const DialogResource*> dialogs;
    std::map<std::string, WindowClassFactory> classes;  // lower-case class names
};

Registry& TheRegistry()
{
    static auto* registry = new Registry;
    return *registry;
}

// Registering functions not run yet, filled by the modules' initialisers before main.
struct Listers {
    std::mutex lock;
    std::vector<void (*)()> pending;
};

// Made by the first initialiser that lists and freed with the module: a shared library that
// carries this layer and is unloaded again (the online services' library) must not leave it.
Listers& TheListers()
{
    static Listers listers;
    return listers;
}

DialogShownHook& ShownHook()
{
    static DialogShownHook hook;
    return hook;
}

bool IsShellDialogFace(const std::string& face)
{
    const std::string f = Lower(face.c_str());
    return f == "ms shell dlg" || f == "ms shell dlg 2";
}

QFont FontOf(const DialogTemplate& t)
{
    QFont font = QApplication::font();
    if (t.style & DS_SETFONT) {
        const std::string face = Lower(t.font.face.c_str());
        if (!IsShellDialogFace(t.font.face) && face != "system" && !face.empty())
            font.setFamily(QString::fromStdString(t.font.face));
        if (t.font.points > 0)
            font.setPointSize(t.font.points);
    }
    if (t.textScale != 1.0 && t.textScale > 0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * t.textScale);
    return font;
}

// The height of a line of the system's texts as drawn. They are mostly Chinese, and where the
// dialog's face has no Chinese glyphs they come from a fallback face whose line is taller: a
// dialog measured by its own face alone gives each line of text too little room.
int DrawnLineHeight(const QFont& font)
{
    QTextLayout layout(QStringLiteral("Ag\u570b\u8a9e"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return std::max(QFontMetrics(font).height(), static_cast<int>(std::ceil(line.height())));
}

// The dialog's base units: average character width and height of a line of its text.
QSize BaseUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize((width / 26 + 1) / 2, DrawnLineHeight(font));
}

// The edges are mapped, as the system maps a dialog rectangle, not the width and height: two
// controls that meet in units meet in pixels, never one pixel over one another.
QRect ToPixels(const QSize& base, int x, int y, int cx, int cy)
{
    const int left = MulDiv(x, base.width(), 4);
    const int top = MulDiv(y, base.height(), 8);
    return QRect(left, top, MulDiv(x + cx, base.width(), 4) - left, MulDiv(y + cy, base.height(), 8) - top);
}

// Sends a control's notification to the dialog as WM_COMMAND.
void Notify(QWidget* dialog, QWidget* control, int id, WORD code)
{
    SendMessage(WindowHandle(dialog), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                reinterpret_cast<LPARAM>(WindowHandle(control)));
}

QWidget* MakeButton(QWidget* dialog, const DialogItemResource& item)
{
    const DWORD type = item.style & BS_TYPEMASK;
    if (type == BS_GROUPBOX)
        return new QGroupBox(Utf8(item.text), dialog);
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(Utf8(item.text), dialog);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        button = new QRadioButton(Utf8(item.text), dialog);
        break;
    default: {
        auto* push = new QPushButton(Utf8(item.text), dialog);
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    // Buttons that are not "auto" keep their state: the dialog's code sets it.
    const bool manual = type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE;
    const int id = item.id;
    button->setProperty("lumvexConnected", true);  // reports through WM_COMMAND below
    QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, button, id, manual, type](bool checked) {
        if (manual && type != BS_3STATE)
            button->setChecked(!checked);
        Notify(dialog, button, id, BN_CLICKED);
    });
    return button;
}

QWidget* MakeEdit(QWidget* dialog, const DialogItemResource& item)
{
    const int id = item.id;
    if (item.style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(Utf8(item.text), dialog);
        edit->setReadOnly(item.style & ES_READONLY);
        QObject::connect(edit, &QPlainTextEdit::textChanged, dialog, [dialog, edit, id] {
            Notify(dialog, edit, id, EN_CHANGE);
        });
        return edit;
    }
    auto* edit = new QLineEdit(Utf8(item.text), dialog);
    edit->setReadOnly(item.style & ES_READONLY);
    if (item.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    if (item.style & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    QObject::connect(edit, &QLineEdit::textChanged, dialog,
                     [dialog, edit, id] { Notify(dialog, edit, id, EN_CHANGE); });
    return edit;
}

QWidget* MakeStatic(QWidget* dialog, const DialogItemResource& item)
{
    const DWORD type = item.style & SS_TYPEMASK;
    if (type >= 4 && type <= 9) {  // filled rectangles and frames
        auto* frame = new QFrame(dialog);
        frame->setFrameShape(QFrame::Box);
        return frame;
    }
    if (type >= 0x10 && type <= 0x12) {  // etched lines and frames
        auto* frame = new QFrame(dialog);
        frame->setFrameShape(type == 0x10 ? QFrame::HLine : type == 0x11 ? QFrame::VLine : QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    }
    auto* label = new QLabel(type == 3 ? QString() : Utf8(item.text), dialog);  // 3: an icon
    label->setWordWrap(type <= SS_RIGHT);
    label->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignTop);
    return label;
}

QWidget* MakeComboBox(QWidget* dialog, const DialogItemResource& item)
{
    auto* combo = new QComboBox(dialog);
    combo->setEditable((item.style & 3) != CBS_DROPDOWNLIST);
    const int id = item.id;
    QObject::connect(combo, &QComboBox::activated, dialog, [dialog, combo, id] {
        Notify(dialog, combo, id, CBN_SELCHANGE);
    });
    if (combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, dialog, [dialog, combo, id] {
            Notify(dialog, combo, id, CBN_EDITCHANGE);
        });
    return combo;
}

QWidget* MakeListBox(QWidget* dialog, const DialogItemResource& item)
{
    auto* list = new QListWidget(dialog);
    const int id = item.id;
    QObject::connect(list, &QListWidget::itemSelectionChanged, dialog, [dialog, list, id] {
        Notify(dialog, list, id, LBN_SELCHANGE);
    });
    return list;
}

QWidget* MakeBuiltIn(QWidget* dialog, const DialogItemResource& item)
{
    const std::string name = Lower(item.className);
    if (name == "button")
        return MakeButton(dialog, item);
    if (name == "edit")
        return MakeEdit(dialog, item);
    if (name == "static")
        return MakeStatic(dialog, item);
    if (name == "combobox" || name == "comboboxex32")
        return MakeComboBox(dialog, item);
    if (name == "listbox")
        return MakeListBox(dialog, item);
    if (name == "msctls_progress32")
        return new QProgressBar(dialog);
    if (name == "msctls_trackbar32")
        return new QSlider(Qt::Horizontal, dialog);
    if (name == "systabcontrol32")
        return new QTabBar(dialog);
    if (name == "syslistview32" || name == "systreeview32")
        return new QTreeWidget(dialog);
    if (name == "richedit" || name == "richedit20a" || name == "richedit20w")
        return new QTextEdit(dialog);
    if (name == "sysdatetimepick32")
        return new QDateTimeEdit(dialog);
    return nullptr;
}

QWidget* MakeControl(QWidget* dialog, const DialogItemResource& item)
{
    WindowClassFactory factory;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.classes.find(Lower(item.className));
        if (it != r.classes.end())
            factory = it->second;
    }
    QWidget* control = factory ? factory(dialog, item) : MakeBuiltIn(dialog, item);
    return control ? control : new QWidget(dialog);
}

// Radio buttons form groups that start at a WS_GROUP item, as the system's dialogs do.
void GroupRadioButtons(QWidget* dialog, const std::vector<std::pair<QWidget*, DWORD>>& controls)
{
    QButtonGroup* group = nullptr;
    for (const auto& [control, style] : controls) {
        auto* radio = qobject_cast<QRadioButton*>(control);
        if (!radio || (style & WS_GROUP))
            group = nullptr;
        if (!radio)
            continue;
        if (!group) {
            group = new QButtonGroup(dialog);
            group->setExclusive((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON);
        }
        radio->setAutoExclusive(false);
        group->addButton(radio);
    }
}

// Whether the text marks a key with a single "&" ("&&" shows one "&").
bool MarksKey(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return true;
        ++i;
    }
    return false;
}

// A label's "&" marks the key that takes the user to the control after it in the template, as
// on the system's dialogs: the label shows the letter underlined, not the "&". Labels that say
// so (SS_NOPREFIX) show their text as it is.
void GiveLabelsTheirControls(const std::vector<std::pair<QWidget*, DWORD>>& controls)
{
    constexpr DWORD kNoPrefix = 0x80;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(controls[i].first);
        if (!label || (controls[i].second & kNoPrefix) || !MarksKey(label->text()))
            continue;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* next = controls[j].first;
            if (qobject_cast<QLabel*>(next) || qobject_cast<QGroupBox*>(next) ||
                next->metaObject() == &QFrame::staticMetaObject)
                continue;
            label->setBuddy(next);
            break;
        }
    }
}

// A dialog run by a dialog procedure.
class ProcDialog : public QDialog, public MessageHandler {
public:
    ProcDialog(QWidget* parent, DLGPROC proc) : QDialog(parent), proc_(proc) {}

    LRESULT WindowProc(Message& m) override
    {
        const std::intptr_t handled = proc_ ? proc_(WindowHandle(this), m.message, m.wParam, m.lParam) : 0;
        if (!handled && m.message == WM_CLOSE)
            SendMessage(WindowHandle(this), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return handled;
    }

    void End(std::intptr_t result)
    {
        ended_ = true;
        result_ = result;
        if (isVisible())
            done(static_cast<int>(result));
    }
    bool Ended() const { return ended_; }
    std::intptr_t Result() const { return result_; }

protected:
    // Esc and the window's close box ask the procedure, which decides whether to end.
    void reject() override { SendMessage(WindowHandle(this), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
    void accept() override { SendMessage(WindowHandle(this), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

private:
    DLGPROC proc_;
    bool ended_ = false;
    std::intptr_t result_ = 0;
};

}  // namespace

RECT MapDialogRect(const QWidget* dialog, const RECT& units)
{
    const QSize base = BaseUnits(dialog ? dialog->font() : QFont());
    return RECT{MulDiv(units.left, base.width(), 4), MulDiv(units.top, base.height(), 8),
                MulDiv(units.right, base.width(), 4), MulDiv(units.bottom, base.height(), 8)};
}

void RegisterDialog(HINSTANCE instance, UINT dialogId, const DialogResource& dialog)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.dialogs[{instance, dialogId}] = &dialog;
}

std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE instance, UINT dialogId)
{
    const DialogResource* d = nullptr;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.dialogs.find({instance, dialogId});
        if (it == r.dialogs.end())
            return std::nullopt;
        d = it->second;
    }
    DialogTemplate t;
    t.caption = d->caption ? d->caption : "";
    t.x = d->x;
    t.y = d->y;
    t.cx = d->cx;
    t.cy = d->cy;
    t.style = d->style;
    if (d->style & DS_SETFONT)
        t.font = {d->fontFace ? d->fontFace : "", d->fontPoints};
    t.items.assign(d->items, d->items + d->count);
    return t;
}

bool ListDialogTemplates(void (*registrar)())
{
    Listers& l = TheListers();
    std::lock_guard<std::mutex> guard(l.lock);
    l.pending.push_back(registrar);
    return true;
}

std::vector<RegisteredDialog> RegisteredDialogs()
{
    std::vector<void (*)()> pending;
    {
        Listers& l = TheListers();
        std::lock_guard<std::mutex> guard(l.lock);
        pending.swap(l.pending);
    }
    for (void (*registrar)() : pending)
        registrar();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<RegisteredDialog> out;
    for (const auto& [key, dialog] : r.dialogs)
        out.push_back({key.first, key.second});
    return out;
}

DialogFont UserInterfaceFont()
{
    const QFont font = QApplication::font();
    int points = QFontInfo(font).pointSize();
    if (points <= 0)
        points = 10;
    return {font.family().toStdString(), points};
}

bool DoubleByteSystem()
{
    return true;
}

void PutGuiFont(DialogTemplate& dialog, bool doubleByte, const DialogFont& uiFont)
{
    DialogFont font = dialog.font;
    if (!(dialog.style & DS_SETFONT)) {
        font = uiFont;
    } else if (doubleByte && Lower(font.face.c_str()) == "ms shell dlg") {
        font.points = font.points == 8 ? uiFont.points : font.points;
        font.face = uiFont.face;
    }
    font.face.resize(Utf8CutLength(font.face.c_str(), font.face.size(), kFaceLimit));
    dialog.font = font;
    dialog.style |= DS_SETFONT;
}

void RegisterWindowClass(const char* className, WindowClassFactory factory)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.classes[Lower(className)] = std::move(factory);
}

QWidget* CreateDialogControl(QWidget* parent, const DialogItemResource& item, const QRect& rect)
{
    QWidget* control = MakeControl(parent, item);
    SetDlgCtrlID(control, item.id);
    control->setGeometry(rect);
    SetWindowStyle(WindowHandle(control), item.style);
    return control;
}

void BuildDialogControls(QWidget* dialog, const DialogTemplate& t)
{
    const QFont font = FontOf(t);
    dialog->setFont(font);
    dialog->setWindowTitle(QString::fromStdString(t.caption));
    const QSize base = BaseUnits(font);
    std::vector<std::pair<QWidget*, DWORD>> controls;
    for (const DialogItemResource& item : t.items) {
        QWidget* control = MakeControl(dialog, item);
        SetDlgCtrlID(control, item.id);
        QRect place = ToPixels(base, item.x, item.y, item.cx, item.cy);
        // A combo box's template height is that of its dropped-down list; the box itself is
        // one line high, or it would lie over the controls below it.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            place.setHeight(std::min(place.height(), combo->sizeHint().height()));
        control->setGeometry(place);
        // The control keeps its template style (GetWindowStyle), which also shows or hides
        // and enables it.
        SetWindowStyle(WindowHandle(control), item.style);
        controls.emplace_back(control, item.style);
    }
    GroupRadioButtons(dialog, controls);
    GiveLabelsTheirControls(controls);
    dialog->resize(ToPixels(base, 0, 0, t.cx, t.cy).size());
}

std::intptr_t DialogBoxIndirectParam(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param)
{
    ProcDialog dialog(WidgetFromHandle(owner), proc);
    BuildDialogControls(&dialog, t);
    const HWND hwnd = WindowHandle(&dialog);
    SendMessage(hwnd, WM_INITDIALOG, 0, param);
    if (!dialog.Ended() && ShownHook())
        ShownHook()(hwnd);
    if (!dialog.Ended())
        dialog.exec();
    return dialog.Result();
}

std::intptr_t DialogBoxParam(HINSTANCE instance, UINT dialogId, HWND owner, DLGPROC proc, LPARAM param)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(instance, dialogId);
    if (!t)
        return -1;
    return DialogBoxIndirectParam(*t, owner, proc, param);
}

BOOL EndDialog(HWND dialog, std::intptr_t result)
{
    QWidget* widget = WidgetFromHandle(dialog);
    if (auto* byProc = dynamic_cast<ProcDialog*>(widget)) {
        byProc->End(result);
        return TRUE;
    }
    // Its own end is also kept when it ends before its modal loop runs.
    if (auto* based = dynamic_cast<DialogBase*>(widget)) {
        based->EndDialog(static_cast<int>(result));
        return TRUE;
    }
    if (auto* plain = qobject_cast<QDialog*>(widget)) {
        plain->done(static_cast<int>(result));
        return TRUE;
    }
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    QWidget* control = GetDlgItem(WidgetFromHandle(dialog), id);
    return control ? WindowHandle(control) : nullptr;
}

void SetDialogShownHook(DialogShownHook hook)
{
    ShownHook() = std::move(hook);
}

void RunDialogShownHook(HWND dialog)
{
    if (ShownHook())
        ShownHook()(dialog);
}
