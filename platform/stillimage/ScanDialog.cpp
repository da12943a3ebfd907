#include "platform/stillimage/ScanDialog.h"

#include "platform/stillimage/SaneScanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>

namespace stillimage {

namespace {

constexpr int kPreviewSide = 240;
constexpr int kMaxPages = 500;
// How often the dialog looks at a running scan's progress.
constexpr int kProgressPollMs = 50;

QWidget* OptionEditor(const SaneSession::Option& option, QWidget* parent,
                      const std::function<void(const std::string&)>& apply)
{
    if (option.type == SANE_TYPE_BOOL) {
        auto* box = new QCheckBox(parent);
        box->setChecked(option.value == "1");
        QObject::connect(box, &QCheckBox::toggled, parent, [apply](bool on) { apply(on ? "1" : "0"); });
        return box;
    }
    if (!option.choices.empty()) {
        auto* combo = new QComboBox(parent);
        for (const std::string& choice : option.choices)
            combo->addItem(QString::fromStdString(choice));
        combo->setCurrentText(QString::fromStdString(option.value));
        QObject::connect(combo, &QComboBox::currentTextChanged, parent,
                         [apply](const QString& text) { apply(text.toStdString()); });
        return combo;
    }
    if (option.range) {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setDecimals(option.type == SANE_TYPE_FIXED ? 2 : 0);
        spin->setRange(option.minimum, option.maximum);
        spin->setValue(std::strtod(option.value.c_str(), nullptr));
        QObject::connect(spin, &QDoubleSpinBox::editingFinished, parent,
                         [spin, apply] { apply(std::to_string(spin->value())); });
        return spin;
    }
    auto* edit = new QLineEdit(QString::fromStdString(option.value), parent);
    QObject::connect(edit, &QLineEdit::editingFinished, parent, [edit, apply] { apply(edit->text().toStdString()); });
    return edit;
}

ItemPtr PageItem(std::vector<std::uint8_t> png, std::size_t number)
{
    auto item = std::make_shared<Item>();
    item->kind = kItemFile;
    item->name = "Scan " + std::to_string(number);
    item->data = std::move(png);
    return item;
}

} // namespace

ScanDialog::ScanDialog(SaneSession& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setWindowTitle(QString::fromUtf8("掃描"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    formHolder_ = new QWidget(this);
    form_ = new QFormLayout(formHolder_);
    top->addWidget(formHolder_);
    preview_ = new QLabel(this);
    preview_->setFixedSize(kPreviewSide, kPreviewSide);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    top->addWidget(preview_);
    layout->addLayout(top);
    count_ = new QLabel(this);
    layout->addWidget(count_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->hide();
    layout->addWidget(progress_);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    previewButton_ = buttons->addButton(QString::fromUtf8("預覽(&P)"), QDialogButtonBox::ActionRole);
    scan_ = buttons->addButton(QString::fromUtf8("掃描(&S)"), QDialogButtonBox::ActionRole);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    // The program carries no Qt translations: the standard buttons get their words here.
    ok_->setText(QString::fromUtf8("確定"));
    cancel_->setText(QString::fromUtf8("取消"));
    connect(previewButton_, &QPushButton::clicked, this, [this] { Preview(); });
    connect(scan_, &QPushButton::clicked, this, [this] { Scan(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    BuildOptions();
    UpdateButtons();
}

void ScanDialog::BuildOptions()
{
    while (form_->rowCount() > 0)
        form_->removeRow(0);
    for (const SaneSession::Option& option : session_.Options()) {
        const std::string name = option.name;
        // A change may change which options apply: the form is rebuilt after it.
        auto apply = [this, name](const std::string& value) {
            if (SetOption(name, value))
                QMetaObject::invokeMethod(this, [this] { BuildOptions(); }, Qt::QueuedConnection);
        };
        QWidget* editor = OptionEditor(option, formHolder_, apply);
        editor->setObjectName(QString::fromStdString(name));
        form_->addRow(QString::fromStdString(option.title.empty() ? name : option.title), editor);
    }
}

std::vector<std::string> ScanDialog::OptionTitles() const
{
    std::vector<std::string> titles;
    for (int row = 0; row < form_->rowCount(); ++row)
        if (auto* label = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget()))
            titles.push_back(label->text().toStdString());
    return titles;
}

bool ScanDialog::SetOption(const std::string& name, const std::string& value)
{
    return session_.SetOption(name, value);
}

std::string ScanDialog::StatusText() const
{
    return status_->text().toStdString();
}

void ScanDialog::reject()
{
    if (scanning_) {
        session_.Cancel();
        return;
    }
    QDialog::reject();
}

bool ScanDialog::RunScan(const std::function<bool()>& work)
{
    if (scanning_)
        return false;
    scanning_ = true;
    status_->clear();
    progress_->setValue(0);
    progress_->show();
    UpdateButtons();
    std::atomic<bool> done{false};
    bool scanned = false;
    std::thread worker([&] {
        scanned = work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kProgressPollMs);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        progress_->setValue(session_.ScanProgress());
        if (done)
            loop.quit();
    });
    poll.start();
    loop.exec();
    worker.join();
    scanning_ = false;
    progress_->hide();
    const SANE_Status status = session_.LastStatus();
    if (status != SANE_STATUS_GOOD)
        status_->setText(
            QString::fromUtf8("掃描已停止：%1。").arg(QString::fromStdString(SaneSession::StatusText(status))));
    UpdateButtons();
    return scanned;
}

bool ScanDialog::Scan()
{
    if (receiver_) {
        std::vector<SaneFrame> frames;
        const bool scanned = RunScan([&] { return session_.ScanFrames(kMaxPages, &frames); });
        handedOver_ += frames.size();
        UpdateButtons();
        if (!frames.empty())
            receiver_(std::move(frames));
        return scanned;
    }
    std::vector<std::vector<std::uint8_t>> pages;
    const bool scanned = RunScan([&] { return session_.ScanPages(kMaxPages, &pages); });
    for (auto& page : pages)
        pages_.push_back(PageItem(std::move(page), pages_.size() + 1));
    UpdateButtons();
    return scanned;
}

bool ScanDialog::Preview()
{
    // The lowest resolution the scanner offers, then the user's again.
    const std::string resolution = session_.GetOption("resolution");
    std::string lowest;
    for (const SaneSession::Option& option : session_.Options())
        if (option.name == "resolution")
            lowest = option.range ? std::to_string(option.minimum)
                                  : option.choices.empty() ? std::string() : option.choices.front();
    if (!lowest.empty())
        session_.SetOption("resolution", lowest);
    std::vector<std::vector<std::uint8_t>> pages;
    const bool scanned = RunScan([&] { return session_.ScanPages(1, &pages); });
    if (!resolution.empty())
        session_.SetOption("resolution", resolution);
    if (!scanned)
        return false;
    QImage picture;
    picture.loadFromData(pages.front().data(), static_cast<int>(pages.front().size()), "PNG");
    preview_->setPixmap(QPixmap::fromImage(picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio)));
    return !picture.isNull();
}

void ScanDialog::UpdateButtons()
{
    ok_->setEnabled(!scanning_ && (!pages_.empty() || handedOver_ > 0));
    scan_->setEnabled(!scanning_);
    previewButton_->setEnabled(!scanning_);
    formHolder_->setEnabled(!scanning_);
    count_->setText(QString::fromUtf8("已掃描的頁數：%1").arg(pages_.size() + handedOver_));
}

} // namespace stillimage
