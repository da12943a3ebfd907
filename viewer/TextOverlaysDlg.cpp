#include "viewer/TextOverlays.h"

#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "platform/ui/SystemLook.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog's texts (its template and strings 718-720, 960 and 961).
constexpr char kViewerTitle[] = "檢視視窗之頁首/頁尾";
constexpr char kSlideShowTitle[] = "投影片標題";
const char* const kAlignments[] = {"左", "中央", "右"};
constexpr int kDialogHelp = 11200;

// One part's controls: the switch, alignment, background, colour, template, insert, font.
struct PartControls {
    int enabled, alignLabel, align, background, color, textLabel, text, insert, font;
    const char *enabledText, *alignText, *backgroundText, *colorText, *templateText, *insertText, *fontText;
};
const PartControls kParts[] = {
    {CTextOverlaysDlg::kHeaderEnabled, CTextOverlaysDlg::kHeaderAlignLabel, CTextOverlaysDlg::kHeaderAlign,
     CTextOverlaysDlg::kHeaderBackground, CTextOverlaysDlg::kHeaderColor, CTextOverlaysDlg::kHeaderTextLabel,
     CTextOverlaysDlg::kHeaderText, CTextOverlaysDlg::kHeaderInsert, CTextOverlaysDlg::kHeaderFont, "頁首(&H)",
     "對齊(&A):", "背景(&B):", "色彩(&C)...", "說明模版(&D):", "插入元資料(&M)...", "字型(&O)..."},
    {CTextOverlaysDlg::kFooterEnabled, CTextOverlaysDlg::kFooterAlignLabel, CTextOverlaysDlg::kFooterAlign,
     CTextOverlaysDlg::kFooterBackground, CTextOverlaysDlg::kFooterColor, CTextOverlaysDlg::kFooterTextLabel,
     CTextOverlaysDlg::kFooterText, CTextOverlaysDlg::kFooterInsert, CTextOverlaysDlg::kFooterFont, "頁尾(&F)",
     "對齊(&L):", "背景(&K):", "色彩(&R)...", "說明模版(&E):", "插入元資料(&M)...", "字型(&T)..."},
};

const ControlHelpTopic kControlHelp[] = {
    {3044, 11201}, {3045, 11202}, {3046, 11203}, {3048, 11204}, {3049, 11205}, {3050, 11206},
    {3051, 11207}, {3052, 11202}, {3053, 11203}, {3055, 11204}, {3056, 11205}, {3057, 11206},
};

template <class W> W* Make(QWidget* parent, int id)
{
    auto* control = new W(parent);
    SetDlgCtrlID(control, id);
    return control;
}

template <class W> W* Make(QWidget* parent, int id, const char* text)
{
    auto* control = new W(QString::fromUtf8(text), parent);
    SetDlgCtrlID(control, id);
    return control;
}

} // namespace

CTextOverlaysDlg::CTextOverlaysDlg(int kind, CDataManagerContext* context, QWidget* parent)
    : DialogBase(parent), kind_(kind), context_(context)
{
    BuildControls();
}

void CTextOverlaysDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    for (const PartControls& p : kParts) {
        auto* group = new QGroupBox(this);
        auto* grid = new QGridLayout(group);
        grid->addWidget(Make<QCheckBox>(group, p.enabled, p.enabledText), 0, 0);
        grid->addWidget(Make<QLabel>(group, p.alignLabel, p.alignText), 0, 1);
        grid->addWidget(Make<QComboBox>(group, p.align), 0, 2);
        grid->addWidget(Make<QCheckBox>(group, p.background, p.backgroundText), 0, 3);
        grid->addWidget(Make<QPushButton>(group, p.color, p.colorText), 0, 4);
        grid->addWidget(Make<QLabel>(group, p.textLabel, p.templateText), 1, 0, 1, 5);
        grid->addWidget(Make<QPlainTextEdit>(group, p.text), 2, 0, 1, 5);
        grid->addWidget(Make<QPushButton>(group, p.insert, p.insertText), 3, 3);
        grid->addWidget(Make<QPushButton>(group, p.font, p.fontText), 3, 4);
        layout->addWidget(group);
        for (int id : {p.enabled, p.background})
            connect(static_cast<QCheckBox*>(Item(id)), &QCheckBox::clicked, this, [this] {
                ReadControls();
                ApplyEnableRules();
            });
        const bool header = p.enabled == kHeaderEnabled;
        connect(static_cast<QPushButton*>(Item(p.font)), &QPushButton::clicked, this, [this, header] {
            TextOverlayPart& part = header ? settings_.header : settings_.footer;
            ChooseFont(&part.font, &part.textColor);
        });
        connect(static_cast<QPushButton*>(Item(p.color)), &QPushButton::clicked, this, [this, header] {
            ChooseColor(&(header ? settings_.header : settings_.footer).backColor);
        });
        const int edit = p.text;
        connect(static_cast<QPushButton*>(Item(p.insert)), &QPushButton::clicked, this,
                [this, edit] { InsertFields(edit); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Make<QPushButton>(this, IDOK, "確定"));
    buttons->addWidget(Make<QPushButton>(this, IDCANCEL, "取消"));
    auto* help = Make<QPushButton>(this, kHelpButton, "說明");
    ConnectHelpButton(help, kDialogHelp);
    ControlHelp(this, kControlHelp);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    static_cast<QPushButton*>(Item(IDOK))->setDefault(true);
}

BOOL CTextOverlaysDlg::OnInitDialog()
{
    settings_.Load(kOptionsKeyPath, kind_);
    for (const PartControls& p : kParts) {
        auto* combo = static_cast<QComboBox*>(Item(p.align));
        combo->clear();
        for (const char* alignment : kAlignments)
            combo->addItem(QString::fromUtf8(alignment));
    }
    WriteControls();
    setWindowTitle(QString::fromUtf8(kind_ == kViewerCaption ? kViewerTitle : kSlideShowTitle));
    ApplyEnableRules();
    return TRUE;
}

void CTextOverlaysDlg::WriteControls()
{
    for (const PartControls& p : kParts) {
        const TextOverlayPart& part = p.enabled == kHeaderEnabled ? settings_.header : settings_.footer;
        CheckDlgButton(this, p.enabled, part.enabled ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(this, p.background, part.showBackground ? BST_CHECKED : BST_UNCHECKED);
        static_cast<QComboBox*>(Item(p.align))->setCurrentIndex(std::clamp(part.horzPos, 0, 2));
        static_cast<QPlainTextEdit*>(Item(p.text))->setPlainText(QString::fromUtf8(part.text.c_str()));
    }
}

void CTextOverlaysDlg::ReadControls()
{
    for (const PartControls& p : kParts) {
        TextOverlayPart& part = p.enabled == kHeaderEnabled ? settings_.header : settings_.footer;
        part.enabled = IsDlgButtonChecked(this, p.enabled) == BST_CHECKED ? 1 : 0;
        part.showBackground = IsDlgButtonChecked(this, p.background) == BST_CHECKED ? 1 : 0;
        part.horzPos = static_cast<QComboBox*>(Item(p.align))->currentIndex();
        part.text = static_cast<QPlainTextEdit*>(Item(p.text))->toPlainText().toStdString();
    }
}

void CTextOverlaysDlg::ApplyEnableRules()
{
    for (const PartControls& p : kParts) {
        const TextOverlayPart& part = p.enabled == kHeaderEnabled ? settings_.header : settings_.footer;
        for (int id : {p.alignLabel, p.align, p.background, p.textLabel, p.text, p.insert, p.font})
            EnableDlgItem(this, id, part.enabled != 0);
        EnableDlgItem(this, p.color, part.enabled && part.showBackground);
    }
}

void CTextOverlaysDlg::OnOK()
{
    ReadControls();
    DialogBase::OnOK();
    settings_.Save(kOptionsKeyPath, kind_);
}

bool CTextOverlaysDlg::ChooseFont(QFont* font, COLORREF* color)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, *font, this);
    if (!ok)
        return false;
    // Qt's font dialog has no colour: the text colour is chosen right after it.
    const QColor colour = QColorDialog::getColor(ToQColor(*color), this);
    *font = chosen;
    if (colour.isValid())
        *color = ToColorRef(colour);
    return true;
}

bool CTextOverlaysDlg::ChooseColor(COLORREF* color)
{
    const QColor colour = QColorDialog::getColor(ToQColor(*color), this);
    if (!colour.isValid())
        return false;
    *color = ToColorRef(colour);
    return true;
}

bool CTextOverlaysDlg::PickFields(std::string* placeholders)
{
    return fieldPicker_ && fieldPicker_(this, placeholders);
}

void CTextOverlaysDlg::InsertFields(int editId)
{
    std::string placeholders;
    if (!PickFields(&placeholders))
        return;
    auto* edit = static_cast<QPlainTextEdit*>(Item(editId));
    edit->textCursor().insertText(QString::fromUtf8(placeholders.c_str()));
    edit->setFocus();
}
