#pragma once
// For test executables that show live web views. Linking this library makes the executable
// ready for the engine before its main runs: the "res:" scheme is declared, the engine's
// browser runs without its sandbox and without a GPU (a test may run as root, headless), and
// the address checker leaves alone the engine's own mismatched deletes, which it cannot be
// built to check.
//
// Threads: the thread that runs the tests.

#include <QUrl>

#include <functional>
#include <string>

class QWebEngineView;

namespace htmltest {

// Empty when a trivial page loads within a few seconds; else why the engine cannot run here.
// The answer is kept for the process.
const std::string& EngineProblem();

// Loads the address in the view and waits (events handled) for the load to finish; false on a
// failed load or after the time-out.
bool LoadAndWait(QWebEngineView* view, const QUrl& url, int timeoutMs = 15000);

// Runs the script in the page and waits for its answer, as text ("" on time-out).
std::string Evaluate(QWebEngineView* view, const char* script, int timeoutMs = 5000);

// Clicks the page's element with that id as the user would, with the mouse over its middle;
// false when there is no such element.
bool ClickElement(QWebEngineView* view, const char* id);

} // namespace htmltest

// The opening of every case that needs the engine: skipped with the engine's problem.
#define HTMLTEST_NEED_ENGINE()                                                                     \
    do {                                                                                           \
        if (!htmltest::EngineProblem().empty())                                                    \
            GTEST_SKIP() << "the web engine cannot run here: " << htmltest::EngineProblem();       \
    } while (0)
