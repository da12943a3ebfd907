#pragma once
// The layout object of the HighMAT module "HighMAT.so": the builder finds GetHighMATWrapper and
// FreeHighMATWrapper by name and calls the object's operations through its table of virtual
// operations (the first is not used).

class HighMATWrapper {
public:
    virtual void Reserved() {}
    // The source file's full path, then its path on the disc ("\" first, "\" between folders).
    virtual void AddFile(const char* source, const char* discPath) = 0;
    // Writes the layout into the folder HIGHMAT under the folder given.
    virtual void Generate(const char* folder) = 0;

protected:
    ~HighMATWrapper() = default;
};

extern "C" {
using GetHighMATWrapperProc = HighMATWrapper* (*)();
using FreeHighMATWrapperProc = void (*)(HighMATWrapper*);
}
