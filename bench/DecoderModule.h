#pragma once
// A decoder plug-in loaded as an outside host loads it, through the plug-in interface alone:
// the module opened, the handshake answered, pictures decoded from memory through its IDP_
// exports. The decode benchmarks use it so that nothing of the host stands beside the
// plug-in in the figures.

#include "plugins/interface/LumvexPlugIn.h"

#include <dlfcn.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace benchtools {

// A file's bytes, mapped read-only as the host's file source maps them.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes()
    {
        if (data_)
            munmap(data_, size_);
    }

    // False when the file cannot be mapped.
    bool Map(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat facts {};
        if (fd < 0)
            return false;
        if (fstat(fd, &facts) == 0 && facts.st_size > 0) {
            size_ = static_cast<std::size_t>(facts.st_size);
            void* at = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            data_ = at == MAP_FAILED ? nullptr : at;
        }
        close(fd);
        return data_ != nullptr;
    }

    const uint8_t* data() const { return static_cast<const uint8_t*>(data_); }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

class DecoderModule {
public:
    // False (with the reason on standard error) when the module cannot be used.
    bool Load(const std::string& path)
    {
        module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module_)
            return Fail(dlerror());
        init_ = Find<LvxInitFn>("IDP_Init");
        open_ = Find<IdpOpenImageFn>("IDP_OpenImage");
        close_ = Find<IdpCloseImageFn>("IDP_CloseImage");
        decode_ = Find<IdpPageDecodeFn>("IDP_PageDecode");
        start_ = Find<IdpPageDecodeStartFn>("IDP_PageDecodeStart");
        step_ = Find<IdpPageDecodeStepFn>("IDP_PageDecodeStep");
        stop_ = Find<IdpPageDecodeStopFn>("IDP_PageDecodeStop");
        if (!init_ || !open_ || !close_ || !decode_ || !start_ || !step_ || !stop_)
            return Fail("an IDP_ export is missing");
        std::memset(&init, 0, sizeof(init));
        std::strcpy(init.companyName, kCompany);
        std::strcpy(init.productName, "Lumvex");
        init.answer = [](const char* challenge) { return LvxHandshakeExpected(kCompany, challenge); };
        return init_(&init) == 0 || Fail("IDP_Init refused");
    }

    // Page 0 of the bytes decoded at once: its DIB's size in bytes, or 0 on failure. The name
    // is the file's, for decoders that go by it.
    std::size_t DecodeWhole(const FileBytes& bytes, const char* name = "bench") const
    {
        LvxImageHandle image = Open(bytes, name);
        if (!image)
            return 0;
        IdpDecodeParams params{};
        IdpDecodeOutput output{};
        const int32_t result = decode_(image, &params, &output);
        const std::size_t size = result == 0 && output.dib ? DibSize(output.dib) : 0;
        std::free(output.dib);
        close_(image);
        return size;
    }

    // Page 0 of the bytes decoded band by band: the rows delivered, or 0 on failure.
    long DecodeBands(const FileBytes& bytes, const char* name = "bench") const
    {
        LvxImageHandle image = Open(bytes, name);
        if (!image)
            return 0;
        IdpDecodeParams params{};
        IdpDecodeStartInfo start{};
        long rows = 0;
        if (start_(image, &params, &start) == 0) {
            for (;;) {
                IdpDecodeStep step{};
                if (step_(image, &step) != 0) {
                    rows = 0;
                    break;
                }
                rows += step.band.bottom - step.band.top;
                if (step.rowsDone >= step.rowsInAll)
                    break;
            }
            stop_(image);
        }
        close_(image);
        return rows;
    }

private:
    static constexpr const char* kCompany = "Qor Systems";

    template <class Fn> Fn Find(const char* name) { return reinterpret_cast<Fn>(dlsym(module_, name)); }

    static bool Fail(const char* why)
    {
        std::fprintf(stderr, "decoder module: %s\n", why);
        return false;
    }

    // The record stays valid until the image is closed: the bytes are all there at once.
    LvxImageHandle Open(const FileBytes& bytes, const char* name) const
    {
        record_ = IdpOpenRecord{};
        record_.name = name;
        record_.data = bytes.data();
        record_.size = bytes.size();
        record_.readUserData = const_cast<FileBytes*>(&bytes);
        record_.read = [](void* user, size_t, size_t* available) -> int32_t {
            *available = static_cast<const FileBytes*>(user)->size();
            return 1;
        };
        LvxImageHandle image = nullptr;
        return open_(&record_, &image) == 0 ? image : nullptr;
    }

    static std::size_t DibSize(const void* dib)
    {
        int32_t width, height;
        uint16_t bits;
        std::memcpy(&width, static_cast<const char*>(dib) + 4, 4);
        std::memcpy(&height, static_cast<const char*>(dib) + 8, 4);
        std::memcpy(&bits, static_cast<const char*>(dib) + 14, 2);
        return static_cast<std::size_t>((static_cast<long long>(width) * bits + 31) / 32 * 4) * height;
    }

    void* module_ = nullptr;
    PlugInInitRecord init{};
    mutable IdpOpenRecord record_{};
    LvxInitFn init_ = nullptr;
    IdpOpenImageFn open_ = nullptr;
    IdpCloseImageFn close_ = nullptr;
    IdpPageDecodeFn decode_ = nullptr;
    IdpPageDecodeStartFn start_ = nullptr;
    IdpPageDecodeStepFn step_ = nullptr;
    IdpPageDecodeStopFn stop_ = nullptr;
};

} // namespace benchtools
