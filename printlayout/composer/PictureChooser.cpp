#include "printlayout/composer/PictureChooser.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/selector/ItemSelectorDlg.h"

#include <filesystem>

namespace {

ItemSelectorRunner& Runner()
{
    static ItemSelectorRunner runner;
    return runner;
}

} // namespace

void SetItemSelectorRunner(ItemSelectorRunner runner)
{
    Runner() = std::move(runner);
}

bool ChoosePictureFile(PlugInManager& manager, QWidget* parent, std::string* path)
{
    std::string folder;
    ReadDesignerString("ImageDir", 260, &folder);
    CItemSelectorDlg dialog(manager, parent);
    dialog.SetFolder(folder);
    dialog.SetSinglePick(true);
    dialog.InitDialog();
    const int result = Runner() ? Runner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    if (!dialog.GetFolder().empty())
        WriteDesignerString("ImageDir", dialog.GetFolder());
    if (dialog.ResultCount() == 0)
        return false;
    std::error_code error;
    if (!std::filesystem::exists(dialog.ResultPaths().front(), error))
        return false;
    *path = dialog.ResultPaths().front();
    return true;
}
