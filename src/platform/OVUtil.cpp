/*
 * Feeds a file chunk by chunk into one OpenSSL digest context and turns the result into hex text.
 * Each digest step goes through one check that throws, and a single catch turns the exception into
 * the logged and returned message.
 */
#include "platform/OVUtil.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "engine/console/Console.h"
#include "platform/FileIO.h"

namespace Orvo {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

void Require(int ok, const char* what) {
  if (ok != 1) throw std::runtime_error(std::string("MD5 digest failed: ") + what);
}

}  // namespace

std::string OVUtil::FormatMD5(std::span<const uint8_t> data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (const uint8_t byte : data) {
    // High half first, so 0x3A gives "3a".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

std::string OVUtil::FileMd5(const std::string& filename) {
  try {
    // The owner frees the context on every way out, including a throw from inside the chunk
    // callback.
    const DigestContext context(EVP_MD_CTX_new());
    if (!context) throw std::runtime_error("MD5 digest failed: out of memory");
    Require(EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr), "init");
    FileIO::ReadChunks(filename, [&context](std::string_view chunk) {
      Require(EVP_DigestUpdate(context.get(), chunk.data(), chunk.size()), "update");
    });
    // The buffer fits any digest; size comes back as 16 for MD5, and only those bytes are
    // formatted.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    Require(EVP_DigestFinal_ex(context.get(), digest, &size), "final");
    return FormatMD5(std::span<const uint8_t>(digest, size));
  } catch (const std::exception& e) {
    engine::Console::LogError(e.what());
    return e.what();
  }
}

}  // namespace Orvo
