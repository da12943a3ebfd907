#include "editing/pages/BubbleTextDlg.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/PageSupport.h"
#include "editing/tools/BubbleTextTool.h"
#include "editing/tools/PickingTools.h"
#include "editing/widgets/AngleControl.h"
#include "editing/widgets/ColorPicker.h"
#include "editing/widgets/FontComboBox.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>

using namespace pagesupport;

namespace {

enum : UINT {
    IDD_BUBBLE_PAGE = 26028,
    IDS_ADD_TEXT = 26651,
    IDS_ADD_TEXT_PRESET_KEY = 26743,
};
enum : int {
    IDC_STYLE = 26414,
    IDC_TEXT = 26741,
    IDC_OPACITY = 26760,
    IDC_FONT = 26751,
    IDC_TEXT_COLOR = 26427,
    IDC_SIZE = 26753,
    IDC_BOLD = 26757,
    IDC_ITALIC = 26749,
    IDC_UNDERLINE = 26755,
    IDC_FILL_COLOR = 26428,
    IDC_BORDER_COLOR = 26426,
    IDC_TAIL_ANGLE = 26743,
    IDC_BORDER = 26745,
    IDC_TAIL = 26455,
};

constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 256;
// A scalable face offers every size in this span.
constexpr int kFirstScalableSize = 4;
constexpr int kLastScalableSize = 127;
constexpr int kFaceNameBytes = 260;
constexpr int kTextBytes = 65535;

const StringResource kStrings[] = {
    {IDS_ADD_TEXT, "添加文字"},
    {IDS_ADD_TEXT_PRESET_KEY, "添加文字 2"},
};

constexpr DWORD kChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kGroup = DWORD{WS_VISIBLE} | BS_GROUPBOX;
const DialogItemResource kItems[] = {
    {"Static", "文字樣式:", -1, 7, 36, 50, 8, WS_VISIBLE},
    {"ComboBox", "", IDC_STYLE, 60, 34, 90, 80, kChild | CBS_DROPDOWNLIST},
    {"Edit", "", IDC_TEXT, 7, 50, 182, 40, kChild | DWORD{WS_BORDER} | DWORD{ES_MULTILINE}},
    {"Static", "不透明度:", -1, 7, 96, 50, 8, WS_VISIBLE},
    {"msctls_trackbar32", "", IDC_OPACITY, 60, 94, 128, 14, kChild},
    {"Button", "字型", -1, 5, 112, 186, 50, kGroup},
    {"ComboBox", "", IDC_FONT, 12, 124, 110, 120, kChild | CBS_DROPDOWNLIST},
    {"ColorPicker", "", IDC_TEXT_COLOR, 128, 124, 30, 13, kChild},
    {"Static", "大小:", -1, 12, 144, 24, 8, WS_VISIBLE},
    {"ComboBoxEx32", "", IDC_SIZE, 38, 142, 40, 120, kChild | CBS_DROPDOWNLIST},
    {"Button", "粗體(&B)", IDC_BOLD, 82, 142, 34, 14, kChild | BS_AUTOCHECKBOX},
    {"Button", "斜體(&I)", IDC_ITALIC, 117, 142, 34, 14, kChild | BS_AUTOCHECKBOX},
    {"Button", "底線(&U)", IDC_UNDERLINE, 152, 142, 34, 14, kChild | BS_AUTOCHECKBOX},
    {"Button", "泡泡", -1, 5, 166, 186, 96, kGroup},
    {"Static", "填充:", -1, 12, 180, 30, 8, WS_VISIBLE},
    {"ColorPicker", "", IDC_FILL_COLOR, 44, 178, 30, 13, kChild},
    {"Static", "邊框:", -1, 90, 180, 30, 8, WS_VISIBLE},
    {"ColorPicker", "", IDC_BORDER_COLOR, 122, 178, 30, 13, kChild},
    {"Static", "根部:", -1, 12, 198, 30, 8, WS_VISIBLE},
    {"Static", "角度:", -1, 12, 208, 30, 8, WS_VISIBLE},
    {"AngleControl", "", IDC_TAIL_ANGLE, 44, 196, 30, 30, kChild},
    {"Static", "厚度:", -1, 90, 200, 30, 8, WS_VISIBLE},
    {"msctls_trackbar32", "", IDC_BORDER, 120, 198, 66, 14, kChild},
    {"Static", "長度:", -1, 90, 222, 30, 8, WS_VISIBLE},
    {"msctls_trackbar32", "", IDC_TAIL, 120, 220, 66, 14, kChild},
};
const DialogResource kPage = {"", 0, 0, 196, 268, DS_SETFONT, "MS Shell Dlg", 8, kItems, std::size(kItems)};

const char* const kStyleNames[] = {"素體文字", "對話泡泡", "思考泡泡"};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        RegisterAngleControlClass();
        RegisterColorPickerClasses();
        HINSTANCE m = RegisterStringTable("LumvexEditingBubbleText", kStrings);
        RegisterDialog(m, IDD_BUBBLE_PAGE, kPage);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { Module(); });

