// The list of full-page print sizes with the user's custom sizes, and the dialog that asks for
// a custom size.

#include "printing/FullPageFormatDlg.h"

#include "core/ProgramHelp.h"
#include "platform/locale/Locale.h"
#include "platform/ui/DialogTemplates.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr int kFitToPageIndex = 5;

const FormatListEntry kBuiltIn[] = {
    {kSizeActual, 0.0f, 0.0f}, {kSize5x35, 5.0f, 3.5f},  {kSize6x4, 6.0f, 4.0f},
    {kSize7x5, 7.0f, 5.0f},    {kSize8x10, 8.0f, 10.0f}, {kSizeFitToPage, 0.0f, 0.0f},
};

std::string EntryText(const FormatListEntry& entry)
{
    if (entry.kind == kSizeActual)
        return PrintString(IDS_SIZE_ACTUAL);
    if (entry.kind == kSizeFitToPage)
        return PrintString(IDS_SIZE_FIT_TO_PAGE);
    return FormatSizeText(entry.height, entry.width);
}

// A value read back from its text with one decimal, as the dialog shows it.
double RoundedToTenth(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return ParseLocaleNumber(text);
}

}  // namespace

std::string FormatSizeText(float height, float width)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.1f\" x %.1f\" (%d x %d mm)", height, width, static_cast<int>(height * 25.4),
                  static_cast<int>(width * 25.4));
    return text;
}

std::vector<FormatListEntry> ParseCustomFormats(const std::string& text)
{
    std::vector<FormatListEntry> entries;
    std::istringstream pieces(text);
    std::string piece;
    while (std::getline(pieces, piece, '|')) {
        std::istringstream numbers(piece);
        std::string first, second;
        numbers >> first >> second;
        const double height = ParseCNumber(first.c_str()), width = ParseCNumber(second.c_str());
        if (height == 0 || width == 0 || !std::isfinite(height) || !std::isfinite(width))
            continue;
        entries.push_back({kSizeCustom, static_cast<float>(width), static_cast<float>(height)});
    }
    return entries;
}

std::string JoinCustomFormats(const std::vector<FormatListEntry>& entries)
{
    std::string text;
    for (const FormatListEntry& entry : entries) {
        if (entry.kind != kSizeCustom)
            continue;
        char piece[128];
        std::snprintf(piece, sizeof piece, "%f %f", entry.height, entry.width);
        if (!text.empty())
            text += '|';
        text += piece;
    }
    return text;
}

// ---- The list ----------------------------------------------------------------------------------

CFullPageFormatDlg::CFullPageFormatDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_FULL_PAGE_FORMATS)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    list_ = qobject_cast<QTreeWidget*>(Item(IDC_FORMAT_LIST));
    askCustomSize = [this](float* width, float* height) { return RunAddDialog(width, height); };
}

bool CFullPageFormatDlg::Create()
{
    if (!list_)
        return false;
    ConnectButtons();
    list_->setColumnCount(1);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setColumnWidth(0, 200);
    QObject::connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
    QObject::connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (item && !updating_)
            OnItemChanged(item);
    });
    for (const FormatListEntry& entry : kBuiltIn)
        AddEntry(entry.kind, entry.height, entry.width);
    FullPageFormat& format = owner_->State().fullPage;
    // A stored index below -1 means nothing: it is taken as none, which chooses fit to page.
    int chosen = format.iLastUsedFormat < 0 ? kFitToPageIndex : format.iLastUsedFormat;
    for (const FormatListEntry& custom : ParseCustomFormats(format.CustomFormats))
        AddEntry(kSizeCustom, custom.height, custom.width);
    // The pass reads the custom sizes by list index: the text keeps only what the list holds.
    SaveCustomFormats();
    chosen = std::min(chosen, EntryCount() - 1);
    Choose(chosen, false);
    ready_ = true;
    return true;
}

bool CFullPageFormatDlg::AddEntry(int kind, float height, float width)
{
    if (height != 0 && width != 0)
        for (const FormatListEntry& entry : entries_)
            if (entry.width == width && entry.height == height) {
                MessageBox(WindowHandle(owner_), PrintString(IDS_SIZE_EXISTS).c_str(),
                           owner_->MessageCaption(IDS_PRINT_ERROR).c_str(), MB_ICONINFORMATION);
                return false;
            }
    const FormatListEntry entry{kind, width, height};
    entries_.push_back(entry);
    updating_ = true;
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(EntryText(entry))));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    list_->addTopLevelItem(item);
    updating_ = false;
    return true;
}

