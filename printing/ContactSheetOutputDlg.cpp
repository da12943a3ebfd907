// The output tab of contact sheets written as files, and the overwrite question.

#include "printing/ContactSheetOutputDlg.h"

#include "controls/SpinButton.h"
#include "core/PathUtils.h"
#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/PlugInManager.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "writing/EncodeOptions.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kBmpCode = 0x504D42;
constexpr int kLargestOutputSide = 3000;
constexpr int kHistoryBytes = 1024;
const char kPathHistory[] = "ContactSheetFN";
const char kMapHistory[] = "ImageMapFN";
const char kEncodeSettings[] = "EncodeSettings";

struct SpinControl {
    int edit, spin;
};
const SpinControl kSpins[] = {{IDC_OUTPUT_WIDTH, IDC_OUTPUT_WIDTH_SPIN},
                              {IDC_OUTPUT_HEIGHT, IDC_OUTPUT_HEIGHT_SPIN},
                              {IDC_OUTPUT_MARGIN_X, IDC_OUTPUT_MARGIN_X_SPIN},
                              {IDC_OUTPUT_MARGIN_Y, IDC_OUTPUT_MARGIN_Y_SPIN}};

int IntegerOf(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

CContactSheetOutputDlg::CContactSheetOutputDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
    if (std::optional<DialogTemplate> dialogTemplate =
            FindDialogTemplate(PrintingInstance(), IDD_CONTACT_SHEET_OUTPUT)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    for (const SpinControl& control : kSpins) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, control.spin, spin);
        spin->SetRange(100, 0);
        spin->SetBuddy(qobject_cast<QLineEdit*>(Item(control.edit)));
    }
    choosePath = [this](const std::string& filter, const char* extension, const std::string& folder) {
        return RunSaveDialog(filter, extension, folder);
    };
    showEncoderSettings = [this](DWORD formatCode, std::vector<std::uint8_t>& options) {
        PlugInManager* plugIns = owner_->Renderer().plugIns;
        IE_PlugIn* encoder = plugIns ? plugIns->FindEncoderByFormat(formatCode, nullptr) : nullptr;
        return encoder && encoder->ShowEncodeParamsDialog(formatCode, WindowHandle(owner_), options.data()) == 0;
    };
    hide();
}

bool CContactSheetOutputDlg::Create()
{
    if (!owner_ || !Combo(IDC_OUTPUT_PATH))
        return false;
    ConnectButtons();
    for (int id : {IDC_OUTPUT_PATH, IDC_OUTPUT_MAP_PATH}) {
        QComboBox* combo = Combo(id);
        QObject::connect(combo, &QComboBox::editTextChanged, this, [this, id] { OnPathChanged(id); });
        QObject::connect(combo, &QComboBox::activated, this, [this, id] { OnPathChanged(id); });
    }
    if (QComboBox* formats = Combo(IDC_OUTPUT_FORMAT))
        QObject::connect(formats, &QComboBox::activated, this, [this] { OnFormatChanged(); });
    UpdateFromFormat();
    ready_ = true;
    return true;
}

QComboBox* CContactSheetOutputDlg::Combo(int id)
{
    return qobject_cast<QComboBox*>(Item(id));
}

std::string CContactSheetOutputDlg::HistoryKey() const
{
    return owner_->State().settingsKey + "\\OutputContactSheet";
}