std::string Text(UINT id)
{
    const char* text = FindResourceString(Module(), id);
    return text ? text : "";
}

COLORREF PickerColor(QWidget* page, int id)
{
    QWidget* picker = GetDlgItem(page, id);
    return picker ? static_cast<COLORREF>(SendMessage(WindowHandle(picker), CPK_GETCOLOR, 0, 0)) : 0;
}

void SetPicker(QWidget* page, int id, UINT message, LPARAM value)
{
    if (QWidget* picker = GetDlgItem(page, id))
        SendMessage(WindowHandle(picker), message, 0, value);
}

QSlider* Slider(QWidget* page, int id)
{
    return qobject_cast<QSlider*>(GetDlgItem(page, id));
}

void SetSlider(QWidget* page, int id, int low, int high, int position)
{
    if (QSlider* slider = Slider(page, id)) {
        const QSignalBlocker quiet(slider);
        slider->setRange(low, high);
        slider->setValue(position);
    }
}

std::string ReadString(CommandDocument& document, const char* id, int bytes)
{
    std::string buffer(static_cast<std::size_t>(bytes) + 1, '\0');
    if (!document.GetStringParameter(id, buffer.data(), bytes + 1))
        return {};
    return std::string(buffer.c_str());
}

// At most that many bytes, never ending inside a character.
std::string CutText(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The face's first family beginning with the name, else the family fontconfig puts in its
// place (a system without the face still gets the look it stands for).
void SelectFaceOrSubstitute(CFontComboBox* fonts, const char* name)
{
    if (!fonts || fonts->SelectFace(name) >= 0)
        return;
    fonts->SelectFace(QFontInfo(QFont(QString::fromUtf8(name))).family().toStdString());
}

} // namespace

std::string LanguageCode(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    const QLocale::Territory territory = locale.territory();
    if (language == QLocale::Chinese) {
        switch (territory) {
        case QLocale::Taiwan:
            return "0404";
        case QLocale::HongKong:
            return "0c04";
        case QLocale::Singapore:
            return "1004";
        case QLocale::Macao:
            return "1404";
        default:
            return locale.script() == QLocale::TraditionalChineseScript ? "0404" : "0804";
        }
    }
    struct Known {
        QLocale::Language language;
        const char* code;
    };
    static constexpr Known kKnown[] = {
        {QLocale::Japanese, "0411"}, {QLocale::Korean, "0412"}, {QLocale::English, "0409"},
        {QLocale::German, "0407"},   {QLocale::French, "040c"}, {QLocale::Spanish, "0c0a"},
        {QLocale::Italian, "0410"},
    };
    for (const Known& k : kKnown)
        if (k.language == language)
            return k.code;
    return "0000";
}

