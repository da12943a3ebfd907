// The header, footer and caption editors of the print dialog's text tab.

#include "printing/HeaderFooterDlg.h"

#include "browser/panes/PropertyPickers.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/SystemLook.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kTypingDelayMs = 500;

const UINT kPrintedTexts[] = {IDS_USE_HEADER_TEXT, IDS_USE_FOOTER_TEXT, IDS_USE_CAPTION_TEXT};
const UINT kAlignmentTexts[] = {IDS_ALIGN_LEFT, IDS_ALIGN_CENTRE, IDS_ALIGN_RIGHT};
// The caption positions of a contact sheet: above the picture, then below it.
const UINT kPositionTexts[] = {13320, 13321, 13322, 13326, 13327, 13328};
const std::int8_t kPositionValues[] = {0, 1, 2, 6, 7, 8};

template <class Format>
PrintTextArea AreaOf(Format& f, int kind)
{
    switch (kind) {
    case CHeaderFooterDlg::kHeader:
        return {&f.strHdrText, &f.fUseHeader, &f.fntHeader, &f.clrHeader,
                &f.hdrAlign,   &f.HeaderNumLines, &f.bHeaderNumLines};
    case CHeaderFooterDlg::kFooter:
        return {&f.strFtrText, &f.fUseFooter, &f.fntFooter, &f.clrFooter,
                &f.ftrAlign,   &f.FooterNumLines, &f.bFooterNumLines};
    default:
        return {&f.strCaptionText, &f.fUseCaption, &f.fntCaption, &f.clrCaption,
                &f.capAlign,       &f.CaptionNumLines, &f.bCaptionNumLines};
    }
}

struct EditorField {
    UINT command;
    UINT text;
    int metadataId;  // 0: always enabled
};

// The photo editor's caption fields: file information, picture metadata and GPS (45056 plus
// the GPS tag).
const EditorField kEditorFields[] = {
    {13026, 35134, 0},     {13027, 35135, 0},     {13028, 35173, 0},     {13029, 35136, 0},
    {13030, 35137, 0},     {13031, 35140, 0},     {13032, 35144, 271},   {13033, 35145, 272},
    {13034, 35146, 315},   {13035, 35167, 270},   {13036, 35141, 36867}, {13037, 35142, 36867},
    {13038, 35148, 33434}, {13039, 35149, 37377}, {13040, 35147, 37510}, {13041, 35150, 37385},
    {13042, 35151, 37378}, {13043, 35152, 37379}, {13044, 35153, 37382}, {13045, 35154, 37383},
    {13046, 35155, 37384}, {13047, 35156, 37386}, {13048, 35157, 33437}, {13049, 35158, 34855},
    {13050, 35159, 45057}, {13051, 35160, 45058}, {13052, 35161, 45059}, {13053, 35162, 45060},
    {13054, 35163, 45062}, {13055, 35164, 45063}, {13056, 35165, 45068}, {13057, 35166, 45069},
};

void SetText(QWidget* dialog, int id, UINT stringId)
{
    SetDlgItemText(dialog, id, PrintString(stringId).c_str());
}

void FillCombo(QWidget* dialog, int id, const UINT* texts, std::size_t count)
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(dialog, id));
    if (!combo)
        return;
    combo->clear();
    for (std::size_t i = 0; i < count; ++i)
        combo->addItem(QString::fromStdString(PrintString(texts[i])));
}

int ComboIndex(QWidget* dialog, int id)
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(dialog, id));
    return combo ? combo->currentIndex() : -1;
}

void SelectCombo(QWidget* dialog, int id, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(dialog, id)))
        combo->setCurrentIndex(index);
}

} // namespace

bool EditorCaptionField(UINT command, UINT* stringId, int* metadataId)
{
    for (const EditorField& field : kEditorFields)
        if (field.command == command) {
            *stringId = field.text;
            *metadataId = field.metadataId;
            return true;
        }
    return false;
}

CHeaderFooterDlg::CHeaderFooterDlg(QWidget* parent) : DialogBase(parent)
{
    setWindowFlags(Qt::Widget);
}

