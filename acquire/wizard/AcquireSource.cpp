// The source page: the kinds of device, the devices of the chosen kind, and the controller
// made for the chosen device when the page is left, kept while the user goes back and forth.

#include "acquire/wizard/AcquirePages.h"

#include "acquire/devices/AcquireCamera.h"
#include "acquire/devices/AcquireCard.h"
#include "acquire/devices/AcquireStillImage.h"
#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/TwainPages.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "model/DiscSources.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/Volumes.h"
#include "platform/shell/Shell.h"
#include "plugins/host/CameraPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kKindListId = 3130;
constexpr int kDeviceListId = 3132;
constexpr int kPropertiesId = 3349;

QTreeWidget* MakeList(int id, UINT header)
{
    auto* list = new QTreeWidget;
    SetDlgCtrlID(list, id);
    list->setColumnCount(1);
    list->setHeaderLabels({QString::fromStdString(AcquireString(header))});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QIcon StandardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style() ? QApplication::style()->standardIcon(pixmap) : QIcon();
}

PlugInManager* PlugIns()
{
    return GetFolderModelPlugIns().GetManager();
}

} // namespace

CAcquireSource::CAcquireSource(IBrowser* browser, int twainFirst)
    : CAcquirePage(IDD_ACQUIRE_SOURCE, IDS_ACQUIRE_SOURCE_TITLE, IDS_ACQUIRE_SOURCE_SUBTITLE), browser_(browser),
      twainFirst_(twainFirst)
{
    auto* layout = new QVBoxLayout(this);
    kinds_ = MakeList(kKindListId, IDS_KIND_COLUMN);
    devices_ = MakeList(kDeviceListId, IDS_DEVICE_COLUMN);
    properties_ = new QPushButton(QString::fromUtf8("內容(&P)..."));
    SetDlgCtrlID(properties_, kPropertiesId);
    layout->addWidget(kinds_);
    layout->addWidget(devices_, 1);
    layout->addWidget(properties_, 0, Qt::AlignRight);
    QObject::connect(kinds_, &QTreeWidget::currentItemChanged, this, [this] { FillDevices(); });
    // A click makes the item current before it selects it: the buttons follow the selection
    // as well, or a device chosen with the mouse would leave Next greyed.
    const auto deviceChanged = [this] {
        QTreeWidgetItem* item = SelectedDevice();
        properties_->setEnabled(item && devices_->indexOfTopLevelItem(item) > 0);
        UpdateButtons();
    };
    QObject::connect(devices_, &QTreeWidget::currentItemChanged, this, deviceChanged);
    QObject::connect(devices_, &QTreeWidget::itemSelectionChanged, this, deviceChanged);
    QObject::connect(devices_, &QTreeWidget::itemActivated, this, [this] {
        if (PropertySheet* sheet = Sheet())
            sheet->PressButton(PSBTN_NEXT);
    });
    QObject::connect(properties_, &QPushButton::clicked, this, [this] { OnProperties(); });
    FillKinds();
}

CAcquireSource::~CAcquireSource() = default;

void CAcquireSource::FillKinds()
{
    const auto add = [this](int kind, UINT text, const QIcon& icon) {
        positions_[kind] = kinds_->topLevelItemCount();
        auto* item = new QTreeWidgetItem(kinds_, {QString::fromStdString(AcquireString(text))});
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, kind);
    };
    add(kKindMassStorage, IDS_KIND_MASS_STORAGE, StandardIcon(QStyle::SP_DriveHDIcon));
    if (GetStillImageDevices().Available())
        add(kKindStillImage, IDS_KIND_STILL_IMAGE, StandardIcon(QStyle::SP_DesktopIcon));
    add(kKindTwain, IDS_KIND_TWAIN, StandardIcon(QStyle::SP_ComputerIcon));
    if (!twainFirst_)
        add(kKindCamera, IDS_KIND_CAMERA_PLUGIN, StandardIcon(QStyle::SP_ComputerIcon));

    int position = positions_[kKindTwain];
    if (!twainFirst_) {
        position = 0;
        if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
            LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
            if (acquire.Get() && acquire->deviceType >= 0 && acquire->deviceType < kinds_->topLevelItemCount())
                position = acquire->deviceType;
        }
    }
    SelectKind(position);
}

