// The destination lists the naming pages of the acquire and scanning wizards share.

#include "acquire/wizard/DestinationLists.h"

#include "acquire/wizard/AcquireNaming.h"
#include "acquire/wizard/AcquireResources.h"
#include "core/RegKey.h"
#include "platform/shell/Shell.h"

#include <QComboBox>
#include <QFileDialog>

#include <filesystem>
#include <memory>

namespace acquire {

namespace {

std::vector<std::uint8_t> ReadBinary(RegKey& key, const char* name)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes(key.ReadValueAlloc(name, &size));
    return bytes ? std::vector<std::uint8_t>(bytes.get(), bytes.get() + size) : std::vector<std::uint8_t>();
}

std::string PicturesFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
}

} // namespace

void LoadDestinationLists(RegKey& key, const DestinationValueNames& values, QComboBox* subFolders,
                          std::vector<std::string>& folders)
{
    subFolders->addItem(QString::fromStdString(TodayFolderName()));
    const std::vector<std::uint8_t> names = ReadBinary(key, values.names);
    for (const std::string& name : UnpackNames(names.data(), names.size()))
        if (!IsDateName(name))
            subFolders->addItem(QString::fromStdString(name));
    const bool dateMode = key.ReadDword(values.nameMode, 1) != 0;
    subFolders->setCurrentIndex(dateMode || subFolders->count() == 1 ? 0 : 1);
    const std::vector<std::uint8_t> kept = ReadBinary(key, values.folders);
    for (const std::string& folder : UnpackFolders(kept.data(), kept.size()))
        AddRecentFolder(folders, folder, false);
    if (folders.empty())
        folders.push_back(PicturesFolder());
}

void ShowDestinationFolders(QComboBox* list, const std::vector<std::string>& folders, int selected)
{
    list->clear();
    const std::string pictures = PicturesFolder();
    for (const std::string& folder : folders) {
        const std::string text = folder == pictures ? std::filesystem::path(folder).filename().string() : folder;
        list->addItem(shell::FileTypeIconByName(folder, true), QString::fromStdString(text),
                      QString::fromStdString(folder));
    }
    list->setCurrentIndex(selected);
}

void SaveDestinationLists(RegKey& key, const DestinationValueNames& values, const QComboBox* subFolders,
                          const QComboBox* list, const std::vector<std::string>& folders)
{
    const std::string current = subFolders->currentText().toStdString();
    std::vector<std::string> others;
    for (int i = 1; i < subFolders->count(); ++i)
        others.push_back(subFolders->itemText(i).toStdString());
    const std::vector<std::uint8_t> names = PackNames(SubFolderNamesToStore(current, others));
    key.WriteBinary(values.names, names.data(), static_cast<DWORD>(names.size()));
    key.WriteDword(values.nameMode, IsDateName(current) ? 1 : 0);
    std::vector<std::string> ordered;
    const int selected = list->currentIndex();
    if (selected >= 0 && static_cast<std::size_t>(selected) < folders.size())
        ordered.push_back(folders[static_cast<std::size_t>(selected)]);
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (static_cast<int>(i) != selected)
            ordered.push_back(folders[i]);
    const std::vector<std::uint8_t> bytes = PackFolders(ordered);
    key.WriteBinary(values.folders, bytes.data(), static_cast<DWORD>(bytes.size()));
}

std::string ChooseDestinationFolder(QWidget* parent, const std::string& start)
{
    QFileDialog dialog(parent, QString::fromStdString(AcquireString(IDS_CHOOSE_DESTINATION)),
                       QString::fromStdString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    std::error_code error;
    const std::filesystem::path chosen = std::filesystem::canonical(dialog.selectedFiles().front().toStdString(), error);
    return error ? std::string() : chosen.string();
}

} // namespace acquire
