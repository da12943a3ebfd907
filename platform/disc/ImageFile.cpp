// The image-file device: a libburn "stdio:" pseudo drive on the path that the loaded medium
// names. Its medium is always there and always blank (a new image replaces the file), with the
// kind and capacity of the disc it imitates as the limit.

#include "platform/disc/Disc.h"
#include "platform/disc/Libburn.h"

#include <libburn/libburn.h>

using namespace burn;

namespace disc {

namespace {

constexpr DWORD kImageTransferBlocks = 32;

class ImageFileWriter : public Writer {
public:
    ImageFileWriter() : info_(ImageFileDevice()) {}

    const DeviceInfo& Info() const override { return info_; }

    bool QueryMedium(Medium& medium) override
    {
        if (grab_) {
            medium = medium_;
            return true;
        }
        // Not loaded yet: the medium is what the caller describes, blank.
        medium.status = kStatusBlank;
        medium.erasable = false;
        medium.lastErasableAddress = kNothingErasable;
        return true;
    }

    bool WaitForMedium(DWORD, Medium& medium, bool* present) override
    {
        *present = true;
        return QueryMedium(medium);
    }

    bool LoadMedium(Medium& medium) override
    {
        if (medium.name.empty())
            return false;
        std::shared_ptr<burnlib::Grab> grab = burnlib::Grab::Take("stdio:" + medium.name, false);
        if (!grab)
            return false;
        const int role = burn_drive_get_drive_role(grab->drive());
        if (role != 2 && role != 3 && role != 5)
            return false;
        grab_ = std::move(grab);
        medium.status = kStatusBlank;
        medium.erasable = false;
        medium.lastErasableAddress = kNothingErasable;
        medium_ = medium;
        return true;
    }

    bool ReleaseMedium() override
    {
        grab_.reset();
        return true;
    }

    bool Erase(bool) override { return false; }

    bool ReadToc(Toc& toc) override
    {
        toc.Clear();
        if (!grab_)
            return false;
        toc.sessions.push_back(Session());
        toc.freeBlocks = medium_.capacity;
        return true;
    }

    bool SpeedList(std::vector<DWORD>& speeds) override
    {
        speeds.assign(1, kImageFileSpeed);
        return true;
    }

    bool MediumLoad() override { return true; }
    bool MediumUnload() override { return true; }

private:
    DeviceInfo info_;
    Medium medium_;
    std::shared_ptr<burnlib::Grab> grab_;
};

class ImageFileReader : public Reader {
public:
    ImageFileReader() : info_(ImageFileDevice()) {}
    const DeviceInfo& Info() const override { return info_; }

private:
    DeviceInfo info_;
};

} // namespace

DeviceInfo ImageFileDevice()
{
    DeviceInfo info;
    info.id = "stdio:";
    info.name = "Image File";
    info.deviceClass = kImageFileClass;
    info.canRead = true;
    info.canWrite = true;
    info.maxTransferBlocks = kImageTransferBlocks;
    return info;
}

std::unique_ptr<Writer> OpenImageFileWriter(Clock&, Event*)
{
    return std::make_unique<ImageFileWriter>();
}

std::unique_ptr<Reader> OpenImageFileReader()
{
    return std::make_unique<ImageFileReader>();
}

} // namespace disc
