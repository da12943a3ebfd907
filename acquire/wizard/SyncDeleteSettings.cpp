#include "acquire/wizard/SyncDeleteSettings.h"

#include "core/ProgramHelp.h"
#include "platform/ui/Window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr int kSyncDeleteHelpTopic = 14510;

QString DeleteText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QLineEdit* NumberEdit(int id)
{
    auto* edit = WithId(new QLineEdit, id);
    edit->setValidator(new QIntValidator(0, INT_MAX, edit));
    return edit;
}

int Checked(const std::vector<QRadioButton*>& group)
{
    for (std::size_t i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return static_cast<int>(i);
    return 0;
}

void Check(const std::vector<QRadioButton*>& group, int value)
{
    if (value >= 0 && static_cast<std::size_t>(value) < group.size())
        group[static_cast<std::size_t>(value)]->setChecked(true);
}

} // namespace

CAcquireSyncDeleteSettings::CAcquireSyncDeleteSettings(SyncDeviceSettings* settings, QWidget* parent)
    : DialogBase(parent), settings_(settings)
{
    setWindowTitle(DeleteText("裝置儲存選項"));
    auto* layout = new QVBoxLayout(this);
    const std::pair<int, const char*> options[] = {{IDC_SYNC_KEEP, "不要刪除檔案(&N)"},
                                                   {IDC_SYNC_CHOOSE, "讓我選擇要刪除的檔案(&L)"},
                                                   {IDC_SYNC_DELETE_ALL, "複製之後刪除全部檔案(&A)"},
                                                   {IDC_SYNC_AUTOMATIC, "自動刪除檔案(&U)"}};
    for (const auto& [id, text] : options) {
        options_.push_back(WithId(new QRadioButton(DeleteText(text)), id));
        layout->addWidget(options_.back());
        QObject::connect(options_.back(), &QRadioButton::clicked, this, [this] { UpdateAutomaticControls(); });
    }
    auto* grid = new QGridLayout;
    grid->setContentsMargins(24, 0, 0, 0);
    rules_ = {WithId(new QRadioButton(DeleteText("釋出")), IDC_SYNC_RULE_PERCENT),
              WithId(new QRadioButton(DeleteText("為")), IDC_SYNC_RULE_ROOM),
              WithId(new QRadioButton(DeleteText("刪除早於")), IDC_SYNC_RULE_AGE)};
    percent_ = NumberEdit(IDC_SYNC_PERCENT);
    pictures_ = NumberEdit(IDC_SYNC_PICTURES);
    age_ = NumberEdit(IDC_SYNC_AGE);
    unit_ = WithId(new QComboBox, IDC_SYNC_AGE_UNIT);
    for (const char* unit : {"天前", "週前", "個月前", "年前"})
        unit_->addItem(DeleteText(unit));
    auto* percentText = WithId(new QLabel(DeleteText("% 的自由空間")), IDC_SYNC_PERCENT_TEXT);
    auto* picturesText = WithId(new QLabel(DeleteText("張新圖片釋出空間")), IDC_SYNC_PICTURES_TEXT);
    grid->addWidget(rules_[0], 0, 0);
    grid->addWidget(percent_, 0, 1);
    grid->addWidget(percentText, 0, 2);
    grid->addWidget(rules_[1], 1, 0);
    grid->addWidget(pictures_, 1, 1);
    grid->addWidget(picturesText, 1, 2);
    grid->addWidget(rules_[2], 2, 0);
    grid->addWidget(age_, 2, 1);
    grid->addWidget(unit_, 2, 2);
    layout->addLayout(grid);
    // The two radio groups share the dialog as parent: each needs its own group.
    auto* optionGroup = new QButtonGroup(this);
    for (QRadioButton* button : options_)
        optionGroup->addButton(button);
    auto* ruleGroup = new QButtonGroup(this);
    for (QRadioButton* button : rules_)
        ruleGroup->addButton(button);
    automatic_ = {rules_[0], rules_[1], rules_[2], percent_, pictures_, age_, unit_, percentText, picturesText};
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Help), IDC_SYNC_HELP);
    QObject::connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
                     [] { OpenProgramHelp(kSyncDeleteHelpTopic); });
    layout->addWidget(buttons);
}

BOOL CAcquireSyncDeleteSettings::OnInitDialog()
{
    Check(options_, settings_->deleteOption);
    Check(rules_, settings_->automaticRule);
    percent_->setText(QString::number(settings_->percentage));
    pictures_->setText(QString::number(settings_->pictureCount));
    age_->setText(QString::number(settings_->age));
    unit_->setCurrentIndex(settings_->ageUnit >= 0 && settings_->ageUnit < 4 ? settings_->ageUnit : 0);
    UpdateAutomaticControls();
    return TRUE;
}

void CAcquireSyncDeleteSettings::UpdateAutomaticControls()
{
    const bool automatic = options_[3]->isChecked();
    for (QWidget* control : automatic_)
        control->setEnabled(automatic);
}

void CAcquireSyncDeleteSettings::OnOK()
{
    // Whole numbers only; the dialog stays on the first edit that holds none.
    int values[3] = {};
    QLineEdit* edits[3] = {percent_, pictures_, age_};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = edits[i]->text().trimmed().toInt(&ok);
        if (!ok) {
            MessageBox(WindowHandle(this), "請輸入一個整數。", windowTitle().toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
            edits[i]->setFocus();
            return;
        }
    }
    settings_->deleteOption = Checked(options_);
    settings_->automaticRule = Checked(rules_);
    settings_->percentage = values[0];
    settings_->pictureCount = values[1];
    settings_->age = values[2];
    settings_->ageUnit = unit_->currentIndex();
    DialogBase::OnOK();
}