void CFullPageFormatDlg::SetChecks()
{
    updating_ = true;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setCheckState(0, i == current_ ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

void CFullPageFormatDlg::Choose(int index, bool force)
{
    if (entries_.empty())
        return;
    index = std::clamp(index, 0, EntryCount() - 1);
    if (index == current_ && !force)
        return;
    current_ = index;
    SetChecks();
    FullPageFormat& format = owner_->State().fullPage;
    format.nSize = static_cast<std::int8_t>(entries_[static_cast<std::size_t>(index)].kind);
    EnableDlgItem(this, IDC_FORMAT_DELETE, format.nSize == kSizeCustom);
    format.iLastUsedFormat = index;
    owner_->StartLayout();
}

// The check box alone shows the chosen size: a row that is clicked is chosen and not left
// highlighted, and the chosen row cannot be unchecked.
void CFullPageFormatDlg::OnItemChanged(QTreeWidgetItem* item)
{
    if (updating_ || !item)
        return;
    const int index = list_->indexOfTopLevelItem(item);
    if (index < 0)
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (checked && index != current_) {
        Choose(index, false);
    } else if (item->isSelected() || list_->currentItem() == item) {
        Choose(index, false);
        updating_ = true;
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
        updating_ = false;
    } else if (!checked && index == current_) {
        Choose(index, true);
    }
}

bool CFullPageFormatDlg::GetSelectedSize(float* height, float* width) const
{
    if (current_ < 0)
        return false;
    *height = entries_[static_cast<std::size_t>(current_)].height;
    *width = entries_[static_cast<std::size_t>(current_)].width;
    return true;
}

void CFullPageFormatDlg::SelectKind(int kind)
{
    for (int i = EntryCount() - 1; i >= 0; --i)
        if (entries_[static_cast<std::size_t>(i)].kind == kind) {
            Choose(i, true);
            return;
        }
}

void CFullPageFormatDlg::SaveCustomFormats()
{
    owner_->State().fullPage.CustomFormats = JoinCustomFormats(entries_);
}

void CFullPageFormatDlg::DeleteCurrent()
{
    if (current_ < 0 || entries_[static_cast<std::size_t>(current_)].kind != kSizeCustom)
        return;
    const int index = current_;
    entries_.erase(entries_.begin() + index);
    updating_ = true;
    delete list_->takeTopLevelItem(index);
    updating_ = false;
    SaveCustomFormats();
    current_ = -1;
    Choose(std::min(index, EntryCount() - 1), true);
}

bool CFullPageFormatDlg::OnCommand(UINT id)
{
    if (id == IDC_FORMAT_DELETE) {
        DeleteCurrent();
        return true;
    }
    if (id == IDC_FORMAT_ADD) {
        float width = 0, height = 0;
        if (askCustomSize && askCustomSize(&width, &height) && AddEntry(kSizeCustom, height, width))
            SaveCustomFormats();
        return true;
    }
    return DialogBase::OnCommand(id);
}

bool CFullPageFormatDlg::RunAddDialog(float* width, float* height)
{
    CAddCustomFormat dialog(owner_->Request().helpPath, owner_->State().fullPage.iMeasurementUnit, this);
    dialog.isInvalidNumber = [this](const std::string& text) { return owner_->IsInvalidNumberText(text) != 0; };
    dialog.beep = owner_->beep;
    return dialog.DoModal() == IDOK && dialog.GetSize(width, height);
}

void CFullPageFormatDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    QWidget* group = Item(IDC_FORMAT_GROUP);
    QWidget* add = Item(IDC_FORMAT_ADD);
    QWidget* remove = Item(IDC_FORMAT_DELETE);
    if (!group || !add || !remove || !list_)
        return;
    const int w = width(), h = height();
    group->setGeometry(0, 0, w, h);
    add->move(w - 10 - add->width(), h - 10 - add->height());
    remove->move(add->x() - 10 - remove->width(), add->y());
    list_->setGeometry(10, 20, std::max(w - 20, 1), std::max(add->y() - 10 - 20, 1));
    if (current_ >= 0)
        list_->scrollToItem(list_->topLevelItem(current_));
}

// ---- Adding a custom size ----------------------------------------------------------------------

CAddCustomFormat::CAddCustomFormat(const std::string& helpPath, int unit, QWidget* parent)
    : DialogBase(parent), helpPath_(helpPath), startUnit_(unit)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_ADD_CUSTOM_FORMAT)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
        setWindowTitle(QString::fromStdString(dialogTemplate->caption));
    }
    beep = [] { QApplication::beep(); };
    static const ControlHelpTopic kTopics[] = {
        {IDC_CUSTOM_WIDTH, 2104}, {IDC_CUSTOM_HEIGHT, 2105}, {IDC_CUSTOM_UNIT, 2106}};
    ControlHelp(this, kTopics);
}

bool CAddCustomFormat::GetSize(float* outWidth, float* outHeight) const
{
    const double factor = inches ? 1.0 : 0.03937008;
    *outWidth = static_cast<float>(width * factor);
    *outHeight = static_cast<float>(height * factor);
    return added;
}

