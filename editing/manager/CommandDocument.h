#pragma once
// CommandDocument: the settings of one adjustment or effect as a small XML document, the form
// of every preset, every last-used entry and every batch step:
//
//   <?xml version="1.0"?><command><name>Curves</name><parameters><int id="Channel">0</int>
//   <float id="Gamma">1.500000</float></parameters></command>
//
// Parameters keep the order in which they were first set; a parameter is known by its type and
// its id together, so an "int" and a "float" of one id are two parameters. Ids are attribute
// values and are escaped like any other, so an id holding '"', '&' or '<' still gives a
// well-formed document that reads back the same.
//
// FilterSettings carries a written document as bytes, with a name (the preset's). Stored
// presets come from outside the program: a block is read only up to its size, whether or not a
// zero ends it (CommandDocument::ReadSettings).
//
// Threads: one thread at a time per object.

#include "core/XmlDocument.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>

class FilterSettings;

class CommandDocument : public XmlDocument {
public:
    // A new tree: the declaration, then command with name and an empty parameters element.
    BOOL CreateCommandDocument(const char* name);
    // The parameter element of that type and id, made at the end of parameters with create;
    // null when there is none or the document has no command or parameters element.
    XmlNode* FindParameter(const char* id, const char* type, BOOL create);

    // Each answers TRUE; a document without command or parameters is left as it is.
    BOOL SetIntParameter(const char* id, int value);
    BOOL SetFloatParameter(const char* id, double value);
    BOOL SetStringParameter(const char* id, const char* value);

    // FALSE (output untouched) when there is no such parameter. A parameter without text reads
    // as 0; a string one then leaves the buffer as it was.
    BOOL GetIntParameter(const char* id, int* out);
    BOOL GetFloatParameter(const char* id, double* out);
    // The text cut to size bytes with its zero, never inside a UTF-8 character.
    BOOL GetStringParameter(const char* id, char* buffer, int size);

    // Parses the document that settings carry; FALSE without data or when it is no XML text.
    BOOL ReadSettings(const FilterSettings& settings);

private:
    BOOL SetParameterText(const char* id, const char* type, const char* text);
};

// The element names and the parameter attribute of the stored form.
inline constexpr char kCommandElement[] = "command";
inline constexpr char kNameElement[] = "name";
inline constexpr char kParametersElement[] = "parameters";
inline constexpr char kIdAttribute[] = "id";
inline constexpr char kIntType[] = "int";
inline constexpr char kFloatType[] = "float";
inline constexpr char kStringType[] = "string";

class FilterSettings {
public:
    FilterSettings() = default;
    FilterSettings(const FilterSettings&) = delete;
    FilterSettings& operator=(const FilterSettings&) = delete;
    ~FilterSettings() { Clear(); }

    // Null without data.
    const BYTE* GetData(int* size) const;
    // A copy of size bytes; a negative size or no bytes leaves no data.
    void SetData(int size, const void* bytes);
    const char* GetText() const { return Text.get(); }
    void SetText(const char* text);
    void Clear();
    // The bytes decide; the name does not count. FALSE when either has no data.
    BOOL Equals(const FilterSettings& other) const;
    void Assign(const FilterSettings& other);

    std::int32_t Size = 0;
    std::unique_ptr<BYTE[]> Data;
    std::unique_ptr<char[]> Text;
};
