/*
 * Turns a product description written in TOML into a ProductDescription. load_product reads the
 * file and passes its text to parse_product, which goes through the top-level keys and gives each
 * to the parser for its table. All of them share one convention: false means stop, with the first
 * problem in `error`, and the outer levels add the file name. Unknown keys are errors, so a
 * misspelt key is reported instead of being ignored.
 */
#include "product.h"

#include <toml++/toml.h>

#include <fstream>
#include <sstream>

#include "advice.h"

namespace pmsfx::build {

// The order of the field names is a contract: ListRecord::fields uses the same positions, so a
// program's "file" is at index 1. A name listed here is at once a table name that parse_product
// accepts. The list is static because callers get a reference to it.
const std::vector<RecordKind>& record_kinds() {
  static const std::vector<RecordKind> kinds = {
      {"folder", 4, {"title", "icon", "location", "id", "setup"}},
      {"program", 5, {"title", "file", "icon", "location", "id", "setup"}},
      {"shadow", 6, {"title", "target", "location", "id"}},
      {"object", 7, {"title", "class", "location", "id", "setup"}},
      {"set", 8, {"name", "value", "mode"}},
      {"path", 9, {"name", "directory"}},
      {"line", 10, {"line"}},
  };
  return kinds;
}

namespace {

std::string where(const toml::node& node) {
  const auto& src = node.source();
  std::string s = src.path ? std::string(*src.path) : std::string();
  if (src.begin.line) s += (s.empty() ? "line " : ":") + std::to_string(src.begin.line);
  return s.empty() ? s : s + ": ";
}

// `key` is the full name for the message, such as "product.name". On failure `out` keeps its old
// value.
bool text_value(const toml::node& node, const std::string& key, std::string& out,
                std::string& error) {
  if (!node.is_string()) {
    error = where(node) + "'" + key + "' must be a text";
    return false;
  }
  out = *node.value<std::string>();
  return true;
}

bool parse_product_table(const toml::table& t, const std::filesystem::path& base,
                         ProductDescription& p, std::string& error) {
  bool have_name = false, have_title = false, have_path = false, have_pages = false;
  // Set before the loop so that a version key can replace it; leaving the key out is no error.
  p.version = "(null)";
  for (auto&& [k, v] : t) {
    std::string key(k.str());
    std::string full = "product." + key;
    if (key == "name") {
      if (!text_value(v, full, p.name, error)) return false;
      have_name = true;
    } else if (key == "version") {
      if (!text_value(v, full, p.version, error)) return false;
    } else if (key == "title") {
      if (!text_value(v, full, p.title, error)) return false;
      have_title = true;
    } else if (key == "default_path") {
      if (!text_value(v, full, p.default_path, error)) return false;
      have_path = true;
    } else if (key == "pages") {
      std::string pages;
      if (!text_value(v, full, pages, error)) return false;
      // A relative path is taken from the description's folder; an absolute one replaces `base`
      // altogether.
      p.pages = base / pages;
      have_pages = true;
    } else if (key == "ask_desktop" || key == "ask_config" || key == "ask_overwrite") {
      if (!v.is_boolean()) {
        error = where(v) + "'" + full + "' must be true or false";
        return false;
      }
      bool b = *v.value<bool>();
      (key == "ask_desktop"  ? p.ask_desktop
       : key == "ask_config" ? p.ask_config
                             : p.ask_overwrite) = b;
    } else {
      error = where(v) + "unknown key '" + full + "'";
      return false;
    }
  }
  // Checked after the loop, since the keys may come in any order. Only the first one missing is
  // named, and a key with an empty text counts as given.
  const char* missing = !have_name    ? "name"
                        : !have_title ? "title"
                        : !have_path  ? "default_path"
                        : !have_pages ? "pages"
                                      : nullptr;
  if (missing) {
    error = std::string("[product] needs '") + missing + "'";
    return false;
  }
  return true;
}

bool parse_packages(const toml::array& a, const std::filesystem::path& base, ProductDescription& p,
                    std::string& error) {
  int n = 0;
  for (const toml::node& item : a) {
    // Counted from 1, for the message about an incomplete table.
    ++n;
    const toml::table* t = item.as_table();
    if (!t) {
      error = where(item) + "'package' must be a list of tables ([[package]])";
      return false;
    }
    PackageSource package;
    bool have_name = false, have_source = false;
    for (auto&& [k, v] : *t) {
      std::string key(k.str());
      if (key == "name") {
        if (!text_value(v, "package.name", package.name, error)) return false;
        have_name = true;
      } else if (key == "source") {
        std::string source;
        if (!text_value(v, "package.source", source, error)) return false;
        package.source = base / source;
        have_source = true;
      } else {
        error = where(v) + "unknown key 'package." + key + "'";
        return false;
      }
    }
    // With both keys missing the message asks for "name"; with only the name present it asks for
    // "source".
    if (!have_name || !have_source) {
      error = where(*t) + "[[package]] " + std::to_string(n) + " needs '" +
              (have_name ? "source" : "name") + "'";
      return false;
    }
    p.packages.push_back(package);
  }
  return true;
}

// One parser serves all record kinds: `kind` says which keys are allowed and where their values
// go.
bool parse_records(const RecordKind& kind, const toml::array& a, ProductDescription& p,
                   std::string& error) {
  int n = 0;
  for (const toml::node& item : a) {
    ++n;
    const toml::table* t = item.as_table();
    if (!t) {
      error = where(item) + "'" + kind.name + "' must be a list of tables ([[" + kind.name + "]])";
      return false;
    }
    ListRecord r;
    r.kind = kind.name;
    // Position within its own kind, starting at 1; the first folder and the first program both get
    // 1.
    r.index = n;
    // All fields exist from the start, so one that is not given stays an empty text and is not
    // reported.
    r.fields.assign(kind.fields.size(), std::string());
    bool have_package = false;
    for (auto&& [k, v] : *t) {
      std::string key(k.str());
      std::string full = std::string(kind.name) + "." + key;
      if (key == "package") {
        if (!v.is_integer()) {
          error = where(v) + "'" + full + "' must be a number";
          return false;
        }
        // Only the type is checked here, not whether such a package exists.
        r.package = *v.value<long long>();
        have_package = true;
        continue;
      }
      std::size_t f = 0;
      while (f < kind.fields.size() && key != kind.fields[f]) ++f;
      // The search ran past the last name, so this kind has no such field.
      if (f == kind.fields.size()) {
        error = where(v) + "unknown key '" + full + "'";
        return false;
      }
      // Kinds without a mode field have already refused this key as unknown. The number is stored
      // as text, like the other fields.
      if (key == "mode") {  // SET mode: 1 replaces an existing setting, 2 only adds
        if (!v.is_integer() || (*v.value<long long>() != 1 && *v.value<long long>() != 2)) {
          error = where(v) + "'" + full + "' must be 1 (replace) or 2 (add)";
          return false;
        }
        r.fields[f] = std::to_string(*v.value<long long>());
      } else if (!text_value(v, full, r.fields[f], error)) {
        return false;
      }
    }
    if (!have_package) {
      error = where(*t) + "[[" + kind.name + "]] " + std::to_string(n) + " needs 'package'";
      return false;
    }
    p.records.push_back(std::move(r));
  }
  return true;
}

}  // namespace

// Starts from an empty product, so nothing of an earlier call remains. After a failure the product
// may be partly filled and should not be used.
bool parse_product(const std::string& text, const std::filesystem::path& base,
                   ProductDescription& product, std::string& error) {
  product = ProductDescription{};
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    // No node exists yet when parsing fails, so the position comes from the exception and not from
    // where().
    error = "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " +
            std::string(e.description()) + escape_advice(text, at.line);
    return false;
  }
  // Done before any value is taken over, so a text with such a problem never reaches the product.
  if (std::string problem = control_escape_problem(root, text); !problem.empty()) {
    error = problem;
    return false;
  }
  bool have_product = false;
  for (auto&& [k, v] : root) {
    std::string key(k.str());
    if (key == "product") {
      const toml::table* t = v.as_table();
      if (!t) {
        error = where(v) + "'product' must be a table ([product])";
        return false;
      }
      if (!parse_product_table(*t, base, product, error)) return false;
      have_product = true;
      continue;
    }
    // Null if the value is no array; both uses below test this before going on.
    const toml::array* a = v.as_array();
    if (key == "package") {
      if (!a) {
        error = where(v) + "'package' must be a list of tables ([[package]])";
        return false;
      }
      if (!parse_packages(*a, base, product, error)) return false;
      continue;
    }
    const RecordKind* kind = nullptr;
    for (const RecordKind& rk : record_kinds())
      if (key == rk.name) kind = &rk;
    if (!kind) {
      error = where(v) + "unknown key '" + key + "'";
      return false;
    }
    if (!a) {
      error = where(v) + "'" + key + "' must be a list of tables ([[" + key + "]])";
      return false;
    }
    if (!parse_records(*kind, *a, product, error)) return false;
  }
  // The loop sees only keys that are present, so a missing [product] has to be noticed here.
  if (!have_product) {
    error = "no [product] table";
    return false;
  }
  return true;
}

// The file's folder becomes the base for relative paths: "a/product.toml" gives "a", while a bare
// "product.toml" has an empty parent and gives ".".
bool load_product(const std::filesystem::path& file, ProductDescription& product,
                  std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!parse_product(ss.str(), file.parent_path().empty() ? "." : file.parent_path(), product,
                     error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace pmsfx::build
