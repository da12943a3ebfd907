#include "photoeditor/color/PaletteEditDlg.h"

#include "core/WindowUtils.h"
#include "imaging/Dib.h"
#include "photoeditor/color/ColorResources.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGridCells = 256;
constexpr char kMessageCaption[] = "QOR Photo Editor";

QColor ToQColor(const RGBQUAD& entry)
{
    return QColor(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// "Description (*.pal)|*.pal|..." as Qt's file dialog filters.
QStringList FilterList()
{
    const QStringList parts = QString::fromStdString(ColorString(IDS_PE_PALETTE_FILTERS)).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            filters << parts[i];
    }
    return filters;
}

bool AskPaletteFile(QWidget* parent, bool save, std::string* path, int* filter)
{
    const QStringList filters = FilterList();
    QFileDialog dialog(parent, save ? QString() : QString::fromStdString(ColorString(IDS_PE_OPEN_PALETTE)));
    dialog.setNameFilters(filters);
    if (*filter >= 1 && *filter <= filters.size())
        dialog.selectNameFilter(filters[*filter - 1]);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix("pal");
    dialog.selectFile(QString::fromStdString(*path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().front().toStdString();
    *filter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

} // namespace

// ---- The grid ------------------------------------------------------------------------------

CPalEditCtrl::CPalEditCtrl(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    askColor_ = [this](COLORREF initial, COLORREF* chosen) {
        if (customColors_) {
            for (int i = 0; i < 16; ++i) {
                const COLORREF c = (*customColors_)[static_cast<std::size_t>(i)];
                QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        }
        QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), this);
        const bool chosenOk = dialog.exec() == QDialog::Accepted;
        if (customColors_) {
            for (int i = 0; i < 16; ++i) {
                const QColor c = QColorDialog::customColor(i);
                (*customColors_)[static_cast<std::size_t>(i)] = RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
            }
        }
        if (!chosenOk)
            return false;
        const QColor color = dialog.selectedColor();
        *chosen = RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue()));
        return true;
    };
}

void CPalEditCtrl::SetFromPicture(const Dib& picture)
{
    const int bits = picture.header ? picture.header->biBitCount : 0;
    const int count = bits == 1 ? 2 : bits == 4 ? 16 : kGridCells;
    std::vector<RGBQUAD> table(static_cast<std::size_t>(count), RGBQUAD{0, 0, 0, 0});
    if (const RGBQUAD* colors = picture.GetColorTable()) {
        const int present = std::min<int>(count, static_cast<int>(GetDibColorCount(picture.header)));
        std::copy(colors, colors + present, table.begin());
    }
    SetColors(table.data(), count);
}

void CPalEditCtrl::SetColors(const RGBQUAD* colors, int count)
{
    count = std::clamp(count, 0, kGridCells);
    colors_.assign(colors, colors + (colors ? count : 0));
    hoverIndex_ = -1;
    update();
}

QRect CPalEditCtrl::CellRect(int index) const
{
    const int w = width(), h = height();
    const int cellW = w / 16 - 2, cellH = h / 16 - 2;
    const int shiftX = ((w % 16) + 2) / 2, shiftY = ((h % 16) + 2) / 2;
    const int row = index / 16, column = index % 16;
    return QRect(shiftX + column * (cellW + 2), shiftY + row * (cellH + 2), cellW, cellH);
}

int CPalEditCtrl::CellAt(const QPoint& point) const
{
    for (int i = 0; i < ColorCount(); ++i) {
        if (CellRect(i).contains(point))
            return i;
    }
    return -1;
}

void CPalEditCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < ColorCount(); ++i) {
        QRect cell = CellRect(i);
        if (i == hoverIndex_) {
            cell.adjust(1, 1, -1, -1);
            painter.setPen(QPen(QColor(0, 0, 255), 3));
        } else {
            painter.setPen(QPen(Qt::black, 1));
        }
        painter.setBrush(ToQColor(colors_[static_cast<std::size_t>(i)]));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void CPalEditCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int index = CellAt(event->position().toPoint());
    if (index < 0 || index == hoverIndex_)
        return;
    hoverIndex_ = index;
    if (hover_)
        hover_(index, ColorOf(colors_[static_cast<std::size_t>(index)]));
    update();
}

void CPalEditCtrl::leaveEvent(QEvent*)
{
    if (hoverIndex_ >= 0) {
        hoverIndex_ = -1;
        update();
    }
}

void CPalEditCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EditCell(CellAt(event->position().toPoint()));
}

void CPalEditCtrl::EditCell(int index)
{
    if (index < 0 || index >= ColorCount() || !askColor_)
        return;
    RGBQUAD& entry = colors_[static_cast<std::size_t>(index)];
    COLORREF chosen = 0;
    if (!askColor_(ColorOf(entry), &chosen))
        return;
    entry = RGBQUAD{GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 0};
    modified = 1;
    update();
}

// ---- The dialog ----------------------------------------------------------------------------

CPaletteEditDlg::CPaletteEditDlg(QWidget* parent, const Dib& picture, std::string settingsPath)
    : DialogBase(parent), picture_(picture), settingsPath_(std::move(settingsPath)), grid_(new CPalEditCtrl)
{
    LoadTemplate(ColorDialogsInstance(), IDD_PE_PALETTE_EDIT);
    ReplaceDlgItem(this, IDC_PE_PAL_GRID, grid_);
    grid_->SetFromPicture(picture_);
    grid_->SetHoverListener([this](int index, COLORREF color) { ShowHover(index, color); });
    askFile_ = [this](bool save, std::string* path, int* filter) { return AskPaletteFile(this, save, path, filter); };
}