void CContactSheetOutputDlg::UpdateFromFormat()
{
    filling_ = true;
    CPrintDlgState& state = owner_->State();
    state.ResetOutputPage();
    const ContactSheetFormat& f = state.contactSheet;
    const std::pair<int, int> numbers[] = {{IDC_OUTPUT_WIDTH, f.siOutputPage.cx},
                                           {IDC_OUTPUT_HEIGHT, f.siOutputPage.cy},
                                           {IDC_OUTPUT_MARGIN_Y, static_cast<int>(f.MarginTop)},
                                           {IDC_OUTPUT_MARGIN_X, static_cast<int>(f.MarginLeft)}};
    for (const auto& [id, value] : numbers)
        SetDlgItemText(this, id, std::to_string(value).c_str());
    FillFormats();
    LoadPaths();
    CheckDlgButton(this, IDC_OUTPUT_IMAGE_MAP, f.fImageMap ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(this, IDC_OUTPUT_MAP_PATH, f.fImageMap != 0);
    EnableDlgItem(this, IDC_OUTPUT_MAP_BROWSE, f.fImageMap != 0);
    filling_ = false;
    OnPathChanged(0);
}

void CContactSheetOutputDlg::FillFormats()
{
    QComboBox* list = Combo(IDC_OUTPUT_FORMAT);
    PlugInManager* plugIns = owner_->Renderer().plugIns;
    if (!list)
        return;
    list->clear();
    if (plugIns) {
        Table<IE_PlugIn> encoders;
        plugIns->GetEncoders(encoders);
        for (std::int32_t i = 0; i < encoders.GetCount(); ++i) {
            IE_PlugIn* encoder = encoders[i];
            if (!encoder->IsEnabled() || !encoder->GetInfo())
                continue;
            int count = 0;
            const IEP_FormatInfoS* formats = encoder->GetFormats(&count);
            for (int f = 0; f < count; ++f) {
                char text[128];
                std::snprintf(text, sizeof text, "%.8s - %.40s", formats[f].shortName, formats[f].longName);
                list->addItem(QString::fromUtf8(text), QVariant::fromValue(static_cast<uint>(formats[f].formatCode)));
            }
        }
    }
    const int chosen = list->findData(QVariant::fromValue(static_cast<uint>(owner_->State().contactSheet.dwFormatID)));
    if (chosen >= 0) {
        list->setCurrentIndex(chosen);
        OnFormatChanged();
    }
}

void CContactSheetOutputDlg::OnFormatChanged()
{
    QComboBox* list = Combo(IDC_OUTPUT_FORMAT);
    if (!list || list->currentIndex() < 0)
        return;
    CPrintDlgState& state = owner_->State();
    const DWORD code = list->currentData().toUInt();
    state.contactSheet.dwFormatID = code;
    PlugInManager* plugIns = owner_->Renderer().plugIns;
    int index = -1;
    IE_PlugIn* encoder = plugIns ? plugIns->FindEncoderByFormat(code, &index) : nullptr;
    std::string extension;
    if (encoder && plugIns->GetEncoderExtension(code, &extension) && !extension.empty()) {
        const std::string path = GetDlgItemText(this, IDC_OUTPUT_PATH).substr(0, 259);
        if (!path.empty()) {
            std::vector<char> changed(path.size() + extension.size() + 2);
            if (ChangeExtension(path.c_str(), UpperCase(extension).c_str(), changed.data())) {
                Combo(IDC_OUTPUT_PATH)->setEditText(QString::fromUtf8(changed.data()));
                state.outputPath = changed.data();
            }
        }
    }
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    EnableDlgItem(this, IDC_OUTPUT_FORMAT_SETTINGS,
                  formats && index >= 0 && index < count && (formats[index].flags & 1));
    state.encodeOptions.clear();
}

// ---- Paths -------------------------------------------------------------------------------------

void CContactSheetOutputDlg::LoadPaths()
{
    CPrintDlgState& state = owner_->State();
    const std::string key = HistoryKey();
    struct History {
        int id;
        const char* value;
        const std::string* last;
        std::string* path;
    };
    const History histories[] = {
        {IDC_OUTPUT_PATH, kPathHistory, &state.contactSheet.strLastOutputFilePath, &state.outputPath},
        {IDC_OUTPUT_MAP_PATH, kMapHistory, &state.contactSheet.strLastOutputImageMap, &state.imageMapPath}};
    for (const History& history : histories) {
        QComboBox* combo = Combo(history.id);
        combo->clear();
        if (!LoadComboHistory(combo, key.c_str(), history.value) || combo->count() == 0) {
            SetDefaultNames();
            return;
        }
        int chosen = 0;
        if (!history.last->empty())
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).toStdString().rfind(*history.last, 0) == 0) {
                    chosen = i;
                    break;
                }
        combo->setCurrentIndex(chosen);
        *history.path = combo->currentText().toStdString();
    }
}

void CContactSheetOutputDlg::SetDefaultNames()
{
    CPrintDlgState& state = owner_->State();
    std::string extension;
    if (PlugInManager* plugIns = owner_->Renderer().plugIns)
        plugIns->GetEncoderExtension(state.contactSheet.dwFormatID, &extension);
    state.outputPath = state.outputFolder + "/" + PrintString(IDS_DEFAULT_SHEET_NAME) + "." + extension;
    state.imageMapPath = state.outputFolder + "/" + PrintString(IDS_DEFAULT_IMAGE_MAP);
    for (const auto& [id, path] : {std::pair<int, const std::string*>{IDC_OUTPUT_PATH, &state.outputPath},
                                   std::pair<int, const std::string*>{IDC_OUTPUT_MAP_PATH, &state.imageMapPath}}) {
        QComboBox* combo = Combo(id);
        combo->clear();
        combo->addItem(QString::fromStdString(*path));
        combo->setCurrentIndex(0);
    }
}

