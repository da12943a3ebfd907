#include "onlineservices/MyToolBar.h"

#include "platform/ui/Commands.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ToolBarCustomize.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QToolButton>

#include <cmath>

namespace veltora {
namespace {

constexpr std::size_t kTextLimit = 39;

std::string Cut(const std::string& text)
{
    if (text.size() <= kTextLimit)
        return text;
    std::size_t end = kTextLimit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // on a character boundary
    return text.substr(0, end);
}

std::vector<std::string> SplitLines(const char* text, std::size_t parts)
{
    std::vector<std::string> out(parts);
    std::size_t index = 0;
    for (const char* p = text ? text : ""; *p && index < parts; ++p) {
        if (*p == '\n')
            ++index;
        else if (index < parts)
            out[index] += *p;
    }
    return out;
}

void ApplyOptionLetters(const std::string& letters, ToolButtonRecord& record)
{
    for (char letter : letters) {
        switch (letter) {
        case 'H': record.hidden = true; break;
        case 'D': record.style |= kStyleDropDown; break;
        case 'R': record.style |= kStyleCheckGroup; break;
        case 'C': record.style |= kStyleCheck; break;
        case 'G': record.style |= kStyleGroup; break;
        case 'W': record.style |= kStyleWholeDropDown; break;
        case 'L': record.selectiveLabel = true; break;
        case 'N': record.fixed = true; break;
        default: break;
        }
    }
}

} // namespace

ToolButtonRecord ButtonRecordFromString(UINT command, const char* text)
{
    const std::vector<std::string> parts = SplitLines(text, 4);
    ToolButtonRecord record;
    record.command = command;
    record.state = kStateEnabled;
    ApplyOptionLetters(parts[2], record);
    record.tip = Cut(parts[1]);
    std::string label = parts[3].empty() ? parts[1] : parts[3];
    record.label = Cut(label.empty() ? std::string(" ") : label);
    return record;
}

int ButtonWidth(const ToolButtonRecord& record, int textMode, int imageWidth, int labelWidth)
{
    const int plain = imageWidth + 7;
    int width = plain;
    if (textMode == 1 || (textMode == 3 && record.selectiveLabel))
        width = plain + labelWidth + 10;
    else if (textMode == 2)
        width = std::max(plain, labelWidth + 10);
    if (record.style & kStyleDropDown)
        width += 16;
    if (record.style & kStyleWholeDropDown)
        width += 8;
    return width;
}

std::string CustomizeLabel(const ToolButtonRecord& record)
{
    std::string text = record.label.empty() ? record.tip : record.label;
    const std::size_t amp = text.find('&');
    if (amp != std::string::npos)
        text.erase(amp, 1);
    return text;
}

QImage IconInLook(const QImage& icon, IconLook look)
{
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int a = qAlpha(line[x]);
            if (look == IconLook::Disabled) {
                r = g = b = static_cast<int>(std::sqrt((0.299 * r + 0.587 * g + 0.114 * b) / 255.0) * 255.0);
            } else if (look == IconLook::Hot) {
                r = static_cast<int>(std::pow(r / 255.0, 1.4) * 255.0);
                g = static_cast<int>(std::pow(g / 255.0, 1.4) * 255.0);
                b = static_cast<int>(std::pow(b / 255.0, 1.4) * 255.0);
            }
            line[x] = qRgba(r * a / 255, g * a / 255, b * a / 255, a);
        }
    }
    // The values are premultiplied now: say so, without converting again.
    return QImage(out.constBits(), out.width(), out.height(), out.bytesPerLine(), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

} // namespace veltora

using veltora::ToolButtonRecord;

CMyToolBar::CMyToolBar(QWidget* parent) : QToolBar(parent)
{
    // Shift+F10 and the context menu are the bar's: it has no menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) {
        floating_ = floating;
        OnFloatingChanged(floating);
    });
}

BOOL CMyToolBar::Create(QWidget* parent, HINSTANCE instance, UINT resourceId)
{
    if (parent)
        setParent(parent);
    instance_ = instance;
    resourceId_ = resourceId;
    setObjectName(QStringLiteral("toolbar%1").arg(resourceId));
    return FindToolBar(instance, resourceId).count > 0 ? TRUE : FALSE;
}

bool CMyToolBar::LoadButtons()
{
    const ToolBarTable table = FindToolBar(instance_, resourceId_);
    if (!table.count)
        return false;
    records_.clear();
    int image = 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        const UINT id = table.items[i].id;
        ToolButtonRecord record;
        if (id != ID_SEPARATOR) {
            const char* text = FindResourceString(instance_, id);
            record = veltora::ButtonRecordFromString(id, text);
            record.image = image++;
        }
        records_.push_back(record);
    }
    ResetButtons();
    return true;
}

