#pragma once
// A generator module loaded as the print-layout program loads it, its seven functions bound by
// name, and a driver that presses the buttons of the modal window a call opens.

#include "printlayout/generators/common/GeneratorHost.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <functional>
#include <string>

class GeneratorModuleHarness {
public:
    using TextFn = int (*)(char*, int);
    using HostFn = int (*)(GeneratorHost*);
    using DataFn = int (*)(void**, int*);

    explicit GeneratorModuleHarness(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle_)
            return;
        Bind(GetGeneratorName, "GetGeneratorName");
        Bind(GetDescription, "GetDescription");
        Bind(Validate, "Validate");
        Bind(GetIconData, "GetIconData");
        Bind(GetSplashData, "GetSplashData");
        Bind(Preferences, "Preferences");
        Bind(Generate, "Generate");
    }
    GeneratorModuleHarness(const GeneratorModuleHarness&) = delete;
    GeneratorModuleHarness& operator=(const GeneratorModuleHarness&) = delete;
    // Left loaded: the module's windows layer registers process-wide hooks.
    ~GeneratorModuleHarness() = default;

    bool Loaded() const
    {
        return handle_ && GetGeneratorName && GetDescription && Validate && GetIconData && GetSplashData &&
               Preferences && Generate;
    }

    TextFn GetGeneratorName = nullptr;
    TextFn GetDescription = nullptr;
    HostFn Validate = nullptr;
    DataFn GetIconData = nullptr;
    DataFn GetSplashData = nullptr;
    HostFn Preferences = nullptr;
    HostFn Generate = nullptr;

private:
    template <typename Fn> void Bind(Fn& fn, const char* name) { fn = reinterpret_cast<Fn>(dlsym(handle_, name)); }

    void* handle_;
};

// Runs act on the modal window as soon as the event loop shows it (one of class T, when the
// modal window is another).
template <typename T = QWidget> void OnModalWindowOf(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

inline void OnModalWindow(std::function<void(QWidget*)> act)
{
    OnModalWindowOf<QWidget>(std::move(act));
}

// The button of a window carrying the control id (the windows layer's "lumvexControlId").
inline QPushButton* ButtonWithId(QWidget* window, int id)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->property("lumvexControlId").toInt() == id && button->isVisible())
            return button;
    return nullptr;
}
