#pragma once
// For tests of a module's dialogs: every template the module has registered (dialogs, property
// pages, wizard pages), built at the default text size and at 125 and 150 %, keeps its controls
// inside their windows and group boxes, apart from one another, and wide and high enough for
// their texts. A module's test names the templates still known to be faulty; the list may only
// shrink. And for frames: their docking panes and bars at a size, and the bars' buttons that show
// no picture. And windows whose controls are made in code, built at the same scales and checked
// as they show. Include it only from tests (it uses GoogleTest).
//
// Threads: the thread that runs the tests.

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LanguageCheck.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFont>
#include <QMainWindow>
#include <QSize>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace uitest {

// A test program links only the objects of its library that its cases use, and a module's
// templates are listed only from the objects linked: naming a dialog's class here (typeid of
// it) links the object that holds its template where no case of the program opens it.
inline const std::type_info* volatile g_keptLinked = nullptr;
inline void KeepLinked(std::initializer_list<const std::type_info*> classes)
{
    for (const std::type_info* type : classes)
        g_keptLinked = type;
}

// Every template the module has registered speaks the program's language (LanguageCheck.h),
// but those of the list, which may only shrink.
inline void ExpectDialogsInProgramLanguage(HINSTANCE module, const std::vector<UINT>& knownForeign = {})
{
    const std::set<UINT> known(knownForeign.begin(), knownForeign.end());
    for (const RegisteredDialog& dialog : RegisteredDialogs()) {
        if (dialog.instance != module)
            continue;
        const std::vector<std::string> faults = CheckDialogTemplateLanguage(module, dialog.id);
        if (known.count(dialog.id)) {
            EXPECT_FALSE(faults.empty()) << ModuleInstanceName(module) << " dialog " << dialog.id
                                         << " is in the program's language now: take it off the list";
            continue;
        }
        for (const std::string& fault : faults)
            ADD_FAILURE() << ModuleInstanceName(module) << " dialog " << dialog.id << ": " << fault;
    }
}

inline void ExpectAccessKeysApart(HINSTANCE module, const std::vector<UINT>& knownClashing = {});

// Fails for every fault outside the list and for every listed template that is well now; logs
// how many templates of the module were checked (those its dialogs register, and those listed
// with ListDialogTemplates by the objects linked). Then checks their language, against the list
// of templates still known to speak another, and that each gives a letter to one control only.
inline void ExpectDialogsLaidOut(HINSTANCE module, const std::vector<UINT>& knownFaulty = {},
                                 const std::vector<UINT>& knownForeign = {})
{
    TestApplication();
    const LayoutReport report = CheckRegisteredDialogs(kCheckedTextScales, module);
    std::cout << LayoutSummary(report);
    EXPECT_EQ(report.checked.count(ModuleInstanceName(module)), 1u)
        << ModuleInstanceName(module) << " has no templates registered";
    for (const std::string& line : UnexpectedLayout(report, module, knownFaulty))
        ADD_FAILURE() << line;
    ExpectDialogsInProgramLanguage(module, knownForeign);
    ExpectAccessKeysApart(module, {});
}

// The same for a module named as its string tables name it ("Lumvex7", "LumvexBackup", ...).
inline void ExpectDialogsLaidOut(const char* moduleName, const std::vector<UINT>& knownFaulty = {},
                                 const std::vector<UINT>& knownForeign = {})
{
    ExpectDialogsLaidOut(RegisterStringTable(moduleName, nullptr, 0), knownFaulty, knownForeign);
}

// Every template of the module keeps its controls' access keys apart, but those still known to
// share one (the list may only shrink). For the modules of one program's windows, so that a
// letter reaches the control it marks.
inline void ExpectAccessKeysApart(HINSTANCE module, const std::vector<UINT>& knownClashing)
{
    TestApplication();
    const LayoutReport report = CheckRegisteredAccessKeys(module);
    for (const std::string& line : UnexpectedLayout(report, module, knownClashing))
        ADD_FAILURE() << line;
}

inline void ExpectAccessKeysApart(const char* moduleName, const std::vector<UINT>& knownClashing = {})
{
    ExpectAccessKeysApart(RegisterStringTable(moduleName, nullptr, 0), knownClashing);
}

// Builds a window whose controls are made in code (a dialog, a property or wizard page, a
// panel), as the program would before showing it; the window may hold what it needs to live.
using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

