// Hashes and dates of a bag's record.
#include "radar_history/bag_record.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

#include "radar_history/connection.h"

namespace radar_history
{
namespace
{
class Sha256
{
public:
  Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }
  void add(const char* data, size_t n) { EVP_DigestUpdate(ctx_.get(), data, n); }
  std::string hex()
  {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest, &n);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < n; ++i)
    {
      text += digits[digest[i] >> 4];
      text += digits[digest[i] & 15];
    }
    return text;
  }

private:
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

std::string utcText(double stamp_s, const char* format)
{
  const std::time_t t = static_cast<std::time_t>(std::floor(stamp_s));
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}
}  // namespace

std::string sha256Hex(const std::string& text)
{
  Sha256 h;
  h.add(text.data(), text.size());
  return h.hex();
}

std::string sha256HexOfFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw HistoryError("cannot read " + path + ": " + std::strerror(errno));
  Sha256 h;
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
    h.add(buffer.data(), in.gcount());
  if (in.bad())
    throw HistoryError("cannot read " + path);
  return h.hex();
}

std::string dateOf(double stamp_s) { return utcText(stamp_s, "%Y-%m-%d"); }

std::string isoTimeOf(double stamp_s) { return utcText(stamp_s, "%Y-%m-%dT%H:%M:%SZ"); }
}  // namespace radar_history