void CAcquireSource::SelectKind(int position)
{
    if (QTreeWidgetItem* item = kinds_->topLevelItem(position))
        kinds_->setCurrentItem(item);
}

int CAcquireSource::KindAt(int position) const
{
    QTreeWidgetItem* item = kinds_->topLevelItem(position);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int CAcquireSource::SelectedKind() const
{
    return KindAt(kinds_->indexOfTopLevelItem(kinds_->currentItem()));
}

QTreeWidgetItem* CAcquireSource::SelectedDevice() const
{
    QTreeWidgetItem* item = devices_->currentItem();
    return placeholder_ || !item || !item->isSelected() ? nullptr : item;
}

void CAcquireSource::AddDevice(const std::string& text, const QIcon& icon, qint64 data, bool select)
{
    auto* item = new QTreeWidgetItem(devices_, {QString::fromStdString(text)});
    item->setIcon(0, icon);
    item->setData(0, Qt::UserRole, data);
    if (select) {
        devices_->setCurrentItem(item);
        item->setSelected(true);
    }
}

void CAcquireSource::FillDevices()
{
    devices_->setUpdatesEnabled(false);
    devices_->clear();
    placeholder_ = false;
    switch (SelectedKind()) {
    case kKindMassStorage:
        FillDrives();
        break;
    case kKindCamera:
        FillCameras();
        break;
    case kKindStillImage:
        FillStillImage();
        break;
    case kKindTwain:
        FillTwain();
        break;
    default:
        break;
    }
    properties_->setVisible(SelectedKind() == kKindCamera);
    if (devices_->topLevelItemCount() == 0) {
        new QTreeWidgetItem(devices_, {QString::fromStdString(AcquireString(IDS_NO_DEVICES))});
        placeholder_ = true;
    } else if (!devices_->currentItem()) {
        devices_->setCurrentItem(devices_->topLevelItem(0));
        devices_->topLevelItem(0)->setSelected(true);
    }
    devices_->setUpdatesEnabled(true);
    UpdateButtons();
}

std::string CAcquireSource::DriveText(const std::string& root, const std::string& label, const std::string& vendorModel)
{
    std::string text = !label.empty() ? label : vendorModel;
    if (!text.empty())
        text += ' ';
    return text + "(" + root + ")";
}

void CAcquireSource::FillDrives()
{
    int stored = -1;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            stored = acquire->msdDrive;
    }
    DiscVolumes& volumes = GetDiscVolumes();
    for (const std::string& root : volumes.ListDriveRoots()) {
        files::VolumeInfo volume;
        if (!volumes.GetVolume(root, &volume) || (!volume.removable && !volume.optical))
            continue;
        const std::string text = DriveText(root, volume.label, files::DeviceVendorModel(volume.device));
        // The drive is known by its medium's serial number where a drive letter was kept.
        AddDevice(text, StandardIcon(volume.optical ? QStyle::SP_DriveCDIcon : QStyle::SP_DriveFDIcon),
                  static_cast<qint64>(volume.serial), static_cast<DWORD>(stored) == volume.serial);
        devices_->topLevelItem(devices_->topLevelItemCount() - 1)
            ->setData(0, Qt::UserRole + 1, QString::fromStdString(root));
    }
}

void CAcquireSource::FillCameras()
{
    std::string stored;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            stored = acquire->dcName;
    }
    if (PlugInManager* manager = PlugIns()) {
        Table<DC_PlugIn> cameras;
        manager->GetCameraPlugIns(cameras);
        for (std::int32_t i = 0; i < cameras.GetCount(); ++i) {
            if (!cameras[i]->IsEnabled())
                continue;
            for (const DcpDeviceRecord& device : cameras[i]->GetDevices()) {
                const std::string model(device.modelName, strnlen(device.modelName, sizeof device.modelName));
                AddDevice(model, StandardIcon(QStyle::SP_ComputerIcon), 0, model == stored);
            }
        }
    }
    devices_->sortItems(0, Qt::AscendingOrder);
    auto* download = new QTreeWidgetItem({QString::fromStdString(AcquireString(IDS_DOWNLOAD_MORE))});
    download->setIcon(0, QIcon(shell::FileTypeIconByName("index.html", false)));
    devices_->insertTopLevelItem(0, download);
}