CBubbleTextDlg::CBubbleTextDlg() : CTabFilterPage(IDD_BUBBLE_PAGE)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { PushToTool(); });
    for (const int id : {IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE})
        Commands().On(static_cast<UINT>(id), [this] { RestartTimer(); });
}

CBubbleTextDlg::~CBubbleTextDlg()
{
    timer_.stop();
    if (CBubbleTextTool* tool = Tool()) {
        tool->Detach(this);
        host_->RemoveTool();
    }
}

// Asked of the manager each time: it may delete the tool before the page.
CBubbleTextTool* CBubbleTextDlg::Tool() const
{
    return host_ ? dynamic_cast<CBubbleTextTool*>(host_->GetTool()) : nullptr;
}

BOOL CBubbleTextDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(Module(), parent);
}

BOOL CBubbleTextDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    // Kept here, not in the base page: the base's preview keys and accelerators stay off.
    host_ = host;
    info->Flags = 196;
    info->PreviewFlags = 21;
    CopyFilterName(info->Name, Text(IDS_ADD_TEXT));
    return TRUE;
}

int CBubbleTextDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, Text(IDS_ADD_TEXT));
}

int CBubbleTextDlg::GetPresetKey(char* buffer)
{
    return CopyFilterName(buffer, Text(IDS_ADD_TEXT_PRESET_KEY));
}

QComboBox* CBubbleTextDlg::SizeList()
{
    return qobject_cast<QComboBox*>(Item(IDC_SIZE));
}

BOOL CBubbleTextDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (host_) {
        host_->SelectTool(kBubbleTextToolId);
        if (CBubbleTextTool* tool = Tool())
            tool->Attach(this);
    }
    fonts_ = new CFontComboBox;
    ReplaceDlgItem(this, IDC_FONT, fonts_);
    fonts_->FillFonts();
    QObject::connect(fonts_, &QComboBox::activated, this, [this] { FillSizeList(); });
    ChooseDefaultFont();
    fontSize_ = 20;
    FillSizeList();
    if (QWidget* dial = Item(IDC_TAIL_ANGLE))
        SendMessage(WindowHandle(dial), ANG_SETNOTIFYMODE, 0, 1);
    SetSlider(this, IDC_BORDER, 0, kMaxBorder, border_);
    SetPicker(this, IDC_BORDER_COLOR, CPK_SETCOLOR, static_cast<LPARAM>(borderColor_));
    SetPicker(this, IDC_TEXT_COLOR, CPK_SETCOLOR, static_cast<LPARAM>(textColor_));
    SetPicker(this, IDC_FILL_COLOR, CPK_SETCOLOR, static_cast<LPARAM>(bubbleColor_));
    SetSlider(this, IDC_OPACITY, 0, 100, 100);
    if (QSlider* opacity = Slider(this, IDC_OPACITY)) {
        opacity->setTickInterval(5);
        opacity->setTickPosition(QSlider::TicksBelow);
    }
    SetSlider(this, IDC_TAIL, 0, kMaxStem, stem_);
    for (const int id : {IDC_OPACITY, IDC_BORDER, IDC_TAIL})
        if (QSlider* slider = Slider(this, id))
            QObject::connect(slider, &QSlider::valueChanged, this, [this, id](int value) {
                if (id == IDC_TAIL)
                    stem_ = value;
                else if (id == IDC_BORDER)
                    border_ = value;
                RestartTimer();
            });
    if (auto* styles = qobject_cast<QComboBox*>(Item(IDC_STYLE))) {
        for (const char* name : kStyleNames)
            styles->addItem(QString::fromUtf8(name));
        styles->setCurrentIndex(BubbleStyle::kText);
    }
    ApplyStyle();
    PushToTool();
    return TRUE;
}

