#pragma once
// Standard Base64 (the alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks), with which the
// table dump carries binary memo values as text. Pure functions, any thread.

#include <cstddef>
#include <string>

// The room Base64Encode needs for count bytes: four characters for every started group of
// three, and the terminating zero.
constexpr std::size_t Base64BufferSize(std::size_t count)
{
    return (count + 2) / 3 * 4 + 1;
}

// Writes the Base64 text of the bytes into buffer and ends it with a zero. 0 on success;
// E_POINTER for a null pointer, E_INVALIDARG when the buffer is smaller than
// Base64BufferSize(count); nothing is written on failure.
int Base64Encode(char* buffer, std::size_t bufferSize, const void* bytes, std::size_t count);

// The four characters of a last group of one, two or three bytes, padded with '='. 0 on
// success; E_POINTER for a null pointer, E_INVALIDARG for any other count.
int Base64EncodeTail(char* out, const void* bytes, std::size_t count);

// The bytes of a Base64 text; false for a text that is not Base64 (blanks and line ends are
// passed over, padding is optional at the end).
bool Base64Decode(const char* text, std::size_t length, std::string& bytes);
