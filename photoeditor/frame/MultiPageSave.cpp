#include "photoeditor/frame/MultiPageSave.h"

#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "writing/SaveFileDialog.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

std::string MultiPageText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

bool WritesSeveralPages(PlugInManager& manager, DWORD format)
{
    int index = -1;
    IE_PlugIn* encoder = manager.FindEncoderByFormat(format, &index);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    return formats && index >= 0 && index < count && (formats[index].flags & 2) != 0;
}

} // namespace

std::vector<std::pair<std::string, std::string>> EncoderFilterList(PlugInManager& manager, DWORD format, int* selected)
{
    std::string filter;
    const int position = manager.BuildEncoderFilter(&filter, format);
    if (selected)
        *selected = position;
    std::vector<std::pair<std::string, std::string>> list;
    std::size_t at = 0;
    while (at < filter.size() && filter[at] != '\0') {
        const std::size_t descriptionEnd = filter.find('\0', at);
        if (descriptionEnd == std::string::npos)
            break;
        const std::size_t patternEnd = filter.find('\0', descriptionEnd + 1);
        if (patternEnd == std::string::npos)
            break;
        std::string pattern = filter.substr(descriptionEnd + 1, patternEnd - descriptionEnd - 1);
        // "*.ext": the two characters before the extension go.
        const std::string extension = pattern.size() > 2 ? pattern.substr(2) : std::string();
        list.emplace_back(filter.substr(at, descriptionEnd - at), extension);
        at = patternEnd + 1;
    }
    return list;
}

int ChoiceForFormat(bool writesSeveralPages, int current)
{
    if (current == 2)
        return 2;
    return writesSeveralPages ? 0 : 1;
}

std::string WithExtension(const std::string& name, const std::string& extension)
{
    if (name.empty() || extension.empty())
        return name;
    std::filesystem::path path(name);
    path.replace_extension(extension);
    return path.string();
}

bool RunMultiPageSaveDialog(QWidget* owner, PlugInManager& manager, MultiPageSaveRequest& request)
{
    request.options.clear();
    if (!manager.FindEncoderByFormat(request.format, nullptr))
        request.format = 0;
    if (request.format == 0)
        request.format = LVX_FORMAT_CODE('J', 'P', 'G', 0);
    int selected = 0;
    const auto filters = EncoderFilterList(manager, request.format, &selected);
    QStringList names;
    for (const auto& [description, extension] : filters)
        names << QString::fromStdString(description + " (*." + extension + ")");

    SaveFileDialog dialog(
        manager, [&request] { return request.format; }, owner,
        QString::fromStdString(request.title ? request.title : MultiPageText(IDS_PE_SAVE_IMAGE_AS)), QString());
    dialog.setObjectName("MultiPageSaveDialog");
    dialog.setNameFilters(names);
    if (selected >= 0 && selected < names.size())
        dialog.selectNameFilter(names[selected]);
    if (!request.initialFolder.empty())
        dialog.setDirectory(QString::fromStdString(request.initialFolder));

    auto* box = new QGroupBox(QString::fromStdString(MultiPageText(IDS_PE_MULTIPAGE_OPTIONS)), &dialog);
    auto* group = new QButtonGroup(box);
    auto* boxLayout = new QVBoxLayout(box);
    for (UINT id : {IDS_PE_SAVE_MULTIPAGE, IDS_PE_SAVE_EVERY_PAGE, IDS_PE_SAVE_CURRENT_PAGE}) {
        auto* radio = new QRadioButton(QString::fromStdString(MultiPageText(id)), box);
        radio->setObjectName(QString("Choice%1").arg(id));
        group->addButton(radio, static_cast<int>(id - IDS_PE_SAVE_MULTIPAGE));
        boxLayout->addWidget(radio);
    }
    box->setVisible(request.offerMultiPage);
    AddPanelBelowControls(dialog, box);

    auto follow = [&](DWORD format) {
        const bool several = WritesSeveralPages(manager, format);
        group->button(0)->setEnabled(several);
        const int choice = ChoiceForFormat(several, group->checkedId());
        group->button(choice)->setChecked(true);
    };
    follow(request.format);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const int index = static_cast<int>(names.indexOf(filter));
        if (index < 0)
            return;
        const std::string& extension = filters[static_cast<std::size_t>(index)].second;
        int formatIndex = -1;
        IE_PlugIn* encoder = manager.FindEncoderByExtension(extension.c_str(), &formatIndex);
        int count = 0;
        const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
        if (!formats || formatIndex < 0 || formatIndex >= count)
            return;
        request.format = formats[formatIndex].formatCode;
        request.options.clear();
        // The typed name takes the new type's extension.
        const QStringList typed = dialog.selectedFiles();
        if (!typed.isEmpty())
            dialog.selectFile(QString::fromStdString(
                std::filesystem::path(WithExtension(typed.front().toStdString(), extension)).filename().string()));
        follow(request.format);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().empty())
        return false;
    request.path = dialog.ChosenPath();
    request.choice = group->checkedId() < 0 ? 0 : group->checkedId();
    // A typed extension chose another type than the box: its options and, when it keeps one
    // page a file, the multi-page choice go.
    if (dialog.ChosenFormat() != request.format) {
        request.format = dialog.ChosenFormat();
        request.options.clear();
        if (request.choice == 0 && !WritesSeveralPages(manager, request.format))
            request.choice = 1;
    }
    return true;
}
