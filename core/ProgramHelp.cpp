#include "core/ProgramHelp.h"

#include "platform/base/Errors.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Help.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

std::mutex& OpenerLock()
{
    static std::mutex lock;
    return lock;
}

ProgramHelpOpener& Opener()
{
    static ProgramHelpOpener opener;
    return opener;
}

// Sits on the window: an F1 that no control used travels up to the window, where the focus
// control names the topic.
class ControlHelpFilter : public QObject {
public:
    ControlHelpFilter(QWidget* window, std::vector<ControlHelpTopic> table, int fallback, ProgramHelpOpener opener)
        : QObject(window), window_(window), table_(std::move(table)), fallback_(fallback), opener_(std::move(opener))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        const QWidget* focus = window_->focusWidget();
        int topic = FindControlHelpTopic(focus ? focus : window_, table_.data(), table_.size());
        if (topic == 0)
            topic = fallback_;
        if (topic != 0)
            opener_ ? opener_(topic) : OpenProgramHelp(topic);
        return true;
    }

private:
    QWidget* window_;
    std::vector<ControlHelpTopic> table_;
    int fallback_;
    ProgramHelpOpener opener_;
};

} // namespace

std::string HelpFolderOf(const std::string& helpFile)
{
    std::string name(files::FileName(helpFile));
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return files::Join(files::Join(modules::DataFolder(), "help"), name);
}

LONG OpenProgramHelp(int topic)
{
    ProgramHelpOpener opener;
    {
        std::lock_guard<std::mutex> hold(OpenerLock());
        opener = Opener();
    }
    if (opener)
        return opener(topic);
    return shell::OpenHelpPage(HelpFolderOf("Lumvex7.chm"), topic);
}

ProgramHelpOpener SetProgramHelpOpener(ProgramHelpOpener opener)
{
    std::lock_guard<std::mutex> hold(OpenerLock());
    ProgramHelpOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

int FindControlHelpTopic(const QWidget* control, const ControlHelpTopic* table, std::size_t count)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const int id = GetDlgCtrlID(w);
        for (std::size_t i = 0; id != 0 && i < count; ++i)
            if (table[i].control == id)
                return table[i].topic;
        if (w->isWindow())
            break;
    }
    return 0;
}

void ControlHelp(QWidget* window, std::vector<ControlHelpTopic> table, int fallback, ProgramHelpOpener opener)
{
    window->installEventFilter(new ControlHelpFilter(window, std::move(table), fallback, std::move(opener)));
}

void ConnectHelpButton(QAbstractButton* button, int topic, ProgramHelpOpener opener)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [topic, opener] {
        opener ? opener(topic) : OpenProgramHelp(topic);
    });
}

void ProgramHelpCallback(QWidget* window, int command, std::uintptr_t data)
{
    switch (command) {
    case HELP_CONTEXT:
        OpenProgramHelp(static_cast<int>(data));
        break;
    case HELP_FINDER:
        OpenProgramHelp(shell::kHelpContents);
        break;
    case HELP_WM_HELP: {
        const auto* table = reinterpret_cast<const ControlHelpTopic*>(data);
        std::size_t count = 0;
        while (table && table[count].control != 0)
            ++count;
        if (const int topic = table ? FindControlHelpTopic(window, table, count) : 0; topic != 0)
            OpenProgramHelp(topic);
        break;
    }
    default:
        break;
    }
}

ProgramHelpRecorder::ProgramHelpRecorder()
{
    previous_ = SetProgramHelpOpener([this](int topic) {
        std::lock_guard<std::mutex> hold(lock_);
        topics_.push_back(topic);
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

ProgramHelpRecorder::~ProgramHelpRecorder()
{
    SetProgramHelpOpener(std::move(previous_));
}

std::vector<int> ProgramHelpRecorder::Topics() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return topics_;
}

void ProgramHelpRecorder::Clear()
{
    std::lock_guard<std::mutex> hold(lock_);
    topics_.clear();
}
