#include "writing/SaveFileDialog.h"

#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <QFileInfo>

#include <cstdio>

namespace {

constexpr const char* kReplacePrompt = "%s 已經存在。\n要取代它嗎？";

// The format an enabled encoder writes for files with the extension; 0 when none does.
DWORD WrittenFormatOf(PlugInManager& manager, const std::string& extension)
{
    int index = -1;
    IE_PlugIn* encoder = manager.FindEncoderByExtension(extension.c_str(), &index);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    DWORD format = formats && index >= 0 && index < count ? formats[index].formatCode : 0;
    // "jpeg" is a name of the format whose encoder writes "jpg".
    if (!format)
        format = manager.GetFormatCodeByExtension(extension.c_str());
    return format && manager.FindEncoderByFormat(format, nullptr) ? format : 0;
}

} // namespace

void MatchNameAndType(PlugInManager& manager, std::string* path, DWORD* format)
{
    const std::string name(files::FileName(*path));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        if (const DWORD typed = WrittenFormatOf(manager, name.substr(dot + 1))) {
            *format = typed;
            return;
        }
    }
    std::string extension;
    if (manager.GetEncoderExtension(*format, &extension) && !extension.empty())
        *path += "." + extension;
}

SaveFileDialog::SaveFileDialog(PlugInManager& manager, std::function<DWORD()> typeChosen, QWidget* parent,
                               const QString& caption, const QString& folder)
    : QFileDialog(parent, caption, folder), manager_(manager), typeChosen_(std::move(typeChosen))
{
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

void SaveFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return QFileDialog::accept();
    std::string path = chosen.first().toStdString();
    DWORD format = typeChosen_ ? typeChosen_() : 0;
    // A folder is opened by the dialog itself, not saved to.
    if (!QFileInfo(chosen.first()).isDir())
        MatchNameAndType(manager_, &path, &format);
    const QFileInfo file(QString::fromStdString(path));
    if (file.exists() && !file.isDir()) {
        char text[1024];
        std::snprintf(text, sizeof(text), kReplacePrompt, file.fileName().toUtf8().constData());
        if (MessageBox(WindowHandle(this), text, windowTitle().toUtf8().constData(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    path_ = path;
    format_ = format;
    QFileDialog::accept();
}
