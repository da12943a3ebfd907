#include "batch/OutputOptions.h"

#include "batch/BatchJob.h"
#include "batch/BatchResources.h"
#include "batch/ConfirmDialog.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Help.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr DWORD kJpegCode = LVX_FORMAT_CODE('J', 'P', 'G', 0);

// Where the file name's extension begins (its last dot), npos when it has none.
std::size_t ExtensionStart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

std::string OutputFileNamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithNameAppendix(const std::string& path, const std::string& appendix)
{
    const std::size_t dot = ExtensionStart(path);
    if (dot == std::string::npos)
        return path + appendix;
    return path.substr(0, dot) + appendix + path.substr(dot);
}

std::string Formatted(UINT id, const std::string& name)
{
    const std::string format = BatchString(id);
    const int length = std::snprintf(nullptr, 0, format.c_str(), name.c_str());
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), name.c_str());
    return text;
}

int Ask(UINT textId, UINT captionId, const std::string& name, HWND parent)
{
    ConfirmRecord record;
    record.Set(Formatted(textId, name), BatchString(captionId), BatchModule());
    RunConfirmDialog(record, parent);
    return record.answer;
}

// The first free name of "<name>_<n><extension>" for n from 2 to 98; empty when all are taken.
} // namespace

std::string FreeRenameCandidate(const std::string& output)
{
    for (int n = 2; n < 99; ++n) {
        const std::string candidate = WithNameAppendix(output, "_" + std::to_string(n));
        if (!files::Exists(candidate))
            return candidate;
    }
    return {};
}

std::string MakeOutputPath(const BatchOutputOptions& options, const std::string& source, const std::string& suffix)
{
    switch (options.FileOutput) {
    case BatchOutputOptions::kRenameBeside:
        return WithNameAppendix(source, "_" + suffix);
    case BatchOutputOptions::kIntoFolder: {
        std::string folder = options.OutputFolder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return (folder == "/" ? folder : folder + "/") + OutputFileNamePart(source);
    }
    default:
        return source;
    }
}

bool CheckExistingOutput(BatchOutputOptions& options, std::string* output, HWND parent)
{
    if (options.OverwriteAllExisting || !files::Exists(*output))
        return true;
    if (options.SkipAllExisting)
        return false;
    switch (options.Overwrite) {
    case BatchOutputOptions::kAsk:
        switch (Ask(IDS_FILE_EXISTS, IDS_OVERWRITE_CAPTION, OutputFileNamePart(*output), parent)) {
        case ConfirmRecord::kYes:
            return true;
        case ConfirmRecord::kYesToAll:
            options.OverwriteAllExisting = 1;
            return true;
        case ConfirmRecord::kNoToAll:
            options.SkipAllExisting = 1;
            return false;
        default:
            return false;
        }
    case BatchOutputOptions::kReplace:
        return true;
    case BatchOutputOptions::kRename: {
        const std::string candidate = FreeRenameCandidate(*output);
        if (candidate.empty())
            return false;
        *output = candidate;
        return true;
    }
    default:
        return false;
    }
}

bool CheckReadOnlySource(BatchOutputOptions& options, const std::string& source, HWND parent, UINT textId,
                         UINT captionId)
{
    files::FileFacts facts;
    if (files::GetFileFacts(source, &facts) != ERROR_SUCCESS || !facts.readOnly)
        return true;
    if (options.SkipAllReadOnly)
        return false;
    if (options.ReplaceAllReadOnly)
        return true;
    switch (Ask(textId, captionId, OutputFileNamePart(source), parent)) {
    case ConfirmRecord::kYes:
        return true;
    case ConfirmRecord::kYesToAll:
        options.ReplaceAllReadOnly = 1;
        return true;
    case ConfirmRecord::kNoToAll:
        options.SkipAllReadOnly = 1;
        return false;
    default:
        return false;
    }
}

std::string MakeOutputFolderAbsolute(const std::string& folder)
{
    if (folder.empty() || folder.front() == '/')
        return folder;
    const std::string absolute = files::AbsolutePath(folder);
    return absolute.empty() ? folder : absolute;
}

// ---- The dialog ----

