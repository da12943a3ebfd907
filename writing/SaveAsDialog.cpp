// The Save As dialog: the file dialog (not the desktop's own, so that the panel fits in) with
// the types of every enabled encoder and the panel of the encoder's Options button and the
// embed-profile box. SaveAsDialogHook is the panel's behaviour, attached to the dialog.

#include "core/PathUtils.h"
#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "writing/SaveAs.h"
#include "writing/SaveFileDialog.h"
#include "writing/WriterSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <vector>

namespace {

const DWORD kPanelHelpIds[] = {IDC_SAVEAS_OPTIONS, 2186, 0, 0};
constexpr const char* kOptionsLabel = "選項(&O)...";
constexpr const char* kEmbedProfileLabel = "在影像中內嵌色彩描述檔(&E)";

struct FilterEntry {
    std::string description;
    std::string pattern; // "*.jpg"
};

// The entries of the encoders' filter text (description and pattern pairs, each ended by a
// zero, the list by an empty text).
std::vector<FilterEntry> ParseFilter(const std::string& filter)
{
    std::vector<FilterEntry> entries;
    std::size_t at = 0;
    while (at < filter.size() && filter[at] != '\0') {
        FilterEntry entry;
        entry.description = filter.c_str() + at;
        at += entry.description.size() + 1;
        if (at >= filter.size())
            break;
        entry.pattern = filter.c_str() + at;
        at += entry.pattern.size() + 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString QtFilter(const FilterEntry& entry)
{
    return QString::fromStdString(entry.description + " (" + entry.pattern + ")");
}

// The extension in a Qt filter's pattern: "jpg" of "JPG - JPEG (*.jpg)".
std::string FilterExtension(const QString& filter)
{
    const int open = filter.lastIndexOf("(*.");
    const int close = filter.lastIndexOf(')');
    return open >= 0 && close > open + 3 ? filter.mid(open + 3, close - open - 3).toStdString() : std::string();
}

// The format's flags from its encoder; 0 without one.
DWORD EncoderFormatFlags(IE_PlugIn* encoder, int index)
{
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    return formats && index >= 0 && index < count ? formats[index].flags : 0;
}

} // namespace

// The panel's behaviour: what the system's dialog hook does for child template 3403.
class SaveAsDialogHook : public QObject {
public:
    SaveAsDialogHook(PlugInManager& manager, SaveAsRequest& request, QFileDialog& dialog)
        : manager_(manager), request_(request), dialog_(dialog)
    {
    }

    void BuildPanel();
    void OnInitDialog();
    void OnTypeChange(const QString& filter);
    void OnOptions();
    void OnEmbedProfile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DWORD CurrentFlags()
    {
        int index = -1;
        IE_PlugIn* encoder = manager_.FindEncoderByFormat(request_.format, &index);
        return EncoderFormatFlags(encoder, index);
    }
    void ShowProfileControls(DWORD flags);

    PlugInManager& manager_;
    SaveAsRequest& request_;
    QFileDialog& dialog_;
    QPushButton* options_ = nullptr;
    QCheckBox* embed_ = nullptr;
    QLineEdit* profileName_ = nullptr;
};

void SaveAsDialogHook::BuildPanel()
{
    auto* panel = new QWidget(&dialog_);
    SetDlgCtrlID(panel, IDD_SAVEAS_PANEL);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    embed_ = new QCheckBox(QString::fromUtf8(kEmbedProfileLabel), panel);
    SetDlgCtrlID(embed_, IDC_SAVEAS_EMBED_PROFILE);
    profileName_ = new QLineEdit(panel);
    profileName_->setReadOnly(true);
    SetDlgCtrlID(profileName_, IDC_SAVEAS_PROFILE_NAME);
    options_ = new QPushButton(QString::fromUtf8(kOptionsLabel), panel);
    SetDlgCtrlID(options_, IDC_SAVEAS_OPTIONS);
    layout->addWidget(embed_);
    layout->addWidget(profileName_, 1);
    layout->addStretch();
    layout->addWidget(options_);
    AddPanelBelowControls(dialog_, panel);
    for (QWidget* control : {static_cast<QWidget*>(options_), static_cast<QWidget*>(embed_),
                             static_cast<QWidget*>(profileName_)})
        control->installEventFilter(this);
    SetDlgCtrlID(dialog_.findChild<QComboBox*>("fileTypeCombo"), IDC_SAVEAS_FILE_TYPE);
    SetDlgCtrlID(dialog_.findChild<QLineEdit*>("fileNameEdit"), IDC_SAVEAS_FILE_NAME);
    QObject::connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
    QObject::connect(embed_, &QCheckBox::clicked, this, [this] { OnEmbedProfile(); });
    QObject::connect(&dialog_, &QFileDialog::filterSelected, this, [this](const QString& f) { OnTypeChange(f); });
}

void SaveAsDialogHook::ShowProfileControls(DWORD flags)
{
    const bool show = (flags & LVX_IEP_KEEPS_PROFILE) && request_.profileText && *request_.profileText;
    embed_->setVisible(show);
    profileName_->setVisible(show);
}

void SaveAsDialogHook::OnInitDialog()
{
    const DWORD flags = CurrentFlags();
    options_->setEnabled((flags & LVX_IEP_HAS_PARAMS) != 0);
    profileName_->setText(QString::fromUtf8(request_.profileText ? request_.profileText : ""));
    embed_->setChecked(request_.embedProfile != 0);
    profileName_->setEnabled(request_.embedProfile != 0);
    ShowProfileControls(flags);
    CenterWindowOverParent(WindowHandle(&dialog_), request_.owner);
}

void SaveAsDialogHook::OnTypeChange(const QString& filter)
{
    const std::string extension = FilterExtension(filter);
    int index = -1;
    IE_PlugIn* encoder = manager_.FindEncoderByExtension(extension.c_str(), &index);
    const DWORD flags = EncoderFormatFlags(encoder, index);
    options_->setEnabled((flags & LVX_IEP_HAS_PARAMS) != 0);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    if (formats && index >= 0 && index < count)
        request_.format = formats[index].formatCode;
    // Settings chosen for the old type mean nothing to the new one.
    request_.optionsBlock.clear();
    dialog_.setDefaultSuffix(QString::fromStdString(extension));
    if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(&dialog_, IDC_SAVEAS_FILE_NAME))) {
        const std::string text = name->text().toStdString();
        std::vector<char> changed(text.size() + extension.size() + 2);
        if (!text.empty() && !extension.empty() && ChangeExtension(text.c_str(), extension.c_str(), changed.data()))
            name->setText(QString::fromUtf8(changed.data()));
    }
    ShowProfileControls(flags);
}

