#pragma once
// The show's sounds written out for playing: each into one private folder (mode 0700, made
// exclusively in the user's temporary folder) under the plain base name of its item, so that a
// changed package cannot name a file anywhere else. The folder goes with everything in it
// when the object ends.
//
// Threads: one thread at a time.

#include <string>

class PackageFile;

class ReelSounds {
public:
    ReelSounds() = default;
    ~ReelSounds();
    ReelSounds(const ReelSounds&) = delete;
    ReelSounds& operator=(const ReelSounds&) = delete;

    // The name reduced to what follows its last '/' or '\', with control characters dropped;
    // "sound.wma" for what is left empty, "." or "..".
    static std::string PlainName(const std::string& name);

    // Writes the item's data under its plain name (another file of that name is made unique
    // with a number) and answers its path; "" when it could not be written.
    std::string Write(PackageFile& package, int item, const std::string& name);
    // The folder, "" until the first sound.
    const std::string& Folder() const { return folder_; }

private:
    bool MakeFolder();

    std::string folder_;
};