// Opens a window that neither a maker nor the dialogs' shown hook can reach (a loadable module's
// own Qt dialog, which its call builds and runs modally; a panel a frame shows) and hands it,
// while it shows, to the check it is given; the opener then ends it.
using WindowOpener = std::function<void(const std::function<void(QWidget*)>& check)>;

// Such a window opened at the default text size and at 125 and 150 % and checked as it shows,
// as CodeBuiltLayoutFaults checks a built one; a line when the opener showed nothing.
inline std::vector<std::string> OpenedWindowLayoutFaults(const std::string& name, const WindowOpener& open,
                                                         const std::vector<double>& scales = kCheckedTextScales,
                                                         bool accessKeys = false);

// The faults of a window as it shows: its layout's, and where asked its access keys that two of
// its controls share (a sheet's buttons and the page it shows count as one window). The keys do
// not change with the text size: they are looked at once, at the first scale.
inline void AddShownFaults(const QWidget* window, const std::string& at, bool accessKeys,
                           std::vector<std::string>& faults)
{
    for (const std::string& fault : CheckShownLayout(window))
        faults.push_back(at + ": " + fault);
    if (!accessKeys || at.find(TextScalePercent(kCheckedTextScales.front())) == std::string::npos)
        return;
    for (const std::string& clash : AccessKeyClashes(window))
        faults.push_back(at + ": access key shared: " + clash);
}

// The application's font grown by the scale while it lives, as a screen's text scale grows
// every font (the template check grows a template's font the same way); then back.
class ScaledApplicationFont {
public:
    explicit ScaledApplicationFont(double scale) : saved_(QApplication::font())
    {
        QFont font = saved_;
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else if (font.pixelSize() > 0)
            font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * scale)));
        QApplication::setFont(font);
    }
    ~ScaledApplicationFont() { QApplication::setFont(saved_); }
    ScaledApplicationFont(const ScaledApplicationFont&) = delete;
    ScaledApplicationFont& operator=(const ScaledApplicationFont&) = delete;

private:
    QFont saved_;
};

// Runs the check once at each scale, with the application's font grown to it; the check adds
// its faults, each after the label it is given ("<name> at <n> %").
inline std::vector<std::string>
FaultsAtEachScale(const std::string& name, const std::vector<double>& scales,
                  const std::function<void(const std::string& at, std::vector<std::string>& faults)>& check)
{
    TestApplication();
    std::vector<std::string> faults;
    for (double scale : scales) {
        const ScaledApplicationFont font(scale);
        check(name + " at " + TextScalePercent(scale), faults);
    }
    return faults;
}

// The window the maker builds at the default text size and at 125 and 150 %, shown, and checked
// as it shows (of a sheet or wizard, the page it shows). One line per fault:
// "<name> at <n> %: <fault>", and one when the maker built nothing.
inline std::vector<std::string> CodeBuiltLayoutFaults(const std::string& name, const WindowMaker& make,
                                                      const std::vector<double>& scales = kCheckedTextScales,
                                                      bool accessKeys = false)
{
    return FaultsAtEachScale(name, scales, [&](const std::string& at, std::vector<std::string>& faults) {
        std::unique_ptr<QWidget> window = make();
        if (!window) {
            faults.push_back(at + ": nothing was built");
            return;
        }
        window->show();
        RunPending();
        AddShownFaults(window.get(), at, accessKeys, faults);
        window.reset();
        RunPending();
    });
}

// The same for a dialog that a function builds and runs itself (a modal question): run opens it
// at each scale; it is checked as it is shown (the dialogs' shown hook, cleared afterwards) and
// then ended with Cancel. A line when run opened no dialog.
inline std::vector<std::string> ShownDialogLayoutFaults(const std::string& name, const std::function<void()>& run,
                                                        const std::vector<double>& scales = kCheckedTextScales,
                                                        bool accessKeys = false)
{
    return FaultsAtEachScale(name, scales, [&](const std::string& at, std::vector<std::string>& faults) {
        bool shown = false;
        SetDialogShownHook([&](HWND handle) {
            auto* dialog = dynamic_cast<DialogBase*>(WindowFromHandle(handle));
            if (!dialog || shown)
                return;
            shown = true;
            dialog->show();
            RunPending();
            AddShownFaults(dialog, at, accessKeys, faults);
            dialog->EndDialog(IDCANCEL);
        });
        run();
        SetDialogShownHook({});
        RunPending();
        if (!shown)
            faults.push_back(at + ": no dialog was shown");
    });
}

