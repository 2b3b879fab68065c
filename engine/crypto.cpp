#include "engine/crypto.h"

#include "engine/log.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstdio>
#include <memory>

namespace engine {
namespace {

constexpr std::size_t aes_block = 16;
constexpr std::size_t md5_size = 16;
constexpr std::size_t sha384_size = 48;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct DigestCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

const EVP_CIPHER* cbc_cipher(std::size_t key_size) {
    switch (key_size) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

// OpenSSL keeps failures on a per-thread queue; left there they would be
// reported later by unrelated callers on the same thread (the TLS code reads it).
template <typename T>
std::optional<T> fail() {
    ERR_clear_error();
    return std::nullopt;
}

std::optional<Bytes> run_cbc(bool encrypt, ByteView key, ByteView iv, ByteView input) {
    const EVP_CIPHER* cipher = cbc_cipher(key.size());
    if (cipher == nullptr || iv.size() != aes_block)
        return std::nullopt;
    if (!encrypt && (input.empty() || input.size() % aes_block != 0))
        return std::nullopt;
    // The library counts in int, and the output grows by up to one block.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - aes_block)
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return fail<Bytes>();
    if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) !=
        1) {
        return fail<Bytes>();
    }
    Bytes out(input.size() + aes_block);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1) {
        return fail<Bytes>();
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1)
        return fail<Bytes>();
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(tail));
    return out;
}

}  // namespace

std::optional<Bytes> aes_cbc_encrypt(ByteView key, ByteView iv, ByteView plaintext) {
    return run_cbc(true, key, iv, plaintext);
}

std::optional<Bytes> aes_cbc_decrypt(ByteView key, ByteView iv, ByteView ciphertext) {
    return run_cbc(false, key, iv, ciphertext);
}

Bytes md5(ByteView data) {
    Bytes out(md5_size);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != md5_size) {
        ERR_clear_error();
        log_error("Crypto: MD5 failed");
        return {};
    }
    return out;
}

std::optional<Bytes> md5_file(const std::filesystem::path& path) {
    // stdio rather than a stream: a read error (a folder, a failing disk) must not
    // look like the end of the file.
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, DigestCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), EVP_md5(), nullptr) != 1) {
        log_error("Crypto: MD5 failed");
        return fail<Bytes>();
    }
    Bytes chunk(64 * 1024);
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (got > 0 && EVP_DigestUpdate(ctx.get(), chunk.data(), got) != 1)
            return fail<Bytes>();
        if (got < chunk.size())
            break;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    Bytes out(md5_size);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out.data(), &size) != 1 || size != md5_size) {
        return fail<Bytes>();
    }
    return out;
}

Bytes hmac_sha384(ByteView key, ByteView message) {
    // A null key would mean "keep the previous key" to the library, so an empty
    // key still gets a real pointer.
    static const unsigned char no_key = 0;
    const unsigned char* key_data = key.empty() ? &no_key : key.data();
    Bytes out(sha384_size);
    std::size_t size = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA384", nullptr, key_data, key.size(), message.data(),
                  message.size(), out.data(), out.size(), &size) == nullptr ||
        size != sha384_size) {
        ERR_clear_error();
        log_error("Crypto: HMAC-SHA384 failed");
        return {};
    }
    return out;
}

}  // namespace engine
