#include "catalogue/tables/SharePassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstring>

namespace {

constexpr char kMarker[] = "$s1$";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;
constexpr int kSaltBytes = 6;    // 8 characters of base64
constexpr int kDigestBytes = 15; // 20 characters
constexpr std::size_t kHashLength = kMarkerLength + 8 + 20;
constexpr int kIterations = 20000;

std::string Base64(const unsigned char* bytes, int count)
{
    std::string text(static_cast<std::size_t>(4 * ((count + 2) / 3)) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, count);
    text.resize(static_cast<std::size_t>(written));
    return text;
}

// The bytes of base64 text whose length is a multiple of 4 and that has no padding; false for
// anything else.
bool FromBase64(const std::string& text, unsigned char* bytes, int count)
{
    if (text.size() != static_cast<std::size_t>(4 * count / 3))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/')
            return false;
    unsigned char decoded[32];
    const int n =
        EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n != count)
        return false;
    std::memcpy(bytes, decoded, static_cast<std::size_t>(count));
    return true;
}

bool Digest(const std::string& password, const unsigned char* salt, unsigned char* digest)
{
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltBytes, kIterations,
                             EVP_sha256(), kDigestBytes, digest) == 1;
}

bool Hash(const std::string& password, std::string* hash)
{
    unsigned char salt[kSaltBytes];
    unsigned char digest[kDigestBytes];
    if (RAND_bytes(salt, kSaltBytes) != 1 || !Digest(password, salt, digest))
        return false;
    *hash = kMarker + Base64(salt, kSaltBytes) + Base64(digest, kDigestBytes);
    return true;
}

} // namespace

bool IsSharePasswordHash(const std::string& text)
{
    unsigned char salt[kSaltBytes];
    unsigned char digest[kDigestBytes];
    return text.size() == kHashLength && text.compare(0, kMarkerLength, kMarker) == 0 &&
           FromBase64(text.substr(kMarkerLength, 8), salt, kSaltBytes) &&
           FromBase64(text.substr(kMarkerLength + 8), digest, kDigestBytes);
}

bool StoredSharePassword(const std::string& password, std::string* stored)
{
    if (password.empty() || IsSharePasswordHash(password)) {
        *stored = password;
        return true;
    }
    return Hash(password, stored);
}

bool VerifySharePassword(const std::string& stored, const std::string& typed)
{
    if (stored.empty())
        return true;
    if (!IsSharePasswordHash(stored))
        return stored.size() == typed.size() && CRYPTO_memcmp(stored.data(), typed.data(), stored.size()) == 0;
    unsigned char salt[kSaltBytes];
    unsigned char expected[kDigestBytes];
    unsigned char digest[kDigestBytes];
    FromBase64(stored.substr(kMarkerLength, 8), salt, kSaltBytes);
    FromBase64(stored.substr(kMarkerLength + 8), expected, kDigestBytes);
    return Digest(typed, salt, digest) && CRYPTO_memcmp(expected, digest, kDigestBytes) == 0;
}
