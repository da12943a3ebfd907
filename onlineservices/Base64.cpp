#include "onlineservices/Base64.h"

namespace veltora {

namespace {

int SextetOf(char c)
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

// The bytes of one group (1 to 3), or 0 when it is not a valid group.
int DecodeGroup(std::string_view group, unsigned char out[3])
{
    int values[4];
    int count = 4;
    for (int i = 0; i < 4; ++i) {
        if (group[i] == '=' && i >= 2) {
            count = std::min(count, i);
            values[i] = 0;
            continue;
        }
        values[i] = SextetOf(group[i]);
        if (values[i] < 0 || i >= count)
            return 0; // not in the alphabet, or a character after the padding
    }
    out[0] = static_cast<unsigned char>(values[0] << 2 | values[1] >> 4);
    out[1] = static_cast<unsigned char>((values[1] & 0xF) << 4 | values[2] >> 2);
    out[2] = static_cast<unsigned char>((values[2] & 0x3) << 6 | values[3]);
    return count - 1;
}

} // namespace

bool DecodeBase64(std::string_view text, std::string* bytes)
{
    bytes->clear();
    for (std::size_t at = 0; at < text.size(); at += 4) {
        if (text.size() - at < 4)
            return false;
        unsigned char out[3];
        const int produced = DecodeGroup(text.substr(at, 4), out);
        if (produced == 0)
            return false;
        bytes->append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(produced));
        if (produced < 3)
            break;
    }
    return true;
}

} // namespace veltora
