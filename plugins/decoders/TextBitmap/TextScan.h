#pragma once
// The text rules the X bitmap and pixmap decoders share: white space as the C library's "C"
// locale classifies it, the few scan formats their lines are read with, and their diagnostics.
//
// Threads: pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

bool IsTextSpace(std::uint8_t c);

// What a scan of a line with a format gave: the fields assigned before the first mismatch, the
// word of a "%s" and the numbers of the "%u"s in their order.
struct ScannedFields {
    int count = 0;
    std::string word;
    std::uint32_t numbers[4] = {};
};

// Reads text as the C library's scanf reads it with a format made of literal characters, blanks
// (any white space, also none), "%s" (a word: white space skipped, then everything up to the
// next white space) and at most four "%u" (white space skipped, a sign, digits; a minus sign
// negates modulo 2^32, and values beyond 32 bits read as the largest one). The word and the
// numbers are bounded by the text alone.
ScannedFields ScanText(std::string_view text, std::string_view format);

// Writes a diagnostic line to the debugger output: "[dbg_printf(label:line)]: " and the
// message, as the decoders' diagnostics have always read.
void TextDiagnostic(const char* label, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