bool CHeaderFooterDlg::Create(int kind, QWidget* parent)
{
    kind_ = kind;
    owner_ = parent ? dynamic_cast<CPrintDlg*>(parent->parentWidget()) : nullptr;
    if (!owner_)
        owner_ = dynamic_cast<CPrintDlg*>(parent);
    if (!owner_)
        return false;
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_HEADER_FOOTER)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    if (!TextEdit())
        return false;
    ConnectButtons();
    if (kind >= kHeader && kind <= kCaption) {
        SetText(this, IDC_TEXT_PRINTED, kPrintedTexts[kind]);
        SetText(this, IDC_TEXT_INSERT, kind == kCaption ? IDS_INSERT_METADATA : IDS_INSERT_PAGE_NUMBER);
    }
    TextEdit()->installEventFilter(this);
    FillCombo(this, IDC_TEXT_ALIGNMENT, kAlignmentTexts, std::size(kAlignmentTexts));
    if (kind == kCaption)
        FillCombo(this, IDC_TEXT_POSITION, kPositionTexts, std::size(kPositionTexts));
    else
        GetDlgItem(this, IDC_TEXT_POSITION)->hide();
    UpdateFromFormat();
    ready_ = true;
    return true;
}

PrintTextArea CHeaderFooterDlg::Area() const
{
    CPrintDlgState& state = owner_->State();
    if (state.mode == 1)
        return AreaOf(state.fullPage, kind_);
    if (state.mode == 2 || state.mode == 3)
        return AreaOf(state.contactSheet, kind_);
    return {};
}

QPlainTextEdit* CHeaderFooterDlg::TextEdit() const
{
    return qobject_cast<QPlainTextEdit*>(GetDlgItem(const_cast<CHeaderFooterDlg*>(this), IDC_TEXT_EDIT));
}

void CHeaderFooterDlg::UpdateFromFormat()
{
    const PrintTextArea area = Area();
    if (!owner_ || !area.text)
        return;
    filling_ = true;
    const int mode = owner_->State().mode;
    TextEdit()->setPlainText(QString::fromStdString(*area.text));
    const bool sheetCaption = kind_ == kCaption && mode != 1;
    if (kind_ == kCaption) {
        GetDlgItem(this, IDC_TEXT_ALIGNMENT)->setVisible(!sheetCaption);
        GetDlgItem(this, IDC_TEXT_POSITION)->setVisible(sheetCaption);
    }
    if (sheetCaption) {
        const auto* at = std::find(std::begin(kPositionValues), std::end(kPositionValues), *area.alignment);
        SelectCombo(this, IDC_TEXT_POSITION, at == std::end(kPositionValues) ? -1 : int(at - kPositionValues));
    } else {
        SelectCombo(this, IDC_TEXT_ALIGNMENT, *area.alignment >= 0 && *area.alignment <= 2 ? *area.alignment : -1);
    }
    SetDlgItemText(this, IDC_TEXT_LINE_COUNT, std::to_string(*area.lineCount).c_str());
    CheckDlgButton(this, IDC_TEXT_FIXED_LINES, *area.fixedLines ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_TEXT_PRINTED, *area.printed ? BST_CHECKED : BST_UNCHECKED);
    ApplyEnabling();
    filling_ = false;
}

void CHeaderFooterDlg::ApplyEnabling()
{
    const bool printed = IsDlgButtonChecked(this, IDC_TEXT_PRINTED) == BST_CHECKED;
    for (int id : {IDC_TEXT_EDIT, IDC_TEXT_INSERT, IDC_TEXT_FONT, IDC_TEXT_ALIGNMENT_LABEL, IDC_TEXT_FIXED_LINES,
                   IDC_TEXT_ALIGNMENT, IDC_TEXT_POSITION})
        EnableDlgItem(this, id, printed);
    EnableDlgItem(this, IDC_TEXT_LINE_COUNT,
                  printed && IsDlgButtonChecked(this, IDC_TEXT_FIXED_LINES) == BST_CHECKED);
}

void CHeaderFooterDlg::Refresh()
{
    if (refreshLayout)
        refreshLayout();
    else if (owner_)
        owner_->StartLayout();
}

// ---- Notifications and commands ----------------------------------------------------------------

bool CHeaderFooterDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_TEXT_PRINTED:
        if (!filling_)
            OnPrinted();
        return true;
    case IDC_TEXT_FIXED_LINES:
        if (!filling_)
            OnFixedLines();
        return true;
    case IDC_TEXT_FONT: OnFont(); return true;
    case IDC_TEXT_INSERT: OnInsert(); return true;
    case ID_INSERT_PAGE_NUMBER: InsertText(PrintString(IDS_PAGE_NUMBER_MACRO)); return true;
    case ID_INSERT_PAGE_COUNT: InsertText(PrintString(IDS_PAGE_COUNT_MACRO)); return true;
    default: break;
    }
    UINT text = 0;
    int metadataId = 0;
    if (EditorCaptionField(id, &text, &metadataId)) {
        InsertText(PrintString(text));
        return true;
    }
    return DialogBase::OnCommand(id);
}

