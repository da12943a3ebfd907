#pragma once
// The set-EXIF wizard: the values page, the progress page that writes them and the finish page
// with the failures.
//
// Threads: user-interface thread only.

#include "batch/WizardSheet.h"
#include "batch/exif/SetExifJob.h"

#include <QFont>

#include <memory>

class CSetExifValuesDialog : public PropertyPage {
public:
    explicit CSetExifValuesDialog(SetExifJob& job);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnHelp() override;
    LRESULT OnMessage(Message& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The focus reached the record's control: a field of several values asks before it is
    // reset for every picture.
    void OnValueFocus(int index);

private:
    void ShowDate(SetExifValue& record);
    void ShowText(SetExifValue& record);
    void ShowSeveralValues(QDateTimeEdit* picker);
    void ShowNoDate(QDateTimeEdit* picker);
    void ShowPresent(QDateTimeEdit* picker);
    void TakeText(SetExifValue& record);
    void TakeDate(SetExifValue& record);
    std::string FieldName(const SetExifValue& record) const;

    SetExifJob& job_;
    QFont normal_;
    QFont italic_;
    QString dateFormat_;
    bool firstFocus_ = true;
    bool busy_ = false;
};

class CSetExifProgressDialog : public BatchProgressPage {
public:
    explicit CSetExifProgressDialog(SetExifJob& job);
    void OnHelp() override;
    static bool SetExifProgressStep(void* page, int kind);

protected:
    void PrepareRun() override;
    void RunWork() override;
    void AfterWork() override;

private:
    SetExifJob& set_;
    int counter_ = 1;
};

class CSetExifFinishDialog : public BatchFinishPage {
public:
    explicit CSetExifFinishDialog(SetExifJob& job);
    void OnHelp() override;

private:
    SetExifJob& set_;
};

struct SetExifWizard {
    explicit SetExifWizard(SetExifJob& job);
    std::unique_ptr<CWizardSheet> sheet;
    CSetExifValuesDialog* values;
    CSetExifProgressDialog* progress;
    CSetExifFinishDialog* finish;
};
