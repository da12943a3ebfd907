#pragma once
// The create-archive command's dialogs in Qt: the main dialog (103: output file, archive type
// and its settings, the options and the password) and the progress dialog (105: the log and the
// bar of a worker thread running one PackerJob). Controls carry their numbers as object names
// ("1000", "1028", ...).
//
// Threads: the dialogs live on the user-interface thread; the worker reaches them only through
// queued calls, and waits (blocking queued) only for the answers to its questions.

#include "plugins/CX_Packer/PackerJob.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class PlugInManager;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace packer {

// An archive type the installed managers can write.
struct ArchiveType {
    AM_PlugIn* plugIn = nullptr;
    DWORD formatCode = 0;
    DWORD flags = 0;
    std::string longName;
    std::string extension; // ".zip"
};

// Every writable format of every enabled archive manager, in plug-in and record order.
std::vector<ArchiveType> ListArchiveTypes(PlugInManager& manager);

class CreateArchiveDialog : public QDialog {
public:
    // settingsKey: "Software\<company>\<product>\CX_PackerCreate".
    CreateArchiveDialog(QWidget* parent, std::vector<Selected> selection, std::vector<ArchiveType> types,
                        std::string settingsKey, int32_t* result);

    // Applies the type at the index (as choosing it in the list does).
    void ApplyType(int index);
    QLineEdit* Output() const { return output_; }
    // Create: checks the options and runs the progress dialog; false when it stopped before.
    bool Create();

private:
    void LoadSettings();
    void UpdateExistingChoice();

    std::vector<Selected> selection_;
    std::vector<ArchiveType> types_;
    std::string key_;
    int32_t* result_;
    int type_ = -1;
    std::vector<char> params_;
    QLineEdit* output_ = nullptr;
    QRadioButton* add_ = nullptr;
    QRadioButton* overwrite_ = nullptr;
    QComboBox* typeList_ = nullptr;
    QPushButton* settings_ = nullptr;
    QCheckBox* subfolders_ = nullptr;
    QCheckBox* hidden_ = nullptr;
    QCheckBox* deleteSources_ = nullptr;
    QCheckBox* usePassword_ = nullptr;
    QLineEdit* password_ = nullptr;
};

// Runs the job on a worker thread under the progress dialog; answers whether it succeeded.
bool RunWithProgress(QWidget* parent, PackerRequest request);

} // namespace packer