void CHeaderFooterDlg::OnControlNotify(int id, WORD code)
{
    if (filling_ || !owner_)
        return;
    switch (id) {
    case IDC_TEXT_EDIT:
        if (code == EN_CHANGE)
            OnTextChanged();
        break;
    case IDC_TEXT_LINE_COUNT:
        if (code == EN_CHANGE)
            OnLineCount();
        break;
    case IDC_TEXT_ALIGNMENT:
        if (code == CBN_SELCHANGE)
            OnAlignment();
        break;
    case IDC_TEXT_POSITION:
        if (code == CBN_SELCHANGE)
            OnPosition();
        break;
    default: break;
    }
}

void CHeaderFooterDlg::OnPrinted()
{
    const PrintTextArea area = Area();
    if (!area.printed)
        return;
    const bool printed = IsDlgButtonChecked(this, IDC_TEXT_PRINTED) == BST_CHECKED;
    ApplyEnabling();
    *area.printed = printed ? 1 : 0;
    if (printed) {
        QPlainTextEdit* edit = TextEdit();
        edit->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = edit->textCursor();
        cursor.clearSelection();
        edit->setTextCursor(cursor);
    }
    Refresh();
}

// The preview follows the typing half a second after the last key.
void CHeaderFooterDlg::OnTextChanged()
{
    const PrintTextArea area = Area();
    if (!area.text)
        return;
    *area.text = TextEdit()->toPlainText().toStdString();
    typing_.start(kTypingDelayMs, this);
}

void CHeaderFooterDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != typing_.timerId()) {
        DialogBase::timerEvent(event);
        return;
    }
    typing_.stop();
    Refresh();
}

void CHeaderFooterDlg::OnAlignment()
{
    const PrintTextArea area = Area();
    const int index = ComboIndex(this, IDC_TEXT_ALIGNMENT);
    if (!area.alignment || index < 0 || index > 2)
        return;
    // The contact sheet's caption takes its place from the position list.
    if (owner_->State().mode != 1 && kind_ == kCaption)
        return;
    if (*area.alignment == index)
        return;
    *area.alignment = static_cast<std::int8_t>(index);
    Refresh();
}

void CHeaderFooterDlg::OnPosition()
{
    const int index = ComboIndex(this, IDC_TEXT_POSITION);
    if (kind_ != kCaption || index < 0 || index >= static_cast<int>(std::size(kPositionValues)))
        return;
    std::int8_t& capAlign = owner_->State().contactSheet.capAlign;
    if (capAlign == kPositionValues[index])
        return;
    capAlign = kPositionValues[index];
    Refresh();
}

void CHeaderFooterDlg::OnFixedLines()
{
    const PrintTextArea area = Area();
    if (!area.fixedLines)
        return;
    ApplyEnabling();
    *area.fixedLines = IsDlgButtonChecked(this, IDC_TEXT_FIXED_LINES) == BST_CHECKED ? 1 : 0;
    Refresh();
}

// The count is kept as typed; the band's height is limited where it is measured.
void CHeaderFooterDlg::OnLineCount()
{
    const PrintTextArea area = Area();
    if (!area.lineCount)
        return;
    const std::string text = GetDlgItemText(this, IDC_TEXT_LINE_COUNT);
    const long long value = text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
    *area.lineCount = static_cast<std::int32_t>(std::clamp<long long>(value, 0, INT32_MAX));
    Refresh();
}

// ---- Font ------------------------------------------------------------------------------------------

void CHeaderFooterDlg::OnFont()
{
    const PrintTextArea area = Area();
    if (!owner_ || !area.font)
        return;
    LOGFONTA font = *area.font;
    COLORREF colour = *area.colour;
    if (!(chooseFont ? chooseFont(font, colour) : RunFontDialog(font, colour)))
        return;
    *area.font = font;
    *area.colour = colour;
    owner_->State().CreateTextFonts();
    if (!area.text->empty())
        Refresh();
}

// The stored height is in points; the dialog works in the print dialog's screen points too.
bool CHeaderFooterDlg::RunFontDialog(LOGFONTA& font, COLORREF& colour)
{
    const LONG points = font.lfHeight;
    LOGFONTA shown = font;
    shown.lfHeight = 0;
    QFont initial = FontFromLogFont(shown);
    if (points > 0)
        initial.setPointSize(static_cast<int>(points));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner_);
    if (!ok)
        return false;
    const QColor picked = QColorDialog::getColor(ToQColor(colour), owner_);
    LogFontFromFont(chosen, &font);
    font.lfHeight = chosen.pointSize() > 0 ? chosen.pointSize() : points;
    if (picked.isValid())
        colour = ToColorRef(picked);
    return true;
}

// ---- Inserting -------------------------------------------------------------------------------------