namespace {

constexpr int kOutputRadios[] = {4464, 4465, 4077};

const ControlHelpTopic kResizeOptionsHelp[] = {{4464, 3551}, {4465, 3552}, {4077, 3553}, {4021, 3554},
                                               {4441, 3555}, {4458, 3556}, {4466, 3557}};

int Checked(QWidget* dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

} // namespace

OutputOptionsDialog::OutputOptionsDialog(BatchJob& job, BatchOutputOptions& options, const std::string& keyPath,
                                         const Variant& variant, QWidget* parent)
    : DialogBase(parent), job_(job), options_(options), keyPath_(keyPath), variant_(variant)
{
    LoadTemplate(BatchModule(), variant.templateId);
    for (int mode = 0; mode < 3; ++mode)
        Commands().On(kOutputRadios[mode], [this, mode] { OnFileOutput(mode); });
    Commands().On(4112, [this] { OnBrowse(); });
    Commands().On(4295, [this] { OnEncoderOptions(); });
    const std::string helpFile = job.HelpFile;
    Commands().On(IDHELP, [helpFile, topic = variant.helpTopic] {
        shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
    });
    ControlHelp(this, variant.controlHelp, 0,
                [helpFile](int topic) { return shell::OpenHelpPage(HelpFolderOf(helpFile), topic); });
    if (!variant.encoderValueStem)
        if (QWidget* button = Item(4295))
            button->hide();
}

QComboBox* OutputOptionsDialog::Folders()
{
    return qobject_cast<QComboBox*>(Item(4482));
}

BOOL OutputOptionsDialog::OnInitDialog()
{
    for (int mode = 0; mode < 3; ++mode)
        CheckButton(this, kOutputRadios[mode], options_.FileOutput == mode);
    CheckButton(this, 4441, options_.SaveLastModified);
    CheckButton(this, 4458, options_.AutoClose);
    CheckButton(this, 4466, options_.SaveAsDefault);
    QComboBox* folders = Folders();
    LoadComboHistory(folders, keyPath_.c_str(), kFolderHistoryValue);
    if (!options_.OutputFolder.empty() && folders->count() == 0)
        folders->addItem(QString::fromStdString(options_.OutputFolder));
    folders->setCurrentIndex(folders->count() > 0 ? 0 : -1);
    if (folders->count() == 0)
        folders->setEditText(QString::fromStdString(options_.OutputFolder));
    auto* overwrite = qobject_cast<QComboBox*>(Item(4021));
    for (UINT id = IDS_OVERWRITE_ASK; id <= IDS_OVERWRITE_RENAME; ++id)
        overwrite->addItem(QString::fromStdString(BatchString(id)));
    overwrite->setCurrentIndex(options_.Overwrite);
    EnableDlgItem(this, 4482, options_.FileOutput == BatchOutputOptions::kIntoFolder);
    EnableDlgItem(this, 4112, options_.FileOutput == BatchOutputOptions::kIntoFolder);
    EnableDlgItem(this, 4021, options_.FileOutput != BatchOutputOptions::kReplaceSource);
    return TRUE;
}

void OutputOptionsDialog::OnFileOutput(int mode)
{
    EnableDlgItem(this, 4021, mode != BatchOutputOptions::kReplaceSource);
    EnableDlgItem(this, 4482, mode == BatchOutputOptions::kIntoFolder);
    EnableDlgItem(this, 4112, mode == BatchOutputOptions::kIntoFolder);
    if (mode == BatchOutputOptions::kIntoFolder && Folders()->count() > 0)
        Folders()->setCurrentIndex(0);
}

void OutputOptionsDialog::OnBrowse()
{
    std::string folder = Folders()->currentText().toStdString();
    if (!job_.BrowseForOutputFolder(WindowHandle(this), &folder))
        return;
    Folders()->insertItem(0, QString::fromStdString(folder));
    Folders()->setCurrentIndex(0);
}

// The encoder edits the block in place; a block it marks as confirmed is stored at once.
void OutputOptionsDialog::OnEncoderOptions()
{
    int index = 0;
    IE_PlugIn* encoder = job_.PlugIns ? job_.PlugIns->FindEncoderByFormat(kJpegCode, &index) : nullptr;
    if (!encoder || options_.EncoderOptions.size() < 8)
        return;
    if (encoder->ShowEncodeParamsDialog(kJpegCode, WindowHandle(this), options_.EncoderOptions.data()) < 0)
        return;
    DWORD flags = 0;
    std::memcpy(&flags, options_.EncoderOptions.data() + 4, sizeof(flags));
    if (flags & 1)
        SaveEncodeOptions(keyPath_.c_str(), variant_.encoderValueStem, kJpegCode, options_.EncoderOptions,
                          HKEY_CURRENT_USER);
}

void OutputOptionsDialog::OnOK()
{
    for (int mode = 0; mode < 3; ++mode)
        if (Checked(this, kOutputRadios[mode]))
            options_.FileOutput = mode;
    options_.OutputFolder = Folders()->currentText().toStdString();
    options_.Overwrite = qobject_cast<QComboBox*>(Item(4021))->currentIndex();
    options_.SaveLastModified = Checked(this, 4441);
    options_.AutoClose = Checked(this, 4458);
    options_.SaveAsDefault = Checked(this, 4466);
    if (options_.FileOutput == BatchOutputOptions::kIntoFolder) {
        if (!job_.CheckOutputFolder(WindowHandle(this), options_.OutputFolder))
            return;
        SaveComboHistory(Folders(), TRUE, 12, 1024, keyPath_.c_str(), kFolderHistoryValue);
    }
    EndDialog(IDOK);
}

CBatchResizeOptionsDialog::CBatchResizeOptionsDialog(BatchJob& job, BatchOutputOptions& options,
                                                     const std::string& keyPath, QWidget* parent)
    : OutputOptionsDialog(job, options, keyPath, {IDD_RESIZE_OPTIONS, 3550, "BatchResizeEncoderParams",
                                                        std::vector<ControlHelpTopic>(std::begin(kResizeOptionsHelp),
                                                                                      std::end(kResizeOptionsHelp))}, parent)
{
}
