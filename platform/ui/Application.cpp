#include "platform/ui/Application.h"

#include "platform/ui/CommandIcons.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Window.h"
#include "platform/locale/Locale.h"
#include "platform/settings/Registry.h"

#include <QAbstractEventDispatcher>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <vector>

IdleClient::~IdleClient()
{
    if (Application* app = Application::Instance())
        app->RemoveIdleClient(this);
}

bool LoadToolkitTranslation(const char* language)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !language)
        return false;
    SetProgramLanguage(language);
    const QString name = QStringLiteral("qtbase_") + QString::fromLatin1(language);
    if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

Application::Application(int& argc, char** argv, const char* language)
    : QApplication(argc, argv), datesLocale_(QString::fromLatin1(language ? language : kResourceLanguage))
{
    setQuitOnLastWindowClosed(false);
    LoadToolkitTranslation(language);
    UseShippedIconTheme();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                     [this] { RunIdle(); });
}

Application::~Application() = default;

Application* Application::Instance()
{
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

int Application::Run()
{
    if (InitInstance())
        exec();
    return ExitInstance();
}

void Application::SetMainWindow(QWidget* window)
{
    if (mainWindow_)
        QObject::disconnect(mainWindow_, &QObject::destroyed, this, nullptr);
    mainWindow_ = window;
    if (window)
        QObject::connect(window, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
}

BOOL Application::OnIdle(LONG count)
{
    if (count == 0)
        CommandFrame::UpdateAllFrames();
    BOOL more = FALSE;
    const std::vector<IdleClient*> clients = idleClients_;  // a client may leave meanwhile
    for (IdleClient* client : clients) {
        if (std::find(idleClients_.begin(), idleClients_.end(), client) == idleClients_.end())
            continue;
        if (client->OnIdle(count))
            more = TRUE;
    }
    return more;
}

bool Application::IsIdleMessage(QObject* receiver, QEvent* event) const
{
    if (const Message* m = PostedMessageOf(event))
        return m->message != WM_TIMER;
    // Queued calls (QEvent::MetaCall) do not count: Qt's own animations and single-shot
    // timers arrive that way. Workers that want idle work afterwards post a message.
    switch (event->type()) {
    case QEvent::MouseMove:
        return event->spontaneous() && static_cast<QMouseEvent*>(event)->globalPosition().toPoint() != lastMousePos_;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
        return event->spontaneous();
    default:
        return false;
    }
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Events of objects on worker threads pass here too; idle belongs to this thread alone.
    if (QThread::currentThread() == thread()) {
        if (!inIdle_ && IsIdleMessage(receiver, event)) {
            idleWanted_ = true;
            idleCount_ = 0;
        }
        if (event->type() == QEvent::MouseMove)
            lastMousePos_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (event->type() == QEvent::Polish)
            SpeakDatesInTheProgramsLanguage(receiver);
        // A key is matched against the shortcuts after this event: the frame first gives the
        // actions of that key their state of this moment.
        // The focus widget is asked, not the receiver: a key for a web or quick view arrives at
        // objects of the view's own that may be half made or half gone.
        if (event->type() == QEvent::ShortcutOverride)
            if (QWidget* widget = QApplication::focusWidget())
                if (auto* frame = dynamic_cast<CommandFrame*>(widget->window()))
                    frame->UpdateKeyActions(static_cast<QKeyEvent*>(event)->keyCombination());
    }
    return QApplication::notify(receiver, event);
}

// Qt's date pickers and calendars name months and weekdays by their locale, which would be the
// desktop's; only theirs is changed, since the default locale also sorts the user's texts and
// writes the numbers of every spin box.
void Application::SpeakDatesInTheProgramsLanguage(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->testAttribute(Qt::WA_SetLocale))
        return;
    if (qobject_cast<QDateTimeEdit*>(widget) || qobject_cast<QCalendarWidget*>(widget))
        widget->setLocale(datesLocale_);
}

void Application::AddIdleClient(IdleClient* client)
{
    if (client && std::find(idleClients_.begin(), idleClients_.end(), client) == idleClients_.end())
        idleClients_.push_back(client);
    idleWanted_ = true;  // a new client starts from count 0, as after a message
    idleCount_ = 0;
}

void Application::RemoveIdleClient(IdleClient* client)
{
    idleClients_.erase(std::remove(idleClients_.begin(), idleClients_.end(), client), idleClients_.end());
}

void Application::RunIdle()
{
    if (!idleWanted_ || inIdle_)
        return;
    inIdle_ = true;
    BOOL more = OnIdle(idleCount_++);
    inIdle_ = false;
    if (more)
        QAbstractEventDispatcher::instance()->wakeUp();  // come back here instead of sleeping
    else
        idleWanted_ = false;
}

// ---- Profile -------------------------------------------------------------------------------

void Application::SetRegistryKey(const char* company)
{
    registryKey_ = company ? company : "";
}

void Application::SetProfileName(const char* name)
{
    profileName_ = name ? name : "";
}

std::string Application::ProfileSectionPath(const char* section) const
{
    std::string path = "Software\\";
    if (!registryKey_.empty())
        path += registryKey_ + "\\";
    path += profileName_.empty() ? applicationName().toStdString() : profileName_;
    return path + "\\" + (section ? section : "");
}

namespace {

// The value's type and bytes; false when the key or the value is missing.
bool ReadProfileValue(const std::string& path, const char* entry, DWORD& type, std::vector<BYTE>& data)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool read = RegQueryValueEx(key, entry, &type, nullptr, &size) == ERROR_SUCCESS;
    if (read) {
        data.assign(size, 0);
        read = RegQueryValueEx(key, entry, &type, data.data(), &size) == ERROR_SUCCESS;
        data.resize(size);
    }
    RegCloseKey(key);
    return read;
}

BOOL WriteProfileValue(const std::string& path, const char* entry, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_WRITE, &key) != ERROR_SUCCESS)
        return FALSE;
    const LONG result = RegSetValueEx(key, entry, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

}  // namespace

UINT Application::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadProfileValue(ProfileSectionPath(section), entry, type, data) || type != REG_DWORD ||
        data.size() != sizeof(DWORD))
        return static_cast<UINT>(defaultValue);
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

BOOL Application::WriteProfileInt(const char* section, const char* entry, int value)
{
    const DWORD data = static_cast<DWORD>(value);
    return WriteProfileValue(ProfileSectionPath(section), entry, REG_DWORD, &data, sizeof data);
}

std::string Application::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadProfileValue(ProfileSectionPath(section), entry, type, data) || type != REG_SZ)
        return defaultValue ? defaultValue : "";
    const char* text = reinterpret_cast<const char*>(data.data());
    return std::string(text, strnlen(text, data.size()));
}

BOOL Application::WriteProfileString(const char* section, const char* entry, const char* value)
{
    const std::string text = value ? value : "";
    return WriteProfileValue(ProfileSectionPath(section), entry, REG_SZ, text.c_str(),
                             static_cast<DWORD>(text.size() + 1));
}