BOOL CPaletteEditDlg::OnInitDialog()
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PE_PAL_RECENT));
    LoadComboHistory(combo, settingsPath_.c_str(), "Palettes");
    if (palettePath.empty()) {
        palettePath = baseName + ".pal";
        isNew = 1;
    }
    AddRecent(palettePath);
    PaletteFile file;
    if (palettePath.size() > 1 && file.Load(palettePath) == 0) {
        grid_->SetColors(file.colors.data(), file.colorCount);
        format = file.format;
    }
    return TRUE;
}

void CPaletteEditDlg::AddRecent(const std::string& path)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PE_PAL_RECENT));
    if (combo->count() >= 5)
        combo->removeItem(0);
    // Paths name files exactly: a longer name that merely starts with this one is another file.
    int index = combo->findText(QString::fromStdString(path), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        combo->addItem(QString::fromStdString(path));
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

void CPaletteEditDlg::OnControlNotify(int id, WORD code)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PE_PAL_RECENT));
    if (id != IDC_PE_PAL_RECENT)
        return;
    if (code == CBN_EDITCHANGE) {
        combo->setCurrentIndex(combo->findText(QString::fromStdString(palettePath), Qt::MatchExactly));
    } else if (code == CBN_SELCHANGE) {
        ChooseRecent(combo->currentIndex());
    }
}

void CPaletteEditDlg::ChooseRecent(int index)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PE_PAL_RECENT));
    if (index < 0 || index >= combo->count())
        return;
    const std::string chosen = combo->itemText(index).toStdString();
    if (IsUnsaved() && Message(IDS_PE_SAVE_PALETTE_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SaveAs();
    if (!files::Exists(palettePath)) {
        const int current = combo->findText(QString::fromStdString(palettePath), Qt::MatchExactly);
        if (current >= 0)
            combo->removeItem(current);
    }
    const int entry = combo->findText(QString::fromStdString(chosen), Qt::MatchExactly);
    PaletteFile file;
    if (file.Load(chosen) != 0) {
        Message(IDS_PE_PALETTE_GONE, MB_OK | MB_ICONEXCLAMATION);
        if (entry >= 0)
            combo->removeItem(entry);
        combo->setCurrentIndex(-1);
        if (combo->lineEdit())
            combo->lineEdit()->clear();
        return;
    }
    grid_->SetColors(file.colors.data(), file.colorCount);
    format = file.format;
    palettePath = chosen;
    AddRecent(chosen);
    isNew = 0;
    grid_->modified = 0;
}

bool CPaletteEditDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PE_PAL_BROWSE:
        Browse();
        return true;
    case IDC_PE_PAL_SAVE_AS:
        SaveAs();
        return true;
    case IDC_PE_PAL_RESET:
        ResetToPicture();
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CPaletteEditDlg::Browse()
{
    std::string path = "*.pal";
    int filter = format + 1;
    if (!askFile_ || !askFile_(false, &path, &filter) || path.size() <= 1)
        return;
    PaletteFile file;
    if (file.Load(path) != 0)
        return;
    grid_->SetColors(file.colors.data(), file.colorCount);
    format = file.format;
    palettePath = path;
    AddRecent(path);
}

void CPaletteEditDlg::SaveAs()
{
    const std::size_t slash = palettePath.find_last_of("\\/");
    std::string path = slash == std::string::npos ? palettePath : palettePath.substr(slash + 1);
    int filter = format + 1;
    if (!askFile_ || !askFile_(true, &path, &filter))
        return;
    AddRecent(path);
    format = filter >= 3 || filter < 1 ? PaletteFile::kRiff : filter - 1;
    PaletteFile file;
    const std::vector<RGBQUAD>& colors = grid_->Colors();
    const bool saved = file.Save(path, colors.data(), grid_->ColorCount(), format) == 0;
    if (!saved)
        Message(IDS_PE_PALETTE_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION);
    RemoveMissingEntries(1);
    palettePath = path;
    // A palette that could not be written stays unsaved, so the user is asked again.
    if (saved) {
        isNew = 0;
        grid_->modified = 0;
    }
}

void CPaletteEditDlg::RemoveMissingEntries(int from)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PE_PAL_RECENT));
    for (int i = combo->count() - 1; i >= from; --i) {
        if (!files::Exists(combo->itemText(i).toStdString()))
            combo->removeItem(i);
    }
}

void CPaletteEditDlg::ResetToPicture()
{
    palettePath = baseName + ".pal";
    format = PaletteFile::kRiff;
    grid_->SetFromPicture(picture_);
    isNew = 1;
}

void CPaletteEditDlg::ShowHover(int index, COLORREF color)
{
    char text[128];
    std::snprintf(text, sizeof text, ColorString(IDS_PE_PALETTE_COLOR).c_str(), index, GetRValue(color),
                  GetGValue(color), GetBValue(color));
    SetDlgItemText(this, IDC_PE_PAL_HOVER_TEXT, text);
}

int CPaletteEditDlg::Message(UINT id, UINT type)
{
    return MessageBox(WindowHandle(this), ColorString(id).c_str(), kMessageCaption, type);
}

void CPaletteEditDlg::OnOK()
{
    dither = IsDlgButtonChecked(this, IDC_PE_PAL_DITHER) == BST_CHECKED;
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_PE_PAL_RECENT));
    SaveComboHistory(combo, TRUE, 6, 260, settingsPath_.c_str(), "Palettes");
    DialogBase::OnOK();
}