void CContactSheetOutputDlg::OnPathChanged(int id)
{
    if (filling_)
        return;
    CPrintDlgState& state = owner_->State();
    const std::string picture = Combo(IDC_OUTPUT_PATH)->currentText().toStdString();
    const std::string map = Combo(IDC_OUTPUT_MAP_PATH)->currentText().toStdString();
    if (id == IDC_OUTPUT_PATH)
        state.outputPath = picture;
    else if (id == IDC_OUTPUT_MAP_PATH)
        state.imageMapPath = map;
    EnableDlgItem(owner_, IDC_PRINT, !picture.empty() && !map.empty());
}

void CContactSheetOutputDlg::SaveHistory()
{
    const std::string key = HistoryKey();
    SaveComboHistory(Combo(IDC_OUTPUT_PATH), TRUE, 0, kHistoryBytes, key.c_str(), kPathHistory);
    SaveComboHistory(Combo(IDC_OUTPUT_MAP_PATH), TRUE, 0, kHistoryBytes, key.c_str(), kMapHistory);
}

void CContactSheetOutputDlg::SetOutputPath(const std::string& path)
{
    Combo(IDC_OUTPUT_PATH)->setEditText(QString::fromStdString(path));
    owner_->State().outputPath = path;
    SaveHistory();
}

std::string CContactSheetOutputDlg::RunSaveDialog(const std::string& filter, const char* extension,
                                                  const std::string& folder)
{
    QFileDialog dialog(owner_, QString(), QString::fromStdString(folder));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(extension));
    // The filter arrives as title and pattern texts, each ending in a NUL.
    QStringList names;
    std::size_t at = 0;
    while (at < filter.size() && filter[at]) {
        const std::string title = filter.c_str() + at;
        at += title.size() + 1;
        const std::string pattern = at < filter.size() ? filter.c_str() + at : "";
        at += pattern.size() + 1;
        QString patterns = QString::fromStdString(pattern).replace(';', ' ').simplified();
        names << QString::fromStdString(title) + " (" + patterns + ")";
    }
    dialog.setNameFilters(names);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void CContactSheetOutputDlg::OnBrowse(int id)
{
    CPrintDlgState& state = owner_->State();
    const bool map = id == IDC_OUTPUT_MAP_BROWSE;
    std::string filter;
    if (map) {
        filter = std::string("HTML file (*.htm; *.html)") + '\0' + " *.htm;*.html" + '\0' + " All files (*.*)" + '\0' +
                 " *.*" + '\0';
    } else if (PlugInManager* plugIns = owner_->Renderer().plugIns) {
        plugIns->BuildEncoderFilter(&filter, kBmpCode);
    }
    std::string chosen = choosePath(filter, map ? "htm" : "bmp", state.outputFolder);
    if (chosen.empty())
        return;
    // A name typed without extension takes the dialog's default one.
    if (files::FileName(chosen).find('.') == std::string_view::npos)
        chosen += map ? ".htm" : ".bmp";
    const int combo = map ? IDC_OUTPUT_MAP_PATH : IDC_OUTPUT_PATH;
    Combo(combo)->setEditText(QString::fromStdString(chosen));
    (map ? state.imageMapPath : state.outputPath) = chosen;
}

void CContactSheetOutputDlg::OnEncoderSettings()
{
    CPrintDlgState& state = owner_->State();
    PlugInManager* plugIns = owner_->Renderer().plugIns;
    const DWORD code = state.contactSheet.dwFormatID;
    const std::string key = state.settingsKey + "CS";
    if (state.encodeOptions.empty() && plugIns)
        state.encodeOptions = LoadEncodeOptions(*plugIns, key.c_str(), kEncodeSettings, code, HKEY_CURRENT_USER);
    if (!plugIns || !plugIns->FindEncoderByFormat(code, nullptr) || state.encodeOptions.size() < 8)
        return;
    showEncoderSettings(code, state.encodeOptions);
    std::uint32_t flags = 0;
    std::memcpy(&flags, state.encodeOptions.data() + 4, sizeof flags);
    if (flags & 1)
        SaveEncodeOptions(key.c_str(), kEncodeSettings, code, state.encodeOptions, HKEY_CURRENT_USER);
}

// ---- Sizes and margins -------------------------------------------------------------------------

