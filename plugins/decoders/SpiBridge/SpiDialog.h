#pragma once
// ID_SpiBridge's settings dialog (148): the Susie plug-ins in their order with a check box for
// each, buttons that move the selected one up and down, and the folder they are loaded from.
// OK and Cancel both take the list over (order and check boxes) and rebuild the format
// records; the export then writes every plug-in's setting.
//
// Threads: the application's user-interface thread only.

#include "plugins/decoders/SpiBridge/SpiPlugins.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace spi {

class SpiDialog : public QDialog {
public:
    explicit SpiDialog(QWidget* parent = nullptr);
    void done(int result) override;

    // The controls by the dialog's ids, for the tests: list 455, up 1000, down 1001, folder
    // text 1003, browse 1002.
    QTreeWidget* List() const { return list_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }
    // Loads the plug-ins of another folder, as the browse button does once a folder is chosen;
    // a folder that cannot be kept is refused with a message box.
    void ChangeFolder(const QString& folder);

private:
    void Fill();
    void UpdateButtons();
    void Move(int step);
    void Browse();
    void TakeOver();

    QLineEdit* folder_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    PluginTable shown_;
};

// Writes the settings of every plug-in; when they cannot be kept (the user's settings store
// takes no writes) a message box over parent says so. True when written.
bool KeepPluginSettings(QWidget* parent);

// IDP_ShowPlugInDialog: the dialog, then the settings of every plug-in (KeepPluginSettings). 0,
// or -2 outside the application's user-interface thread or without a widget application.
int ShowSpiDialog();

} // namespace spi
