// The last pages: the summary of the choices, the progress of the two passes, and the finish
// page with the result and the offer to empty the source.

#include "discs/wizard/pages/BurnPages.h"

#include "controls/SmallControls.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/BurnWizardSheet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

QFont BurnTitleFont();
void SetUpAnimation(CEZSnakeCtrl* animation);

namespace {

enum : UINT_PTR { kProgressAnimationTimer = 92 };

QString EndPageText(UINT id)
{
    return QString::fromUtf8(BurnWizardString(id));
}

template <class T> T* WithEndPageId(int id, T* control)
{
    SetDlgCtrlID(control, id);
    return control;
}

QLabel* EndPageLabel(int id)
{
    auto* label = WithEndPageId(id, new QLabel);
    label->setWordWrap(true);
    return label;
}

void CaretToEnd(QTextEdit* edit)
{
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}

} // namespace

// ---- Summary

CBurnSummaryPage::CBurnSummaryPage()
{
    SetHeader(BurnWizardString(IDS_BURN_SUMMARY_TITLE), BurnWizardString(IDS_BURN_SUMMARY_SUBTITLE));
    auto* layout = new QVBoxLayout(this);
    summary = WithEndPageId(3387, new QTextEdit);
    summary->setReadOnly(true);
    summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note = EndPageLabel(3388);
    layout->addWidget(summary, 1);
    layout->addWidget(note);
}

BOOL CBurnSummaryPage::OnSetActive()
{
    PostButtons(PSWIZB_BACK | PSWIZB_NEXT);
    CBurnWizardSheet* sheet = Wizard();
    note->setText(sheet->IsAlbumDisc() ? QString() : EndPageText(IDS_BURN_NAME_COLLISIONS));
    QString text = QString::fromStdString(sheet->BuildSummaryText());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    summary->setPlainText(text);
    CaretToEnd(summary);
    return TRUE;
}

// ---- Progress

CBurnProgressPage::CBurnProgressPage()
{
    SetHeader(BurnWizardString(IDS_BURN_PROGRESS_TITLE), BurnWizardString(IDS_BURN_PROGRESS_SUBTITLE));
    auto* layout = new QVBoxLayout(this);
    auto* preparing = new QGroupBox(QString::fromUtf8("準備和完成"));
    auto* preparingLayout = new QVBoxLayout(preparing);
    animation = WithEndPageId(3737, new CEZSnakeCtrl);
    statusLabel = EndPageLabel(3279);
    preparingLayout->addWidget(statusLabel);
    preparingLayout->addWidget(animation);
    auto* burning = new QGroupBox(QString::fromUtf8("圖像和燒錄"));
    auto* burningLayout = new QVBoxLayout(burning);
    progressLabel = EndPageLabel(3515);
    timeLabel = EndPageLabel(3074);
    timeLabel->setAlignment(Qt::AlignRight);
    bar = WithEndPageId(3070, new QProgressBar);
    burningLayout->addWidget(progressLabel);
    burningLayout->addWidget(bar);
    burningLayout->addWidget(timeLabel);
    note = EndPageLabel(3286);
    layout->addWidget(preparing);
    layout->addWidget(burning);
    layout->addWidget(note);
    layout->addStretch(1);
    SetUpAnimation(animation);
    animation->hide();
}

BOOL CBurnProgressPage::OnSetActive()
{
    PostButtons(0);
    animation->hide();
    bar->setRange(0, 100);
    bar->setValue(0);
    SetProgressLabel({});
    timeLabel->clear();
    Wizard()->StartImageThread();
    return TRUE;
}

bool CBurnProgressPage::OnQueryCancel()
{
    note->setText(EndPageText(IDS_BURN_WAIT_TO_STOP));
    cancelRequested = 1;
    Wizard()->CancelBurning();
    return false;
}

void CBurnProgressPage::ShowStatus(const std::string& text)
{
    status = text;
    statusLabel->setText(QString::fromStdString(text));
}

void CBurnProgressPage::SetProgressLabel(const std::string& text)
{
    progressLabel->setText(QString::fromStdString(text));
}

void CBurnProgressPage::OnProgress(WPARAM percentage, LPARAM remaining)
{
    position = percentage;
    remainingMs = remaining;
    bar->setValue(static_cast<int>(std::min<WPARAM>(percentage, 100)));
    timeLabel->setText(QString::fromStdString(RemainingTimeText(remaining)));
}

void CBurnProgressPage::Finalising()
{
    ShowStatus(BurnWizardString(IDS_BURN_FINALISING));
    SetProgressLabel({});
    timeLabel->clear();
}

void CBurnProgressPage::StartAnimation(bool reset)
{
    if (reset)
        animation->Reset();
    animation->show();
    SetTimer(WindowHandle(this), kProgressAnimationTimer, 10);
    update();
}

void CBurnProgressPage::StopAnimation()
{
    KillTimer(WindowHandle(this), kProgressAnimationTimer);
    animation->hide();
    animation->Reset();
}

LRESULT CBurnProgressPage::OnMessage(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kProgressAnimationTimer) {
        animation->show();
        animation->Step();
    }
    return 0;
}

// ---- Finish

CBurnFinishPage::CBurnFinishPage()
{
    auto* layout = new QVBoxLayout(this);
    title = EndPageLabel(3118);
    title->setText(QString::fromUtf8("完成建立光碟精靈"));
    title->setFont(BurnTitleFont());
    resultText = EndPageLabel(3080);
    emptyCategory = WithEndPageId(3727, new QCheckBox(QString::fromUtf8("清空燒錄光碟類別目錄(&E)")));
    emptyBasket = WithEndPageId(3479, new QCheckBox(QString::fromUtf8("清空選圖櫃(&E)")));
    layout->addWidget(title);
    layout->addWidget(resultText);
    layout->addWidget(emptyCategory);
    layout->addWidget(emptyBasket);
    layout->addStretch(1);
    emptyCategory->hide();
    emptyBasket->hide();
    resultText->setText(EndPageText(IDS_BURN_DISC_MADE));
}

void CBurnFinishPage::SetResult(int value)
{
    result = value;
    resultSet = true;
    if (value == 1)
        resultText->setText(EndPageText(IDS_BURN_BURN_ERROR));
    else if (value == 2)
        resultText->setText(EndPageText(IDS_BURN_STOPPED));
    if (value != 0) {
        emptyCategory->hide();
        emptyBasket->hide();
    }
}

BOOL CBurnFinishPage::OnSetActive()
{
    CBurnWizardSheet* sheet = Wizard();
    sheet->CancelToClose();
    PostButtons(PSWIZB_FINISH);
    if (result == 0 && !sheet->IsAlbumDisc()) {
        if (sheet->IsBurnCategorySource())
            emptyCategory->show();
        else if (sheet->IsBasketSource())
            emptyBasket->show();
    }
    return TRUE;
}

BOOL CBurnFinishPage::OnWizardFinish()
{
    CBurnWizardSheet* sheet = Wizard();
    sheet->SaveOptions();
    if (result == 0) {
        if (sheet->IsBurnCategorySource() && emptyCategory->isChecked())
            sheet->EmptyBurnCategory();
        else if (sheet->IsBasketSource() && emptyBasket->isChecked())
            sheet->ClearImageBasket();
    }
    sheet->StartCleanupThread();
    return TRUE;
}