void CHeaderFooterDlg::OnInsert()
{
    QMenu menu(this);
    if (kind_ == kCaption && photoEditorMenu) {
        if (!BuildMenuPopup(menu, FindMenu(PrintingInstance(), IDR_EDITOR_CAPTION_FIELDS), 0))
            return;
        // The photo editor has no catalogue: its fields go.
        const QList<QAction*> popups = menu.actions();
        if (popups.size() > 3)
            menu.removeAction(popups[3]);
        for (QAction* popup : menu.actions())
            if (QMenu* sub = popup->menu())
                for (QAction* item : sub->actions()) {
                    UINT text = 0;
                    int metadataId = 0;
                    if (EditorCaptionField(item->data().toUInt(), &text, &metadataId) && metadataId != 0)
                        item->setEnabled(pictureCarries && pictureCarries(metadataId));
                }
    } else if (kind_ == kCaption) {
        std::string placeholders;
        if ((pickProperties ? pickProperties(&placeholders) : RunPropertyPicker(&placeholders)))
            InsertText(placeholders);
        return;
    } else if (!BuildMenuPopup(menu, FindMenu(PrintingInstance(), IDR_TEXT_MACROS), 0)) {
        return;
    }
    if (const UINT command = RunMenu(menu))
        OnCommand(command);
}

UINT CHeaderFooterDlg::RunMenu(QMenu& menu)
{
    QWidget* button = GetDlgItem(this, IDC_TEXT_INSERT);
    const QPoint at = button->mapToGlobal(QPoint(button->width(), button->height()));
    if (runMenu)
        return runMenu(menu, at);
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toUInt() : 0;
}

bool CHeaderFooterDlg::RunPropertyPicker(std::string* placeholders)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(owner_->State().context);
    DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    if (!manager)
        return false;
    CMultiplePropertyPickerDialog picker(context, owner_, 0);
    if (picker.exec() != QDialog::Accepted)
        return false;
    *placeholders = DataManager::CMetadataUtility::FormatFieldList(*manager, picker.Groups(), picker.Tags());
    return true;
}

// At the caret, over the selection, as one step the edit can undo.
void CHeaderFooterDlg::InsertText(const std::string& text)
{
    QPlainTextEdit* edit = TextEdit();
    edit->insertPlainText(QString::fromStdString(text));
    edit->setFocus(Qt::OtherFocusReason);
}

// Ctrl+Shift+P and Ctrl+Shift+N insert the page macros while the text has the focus.
bool CHeaderFooterDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TextEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool chord = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                           (Qt::ControlModifier | Qt::ShiftModifier);
        if (chord && (key->key() == Qt::Key_P || key->key() == Qt::Key_N)) {
            OnCommand(key->key() == Qt::Key_P ? ID_INSERT_PAGE_NUMBER : ID_INSERT_PAGE_COUNT);
            return true;
        }
    }
    return DialogBase::eventFilter(watched, event);
}

// ---- Layout ----------------------------------------------------------------------------------------

void CHeaderFooterDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    LayOut();
}

// Sizes stay; the rows sit on the bottom edge and the text takes what is left above them.
void CHeaderFooterDlg::LayOut()
{
    QWidget* fixed = GetDlgItem(this, IDC_TEXT_FIXED_LINES);
    QWidget* count = GetDlgItem(this, IDC_TEXT_LINE_COUNT);
    QWidget* label = GetDlgItem(this, IDC_TEXT_ALIGNMENT_LABEL);
    QWidget* insert = GetDlgItem(this, IDC_TEXT_INSERT);
    QWidget* font = GetDlgItem(this, IDC_TEXT_FONT);
    QWidget* printed = GetDlgItem(this, IDC_TEXT_PRINTED);
    QWidget* text = GetDlgItem(this, IDC_TEXT_EDIT);
    if (!fixed || !count || !label || !insert || !font || !printed || !text)
        return;
    const int cx = width(), cy = height();
    fixed->move(5, cy - 10 - fixed->height());
    count->move(fixed->x() + fixed->width() + 5, fixed->y());
    label->move(5, fixed->y() - 10 - label->height());
    for (int id : {IDC_TEXT_ALIGNMENT, IDC_TEXT_POSITION})
        if (QWidget* list = GetDlgItem(this, id))
            list->setGeometry(label->x() + label->width() + 5, label->y(), list->width(), label->height());
    insert->move(5, label->y() - 10 - insert->height());
    font->move(cx - 5 - font->width(), insert->y());
    printed->move(5, 5);
    const int top = printed->y() + printed->height() + 5;
    text->setGeometry(5, top, std::max(cx - 10, 1), std::max(insert->y() - 5 - top, 1));
}