void CAcquireSource::FillStillImage()
{
    if (!stillImageListed_) {
        stillImage_ = GetStillImageDevices().ListDevices();
        stillImageListed_ = true;
    }
    std::string stored;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            stored = acquire->wiaDeviceID;
    }
    for (std::size_t i = 0; i < stillImage_.size(); ++i)
        AddDevice(stillImage_[i].name, StandardIcon(QStyle::SP_DesktopIcon), static_cast<qint64>(i),
                  stillImage_[i].id == stored);
}

void CAcquireSource::UpdateButtons()
{
    SetButtons(BackIfNotFirst() | (SelectedDevice() ? DWORD{PSWIZB_NEXT} : DWORD{0}));
}

BOOL CAcquireSource::OnSetActive()
{
    // The sources come through the wizard's session, which the page reaches only once it is
    // on the sheet.
    if (SelectedKind() == kKindTwain && placeholder_)
        FillDevices();
    UpdateButtons();
    return TRUE;
}

void CAcquireSource::OnProperties()
{
    QTreeWidgetItem* item = SelectedDevice();
    PlugInManager* manager = PlugIns();
    if (!item || devices_->indexOfTopLevelItem(item) == 0 || !manager)
        return;
    int index = -1;
    if (DC_PlugIn* plugIn = manager->FindCameraPlugIn(item->text(0).toUtf8().constData(), &index))
        plugIn->ShowPlugInDialog(reinterpret_cast<LvxWindow>(WindowHandle(Sheet())));
}

void CAcquireSource::Fail(UINT text)
{
    MessageBox(WindowHandle(this), AcquireString(text).c_str(), AcquireString(IDS_ACQUIRE_WIZARD_TITLE).c_str(),
               MB_OK | MB_ICONERROR);
}

void CAcquireSource::ReplaceController(std::unique_ptr<CAcquireFLController> controller, int kind)
{
    if (CAcquireWizard* wizard = Wizard())
        wizard->DetachCopyPageList();
    controller_ = std::move(controller);
    controllerKind_ = controller_ ? kind : -1;
}

LRESULT CAcquireSource::OnWizardNext()
{
    const int kind = SelectedKind();
    QTreeWidgetItem* device = SelectedDevice();
    if (!device)
        return -1;
    if (!twainFirst_ && browser_ && browser_->GetOptions()) {
        LockHolder<CAcquireOptions> acquire(browser_->GetOptions()->GetAcquireOptions());
        if (acquire.Get())
            acquire->deviceType = kinds_->indexOfTopLevelItem(kinds_->currentItem());
    }
    if (CAcquireWizard* wizard = Wizard())
        wizard->SetTwainActive(false);
    switch (kind) {
    case kKindTwain:
        return NextTwain(device);
    case kKindMassStorage:
        return NextMassStorage(device);
    case kKindCamera:
        return NextCamera(device);
    case kKindStillImage:
        return NextStillImage(device);
    default:
        Fail(IDS_CANNOT_CONNECT);
        return -1;
    }
}

LRESULT CAcquireSource::NextMassStorage(QTreeWidgetItem* device)
{
    const std::string root = device->data(0, Qt::UserRole + 1).toString().toStdString();
    files::VolumeInfo volume;
    if (!GetDiscVolumes().GetVolume(root, &volume)) {
        // A drive that is no longer mounted holds no medium.
        Fail(IDS_NO_PICTURES);
        return -1;
    }
    if (!volume.removable && !volume.optical) {
        Fail(IDS_CANNOT_CONNECT);
        return -1;
    }
    if (!controller_ || controllerKind_ != kKindMassStorage || madeFor_ != root) {
        if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
            LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
            if (acquire.Get())
                acquire->msdDrive = static_cast<int>(volume.serial);
        }
        ReplaceController(std::make_unique<CAcquireFLControllerMSD>(browser_, root), kKindMassStorage);
        madeFor_ = root;
    }
    return AfterController();
}

