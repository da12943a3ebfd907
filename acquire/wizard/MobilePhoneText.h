#pragma once
// Text conversions between a code page's bytes and wide strings, shared with the folder
// synchronisation wizard. Our own code page is UTF-8 (0 and 65001 mean it); 950 is Big5 and
// other numbers are the "CP<n>" tables of the C library's converter. A conversion that
// fails, meets an invalid sequence or gives no characters answers an empty string.

#include <string>

std::wstring MultiByteToWideString(const char* bytes, int length, unsigned codePage);
std::string WideToMultiByteString(const std::wstring& text, unsigned codePage);