BOOL CAddCustomFormat::OnInitDialog()
{
    ConnectButtons();
    auto* units = qobject_cast<QComboBox*>(Item(IDC_CUSTOM_UNIT));
    units->addItem(QString::fromStdString(PrintString(IDS_UNIT_INCHES)));
    units->addItem(QString::fromStdString(PrintString(IDS_UNIT_MILLIMETRES)));
    inches = startUnit_ == 0 ? 1 : 0;
    width = height = static_cast<float>(Default());
    ShowValues();
    units->setCurrentIndex(inches ? 0 : 1);
    ApplyUnit(inches, true);
    return TRUE;
}

void CAddCustomFormat::ShowValues()
{
    guard_ = true;
    char text[64];
    std::snprintf(text, sizeof text, "%g", width);
    SetDlgItemText(this, IDC_CUSTOM_WIDTH, text);
    std::snprintf(text, sizeof text, "%g", height);
    SetDlgItemText(this, IDC_CUSTOM_HEIGHT, text);
    guard_ = false;
}

void CAddCustomFormat::ApplyUnit(int inchesNow, bool initial)
{
    char limit[128];
    std::snprintf(limit, sizeof limit, "%s %.2f %s", PrintString(IDS_MAXIMUM).c_str(), inchesNow ? 120.0 : 3048.0, "");
    SetDlgItemText(this, IDC_CUSTOM_WIDTH_LIMIT, limit);
    SetDlgItemText(this, IDC_CUSTOM_HEIGHT_LIMIT, limit);
    if (!initial && inchesNow != inches) {
        const double w = ParseLocaleNumber(GetDlgItemText(this, IDC_CUSTOM_WIDTH));
        const double h = ParseLocaleNumber(GetDlgItemText(this, IDC_CUSTOM_HEIGHT));
        for (int id : {IDC_CUSTOM_WIDTH, IDC_CUSTOM_HEIGHT}) {
            auto* edit = qobject_cast<QLineEdit*>(Item(id));
            edit->setValidator(inchesNow ? nullptr
                                         : new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        }
        if (inchesNow) {
            width = static_cast<float>(std::max(RoundedToTenth(w * 0.03937008), 0.0));
            height = static_cast<float>(std::max(RoundedToTenth(h * 0.03937008), 0.0));
        } else {
            width = static_cast<float>(std::max(std::ceil(w * 25.4), 0.0));
            height = static_cast<float>(std::max(std::ceil(h * 25.4), 0.0));
        }
        inches = inchesNow;
        ShowValues();
    }
    inches = inchesNow;
    if (auto* edit = qobject_cast<QLineEdit*>(Item(IDC_CUSTOM_WIDTH))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void CAddCustomFormat::OnControlNotify(int id, WORD code)
{
    if (id == IDC_CUSTOM_UNIT && code == CBN_SELCHANGE) {
        const int index = qobject_cast<QComboBox*>(Item(IDC_CUSTOM_UNIT))->currentIndex();
        if ((index == 0) != (inches != 0))
            ApplyUnit(index == 0 ? 1 : 0, false);
    } else if ((id == IDC_CUSTOM_WIDTH || id == IDC_CUSTOM_HEIGHT) && code == EN_CHANGE) {
        OnSizeEdit(id);
    }
}

void CAddCustomFormat::OnSizeEdit(int id)
{
    if (guard_)
        return;
    const std::string text = GetDlgItemText(this, id);
    double value = ParseLocaleNumber(text);
    bool corrected = false;
    if (text.empty() || (isInvalidNumber && isInvalidNumber(text)) || value < 0) {
        value = Default();
        corrected = true;
    } else if (value > Largest()) {
        beep();
        value = Largest();
        corrected = true;
    }
    (id == IDC_CUSTOM_WIDTH ? width : height) = static_cast<float>(value);
    if (corrected) {
        ShowValues();
        if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
    }
}

bool CAddCustomFormat::OnCommand(UINT id)
{
    if (id == IDC_CUSTOM_ADD) {
        OnAdd();
        return true;
    }
    return DialogBase::OnCommand(id);
}

void CAddCustomFormat::OnAdd()
{
    double w = ParseLocaleNumber(GetDlgItemText(this, IDC_CUSTOM_WIDTH));
    double h = ParseLocaleNumber(GetDlgItemText(this, IDC_CUSTOM_HEIGHT));
    if (inches) {
        w = RoundedToTenth(w);
        h = RoundedToTenth(h);
    }
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    for (int id : {IDC_CUSTOM_WIDTH, IDC_CUSTOM_HEIGHT}) {
        float& value = id == IDC_CUSTOM_WIDTH ? width : height;
        if (value > 0 && value <= Largest())
            continue;
        MessageBox(WindowHandle(this), PrintString(IDS_BAD_CUSTOM_SIZE).c_str(), PrintString(IDS_PRINT_ERROR).c_str(),
                   MB_ICONINFORMATION);
        value = static_cast<float>(Largest());
        ShowValues();
        if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        return;
    }
    added = true;
    EndDialog(IDOK);
}