void CBubbleTextDlg::ChooseDefaultFont()
{
    const std::string code = LanguageCode(locale_);
    if (code == "0404" || code == "0c04" || code == "1004" || code == "1404")
        charSet_ = 136;
    else if (code == "0804")
        charSet_ = 134;
    else if (code == "0411")
        charSet_ = 128;
    SelectFaceOrSubstitute(fonts_, code == "0411" ? "MS Gothic" : "Arial");
}

void CBubbleTextDlg::FillSizeList()
{
    QComboBox* sizes = SizeList();
    if (!sizes)
        return;
    const QSignalBlocker quiet(sizes);
    sizes->clear();
    const QString face = fonts_ ? fonts_->currentText() : QString();
    std::set<int> found;
    if (face.isEmpty() || QFontDatabase::isSmoothlyScalable(face)) {
        for (int size = kFirstScalableSize; size <= kLastScalableSize; ++size)
            found.insert(size);
    } else {
        for (const int size : QFontDatabase::pointSizes(face))
            found.insert(size);
    }
    int selected = 0, index = 0;
    for (const int size : found) {
        sizes->addItem(QString::number(size));
        if (size <= fontSize_)
            selected = index;
        ++index;
    }
    sizes->setCurrentIndex(sizes->count() ? selected : -1);
    ReadSizeSelection();
    RestartTimer();
}

void CBubbleTextDlg::ReadSizeSelection()
{
    QComboBox* sizes = SizeList();
    if (sizes && sizes->currentIndex() >= 0) {
        const int size = std::atoi(sizes->currentText().toUtf8().constData());
        if (size >= kMinFontSize && size <= kMaxFontSize)
            fontSize_ = size;
    }
    RestartTimer();
}

void CBubbleTextDlg::RestartTimer()
{
    if (Tool())
        timer_.start(kPushDelayMs);
}

int CBubbleTextDlg::StyleIndex() const
{
    auto* styles = qobject_cast<QComboBox*>(GetDlgItem(const_cast<CBubbleTextDlg*>(this), IDC_STYLE));
    return styles ? std::max(0, styles->currentIndex()) : 0;
}

int CBubbleTextDlg::Opacity() const
{
    const QSlider* slider = Slider(const_cast<CBubbleTextDlg*>(this), IDC_OPACITY);
    return slider ? slider->value() : 100;
}

BubbleStyle CBubbleTextDlg::CurrentStyle() const
{
    auto* self = const_cast<CBubbleTextDlg*>(this);
    BubbleStyle style;
    style.tailAngle = angle_;
    style.lineWidth = border_;
    style.fontSize = fontSize_;
    style.opacity = Opacity();
    style.style = StyleIndex();
    style.tailLength = stem_;
    style.bold = ButtonChecked(self, IDC_BOLD);
    style.italic = ButtonChecked(self, IDC_ITALIC);
    style.underline = ButtonChecked(self, IDC_UNDERLINE);
    style.charSet = charSet_;
    style.lineColour = borderColor_;
    style.textColour = textColor_;
    style.fillColour = bubbleColor_;
    style.faceName = fonts_ ? fonts_->GetSelectedFace() : std::string();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(self->Item(IDC_TEXT)))
        style.text = edit->toPlainText().toStdString();
    style.rect = rect_;
    return style;
}

void CBubbleTextDlg::PushToTool()
{
    timer_.stop();
    if (CBubbleTextTool* tool = Tool())
        tool->SetTextStyle(std::make_unique<BubbleStyle>(CurrentStyle()));
}

void CBubbleTextDlg::ApplyStyle()
{
    const int style = StyleIndex();
    const bool bubble = style != BubbleStyle::kText;
    SetPicker(this, IDC_FILL_COLOR, CPK_SETENABLED, bubble ? 1 : 0);
    SetPicker(this, IDC_BORDER_COLOR, CPK_SETENABLED, bubble ? 1 : 0);
    for (const int id : {IDC_TAIL_ANGLE, IDC_TAIL, IDC_BORDER})
        EnableDlgItem(this, id, bubble);
    if (QWidget* dial = Item(IDC_TAIL_ANGLE))
        dial->update();
    if (style == BubbleStyle::kThought) {
        // The trail has at most five circles: a longer speech tail becomes the longest trail.
        if (stem_ > kMaxThoughtStem)
            stem_ = kMaxThoughtStem;
        SetSlider(this, IDC_TAIL, 0, kMaxThoughtStem, stem_);
    } else if (bubble) {
        SetSlider(this, IDC_TAIL, 0, kMaxStem, stem_);
    }
    RestartTimer();
}

