#include "platform/stillimage/ScanDialog.h"

#include "platform/stillimage/SaneScanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stillimage {

namespace {

constexpr int kPreviewSide = 240;
constexpr int kMaxPages = 500;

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
    setWindowTitle(QStringLiteral("Scan"));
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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* preview = buttons->addButton(QStringLiteral("Preview"), QDialogButtonBox::ActionRole);
    QPushButton* scan = buttons->addButton(QStringLiteral("Scan"), QDialogButtonBox::ActionRole);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(scan, &QPushButton::clicked, this, [this] { Scan(); });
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

bool ScanDialog::Scan()
{
    if (receiver_) {
        std::vector<SaneFrame> frames;
        const bool scanned = session_.ScanFrames(kMaxPages, &frames);
        handedOver_ += frames.size();
        UpdateButtons();
        if (!frames.empty())
            receiver_(std::move(frames));
        return scanned;
    }
    std::vector<std::vector<std::uint8_t>> pages;
    const bool scanned = session_.ScanPages(kMaxPages, &pages);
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
    const bool scanned = session_.ScanPages(1, &pages);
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
    ok_->setEnabled(!pages_.empty() || handedOver_ > 0);
    count_->setText(QStringLiteral("Pages scanned: %1").arg(pages_.size() + handedOver_));
}

} // namespace stillimage