LRESULT CAcquireSource::NextCamera(QTreeWidgetItem* device)
{
    if (devices_->indexOfTopLevelItem(device) == 0) {
        shell::ShellOpen(AcquireString(IDS_DOWNLOAD_ADDRESS));
        return -1;
    }
    const std::string model = device->text(0).toStdString();
    if (!controller_ || controllerKind_ != kKindCamera || madeFor_ != model) {
        ReplaceController(nullptr, -1);
        auto camera = std::make_unique<CAcquireFLControllerCamera>(browser_);
        int index = -1;
        PlugInManager* manager = PlugIns();
        DC_PlugIn* plugIn = manager ? manager->FindCameraPlugIn(model.c_str(), &index) : nullptr;
        if (!plugIn || !camera->Connect(WindowHandle(Sheet()), plugIn, index)) {
            Fail(IDS_CANNOT_CONNECT);
            return -1;
        }
        ReplaceController(std::move(camera), kKindCamera);
        madeFor_ = model;
        if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
            LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
            if (acquire.Get())
                acquire->dcName = model;
        }
    }
    return AfterController();
}

LRESULT CAcquireSource::NextStillImage(QTreeWidgetItem* device)
{
    const auto index = static_cast<std::size_t>(device->data(0, Qt::UserRole).toLongLong());
    if (index >= stillImage_.size())
        return -1;
    const std::string id = stillImage_[index].id;
    if (!controller_ || controllerKind_ != kKindStillImage || madeFor_ != id) {
        ReplaceController(nullptr, -1);
        std::unique_ptr<stillimage::Device> opened = GetStillImageDevices().OpenDevice(id);
        if (!opened) {
            Fail(IDS_CANNOT_CONNECT);
            return -1;
        }
        ReplaceController(
            std::make_unique<CAcquireFLControllerWIA>(browser_, std::shared_ptr<stillimage::Device>(std::move(opened))),
            kKindStillImage);
        madeFor_ = id;
        if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
            LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
            if (acquire.Get())
                acquire->wiaDeviceID = id;
        }
    }
    return AfterController();
}

void CAcquireSource::FillTwain()
{
    CAcquireWizard* wizard = Wizard();
    CTwainSession* session = wizard ? wizard->TwainSession() : nullptr;
    if (!session || !session->OpenSourceManager(WindowHandle(wizard)))
        return;
    std::vector<std::string> names;
    session->ListSources(&names);
    std::string stored;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            stored = acquire->twainSource;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        AddDevice(names[i], StandardIcon(QStyle::SP_ComputerIcon), static_cast<qint64>(i), names[i] == stored);
}

LRESULT CAcquireSource::NextTwain(QTreeWidgetItem* device)
{
    CAcquireWizard* wizard = Wizard();
    CTwainSession* session = wizard ? wizard->TwainSession() : nullptr;
    const int index = static_cast<int>(device->data(0, Qt::UserRole).toLongLong());
    if (!session)
        return -1;
    // The source open before (if any) makes room for the chosen one.
    session->CloseSource();
    if (!session->OpenSource(index)) {
        Fail(IDS_CANNOT_CONNECT);
        return -1;
    }
    ReplaceController(nullptr, -1);
    madeFor_.clear();
    wizard->SetTwainActive(true);
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            acquire->twainSource = device->text(0).toStdString();
    }
    return MoveOnTo(IDD_TWAIN_MODE);
}

LRESULT CAcquireSource::AfterController()
{
    if (controller_ && (controller_->NeedsItemDialog() || controller_->GetItemCount(true) > 0)) {
        CAcquireWizard* wizard = Wizard();
        return MoveOnTo(wizard ? wizard->CheckDeviceDialog() : 0);
    }
    ReplaceController(nullptr, -1);
    madeFor_.clear();
    Fail(IDS_NO_PICTURES);
    return -1;
}