void CBubbleTextDlg::ReadPickers()
{
    borderColor_ = PickerColor(this, IDC_BORDER_COLOR);
    textColor_ = PickerColor(this, IDC_TEXT_COLOR);
    bubbleColor_ = PickerColor(this, IDC_FILL_COLOR);
}

void CBubbleTextDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_TEXT && code == EN_CHANGE)
        RestartTimer();
    else if (id == IDC_STYLE && code == CBN_SELCHANGE)
        ApplyStyle();
    else if (id == IDC_SIZE && code == CBN_SELCHANGE)
        ReadSizeSelection();
}

LRESULT CBubbleTextDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_CTRL_CHANGED:
        if (message.lParam)
            angle_ = static_cast<int>(*reinterpret_cast<const double*>(message.lParam));
        RestartTimer();
        return 0;
    case CPK_COLORCHANGED:
        ReadPickers();
        RestartTimer();
        return 0;
    default:
        return CTabFilterPage::WindowProc(message);
    }
}

void CBubbleTextDlg::OnSubjectChanged(int code, const void* data)
{
    if (code == 0 && data)
        rect_ = *static_cast<const RECT*>(data);
}

void CBubbleTextDlg::ResetSettings()
{
    if (CBubbleTextTool* tool = Tool())
        tool->AttachView(nullptr);
}

BOOL CBubbleTextDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn, void*,
                                  const RenderOptions*)
{
    if (!source || !source->header || !result)
        return FALSE;
    BubbleStyle style = CurrentStyle();
    if (CBubbleTextTool* tool = Tool())
        style.rect = tool->GetBubbleRect();
    Dib* image = RenderBubble(style, false);
    Dib* mask = RenderBubble(style, true);
    CompositeParams params;
    params.x = style.rect.left;
    params.y = style.rect.top;
    params.mode = 0;
    params.opacity = style.opacity;
    Dib* composed = image && mask ? CompositeDibsIntoNew(source, nullptr, image, mask, params, 0, 0) : nullptr;
    DeleteDib(image);
    DeleteDib(mask);
    if (!composed)
        return FALSE;
    *result = composed;
    return TRUE;
}

// ---- The document -----------------------------------------------------------------------------

void CBubbleTextDlg::WriteSettingsDocument(std::string* out)
{
    const BubbleStyle style = CurrentStyle();
    if (CBubbleTextTool* tool = Tool())
        rect_ = tool->GetBubbleRect();
    CommandDocument document;
    document.CreateCommandDocument("TextTool");
    document.SetIntParameter("Border", border_);
    document.SetIntParameter("FontSize", fontSize_);
    document.SetIntParameter("Angle", angle_);
    document.SetIntParameter("Bold", style.bold);
    document.SetIntParameter("Italics", style.italic);
    document.SetIntParameter("Underline", style.underline);
    document.SetIntParameter("TextStyle", style.style);
    document.SetIntParameter("BorderColor", static_cast<int>(borderColor_));
    document.SetIntParameter("BubbleColor", static_cast<int>(bubbleColor_));
    document.SetIntParameter("TextColor", static_cast<int>(textColor_));
    document.SetIntParameter("Opacity", style.opacity);
    document.SetIntParameter("StemLength", stem_);
    document.SetStringParameter("FontName", style.faceName.c_str());
    document.SetStringParameter("Text", CutText(style.text, kTextBytes).c_str());
    char rect[96];
    std::snprintf(rect, sizeof rect, "%d,%d,%d,%d", static_cast<int>(rect_.left), static_cast<int>(rect_.top),
                  static_cast<int>(rect_.right), static_cast<int>(rect_.bottom));
    document.SetStringParameter("Rect", rect);
    document.Write(*out);
}

void CBubbleTextDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    const int style = std::clamp(ReadInt(document, "TextStyle"), 0, 2);
    // Stored values are held to what the page's controls can show.
    ReadIntInto(document, "Border", border_);
    border_ = std::clamp(border_, 0, static_cast<int>(kMaxBorder));
    ReadIntInto(document, "FontSize", fontSize_);
    fontSize_ = std::clamp(fontSize_, kMinFontSize, kMaxFontSize);
    ReadIntInto(document, "Angle", angle_);
    ReadIntInto(document, "StemLength", stem_);
    stem_ = std::clamp(stem_, 0, style == BubbleStyle::kThought ? static_cast<int>(kMaxThoughtStem)
                                                                : static_cast<int>(kMaxStem));
    const int bold = ReadInt(document, "Bold"), italic = ReadInt(document, "Italics");
    const int underline = ReadInt(document, "Underline"), opacity = ReadInt(document, "Opacity");
    const int borderColor = ReadInt(document, "BorderColor"), textColor = ReadInt(document, "TextColor");
    const int bubbleColor = ReadInt(document, "BubbleColor");
    const std::string face = ReadString(document, "FontName", kFaceNameBytes);
    const std::string text = ReadString(document, "Text", kTextBytes);
    const std::string rect = ReadString(document, "Rect", kFaceNameBytes);
    int l = 0, t = 0, r = 100, b = 100;
    if (rect.empty() || std::sscanf(rect.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) {
        l = t = 0;
        r = b = 100;
    }
    rect_ = RECT{l, t, r, b};
    SetSlider(this, IDC_BORDER, 0, kMaxBorder, border_);
    SetSlider(this, IDC_TAIL, 0, style == BubbleStyle::kThought ? kMaxThoughtStem : kMaxStem, stem_);
    if (QWidget* dial = Item(IDC_TAIL_ANGLE)) {
        double degrees = angle_;
        SendMessage(WindowHandle(dial), ANG_SETDEGREESF, 0, reinterpret_cast<LPARAM>(&degrees));
    }
    CheckButton(this, IDC_BOLD, bold != 0);
    CheckButton(this, IDC_ITALIC, italic != 0);
    CheckButton(this, IDC_UNDERLINE, underline != 0);
    if (auto* styles = qobject_cast<QComboBox*>(Item(IDC_STYLE)))
        styles->setCurrentIndex(style);
    SetSlider(this, IDC_OPACITY, 0, 100, std::clamp(opacity, 0, 100));
    SetPicker(this, IDC_BORDER_COLOR, CPK_SETCOLOR, borderColor);
    SetPicker(this, IDC_TEXT_COLOR, CPK_SETCOLOR, textColor);
    SetPicker(this, IDC_FILL_COLOR, CPK_SETCOLOR, bubbleColor);
    if (fonts_ && !face.empty())
        fonts_->SelectFace(face);
    const int loadedSize = fontSize_;
    FillSizeList();
    if (QComboBox* sizes = SizeList()) {
        const QSignalBlocker quiet(sizes);
        sizes->setCurrentIndex(sizes->findText(QString::number(loadedSize), Qt::MatchExactly));
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Item(IDC_TEXT))) {
        const QSignalBlocker quiet(edit);
        edit->setPlainText(QString::fromStdString(text));
    }
    ReadPickers();
    ApplyStyle();
}

// ---- The sheet --------------------------------------------------------------------------------

CBubbleTextDlgParent::CBubbleTextDlgParent(int pixelFormat) : CTabFilterSheet("Add Text")
{
    if (page_.SupportsPixelFormat(pixelFormat))
        AddPage(&page_);
}