QAction* CMyToolBar::CommandAction(UINT command) const
{
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

QToolButton* CMyToolBar::Button(UINT command) const
{
    QAction* action = CommandAction(command);
    return action && actions().contains(action) ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

void CMyToolBar::ResetButtons()
{
    clear(); // the actions of separators go with it; the commands' own actions are kept below
    for (const ToolButtonRecord& record : records_) {
        if (record.command == ID_SEPARATOR) {
            addSeparator();
            continue;
        }
        QAction*& action = actions_[record.command];
        if (!action) {
            action = new QAction(this);
            const UINT command = record.command;
            connect(action, &QAction::triggered, this, [this, command] {
                if (QWidget* owner = parentWidget())
                    if (auto* target = dynamic_cast<CommandTarget*>(owner))
                        target->OnCommand(command);
            });
        }
        action->setText(QString::fromStdString(record.label));
        action->setToolTip(QString::fromStdString(record.tip));
        action->setCheckable((record.style & veltora::kStyleCheck) != 0);
        if (!record.hidden)
            addAction(action);
    }
    RecomputeSizes();
}

bool CMyToolBar::LabelShown(const ToolButtonRecord& record) const
{
    return textMode_ == 1 || textMode_ == 2 || (textMode_ == 3 && record.selectiveLabel);
}

void CMyToolBar::RecomputeSizes()
{
    const int image = ImageSize();
    const QFontMetrics metrics(font());
    int height = image + 6;
    if (textMode_ == 1 || textMode_ == 3)
        height = std::max(height, metrics.height());
    else if (textMode_ == 2)
        height += metrics.height() + 1;
    setIconSize(QSize(image, image));
    for (const ToolButtonRecord& record : records_) {
        // The button takes its icon from its action whenever the action changes.
        if (QAction* action = CommandAction(record.command))
            action->setIcon(ButtonIcon(record));
        QToolButton* button = Button(record.command);
        if (!button)
            continue;
        const bool label = LabelShown(record);
        button->setToolButtonStyle(!label            ? Qt::ToolButtonIconOnly
                                   : textMode_ == 2 ? Qt::ToolButtonTextUnderIcon
                                                    : Qt::ToolButtonTextBesideIcon);
        const int labelWidth = metrics.horizontalAdvance(QString::fromStdString(record.label));
        button->setFixedSize(veltora::ButtonWidth(record, textMode_, image, labelWidth), height);
    }
}

BOOL CMyToolBar::SetLargeImages(BOOL large)
{
    const BOOL previous = large_ ? TRUE : FALSE;
    if ((large != 0) != large_) {
        large_ = large != 0;
        RecomputeSizes();
    }
    return previous;
}

void CMyToolBar::SetTextMode(int mode)
{
    textMode_ = mode < 0 || mode > 3 ? 0 : mode;
    RecomputeSizes();
}

void CMyToolBar::OnFloatingChanged(bool floating)
{
    if (floating) {
        savedMode_ = textMode_;
        SetTextMode(0);
    } else if (savedMode_ >= 0) {
        SetTextMode(savedMode_);
        savedMode_ = -1;
    }
}

QIcon CMyToolBar::ButtonIcon(const ToolButtonRecord&) const
{
    return QIcon();
}

void CMyToolBar::UpdateCommandStates(CommandTarget* target)
{
    if (!updates_ || !target)
        return;
    for (const auto& [command, action] : actions_) {
        CmdUI ui(command);
        if (!target->OnUpdateCommand(ui))
            ui.Enable(target->HasCommandHandler(command));
        action->setEnabled(ui.IsEnabled());
        if (ui.Check() && action->isCheckable())
            action->setChecked(*ui.Check() != 0);
    }
}

QDialog* CMyToolBar::MakeCustomizeDialog()
{
    QList<QAction*> available;
    for (const ToolButtonRecord& record : records_)
        if (QAction* action = CommandAction(record.command))
            available.push_back(action);
    ToolBarCustomizeRules rules;
    rules.canRemove = [this](QAction* action) {
        for (const ToolButtonRecord& record : records_)
            if (CommandAction(record.command) == action)
                return !record.fixed;
        return true;
    };
    rules.canChange = [this] { return !floating_; };
    rules.reset = [this] { ResetButtons(); };
    rules.label = [this](QAction* action) {
        for (const ToolButtonRecord& record : records_)
            if (CommandAction(record.command) == action)
                return QString::fromStdString(veltora::CustomizeLabel(record));
        return action->text();
    };
    QDialog* dialog = MakeToolBarCustomizeDialog(parentWidget(), this, available, {}, rules);
    connect(dialog, &QDialog::finished, this, [this] { RecomputeSizes(); });
    return dialog;
}

void CMyToolBarEx::BuildPlaceholderLists()
{
    RecomputeSizes();
}

QIcon CMyToolBarEx::ButtonIcon(const ToolButtonRecord& record) const
{
    const auto found = icons_.find(record.command);
    if (found == icons_.end())
        return QIcon();
    const int size = ImageSize();
    // Only a picture of exactly the size is drawn: a scaled one would blur.
    for (const QImage& image : IconGroupImages(Instance(), found->second)) {
        if (image.width() != size || image.height() != size)
            continue;
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(veltora::IconInLook(image, veltora::IconLook::Normal)), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(veltora::IconInLook(image, veltora::IconLook::Hot)), QIcon::Active);
        icon.addPixmap(QPixmap::fromImage(veltora::IconInLook(image, veltora::IconLook::Disabled)), QIcon::Disabled);
        return icon;
    }
    return QIcon();
}
