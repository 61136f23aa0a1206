// Caption fonts: face names and font file paths mapped through fontconfig.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/annotate_internal.h"

namespace plat::annotate {
namespace {

// Picks the font files for a caption, one per character, with the help of fontconfig. A face name
// or file path becomes a FaceRequest, Resolve finds its best match, and characters that match
// lacks are looked up in a sorted fallback list that is built on first need. Configuration and
// resolved faces sit in one process-wide cache, which ChooseCaptionFonts guards by holding
// font_mutex for its whole run; the helpers that touch the cache rely on that lock. DecodeUtf8
// stands apart, uses no shared state and turns caption bytes into code points.
struct FaceRequest {
  std::string family;
  const char* lang = nullptr;
};

// Font files that callers name, by base name: the face they hold and the
// language they are chosen for.
struct KnownFile {
  const char* base;
  const char* family;
  const char* lang;
};
constexpr KnownFile kKnownFiles[] = {
    {"arial", "Arial", nullptr},        {"arialuni", "Arial Unicode MS", nullptr},
    {"angsa", "Angsana New", "th"},     {"meiryo", "Meiryo", "ja"},
    {"batang", "Batang", "ko"},         {"msjh", "Microsoft JhengHei", "zh-tw"},
    {"msyh", "Microsoft YaHei", "zh-cn"}, {"times", "Times New Roman", nullptr},
    {"cour", "Courier New", nullptr},   {"verdana", "Verdana", nullptr},
    {"tahoma", "Tahoma", nullptr},      {"segoeui", "Segoe UI", nullptr},
};

// A slash, backslash or dot marks the text as a file; anything else is passed on as a face name.
// "/fonts/Meiryo.TTC" is lowered to "meiryo" and gives the face Meiryo with language ja, while an
// unlisted "Foo.ttf" asks for a face called "Foo". Empty text asks for Arial.
FaceRequest RequestFor(std::string_view face_or_file) {
  if (face_or_file.empty()) return {"Arial", nullptr};
  size_t slash = face_or_file.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? face_or_file : face_or_file.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  std::string lower;
  for (char c : base.substr(0, dot)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool is_file = slash != std::string_view::npos || dot != std::string_view::npos;
  if (!is_file) return {std::string(face_or_file), nullptr};
  for (const KnownFile& known : kKnownFiles)
    if (lower == known.base) return {known.family, known.lang};
  return {std::string(base.substr(0, dot)), nullptr};
}

std::mutex font_mutex;

// The best match of a face and, once asked for, its sorted fallbacks.
struct Resolved {
  FcPattern* font = nullptr;
  std::string file;
  FcFontSet* fallbacks = nullptr;
};

// fontconfig's configuration and the faces resolved so far, for the process.
struct FontCache {
  // Null when fontconfig cannot load; ChooseCaptionFonts checks for that before it uses any other
  // helper.
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::map<std::string, Resolved> faces;
  // The faces own their patterns and font sets, which are released before the configuration they
  // came from.
  ~FontCache() {
    for (auto& [key, resolved] : faces) {
      if (resolved.font) FcPatternDestroy(resolved.font);
      if (resolved.fallbacks) FcFontSetDestroy(resolved.fallbacks);
    }
    if (config) FcConfigDestroy(config);
  }
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

FcConfig* Config() { return Cache().config; }

// The string stays owned by the pattern, so it is copied into the result. A null font or one
// without a file gives "".
std::string FileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
    return reinterpret_cast<const char*>(file);
  return "";
}

// The caller destroys the returned pattern. The substitutions apply the configured aliases and
// default values, which fontconfig expects to be done before matching or sorting.
FcPattern* Pattern(const FaceRequest& request) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
  if (request.lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(request.lang));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(Config(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

Resolved& Resolve(const FaceRequest& request) {
  std::map<std::string, Resolved>& cache = Cache().faces;
  // The language is part of the key, because the same family may match another font for another
  // language.
  std::string key = request.family + "|" + (request.lang ? request.lang : "");
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  FcPattern* pattern = Pattern(request);
  FcResult result;
  Resolved resolved;
  resolved.font = FcFontMatch(Config(), pattern, &result);
  resolved.file = FileOf(resolved.font);
  FcPatternDestroy(pattern);
  // Resolved has no destructor, so copying it into the map hands the pattern over to the cache.
  // References into a std::map stay valid when more faces are added. A face without a usable file
  // is cached too, with an empty name.
  return cache.emplace(key, resolved).first->second;
}

bool HasChar(FcPattern* font, char32_t c) {
  FcCharSet* charset = nullptr;
  return font && FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch &&
         FcCharSetHasChar(charset, c);
}

// The file of the first fallback of the face that has the character, or "".
std::string FallbackFor(const FaceRequest& request, Resolved& resolved, char32_t c) {
  // Sorting all fonts is costly, so it waits for the first character the best match lacks, and the
  // list is then kept with the face.
  if (resolved.fallbacks == nullptr) {
    FcPattern* pattern = Pattern(request);
    FcResult result;
    resolved.fallbacks = FcFontSort(Config(), pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
  }
  for (int i = 0; resolved.fallbacks && i < resolved.fallbacks->nfont; ++i)
    if (HasChar(resolved.fallbacks->fonts[i], c)) return FileOf(resolved.fallbacks->fonts[i]);
  return "";
}

}  // namespace

CaptionFonts ChooseCaptionFonts(std::string_view face_or_file, const std::u32string& text) {
  std::lock_guard<std::mutex> lock(font_mutex);
  CaptionFonts fonts;
  if (Config() == nullptr) return fonts;
  const FaceRequest request = RequestFor(face_or_file);
  Resolved& best = Resolve(request);
  if (best.file.empty()) return fonts;
  fonts.files.push_back(best.file);
  fonts.font_of.assign(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    // Blanks and control characters keep index 0, so a space never pulls in a fallback font.
    if (text[i] <= U' ' || HasChar(best.font, text[i])) continue;
    std::string file = FallbackFor(request, best, text[i]);
    if (file.empty()) continue;  // no font has it: the best match draws its box
    auto found = std::find(fonts.files.begin(), fonts.files.end(), file);
    // Indexes are stored in a uint8_t, so at most 255 files are listed, with indexes 0 to 254. A
    // character that would need one more stays with the main font.
    if (found == fonts.files.end() && fonts.files.size() < 255) found = fonts.files.insert(fonts.files.end(), file);
    if (found != fonts.files.end()) fonts.font_of[i] = static_cast<uint8_t>(found - fonts.files.begin());
  }
  return fonts;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // sequence. For 0xC3 0xA9, extra is 1 and c grows from 3 to 3 << 6 | 0x29 = 0xE9.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    // The whole sequence must lie within the text, so one cut off at the end is replaced and not
    // read past the end.
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += U'\uFFFD';
      // Moves on by one byte only, so a valid character right after a broken lead byte is still
      // decoded.
      ++i;
      continue;
    }
    out += c;
    i += 1 + extra;
  }
  return out;
}

}  // namespace plat::annotate
