#include "batch/TabbedFirstPage.h"

#include "batch/BatchResources.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTabBar>

// ---- Next's caption

void NextButtonText::Change(PropertySheet* sheet)
{
    QPushButton* next = sheet ? sheet->Button(ID_WIZNEXT) : nullptr;
    if (!next || changed_)
        return;
    text_ = next->text();
    minimumWidth_ = next->minimumWidth();
    changed_ = true;
    next->setText(QString::fromStdString(BatchString(textId_)));
    next->setMinimumWidth(QFontMetrics(next->font()).horizontalAdvance(next->text()) + 24);
}

void NextButtonText::Restore(PropertySheet* sheet)
{
    QPushButton* next = sheet ? sheet->Button(ID_WIZNEXT) : nullptr;
    if (!next || !changed_)
        return;
    next->setText(text_);
    next->setMinimumWidth(minimumWidth_);
    changed_ = false;
}

// ---- The options tab

CBatchOptionsTabDialog::CBatchOptionsTabDialog(WizardOptionFields fields, CBatchTabbedFirstPage& page, UINT templateId)
    : fields_(fields), page_(page)
{
    MakeBatchChild(this, &page, templateId);
    ShowValues();
    Commands().On(4200, [this] {
        TakeValues();
        fields_.skipOptions ? page_.ShowStartButton() : page_.RestoreNextButton();
    });
    for (UINT id : {4201u, 4078u})
        Commands().On(id, [this] { TakeValues(); });
}

void CBatchOptionsTabDialog::TakeValues()
{
    fields_.skipOptions = ButtonChecked(this, 4200) ? 1 : 0;
    fields_.autoClose = ButtonChecked(this, 4201) ? 1 : 0;
    fields_.saveAsDefault = ButtonChecked(this, 4078) ? 1 : 0;
}

void CBatchOptionsTabDialog::ShowValues()
{
    CheckButton(this, 4200, fields_.skipOptions != 0);
    CheckButton(this, 4201, fields_.autoClose != 0);
    CheckButton(this, 4078, fields_.saveAsDefault != 0);
}

// ---- The page

CBatchTabbedFirstPage::CBatchTabbedFirstPage(const char* caption, WizardOptionFields fields, UINT startTextId)
    : PropertyPage(caption), fields_(fields), next_(startTextId)
{
}

void CBatchTabbedFirstPage::SetUpTabs(int barId, UINT toolCaptionId, QWidget* toolTab, UINT optionsTemplateId)
{
    tabs_ = qobject_cast<QTabBar*>(GetDlgItem(this, barId));
    tabs_->addTab(QString::fromStdString(BatchString(toolCaptionId)));
    tabs_->addTab(QString::fromStdString(BatchString(IDS_TS_TAB_ADVANCED)));
    toolTab_ = toolTab;
    options_ = new CBatchOptionsTabDialog(fields_, *this, optionsTemplateId);
    const QRect bar = tabs_->geometry();
    for (QWidget* tab : {toolTab_, static_cast<QWidget*>(options_)})
        tab->move(bar.left() - 2, bar.bottom() + 4);
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index); });
    ShowTab(0);
}

void CBatchTabbedFirstPage::ShowTab(int index)
{
    toolTab_->setVisible(index == 0);
    options_->setVisible(index == 1);
}

BOOL CBatchTabbedFirstPage::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    if (fields_.skipOptions)
        ShowStartButton();
    return TRUE;
}

void CBatchTabbedFirstPage::ShowStartButton()
{
    if (!Sheet())
        return;
    Sheet()->Button(ID_WIZBACK)->hide();
    next_.Change(Sheet());
}

void CBatchTabbedFirstPage::RestoreNextButton()
{
    if (!Sheet())
        return;
    next_.Restore(Sheet());
    Sheet()->Button(ID_WIZBACK)->show();
}
