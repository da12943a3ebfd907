#include "platform/stillimage/StillImageBackends.h"

#include <gphoto2/gphoto2.h>

#include <QImage>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace stillimage {

namespace {

// Folder levels below the camera's root that are listed.
constexpr int kMaxFolderDepth = 16;
// A preview larger than this is not decoded.
constexpr unsigned long kMaxPreviewBytes = 16ul << 20;

// The driver and port tables are loaded once; loading them is not safe to run twice at once.
struct Tables {
    CameraAbilitiesList* abilities = nullptr;
    GPPortInfoList* ports = nullptr;
};

std::mutex g_tablesLock;

// libgphoto2 loads its camera and port drivers for every listing and every camera and
// unloads them after; what a driver (or a library it brings in) sets up once would be set up
// again each time and lost at each unload. They are loaded once for the process and stay.
void KeepDriversLoaded(const char* variable, const char* installed)
{
    const char* folder = std::getenv(variable);
    const std::string path = folder && *folder ? folder : installed;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            if (void* module = dlopen((path + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
                dlclose(module);
    }
    closedir(dir);
}

Tables& LoadedTables()
{
    static Tables tables;
    if (!tables.abilities) {
        KeepDriversLoaded("IOLIBS", LUMVEX_GPHOTO2_IOLIBS);
        KeepDriversLoaded("CAMLIBS", LUMVEX_GPHOTO2_CAMLIBS);
        GPContext* context = gp_context_new();
        gp_abilities_list_new(&tables.abilities);
        gp_abilities_list_load(tables.abilities, context);
        gp_port_info_list_new(&tables.ports);
        gp_port_info_list_load(tables.ports);
        gp_context_unref(context);
    }
    return tables;
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A device's file name is outside input: it must be one plain component to be asked for.
bool IsPlainComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

class GPhotoCamera : public Device {
public:
    GPhotoCamera(const std::string& id, Camera* camera, GPContext* context)
        : Device(id), camera_(camera), context_(context)
    {
        gp_context_set_cancel_func(context_, &GPhotoCamera::CancelCheck, this);
        gp_context_set_progress_funcs(context_, &GPhotoCamera::ProgressStart, &GPhotoCamera::ProgressUpdate,
                                      &GPhotoCamera::ProgressStop, this);
    }
    ~GPhotoCamera() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        gp_camera_exit(camera_, context_);
        gp_camera_unref(camera_);
        gp_context_unref(context_);
    }

    std::uint32_t GetDeviceType() override { return kCameraDevice; }

    bool EnumerateChildren(const ItemPtr& parent, std::vector<ItemPtr>* children) override
    {
        std::string folder = "/";
        if (parent) {
            if (parent->kind != kItemFolder || Depth(parent->folder) >= kMaxFolderDepth)
                return false;
            folder = JoinFolder(parent->folder, parent->name);
        }
        std::lock_guard<std::mutex> guard(lock_);
        return ListInto(folder, kItemFolder, children) && ListInto(folder, kItemFile, children);
    }

    bool ReadProperties(const ItemPtr& item, const std::vector<int>& ids, std::vector<PropertyValue>* values) override
    {
        values->assign(ids.size(), PropertyValue{});
        if (!item || item->kind != kItemFile || !IsPlainComponent(item->name))
            return false;
        std::lock_guard<std::mutex> guard(lock_);
        CameraFileInfo info{};
        if (gp_camera_file_get_info(camera_, item->folder.c_str(), item->name.c_str(), &info, context_) < GP_OK)
            return false;
        for (std::size_t i = 0; i < ids.size(); ++i)
            (*values)[i] = InfoProperty(*item, info, ids[i]);
        if (AsksThumbnail(ids))
            ReadPreview(*item, ids, *values);
        return true;
    }

    int Transfer(const ItemPtr& item, const std::string& path, const TransferProgress& progress) override
    {
        if (!item || item->kind != kItemFile || !IsPlainComponent(item->name))
            return -1;
        CameraFile* file = nullptr;
        gp_file_new(&file);
        int result;
        bool cancelled;
        {
            std::lock_guard<std::mutex> guard(lock_);
            progress_ = &progress;
            cancelled_ = false;
            result = gp_camera_file_get(camera_, item->folder.c_str(), item->name.c_str(), GP_FILE_TYPE_NORMAL, file,
                                        context_);
            progress_ = nullptr;
            cancelled = cancelled_;
            // A cancel ends this transfer only, not the calls that follow on the camera.
            cancelled_ = false;
        }
        const char* data = nullptr;
        unsigned long size = 0;
        if (result >= GP_OK)
            gp_file_get_data_and_size(file, &data, &size);
        // The whole file is at hand before anything is written: a cancel now still leaves no file.
        if (result >= GP_OK && progress && !progress(size, size))
            cancelled = true;
        const int answer = cancelled ? kCancelled : result < GP_OK ? -1 : WriteNew(path, data, size);
        gp_file_unref(file);
        return answer;
    }

    bool DeleteItem(const ItemPtr& item) override
    {
        if (!item || item->kind != kItemFile || !IsPlainComponent(item->name))
            return false;
        std::lock_guard<std::mutex> guard(lock_);
        return gp_camera_file_delete(camera_, item->folder.c_str(), item->name.c_str(), context_) >= GP_OK;
    }

private:
    static int Depth(const std::string& folder)
    {
        int depth = 0;
        for (char c : folder)
            depth += c == '/';
        return depth;
    }

    bool ListInto(const std::string& folder, std::uint32_t kind, std::vector<ItemPtr>* children)
    {
        CameraList* list = nullptr;
        gp_list_new(&list);
        const int result = kind == kItemFolder
                               ? gp_camera_folder_list_folders(camera_, folder.c_str(), list, context_)
                               : gp_camera_folder_list_files(camera_, folder.c_str(), list, context_);
        const int count = result >= GP_OK ? gp_list_count(list) : 0;
        for (int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (gp_list_get_name(list, i, &name) < GP_OK || !name || !IsPlainComponent(name))
                continue;
            children->push_back(std::make_shared<Item>(Item{kind, folder, name, {}}));
        }
        gp_list_free(list);
        return result >= GP_OK;
    }

    static PropertyValue InfoProperty(const Item& item, const CameraFileInfo& info, int id)
    {
        switch (id) {
        case kItemName:
            return item.name;
        case kItemSize:
            if (info.file.fields & GP_FILE_INFO_SIZE)
                return std::int32_t(info.file.size > 0x7FFFFFFF ? 0x7FFFFFFF : info.file.size);
            return {};
        case kPreferredFormat:
            if (info.file.fields & GP_FILE_INFO_TYPE)
                return std::string(info.file.type, strnlen(info.file.type, sizeof info.file.type));
            return {};
        case kAccessRights: {
            std::uint32_t rights = kAccessRead;
            if ((info.file.fields & GP_FILE_INFO_PERMISSIONS) && (info.file.permissions & GP_FILE_PERM_DELETE))
                rights |= kAccessDelete;
            return rights;
        }
        default:
            return {};
        }
    }

    void ReadPreview(const Item& item, const std::vector<int>& ids, std::vector<PropertyValue>& values)
    {
        CameraFile* file = nullptr;
        gp_file_new(&file);
        const char* data = nullptr;
        unsigned long size = 0;
        if (gp_camera_file_get(camera_, item.folder.c_str(), item.name.c_str(), GP_FILE_TYPE_PREVIEW, file,
                               context_) >= GP_OK &&
            gp_file_get_data_and_size(file, &data, &size) >= GP_OK && data && size > 0 && size < kMaxPreviewBytes) {
            QImage picture;
            if (picture.loadFromData(reinterpret_cast<const uchar*>(data), static_cast<int>(size)))
                FillThumbnail(picture, ids, values);
        }
        gp_file_unref(file);
    }

    static int WriteNew(const std::string& path, const char* data, unsigned long size)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        bool ok = true;
        for (unsigned long done = 0; ok && done < size;) {
            const ssize_t n = write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<unsigned long>(n);
        }
        ok = close(fd) == 0 && ok;
        if (!ok)
            unlink(path.c_str());
        return ok ? 0 : -1;
    }

    static GPContextFeedback CancelCheck(GPContext*, void* data)
    {
        auto* self = static_cast<GPhotoCamera*>(data);
        return self->cancelled_ ? GP_CONTEXT_FEEDBACK_CANCEL : GP_CONTEXT_FEEDBACK_OK;
    }
    static unsigned int ProgressStart(GPContext*, float target, const char*, void* data)
    {
        static_cast<GPhotoCamera*>(data)->target_ = target;
        return 1;
    }
    static void ProgressUpdate(GPContext*, unsigned int, float current, void* data)
    {
        auto* self = static_cast<GPhotoCamera*>(data);
        if (self->progress_ && *self->progress_ && self->target_ > 0 &&
            !(*self->progress_)(static_cast<std::uint64_t>(current), static_cast<std::uint64_t>(self->target_)))
            self->cancelled_ = true;
    }
    static void ProgressStop(GPContext*, unsigned int, void*) {}

    Camera* camera_;
    GPContext* context_;
    std::mutex lock_;
    // Set and read only under lock_, by the thread inside a libgphoto2 call.
    const TransferProgress* progress_ = nullptr;
    float target_ = 0;
    bool cancelled_ = false;
};

} // namespace

void ListGPhotoCameras(std::vector<DeviceInfo>* devices)
{
    std::lock_guard<std::mutex> guard(g_tablesLock);
    Tables& tables = LoadedTables();
    GPContext* context = gp_context_new();
    CameraList* list = nullptr;
    gp_list_new(&list);
    if (gp_abilities_list_detect(tables.abilities, tables.ports, list, context) >= GP_OK) {
        for (int i = 0, n = gp_list_count(list); i < n; ++i) {
            const char* model = nullptr;
            const char* port = nullptr;
            if (gp_list_get_name(list, i, &model) < GP_OK || gp_list_get_value(list, i, &port) < GP_OK)
                continue;
            devices->push_back(DeviceInfo{std::string("gphoto2:") + model + "@" + port, model, kCameraDevice});
        }
    }
    gp_list_free(list);
    gp_context_unref(context);
}

std::unique_ptr<Device> OpenGPhotoCamera(const std::string& id, const std::string& model, const std::string& port)
{
    CameraAbilities abilities{};
    GPPortInfo portInfo = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_tablesLock);
        Tables& tables = LoadedTables();
        const int modelIndex = gp_abilities_list_lookup_model(tables.abilities, model.c_str());
        const int portIndex = gp_port_info_list_lookup_path(tables.ports, port.c_str());
        if (modelIndex < GP_OK || portIndex < GP_OK ||
            gp_abilities_list_get_abilities(tables.abilities, modelIndex, &abilities) < GP_OK ||
            gp_port_info_list_get_info(tables.ports, portIndex, &portInfo) < GP_OK)
            return nullptr;
    }
    Camera* camera = nullptr;
    if (gp_camera_new(&camera) < GP_OK)
        return nullptr;
    GPContext* context = gp_context_new();
    if (gp_camera_set_abilities(camera, abilities) < GP_OK || gp_camera_set_port_info(camera, portInfo) < GP_OK ||
        gp_camera_init(camera, context) < GP_OK) {
        gp_camera_unref(camera);
        gp_context_unref(context);
        return nullptr;
    }
    return std::make_unique<GPhotoCamera>(id, camera, context);
}

} // namespace stillimage
