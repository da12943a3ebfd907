#pragma once
// The first page of the tools whose first page holds two tabs, the tool's own and the wizard's
// options: skip the options (4200), close when done (4201) and keep as the default (4078). With
// the options skipped, Next carries the tool's start caption and Back hides, so that the work
// starts from the first page.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <QString>

class QTabBar;

// Next's own caption while a page offers to start at once; the old one comes back.
class NextButtonText {
public:
    // textId: the batch string Next reads meanwhile.
    explicit NextButtonText(UINT textId) : textId_(textId) {}
    void Change(PropertySheet* sheet);
    void Restore(PropertySheet* sheet);

private:
    UINT textId_;
    QString text_;
    int minimumWidth_ = 0;
    bool changed_ = false;
};

// The job's fields the options tab shows and sets.
struct WizardOptionFields {
    int& skipOptions;
    int& autoClose;
    int& saveAsDefault;
};

class CBatchTabbedFirstPage;

class CBatchOptionsTabDialog : public DialogBase {
public:
    CBatchOptionsTabDialog(WizardOptionFields fields, CBatchTabbedFirstPage& page, UINT templateId);
    void TakeValues();
    void ShowValues();

private:
    WizardOptionFields fields_;
    CBatchTabbedFirstPage& page_;
};

class CBatchTabbedFirstPage : public PropertyPage {
public:
    // startTextId: Next's caption while the options are skipped.
    CBatchTabbedFirstPage(const char* caption, WizardOptionFields fields, UINT startTextId);

    BOOL OnSetActive() override;

    void ShowStartButton();
    void RestoreNextButton();
    void ShowTab(int index);
    CBatchOptionsTabDialog* OptionsTab() const { return options_; }

protected:
    // Once the page's template is loaded and its own tab made: the tab bar barId with the
    // captions of toolTab and of the options tab (made from optionsTemplateId), the tabs under it.
    void SetUpTabs(int barId, UINT toolCaptionId, QWidget* toolTab, UINT optionsTemplateId);

private:
    WizardOptionFields fields_;
    QTabBar* tabs_ = nullptr;
    QWidget* toolTab_ = nullptr;
    CBatchOptionsTabDialog* options_ = nullptr;
    NextButtonText next_;
};
