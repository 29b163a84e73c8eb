/*
 * Maps PM font names to DejaVu faces, measures text with Pango and converts between UTF-8, code
 * page 850 and Latin-1. A name is parsed into a FontSpec, turned into a Pango description and set,
 * with the text converted to UTF-8, on a layout that each thread keeps for itself. The measuring
 * functions share that layout, so whatever one of them changes beyond font and text it must put
 * back. Drawing code has to use the same font options and descriptions, or its text will not match
 * the measured sizes.
 */
#include "platform/pm/gpi/fonts.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace pmsfx::gpi {
namespace {

// Compares without regard to case. The casts matter: std::tolower is undefined for the negative
// values a plain char can hold.
bool iequals_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Removes `word` and the blank before it from the end of `face`. "WarpSans Bold" has its blank at
// offset 8 and is cut there to "WarpSans"; a face that is just "Bold" has no blank before it and
// stays whole.
bool ends_with_word(std::string& face, std::string_view word) {
  if (face.size() <= word.size()) return false;
  std::string_view tail(face.data() + face.size() - word.size(), word.size());
  if (face[face.size() - word.size() - 1] != ' ' || !iequals_prefix(tail, word)) return false;
  face.erase(face.size() - word.size() - 1);
  return true;
}

// Code page 850, upper half, as Unicode code points.
constexpr char16_t kCp850[128] = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,   0xEF,
    0xEE,   0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,
    0xFF,   0xD6,   0xDC,   0xF8,   0xA3,   0xD8,   0xD7,   0x192,  0xE1,   0xED,   0xF3,   0xFA,
    0xF1,   0xD1,   0xAA,   0xBA,   0xBF,   0xAE,   0xAC,   0xBD,   0xBC,   0xA1,   0xAB,   0xBB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0xC1,   0xC2,   0xC0,   0xA9,   0x2563, 0x2551, 0x2557,
    0x255D, 0xA2,   0xA5,   0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0xE3,   0xC3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0xA4,   0xF0,   0xD0,   0xCA,   0xCB,
    0xC8,   0x131,  0xCD,   0xCE,   0xCF,   0x2518, 0x250C, 0x2588, 0x2584, 0xA6,   0xCC,   0x2580,
    0xD3,   0xDF,   0xD4,   0xD2,   0xF5,   0xD5,   0xB5,   0xFE,   0xDE,   0xDA,   0xDB,   0xD9,
    0xFD,   0xDD,   0xAF,   0xB4,   0xAD,   0xB1,   0x2017, 0xBE,   0xB6,   0xA7,   0xF7,   0xB8,
    0xB0,   0xA8,   0xB7,   0xB9,   0xB3,   0xB2,   0x25A0, 0xA0};

// Encodes code points up to 0xFFFF in one to three bytes, which covers the callers: kCp850 entries
// and Latin-1 bytes. U+2588 becomes E2 96 88.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One Pango context per thread: Pango objects are not shared between threads.
PangoLayout* measuring_layout() {
  struct Holder {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    Holder() {
      PangoFontMap* map = pango_cairo_font_map_get_default();
      context = pango_font_map_create_context(map);
      pango_cairo_context_set_resolution(context, 96.0);
      apply_font_options(context);
      layout = pango_layout_new(context);
    }
    // Runs at thread exit. The font map is not released, since Pango keeps ownership of the
    // default one.
    ~Holder() {
      g_object_unref(layout);
      g_object_unref(context);
    }
  };
  thread_local Holder holder;
  return holder.layout;
}

// Pango copies both the description and the text, so the description can be freed at once and
// `utf8` may end with this call.
void set_layout(PangoLayout* layout, std::string_view pm_name, std::string_view text) {
  PangoFontDescription* desc = font_description(pm_name);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  std::string utf8 = to_utf8(text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
}

}  // namespace

void apply_font_options(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

FontSpec parse_font_name(std::string_view name) {
  FontSpec spec;
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    int points = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + dot, points);
    // The whole part before the dot must be a number from 1 to 199, otherwise the default of 9
    // points stays. The part is dropped either way: "x.Helv" gives 9 points and face "Helv".
    if (ec == std::errc() && end == name.data() + dot && points > 0 && points < 200)
      spec.points = points;
    name.remove_prefix(dot + 1);
  }
  std::string face(name);
  // Repeats until a pass strips nothing, so the styles may come in either order: for "Helv Bold
  // Italic" the first pass takes Italic and the second takes Bold.
  for (bool again = true; again;) {
    again = false;
    if (ends_with_word(face, "Bold")) spec.bold = again = true;
    if (ends_with_word(face, "Italic")) spec.italic = again = true;
  }
  // A name such as "9." leaves no face, and the default WarpSans is kept.
  if (!face.empty()) spec.face = face;
  return spec;
}

std::string host_family(const FontSpec& spec) {
  if (iequals_prefix(spec.face, "Courier") || iequals_prefix(spec.face, "System Monospaced") ||
      iequals_prefix(spec.face, "System VIO"))
    return "DejaVu Sans Mono";
  return "DejaVu Sans";  // WarpSans, Helv, Helvetica, System Proportional and the rest
}

// OS/2 draws 9-point WarpSans with a 12-pixel em at its 96 dpi, but WarpSans is narrow;
// DejaVu Sans at nine tenths of that size takes about the same room.
double pixel_size(const FontSpec& spec) { return spec.points * 96.0 / 72.0 * 0.9; }

