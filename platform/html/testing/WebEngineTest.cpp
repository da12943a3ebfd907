#include "platform/html/testing/WebEngineTest.h"

#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"
#include "platform/ui/TestHarness.h"

#include <QMouseEvent>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Chromium frees some of its objects through base classes with sized deletes, which the
// address checker reports as mismatches inside the engine's own code.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace htmltest {
namespace {

const bool g_prepared = [] {
    html::RegisterResourceScheme();
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-gpu-compositing", 0);
    return true;
}();

std::string Probe()
{
    uitest::TestApplication();
    if (!html::WebEngineEnabled())
        return "the engine is turned off";
    html::HtmlView view(0);
    if (!view.EngineView())
        return "no engine view was made";
    if (!LoadAndWait(view.EngineView(), QUrl(QStringLiteral("data:text/html,<title>probe</title>")), 20000))
        return "a trivial page did not load";
    return {};
}

} // namespace

const std::string& EngineProblem()
{
    static const std::string problem = g_prepared ? Probe() : std::string("not prepared");
    return problem;
}

bool LoadAndWait(QWebEngineView* view, const QUrl& url, int timeoutMs)
{
    auto done = std::make_shared<int>(0); // 0 waiting, 1 loaded, 2 failed
    const auto connection =
        QObject::connect(view, &QWebEngineView::loadFinished, view, [done](bool ok) { *done = ok ? 1 : 2; });
    view->load(url);
    uitest::RunUntil([&] { return *done != 0; }, timeoutMs);
    QObject::disconnect(connection);
    return *done == 1;
}

std::string Evaluate(QWebEngineView* view, const char* script, int timeoutMs)
{
    auto answer = std::make_shared<std::pair<bool, std::string>>();
    view->page()->runJavaScript(QString::fromUtf8(script), [answer](const QVariant& value) {
        answer->first = true;
        answer->second = value.toString().toStdString();
    });
    uitest::RunUntil([&] { return answer->first; }, timeoutMs);
    return answer->second;
}

bool ClickElement(QWebEngineView* view, const char* id)
{
    const std::string script = std::string("(function(){var e=document.getElementById('") + id +
                               "');if(!e)return '';var r=e.getBoundingClientRect();"
                               "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()";
    const QStringList place = QString::fromStdString(Evaluate(view, script.c_str())).split(QLatin1Char(','));
    QWidget* target = view->focusProxy();
    if (place.size() != 2 || !target)
        return false;
    const QPointF point(place[0].toInt(), place[1].toInt());
    const QPointF global = target->mapToGlobal(point);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    return true;
}

} // namespace htmltest
