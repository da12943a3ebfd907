#pragma once
// What the drive and image-file devices share over libburn: the library's start and end, the
// grabs of drives (one per address, counted, so that taking the drive and opening its writer
// hold the same grab), and reading a grabbed drive's medium, contents and speeds.
// Internal to platform/disc.

#include "platform/disc/Disc.h"

#include <functional>
#include <memory>
#include <string>

namespace burn {
struct burn_drive;
} // namespace burn
using burn::burn_drive;

namespace disc::burnlib {

// Holds libburn started while any holder lives.
class Library {
public:
    static std::shared_ptr<Library> Acquire();
    ~Library();
    bool ok() const { return ok_; }

private:
    Library();
    bool ok_ = false;
};

// One grab of a drive, shared by every user of the same address in this process. The drive
// is released (and ejected when asked) when the last holder lets go.
class Grab {
public:
    // Null when the drive cannot be taken; never waits for another process that holds it.
    static std::shared_ptr<Grab> Take(const std::string& address, bool loadTray);
    ~Grab();
    burn_drive* drive() const { return drive_; }
    const std::string& address() const { return address_; }
    void EjectOnRelease() { eject_ = true; }

private:
    Grab() = default;
    std::shared_ptr<Library> library_;
    std::string address_;
    void* infos_ = nullptr; // the burn_drive_info array of the grab
    burn_drive* drive_ = nullptr;
    bool eject_ = false;
};

// Whether the drive's disc status means a medium is in.
bool MediumPresent(burn_drive* drive);
void ReadMedium(burn_drive* drive, Medium& medium);
bool ReadToc(burn_drive* drive, Toc& toc);
bool ReadSpeeds(burn_drive* drive, std::vector<DWORD>& speeds);
// Runs the erase to its end, cancelling it when the event is signalled; true when it went well.
bool EraseDrive(burn_drive* drive, bool quick, Event* cancel, Clock& clock);
bool IsDvdProfile(int profile);
// Whether the medium takes a start address (rewritable DVDs and BDs, files).
bool Overwritable(burn_drive* drive);
// Reads single blocks of the medium.
std::function<bool(DWORD block, unsigned char* out)> ReadBlocks(burn_drive* drive);

} // namespace disc::burnlib

namespace disc::burnlib {
// Whether this process holds a grab of the address.
bool HeldHere(const std::string& address);
} // namespace disc::burnlib