PangoFontDescription* font_description(std::string_view pm_name) {
  FontSpec spec = parse_font_name(pm_name);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, host_family(spec).c_str());
  // An absolute size is in device units, so the context's resolution does not scale it again. Nine
  // points give 9 * 96 / 72 * 0.9 = 10.8 pixels.
  pango_font_description_set_absolute_size(desc, pixel_size(spec) * PANGO_SCALE);
  pango_font_description_set_weight(desc, spec.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

int text_width(std::string_view pm_name, std::string_view text) {
  if (text.empty()) return 0;
  PangoLayout* layout = measuring_layout();
  set_layout(layout, pm_name, text);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  return width;
}

TextSize wrapped_text_size(std::string_view pm_name, std::string_view text, int max_width) {
  if (text.empty()) return {};
  PangoLayout* layout = measuring_layout();
  set_layout(layout, pm_name, text);
  // Pango reads a width of -1 as "do not wrap", so a zero or negative limit is raised to one
  // pixel.
  pango_layout_set_width(layout, std::max(1, max_width) * PANGO_SCALE);
  // Breaks between words where it can and inside a word that is too long for a line by itself.
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  TextSize size;
  pango_layout_get_pixel_size(layout, &size.width, &size.height);
  pango_layout_set_width(layout, -1);  // the shared layout measures unbroken lines again
  return size;
}

// Measures a fixed sample, so the result depends on the font alone; it is at least 1, which lets
// callers divide by it.
int line_height(std::string_view pm_name) {
  PangoLayout* layout = measuring_layout();
  set_layout(layout, pm_name, "Ag");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  return std::max(height, 1);
}

int baseline(std::string_view pm_name) {
  PangoLayout* layout = measuring_layout();
  set_layout(layout, pm_name, "Ag");
  // Pango reports the baseline in its own units; the integer division drops any fraction of a
  // pixel.
  return pango_layout_get_baseline(layout) / PANGO_SCALE;
}

// The first call for a font measures its bytes one by one; later calls on the same thread find the
// table. The returned reference stays valid while the thread lives, because entries are not erased
// and std::map does not move them when others are added.
const std::array<double, 256>& char_advances(std::string_view pm_name) {
  thread_local std::map<std::string, std::array<double, 256>, std::less<>> cache;
  auto found = cache.find(pm_name);
  if (found != cache.end()) return found->second;
  std::array<double, 256> table{};
  PangoLayout* layout = measuring_layout();
  for (int c = 0; c < 256; ++c) {
    char byte = static_cast<char>(c);
    // Control characters keep an advance of 0, except the tab, which counts as four blanks.
    if (c < 0x20 && c != '\t') continue;
    set_layout(layout, pm_name, c == '\t' ? std::string_view("    ") : std::string_view(&byte, 1));
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    // Fractions of a pixel are kept so that rounding errors do not add up over a long line.
    table[c] = static_cast<double>(logical.width) / PANGO_SCALE;
  }
  return cache.emplace(std::string(pm_name), table).first->second;
}

// Decides for the text as a whole: one invalid byte makes every byte from 0x80 up be read as code
// page 850, so a lone 0x81 becomes U+00FC. A zero byte also fails the validation and is dropped in
// the loop.
std::string to_utf8(std::string_view text) {
  const char* end = nullptr;
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end))
    return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    if (c == 0)
      continue;  // a stray terminator inside a text shows nothing
    else if (c < 0x80)
      out += static_cast<char>(c);
    else
      append_utf8(out, kCp850[c - 0x80]);
  }
  return out;
}

namespace {

// Each character of a UTF-8 text mapped to one byte by `byte_of` (an invalid byte counts as
// a character the mapping lacks).
template <class ByteOf>
std::string single_bytes(std::string_view utf8, ByteOf byte_of) {
  std::string out;
  const char* p = utf8.data();
  const char* end = utf8.data() + utf8.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out += '?';
      ++p;
      continue;
    }
    p = g_utf8_next_char(p);
    out += c < 0x80 ? static_cast<char>(c) : byte_of(c);
  }
  return out;
}

}  // namespace

std::string to_code_page(std::string_view utf8) {
  // Searches the table that to_utf8 reads, in the other direction: U+00FC stands at position 1 and
  // becomes byte 0x81.
  return single_bytes(utf8, [](gunichar c) {
    const char16_t* hit = std::find(std::begin(kCp850), std::end(kCp850), static_cast<char16_t>(c));
    return hit != std::end(kCp850) ? static_cast<char>(0x80 + (hit - std::begin(kCp850))) : '?';
  });
}

std::string utf8_to_latin1(std::string_view utf8) {
  // The first 256 Unicode code points are those of Latin-1, so no table is needed.
  return single_bytes(utf8, [](gunichar c) { return c < 0x100 ? static_cast<char>(c) : '?'; });
}

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  for (unsigned char c : latin1) append_utf8(out, c);
  return out;
}

}  // namespace pmsfx::gpi

// Fontconfig, Pango and GLib keep process-wide caches that they never free; the leak
// checker of sanitizer builds is told so here, once for every program that draws text.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker finds this function by its fixed C name. Each line is one rule, matched
  // against the module and function names in a leak's stack.
  return "leak:libfontconfig.so\nleak:libpango\nleak:libglib\nleak:libgobject\nleak:libharfbuzz."
         "so\n"
         "leak:libfreetype.so\nleak:libcairo.so\nleak:libpixman\n";
}

// Pango starts fontconfig on a thread of its own and hands results over with GLib's
// atomics, which the thread checker does not see; races reported inside those libraries
// are theirs.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\nrace:libpango\nrace:libglib\nrace:libgobject\nrace:libharfbuzz."
         "so\n"
         "race:libfreetype.so\nrace:libcairo.so\nrace:libpixman\n";
}