void SaveAsDialogHook::OnOptions()
{
    int index = -1;
    IE_PlugIn* encoder = manager_.FindEncoderByFormat(request_.format, &index);
    if (!(EncoderFormatFlags(encoder, index) & LVX_IEP_HAS_PARAMS))
        return;
    if (request_.optionsBlock.empty())
        request_.optionsBlock = SaveAsStartingOptions(manager_, request_);
    if (request_.optionsBlock.size() < sizeof(IepParamsHead))
        return;
    encoder->ShowEncodeParamsDialog(request_.format, WindowHandle(&dialog_), request_.optionsBlock.data());
    IepParamsHead head{};
    std::memcpy(&head, request_.optionsBlock.data(), sizeof(head));
    if (head.flags & 1)
        SaveEncodeOptions(request_.optionsKey, request_.optionsPrefix, request_.format, request_.optionsBlock,
                          HKEY_CURRENT_USER);
}

void SaveAsDialogHook::OnEmbedProfile()
{
    request_.embedProfile = embed_->isChecked() ? 1 : 0;
    profileName_->setEnabled(request_.embedProfile != 0);
}

bool SaveAsDialogHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && request_.help) {
        request_.help(WindowHandle(watched), 12, kPanelHelpIds);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ShowSaveDialog(PlugInManager& manager, SaveAsRequest& request, std::string* fileTitle)
{
    std::string filter;
    const int selected = manager.BuildEncoderFilter(&filter, request.format);
    const std::vector<FilterEntry> entries = ParseFilter(filter);
    QStringList filters;
    for (const FilterEntry& entry : entries)
        filters << QtFilter(entry);
    const std::string title = request.title ? request.title : WriterString(request.instance, 3412);
    SaveFileDialog dialog(
        manager, [&request] { return request.format; }, WidgetFromHandle(request.owner), QString::fromUtf8(title),
        QString::fromUtf8(request.initialFolder ? request.initialFolder : ""));
    dialog.setNameFilters(filters);
    if (selected >= 0 && selected < filters.size()) {
        dialog.selectNameFilter(filters[selected]);
        dialog.setDefaultSuffix(QString::fromStdString(FilterExtension(filters[selected])));
    }
    if (!request.path.empty())
        dialog.selectFile(QString::fromStdString(request.path));
    SaveAsDialogHook hook(manager, request, dialog);
    hook.BuildPanel();
    hook.OnInitDialog();
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().empty())
        return false;
    request.path = dialog.ChosenPath();
    // A typed extension chose another type than the box: the box's settings are not its.
    if (dialog.ChosenFormat() != request.format)
        request.optionsBlock.clear();
    request.format = dialog.ChosenFormat();
    *fileTitle = std::string(files::FileName(request.path));
    return true;
}
