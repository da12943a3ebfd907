#pragma once
// The application object: start-up and shut-down hooks around the event loop, the last
// link of every command routing chain, and the idle time that windows ask for.
//
// Idle time: when the event loop has nothing left to do, OnIdle(count) runs with count 0,
// 1, 2, ... for as long as it answers TRUE; after it answers FALSE it runs again only once
// a message that IsIdleMessage accepts has arrived (input, or a posted message other than
// WM_TIMER). Timer events never count, so a running timer does not keep idle work going.
//
// Threads: user-interface thread only; exactly one instance per process.

#include "platform/base/Types.h"
#include "platform/ui/Commands.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>

#include <string>
#include <vector>

class QEvent;
class QObject;
class QWidget;

// A window that wants idle time.
class IdleClient {
public:
    virtual ~IdleClient();
    // count counts the idle calls since the last message; TRUE asks for more.
    virtual BOOL OnIdle(LONG count) = 0;
};

// The language of the suite's resources: Qt's own texts (standard buttons, file and folder
// choosers) are shown in it rather than in the desktop's, so that no window mixes two languages.
inline constexpr char kResourceLanguage[] = "zh_TW";

// Loads Qt's translation for the language ("zh_TW", "es", ...) into the running application,
// once, and makes it the language that the suite's dates name their months and weekdays in
// (SetProgramLanguage; the numbers and numeric patterns stay the user's); answers false when Qt
// ships no translation for it (its English texts then stay). The Application also gives Qt's
// date pickers and calendars that language.
bool LoadToolkitTranslation(const char* language = kResourceLanguage);

class Application : public QApplication, public CommandTarget {
public:
    // language: that of the program's own resources (see LoadToolkitTranslation).
    Application(int& argc, char** argv, const char* language = kResourceLanguage);
    ~Application() override;

    static Application* Instance();

    // InitInstance; when it answers non-zero, the event loop; then ExitInstance, whose
    // result is returned.
    int Run();
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // Framework idle work (count 0: the tool bars and status panes of every frame are
    // brought up to date), then every idle client. The answer is the OR of the clients'.
    virtual BOOL OnIdle(LONG count);
    virtual bool IsIdleMessage(QObject* receiver, QEvent* event) const;

    void AddIdleClient(IdleClient* client);
    void RemoveIdleClient(IdleClient* client);

    // The program runs while its main window exists (hidden or not) and ends when it is
    // destroyed; closing the last visible window does not end it.
    QWidget* MainWindow() const { return mainWindow_; }
    void SetMainWindow(QWidget* window);

    bool notify(QObject* receiver, QEvent* event) override;

    // The framework's per-user profile: a section's values lie under HKEY_CURRENT_USER
    // "Software\<registry key>\<profile name>\<section>" (without a registry key,
    // "Software\<profile name>\<section>"). The profile name is the application's name unless
    // one is set. Numbers are REG_DWORD values, texts REG_SZ; a missing value, or one of
    // another type, reads as the default.
    void SetRegistryKey(const char* company);
    void SetProfileName(const char* name);
    std::string ProfileSectionPath(const char* section) const;
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue) const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

private:
    void SpeakDatesInTheProgramsLanguage(QObject* receiver) const;
    void RunIdle();

    std::vector<IdleClient*> idleClients_;
    QPointer<QWidget> mainWindow_;
    LONG idleCount_ = 0;
    bool idleWanted_ = true;
    bool inIdle_ = false;
    QPoint lastMousePos_;
    QLocale datesLocale_;
    std::string registryKey_;
    std::string profileName_;
};
