#include "batch/WizardSheet.h"

#include "batch/BatchResources.h"
#include "controls/Labels.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

// ---- The sheet ----

CWizardSheet::CWizardSheet(const char* caption, QWidget* parent, int startPage, const QImage& watermark,
                           const QImage& header)
    : PropertySheet(caption, parent), startPage_(startPage)
{
    SetWizardMode();
    SetWizard97(watermark, header);
    ShowHelpButton();
}

BOOL CWizardSheet::OnInitDialog()
{
    if (ActiveIndex() < 0 && startPage_ > 0 && startPage_ < PageCount())
        SetActivePage(startPage_);
    PropertySheet::OnInitDialog();
    if (contextHelp && !helpTable_.empty())
        ControlHelp(this, helpTable_);
    return TRUE;
}

void CResizePropertySheet::CreateMoreInfoLink(const QRect& rect)
{
    auto* link = new CMyHyperLink(this);
    const std::string text = BatchString(IDS_MORE_INFO);
    link->setText(QString::fromStdString(text));
    link->setAlignment(Qt::AlignHCenter);
    link->setGeometry(rect);
    SetDlgCtrlID(link, 1234);
    link->SetHoverColor(RGB(0, 0, 255));
    link->SetNotifyParent(true);
    link->EnableToolTip(true);
    link->SetToolTipText(text.c_str());
    link->show();
}

LRESULT CResizePropertySheet::WindowProc(Message& message)
{
    if (message.message != WM_MORE_INFO_LINK)
        return CWizardSheet::WindowProc(message);
    const std::string file =
        QCoreApplication::applicationDirPath().toStdString() + "/" + BatchString(IDS_MORE_INFO_FILE);
    if (files::Exists(file))
        shell::ShellOpen(file, "open");
    return 0;
}

// ---- The progress page ----

BatchProgressPage::BatchProgressPage(const char* title, BatchJob& job, const int& autoClose)
    : PropertyPage(title), job_(job), autoClose_(autoClose)
{
}

BOOL BatchProgressPage::OnSetActive()
{
    if (PropertySheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_DISABLEDFINISH);
    PrepareRun();
    if (!started_)
        PostMessage(WindowHandle(this), WM_BATCH_START, 0, 0);
    return TRUE;
}

LRESULT BatchProgressPage::OnMessage(Message& message)
{
    if (message.message != WM_BATCH_START || started_)
        return 0;
    started_ = true;
    running_ = true;
    RunWork();
    running_ = false;
    AfterWork();
    return 0;
}

int BatchProgressPage::Step(void* context)
{
    auto* page = static_cast<BatchProgressPage*>(context);
    PumpDialogMessages(WindowHandle(page));
    return page->cancelled_ ? 0 : 1;
}

void BatchProgressPage::AfterWork()
{
    PropertySheet* sheet = Sheet();
    if (cancelled_ || !sheet)
        return;  // the sheet is ending already
    if (!job_.GetFailures().empty()) {
        sheet->PressButton(PSBTN_NEXT);
        hide();
    } else if (autoClose_) {
        sheet->EndDialog(ID_WIZFINISH);
    } else {
        ShowEndState();
    }
}

void BatchProgressPage::ShowEndState()
{
    PropertySheet* sheet = Sheet();
    sheet->SetWizardButtons(PSWIZB_FINISH);
    sheet->SetFinishText(BatchString(IDS_DONE).c_str());
    sheet->Button(IDCANCEL)->setEnabled(false);
}

int PictureProgress(void* target, int done, int total)
{
    auto* t = static_cast<PictureProgressTarget*>(target);
    if (t->page && !BatchProgressPage::Step(t->page))
        return 0;
    if (t->bar) {
        t->bar->setRange(0, total);
        t->bar->setValue(done);
    }
    return 1;
}

// ---- The finish page ----

BOOL BatchFinishPage::OnSetActive()
{
    PropertySheet* sheet = Sheet();
    sheet->SetWizardButtons(PSWIZB_FINISH);
    sheet->SetFinishText(BatchString(IDS_DONE).c_str());
    sheet->Button(IDCANCEL)->setEnabled(false);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(this, 4251))) {
        for (const std::string& line : job_.GetFailures()) {
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText(QString::fromStdString(line) + QLatin1Char('\n'));
        }
        edit->ensureCursorVisible();
    }
    return TRUE;
}
