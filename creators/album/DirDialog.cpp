#include "creators/album/DirDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

bool IsInside(const QString& folder, const QString& root)
{
    const QString base = QDir::cleanPath(root);
    const QString path = QDir::cleanPath(folder);
    return path == base || path.startsWith(base.endsWith('/') ? base : base + '/');
}

QString StartFolder(const CDirDialog& dialog)
{
    const QString initial = QString::fromStdString(dialog.initialFolder);
    const QString root = QString::fromStdString(dialog.root);
    if (!initial.isEmpty() && (root.isEmpty() || IsInside(initial, root)))
        return initial;
    return root;
}

// Keeps the dialog's walk inside the root: a step out of it goes back to the root.
void KeepInside(QFileDialog& dialog, const QString& root)
{
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, root](const QString& folder) {
        if (!IsInside(folder, root))
            dialog.setDirectory(root);
    });
}

} // namespace

bool CDirDialog::Browse()
{
    const QString root = QString::fromStdString(this->root);
    if (!root.isEmpty() && !QFileInfo(root).isDir())
        return false;
    QFileDialog dialog(nullptr, QString::fromStdString(title.empty() ? std::string("Open") : title),
                       StartFolder(*this));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!root.isEmpty())
        KeepInside(dialog, root);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = QDir::cleanPath(dialog.selectedFiles().first());
    if (!QFileInfo(chosen).isDir() || (!root.isEmpty() && !IsInside(chosen, root)))
        return false;
    path = chosen.toStdString();
    return true;
}
