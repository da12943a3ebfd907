// The viewer as a browser-type window: the panes, category commands and command plug-ins that
// were written for a browser see the viewer's current picture as the selection, and its
// observers hear of changed entries and of catalogue changes. Also the messages that bring the
// frame forward (1212), forget the online-services window (1048) and change the colour settings
// (1425).

#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "app/OnlineServices.h"
#include "browser/trees/ExcludedFolders.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// The viewer's notifications, by the codes its observers know from the browser.
enum : std::int32_t {
    kEntriesModified = 16,
    kEntriesChanged = 17,
    kCatalogueChange = 31,
    kCategoryCounts = 43,
};

struct EntriesHint {
    std::int32_t code = 0;
    DirEntryRefCountPtr entry;
    std::intptr_t value = 0;
    DirEntryRefCountPtr entry2;
    CDirRefTable* entries = nullptr;
};

struct ValueHint {
    std::int32_t code = 0;
    std::intptr_t value = 0;
};

void NotifyTable(Observable& observable, std::int32_t code, const CDirRefTable& entries)
{
    CDirRefTable copy(entries);
    EntriesHint hint;
    hint.code = code;
    hint.entries = &copy;
    observable.Notify(&hint);
}

// The least colour settings dialog: colour management and soft proofing on or off.
bool RunColourDialog(QWidget* parent, COptions* options)
{
    if (!options)
        return false;
    LockedSharedPtr<CColorMgtOptions> area = options->GetColorMgtOptions();
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("色彩管理"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* enabled = new QCheckBox(QString::fromUtf8("啟用色彩管理(&E)"), &dialog);
    auto* proof = new QCheckBox(QString::fromUtf8("螢幕校樣(&P)"), &dialog);
    {
        LockHolder<CColorMgtOptions> colour(area);
        enabled->setChecked(colour->enabled != 0);
        proof->setChecked(colour->proof != 0);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(enabled);
    layout->addWidget(proof);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    LockHolder<CColorMgtOptions> colour(area);
    colour->enabled = enabled->isChecked() ? 1 : 0;
    colour->proof = proof->isChecked() ? 1 : 0;
    colour->Save();
    return true;
}

} // namespace

DirEntryRefCountPtr Viewer::GetCurrentEntry() const
{
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    if (path.empty() || !context_)
        return DirEntryRefCountPtr();
    return context_->GetEntry(path);
}

void Viewer::BrowseFolders(const CDirRefTable& folders, int value)
{
    OnCommand(ID_VIEWER_BROWSE);
}

void Viewer::NotifyEntriesModified(const CDirRefTable& entries)
{
    NotifyTable(*this, kEntriesModified, entries);
}

void Viewer::NotifyEntriesChanged(const CDirRefTable& entries)
{
    NotifyTable(*this, kEntriesChanged, entries);
}

// Whatever source is asked for, the current picture is the selection.
void Viewer::GetEntries(int kind, CDirRefTable& entries, int selectedOnly)
{
    entries.RemoveAll();
    if (DirEntryRefCountPtr entry = GetCurrentEntry())
        entries.Add(entry);
}

// As many as GetEntries gives: a caller that trusts the count finds that many entries.
void Viewer::GetEntryCount(int kind, int* count)
{
    if (count)
        *count = GetCurrentEntry() ? 1 : 0;
}

bool Viewer::ExcludeFolders(HWND owner, int exclude, const CDirRefTable& folders, int interactive)
{
    return SetEntriesExcluded(owner, exclude, folders, this, interactive) != 0;
}

bool Viewer::ExcludeFolder(HWND owner, int exclude, const DirEntryRefCountPtr& folder, int interactive)
{
    CDirRefTable one;
    if (folder)
        one.Add(folder);
    return ExcludeFolders(owner, exclude, one, interactive);
}

void Viewer::RefreshCategoryCounts()
{
    ValueHint hint;
    hint.code = kCategoryCounts;
    Notify(&hint);
}

void Viewer::OnCatalogueChange(WPARAM value)
{
    ValueHint hint;
    hint.code = kCatalogueChange;
    hint.value = static_cast<std::intptr_t>(value);
    Notify(&hint);
}

std::function<bool(QWidget* parent, COptions* options)>& Viewer::ColourDialogHook()
{
    static std::function<bool(QWidget*, COptions*)> hook;
    return hook;
}

int Viewer::OnColourSettings(QWidget* parent, ColourSettingsRecord* record)
{
    if (!colorManager_)
        return 0;
    const bool confirmed =
        ColourDialogHook() ? ColourDialogHook()(parent ? parent : this, options_) : RunColourDialog(parent ? parent : this, options_);
    if (!confirmed)
        return 0;
    if (colorManager_->IsEnabled() && pictures_ && pictures_->GetCurrentImage())
        colorManager_->CreateColorSpace(pictures_->GetCurrentImage());
    if (record) {
        record->enabled = colorManager_->IsEnabled() ? 1 : 0;
        record->proofing = colorManager_->IsProofing() ? 1 : 0;
        record->colorSpace = colorManager_->GetColorSpace();
        colorManager_->GetMonitorProfile(&record->monitorProfile);
        colorManager_->GetProofProfile(&record->proofProfile);
        colorManager_->GetPrinterProfile(&record->printerProfile);
    }
    if (pictures_)
        pictures_->GetImageWindow()->update();
    return 1;
}

bool CLumvexApp::RunColourSettingsDialog(QWidget* parent, COptions* options)
{
    return Viewer::ColourDialogHook() ? Viewer::ColourDialogHook()(parent, options) : RunColourDialog(parent, options);
}
