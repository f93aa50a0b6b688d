/*
 * Loads whole font files into shared read-only byte buffers and hands out two system fonts.
 * Default and Fallback each pass their own static handle to SystemFont, which calls FromFile only
 * while that handle reads null. FromFile reports failure by throwing AssetError, which SystemFont
 * turns into a logged error and a null result.
 */
#include "engine/content/Font.h"

#include <fstream>
#include <iterator>

#include "engine/console/Console.h"
#include "engine/content/AssetError.h"
#include "engine/object/Ref.h"

namespace engine {
namespace {

constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// One instance per Player: the handle reads null once the Player that made it is gone.
Font* SystemFont(Ref<Font>& cached, const char* path, const char* name) {
  if (Font* font = cached.Get()) return font;
  try {
    Font* font = Font::FromFile(path);
    // Replaces the path that FromFile gave as the name.
    font->SetName(name);
    cached = font;
    return font;
  } catch (const AssetError& e) {
    // The handle stays null after a failure, so the next call tries the file again.
    Console::LogError(std::string("the font '") + name + "' is not installed: " + e.what());
    return nullptr;
  }
}

}  // namespace

Font::Font(std::vector<uint8_t> bytes)
    : bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

Font* Font::FromFile(const std::string& path) {
  // Opening at the end makes tellg give the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw AssetError(path + ": cannot open the font file");
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so the sign is tested before the unsigned cast.
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxBytes)
    throw AssetError(path + ": not a font file of a usable size");
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw AssetError(path + ": cannot read the font file");
  Font* font = Asset::Create<Font>(std::move(bytes));
  font->SetName(path);
  return font;
}

Font* Font::Default() {
  static Ref<Font> cached;
  return SystemFont(cached, kDefaultPath, "DejaVuSans");
}

Font* Font::Fallback() {
  static Ref<Font> cached;
  return SystemFont(cached, kFallbackPath, "WenQuanYiMicroHei");
}

}  // namespace engine