void CContactSheetOutputDlg::SelectAllOf(int id)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void CContactSheetOutputDlg::OnSizeEdit(int id)
{
    SIZE& size = owner_->State().contactSheet.siOutputPage;
    LONG& stored = id == IDC_OUTPUT_WIDTH ? size.cx : size.cy;
    const int value = IntegerOf(GetDlgItemText(this, id));
    if (value >= 1 && value <= kLargestOutputSide) {
        stored = value;
        owner_->StartLayout();
        return;
    }
    owner_->beep();
    filling_ = true;
    SetDlgItemText(this, id, std::to_string(stored).c_str());
    filling_ = false;
    SelectAllOf(id);
}

void CContactSheetOutputDlg::OnMarginEdit(int id)
{
    ContactSheetFormat& f = owner_->State().contactSheet;
    const bool vertical = id == IDC_OUTPUT_MARGIN_Y;
    const std::string text = GetDlgItemText(this, id);
    const int value = IntegerOf(text);
    const LONG half = (vertical ? f.siOutputPage.cy : f.siOutputPage.cx) / 2;
    if (!text.empty() && value >= 0 && value <= half) {
        (vertical ? f.MarginTop : f.MarginLeft) = static_cast<float>(value);
        (vertical ? f.MarginBottom : f.MarginRight) = static_cast<float>(value);
        owner_->StartLayout();
        return;
    }
    owner_->beep();
    filling_ = true;
    SetDlgItemText(this, id, std::to_string(static_cast<int>(vertical ? f.MarginTop : f.MarginLeft)).c_str());
    filling_ = false;
    SelectAllOf(id);
}

void CContactSheetOutputDlg::OnSpin(int spinId, int delta)
{
    for (const SpinControl& control : kSpins) {
        if (control.spin != spinId)
            continue;
        const int value = IntegerOf(GetDlgItemText(this, control.edit)) - delta;
        const bool size = control.edit == IDC_OUTPUT_WIDTH || control.edit == IDC_OUTPUT_HEIGHT;
        if (size && (value < 1 || value > kLargestOutputSide)) {
            owner_->beep();
            return;
        }
        SetDlgItemText(this, control.edit, std::to_string(value).c_str());
    }
}

// ---- Messages ----------------------------------------------------------------------------------

bool CContactSheetOutputDlg::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_OUTPUT_FORMAT_SETTINGS:
        OnEncoderSettings();
        return true;
    case IDC_OUTPUT_BROWSE:
    case IDC_OUTPUT_MAP_BROWSE:
        OnBrowse(static_cast<int>(id));
        return true;
    case IDC_OUTPUT_IMAGE_MAP: {
        std::int32_t& on = owner_->State().contactSheet.fImageMap;
        const bool checked = IsDlgButtonChecked(this, IDC_OUTPUT_IMAGE_MAP) == BST_CHECKED;
        if (checked != (on != 0)) {
            on = checked ? 1 : 0;
            EnableDlgItem(this, IDC_OUTPUT_MAP_PATH, checked);
            EnableDlgItem(this, IDC_OUTPUT_MAP_BROWSE, checked);
        }
        return true;
    }
    default:
        return DialogBase::OnCommand(id);
    }
}

void CContactSheetOutputDlg::OnControlNotify(int id, WORD code)
{
    if (code != EN_CHANGE || filling_)
        return;
    if (id == IDC_OUTPUT_WIDTH || id == IDC_OUTPUT_HEIGHT)
        OnSizeEdit(id);
    else if (id == IDC_OUTPUT_MARGIN_X || id == IDC_OUTPUT_MARGIN_Y)
        OnMarginEdit(id);
}

LRESULT CContactSheetOutputDlg::WindowProc(Message& message)
{
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS) {
            OnSpin(static_cast<int>(notice->hdr.idFrom), notice->iDelta);
            return 1;
        }
    }
    return DialogBase::WindowProc(message);
}

// ---- The overwrite question --------------------------------------------------------------------

COverwriteWarning::COverwriteWarning(QWidget* parent) : DialogBase(parent)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_OVERWRITE_WARNING)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
        setWindowTitle(QString::fromStdString(dialogTemplate->caption));
    }
}

int COverwriteWarning::Ask(const std::string& question)
{
    question_ = question;
    return DoModal();
}

BOOL COverwriteWarning::OnInitDialog()
{
    SetDlgItemText(this, IDC_OVERWRITE_TEXT, question_.c_str());
    return TRUE;
}

bool COverwriteWarning::OnCommand(UINT id)
{
    switch (id) {
    case IDYES:
    case IDNO:
    case IDCANCEL:
    case IDC_YES_TO_ALL:
        EndDialog(static_cast<int>(id));
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}