// A module's windows made in code, checked one by one through CodeBuiltLayoutFaults: each fault
// fails the test on a line of its own; the count is logged when the check ends, as
// "<module>: <n> dialogs and pages made in code checked, <m> with faults".
class CodeBuiltLayoutCheck {
public:
    explicit CodeBuiltLayoutCheck(std::string module) : module_(std::move(module)) {}
    // A window only an opener reaches (OpenedWindowLayoutFaults).
    void ExpectOpened(const std::string& name, const WindowOpener& open)
    {
        Count(OpenedWindowLayoutFaults(name, open, kCheckedTextScales, accessKeys_));
    }
    // The windows checked from now on also give each access key to one control only.
    void AlsoAccessKeys() { accessKeys_ = true; }
    ~CodeBuiltLayoutCheck()
    {
        std::cout << module_ << ": " << checked_ << " dialogs and pages made in code checked, " << faulty_
                  << " with faults\n";
    }
    CodeBuiltLayoutCheck(const CodeBuiltLayoutCheck&) = delete;
    CodeBuiltLayoutCheck& operator=(const CodeBuiltLayoutCheck&) = delete;

    void Expect(const std::string& name, const WindowMaker& make)
    {
        Count(CodeBuiltLayoutFaults(name, make, kCheckedTextScales, accessKeys_));
    }
    // A dialog that run builds and runs itself (ShownDialogLayoutFaults).
    void ExpectShown(const std::string& name, const std::function<void()>& run)
    {
        Count(ShownDialogLayoutFaults(name, run, kCheckedTextScales, accessKeys_));
    }
    int Checked() const { return checked_; }

private:
    void Count(const std::vector<std::string>& faults)
    {
        ++checked_;
        faulty_ += !faults.empty();
        for (const std::string& fault : faults)
            ADD_FAILURE() << module_ << " " << fault;
    }

    std::string module_;
    int checked_ = 0;
    int faulty_ = 0;
    bool accessKeys_ = false;
};

inline std::vector<std::string> OpenedWindowLayoutFaults(const std::string& name, const WindowOpener& open,
                                                         const std::vector<double>& scales, bool accessKeys)
{
    return FaultsAtEachScale(name, scales, [&](const std::string& at, std::vector<std::string>& faults) {
        bool shown = false;
        open([&](QWidget* window) {
            shown = true;
            RunPending();
            AddShownFaults(window, at, accessKeys, faults);
        });
        if (!shown)
            faults.push_back(at + ": nothing was shown");
        RunPending();
    });
}

// The frame at the size, as a user who made the window that size sees it: each docking pane,
// bar and status bar that shows keeps its controls inside it, apart from one another and wide
// and high enough for their texts. One line per fault, naming the pane or bar.
inline std::vector<std::string> FrameLayoutFaults(QMainWindow& frame, const QSize& size)
{
    frame.resize(size);
    RunPending();
    std::vector<std::string> faults;
    const auto add = [&](const std::string& where, const QWidget* part) {
        for (const std::string& fault : CheckLayout(part))
            faults.push_back(where + ": " + fault);
    };
    for (QDockWidget* pane : frame.findChildren<QDockWidget*>())
        if (pane->isVisible())
            add("pane \"" + pane->windowTitle().toStdString() + "\"", pane);
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        if (bar->isVisible())
            add("bar \"" + bar->windowTitle().toStdString() + "\"", bar);
    if (QStatusBar* status = frame.findChild<QStatusBar*>(); status && status->isVisible())
        add("status bar", status);
    return faults;
}

// The commands of the frame's shown tool bars whose buttons show no picture: "<bar>: <text>".
inline std::vector<std::string> ToolBarButtonsWithoutIcons(const QMainWindow& frame)
{
    std::vector<std::string> out;
    for (QToolBar* bar : frame.findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // Boxes and lists that a bar holds are no buttons.
            if (!qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                continue;
            if (action->icon().isNull())
                out.push_back(bar->windowTitle().toStdString() + ": " + action->text().toStdString());
        }
    }
    return out;
}

} // namespace uitest
