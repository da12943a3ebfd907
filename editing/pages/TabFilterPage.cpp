#include "editing/pages/TabFilterPage.h"

#include "editing/manager/CommandDocument.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

HINSTANCE g_acceleratorModule = nullptr;

enum : int { kKeyZ = 'Z', kKeyE = 'E', kKeyF11 = 0x7A, kKeyNumPad5 = 0x65 };
constexpr WORD kFromAccelerator = 1;

bool CtrlOrShift(const QKeyEvent& event)
{
    return event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
}

// "The focus is an Edit": the edit boxes of the dialogs, one line or several.
bool IsEditBox(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

void SetPageAcceleratorModule(HINSTANCE module)
{
    g_acceleratorModule = module;
}

QWidget* TitleWindowOf(IFilterCB* host)
{
    auto* titled = dynamic_cast<IFilterTitleWindow*>(host);
    return titled ? titled->GetTitleWindow() : nullptr;
}

CTabFilterPage::CTabFilterPage(UINT templateId, QWidget* parent) : DialogBase(parent), templateId_(templateId)
{
    // The page's keys come before the focused control's, as a dialog's message filter runs
    // before the control's window procedure.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CTabFilterPage::~CTabFilterPage()
{
    DetachFromTool();
}

BOOL CTabFilterPage::SaveSettings(FilterSettings* settings)
{
    if (!settings)
        return FALSE;
    std::string document;
    WriteSettingsDocument(&document);
    // The stored form keeps the text's zero, so that readers may take it as a C string.
    if (document.size() >= static_cast<std::size_t>(INT_MAX))
        return FALSE;
    settings->SetData(static_cast<int>(document.size() + 1), document.c_str());
    return TRUE;
}

BOOL CTabFilterPage::CreateFromTemplate(HINSTANCE module, QWidget* parent)
{
    setParent(parent, Qt::Widget);
    LoadTemplate(module, templateId_);
    ConnectButtons();
    OnInitDialog();
    return TRUE;
}

BOOL CTabFilterPage::OnInitDialog()
{
    if (HasPresets())
        presets_.Create(this);
    return TRUE;
}

void CTabFilterPage::DetachFromTool()
{
    if (!host_)
        return;
    if (CEditViewTool* tool = host_->GetTool()) {
        tool->Detach(this);
        host_->RemoveTool();
    }
}

// ---- Render key -----------------------------------------------------------------------------

void CTabFilterPage::SetRenderKey(int scaleNumerator, int scaleDenominator, const RECT* area, int pixelFormat)
{
    scaleNumerator_ = scaleNumerator;
    scaleDenominator_ = scaleDenominator;
    renderArea_ = area ? *area : RECT{};
    renderPixelFormat_ = pixelFormat;
}

BOOL CTabFilterPage::IsRenderKeyUnchanged(int scaleNumerator, int scaleDenominator, const RECT* area,
                                          int pixelFormat) const
{
    const RECT a = area ? *area : RECT{};
    return scaleNumerator == scaleNumerator_ && scaleDenominator == scaleDenominator_ && a.left == renderArea_.left &&
           a.top == renderArea_.top && a.right == renderArea_.right && a.bottom == renderArea_.bottom &&
           pixelFormat == renderPixelFormat_;
}

// ---- Keys -----------------------------------------------------------------------------------

BOOL CTabFilterPage::LoadAcceleratorTable(int resourceId)
{
    if (accelerators_.count == 0 && g_acceleratorModule && resourceId > 0)
        accelerators_ = FindAccelerators(g_acceleratorModule, static_cast<UINT>(resourceId));
    return accelerators_.count > 0;
}

bool CTabFilterPage::ZOrEKey(QKeyEvent& event, bool dryRun)
{
    if (!host_ || CtrlOrShift(event))
        return false;
    const WORD key = VirtualKeyOf(event);
    const bool down = event.type() != QEvent::KeyRelease;
    if (down && key != kKeyZ && key != kKeyE)
        return false;
    if (!down && key != kKeyZ && key != kKeyF11 && key != kKeyE && key != kKeyNumPad5)
        return false;
    // A held key repeats its press alone, as the keyboard reports it to a dialog; the repeated
    // releases that come between are no release.
    if (dryRun || (!down && event.isAutoRepeat()))
        return true;
    if (key == kKeyZ || key == kKeyF11) {
        host_->ShowEditPage(down ? FALSE : TRUE);
        return true;
    }
    host_->SetShowWarning(down ? TRUE : FALSE);
    host_->RequestPreview(TRUE);
    return true;
}

bool CTabFilterPage::TranslatePageAccelerator(QKeyEvent& event, bool dryRun)
{
    if (!HasAcceleratorTable() || !host_ || event.type() == QEvent::KeyRelease)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || IsEditBox(focus))
        return false;
    QWidget* target = nullptr;
    if (host_->GetHostKind() == 1) {
        target = Application::Instance() ? Application::Instance()->MainWindow() : nullptr;
    } else if (QWidget* title = TitleWindowOf(host_)) {
        target = title->parentWidget();
    }
    const WORD id = target ? TranslateAccelerator(accelerators_, event) : 0;
    if (!id)
        return false;
    if (!dryRun)
        SendMessage(WindowHandle(target), WM_COMMAND, MAKEWPARAM(id, kFromAccelerator), 0);
    return true;
}

BOOL CTabFilterPage::PreTranslateKey(QKeyEvent& event)
{
    return ZOrEKey(event, false) || TranslatePageAccelerator(event, false);
}

bool CTabFilterPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    if (type == QEvent::ShortcutOverride) {
        // A key the page takes is no shortcut of the windows around it.
        QKeyEvent press(QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                        key.nativeModifiers(), key.text());
        if (!ZOrEKey(press, true) && !TranslatePageAccelerator(press, true))
            return false;
        event->accept();
        return true;
    }
    if (!PreTranslateKey(key))
        return false;
    // Taken: the windows around the focused one do not see it either.
    key.accept();
    return true;
}

int CTabFilterPage::CopyFilterName(char* buffer, const std::string& name)
{
    const std::size_t size = std::min<std::size_t>(name.size(), kFilterNameSize - 1);
    std::memcpy(buffer, name.data(), size);
    buffer[size] = '\0';
    return static_cast<int>(size);
}
