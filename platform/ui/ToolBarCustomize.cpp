#include "platform/ui/ToolBarCustomize.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString LabelOf(const QAction* action)
{
    if (action->isSeparator())
        return QStringLiteral("----");
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    return text.section(QLatin1Char('\t'), 0, 0);
}

void Fill(QListWidget* list, const QList<QAction*>& actions, const ToolBarCustomizeRules& rules)
{
    list->clear();
    for (QAction* action : actions) {
        const QString label = rules.label && !action->isSeparator() ? rules.label(action) : LabelOf(action);
        list->addItem(new QListWidgetItem(action->icon(), label));
    }
}

} // namespace

bool AddToolBarAction(QToolBar* bar, QAction* action, int index)
{
    if (!bar || !action || bar->actions().contains(action))
        return false;
    const QList<QAction*> shown = bar->actions();
    if (index >= 0 && index < shown.size())
        bar->insertAction(shown[index], action);
    else
        bar->addAction(action);
    return true;
}

bool RemoveToolBarAction(QToolBar* bar, int index)
{
    const QList<QAction*> shown = bar ? bar->actions() : QList<QAction*>();
    if (index < 0 || index >= shown.size())
        return false;
    bar->removeAction(shown[index]);
    return true;
}

QDialog* MakeToolBarCustomizeDialog(QWidget* parent, QToolBar* bar, const QList<QAction*>& available,
                                    std::function<void()> help, ToolBarCustomizeRules rules)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("toolBarCustomize"));
    dialog->setWindowTitle(QString::fromUtf8("自訂"));
    auto* lists = new QHBoxLayout;
    auto* offered = new QListWidget(dialog);
    offered->setObjectName(QStringLiteral("available"));
    auto* shown = new QListWidget(dialog);
    shown->setObjectName(QStringLiteral("shown"));
    auto* middle = new QVBoxLayout;
    auto* add = new QPushButton(QString::fromUtf8("新增(&A) ->"), dialog);
    auto* remove = new QPushButton(QString::fromUtf8("<- 移除(&R)"), dialog);
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    if (rules.reset) {
        auto* reset = new QPushButton(QString::fromUtf8("重設(&E)"), dialog);
        reset->setObjectName(QStringLiteral("reset"));
        middle->addWidget(reset);
        QObject::connect(reset, &QPushButton::clicked, dialog, [rules] { rules.reset(); });
    }
    middle->addStretch();
    lists->addWidget(offered);
    lists->addLayout(middle);
    lists->addWidget(shown);
    // The toolkit's own button texts are English without its translations: the dialog's are given.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("關閉"));
    if (help)
        buttons->addButton(QDialogButtonBox::Help)->setText(QString::fromUtf8("說明"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(lists);
    layout->addWidget(buttons);

    auto candidates = [bar, available] {
        QList<QAction*> left;
        for (QAction* action : available)
            if (!bar->actions().contains(action))
                left.push_back(action);
        return left;
    };
    auto refresh = [=] {
        Fill(offered, candidates(), rules);
        Fill(shown, bar->actions(), rules);
    };
    auto canChange = [rules] { return !rules.canChange || rules.canChange(); };
    refresh();
    QObject::connect(add, &QPushButton::clicked, dialog, [=] {
        const QList<QAction*> left = candidates();
        const int row = offered->currentRow();
        if (canChange() && row >= 0 && row < left.size() && AddToolBarAction(bar, left[row], shown->currentRow()))
            refresh();
    });
    QObject::connect(remove, &QPushButton::clicked, dialog, [=] {
        const int row = shown->currentRow();
        const QList<QAction*> current = bar->actions();
        if (row < 0 || row >= current.size() || !canChange() || (rules.canRemove && !rules.canRemove(current[row])))
            return;
        if (RemoveToolBarAction(bar, row))
            refresh();
    });
    if (rules.reset)
        QObject::connect(dialog->findChild<QPushButton*>(QStringLiteral("reset")), &QPushButton::clicked, dialog, refresh);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (help)
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, help);
    return dialog;
}
