#include "printlayout/engine/controls/PageWarning.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

CPageWarning::CPageWarning(QWidget* parent) : DialogBase(parent)
{
    setWindowTitle(QStringLiteral("頁面設定不符"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("要加入的頁面與目前專案的紙張大小或方向不同。"), this));
    auto* stop = new QRadioButton(QStringLiteral("不加入頁面"), this);
    continue_ = new QRadioButton(QStringLiteral("仍然加入頁面"), this);
    empty_ = new QRadioButton(QStringLiteral("先清除目前專案，再加入頁面"), this);
    // Emptying the document loses work, so the default keeps it.
    continue_->setChecked(true);
    layout->addWidget(stop);
    layout->addWidget(continue_);
    layout->addWidget(empty_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const auto& [id, text] : {std::pair{IDOK, "確定"}, std::pair{IDCANCEL, "取消"}}) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        SetDlgCtrlID(button, id);
        row->addWidget(button);
    }
    layout->addLayout(row);
}

void CPageWarning::OnOK()
{
    choice_ = empty_->isChecked() ? CHOICE_EMPTY : continue_->isChecked() ? CHOICE_CONTINUE : CHOICE_STOP;
    EndDialog(IDOK);
}

void CPageWarning::OnCancel()
{
    choice_ = CHOICE_STOP;
    EndDialog(IDCANCEL);
}
