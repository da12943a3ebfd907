#pragma once
// Texts of the legacy image database as the catalogue stores them. The file holds them in the
// old program's 8-bit code page (Traditional Chinese, CP950, unless the conversion chooses
// another); the catalogue holds UTF-8 only. Names taken from the file become parts of catalogue
// paths, so they are made fit to stand as one path component and cut to a column's width.
//
// Threads: a decoder is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

class LegacyTextDecoder {
public:
    explicit LegacyTextDecoder(const char* codePage = "CP950");
    ~LegacyTextDecoder();
    LegacyTextDecoder(const LegacyTextDecoder&) = delete;
    LegacyTextDecoder& operator=(const LegacyTextDecoder&) = delete;

    // False when the code page is unknown; ToUtf8 then keeps ASCII and replaces other bytes.
    bool Valid() const { return converter_ != nullptr; }
    // Always valid UTF-8: a byte sequence the code page does not know becomes U+FFFD.
    std::string ToUtf8(const std::string& text) const;

private:
    void* converter_ = nullptr;
};

// "/" and NUL replaced by "_" so that a name stays one component of a catalogue path.
std::string PathComponent(const std::string& utf8);
// The UTF-8 text cut to at most maxBytes bytes without splitting a character.
std::string CutUtf8(const std::string& utf8, std::size_t maxBytes);
// A volume serial as the catalogue's disc id: eight upper-case hexadecimal digits.
std::string SerialText(std::uint32_t serial);
