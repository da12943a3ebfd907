#include "catalogue/tables/Base64.h"

#include "platform/base/Errors.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr HRESULT E_POINTER_RESULT = static_cast<HRESULT>(0x80004003u);

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

int Base64EncodeTail(char* out, const void* bytes, std::size_t count)
{
    if (!out || !bytes)
        return E_POINTER_RESULT;
    if (count < 1 || count > 3)
        return E_INVALIDARG;
    const auto* in = static_cast<const unsigned char*>(bytes);
    unsigned group = static_cast<unsigned>(in[0]) << 16;
    if (count > 1)
        group |= static_cast<unsigned>(in[1]) << 8;
    if (count > 2)
        group |= in[2];
    out[0] = kAlphabet[(group >> 18) & 63];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out[3] = count > 2 ? kAlphabet[group & 63] : '=';
    return S_OK;
}

int Base64Encode(char* buffer, std::size_t bufferSize, const void* bytes, std::size_t count)
{
    if (!buffer || (!bytes && count > 0))
        return E_POINTER_RESULT;
    if (bufferSize < Base64BufferSize(count))
        return E_INVALIDARG;
    const auto* in = static_cast<const unsigned char*>(bytes);
    char* out = buffer;
    std::size_t i = 0;
    for (; count - i >= 3; i += 3, out += 4)
        Base64EncodeTail(out, in + i, 3);
    if (i < count) {
        Base64EncodeTail(out, in + i, count - i);
        out += 4;
    }
    *out = '\0';
    return S_OK;
}

bool Base64Decode(const char* text, std::size_t length, std::string& bytes)
{
    bytes.clear();
    if (!text && length > 0)
        return false;
    unsigned group = 0;
    int have = 0;    // sextets in group
    int padding = 0; // '=' seen; only padding and blanks may follow
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            if (have < 2 || ++padding > 2)
                return false;
            continue;
        }
        int v = ValueOf(c);
        if (v < 0 || padding > 0)
            return false;
        group = (group << 6) | static_cast<unsigned>(v);
        if (++have == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            have = 0;
        }
    }
    if (have == 1 || (padding > 0 && have + padding != 4))
        return false;
    if (have == 2)
        bytes += static_cast<char>((group >> 4) & 0xFF);
    if (have == 3) {
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
    return true;
}
