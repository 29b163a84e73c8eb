// The product description: what `pmsfx-build build` reads from PRODUCT.toml.
//
//   [product]  name, version, title, default_path, ask_desktop, ask_config, ask_overwrite,
//              pages (folder of package 0, relative to the description)
//   [[package]] name, source                       packages 1, 2, ... in this order
//   [[folder]]  package, title, icon, location, id, setup          header field 4
//   [[program]] package, title, file, icon, location, id, setup    5
//   [[shadow]]  package, title, target, location, id               6
//   [[object]]  package, title, class, location, id, setup         7
//   [[set]]     package, name, value, mode (1 replace, 2 add)      8
//   [[path]]    package, name, directory                           9
//   [[line]]    package, line                                      10
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pmsfx::build {

struct PackageSource {
  std::string name;
  std::filesystem::path source;  // resolved against the description's folder
};

// One record of a header list: its kind, the package number and the text fields in the
// order the list carries them.
struct ListRecord {
  std::string kind;  // "folder", "program", ...
  int index = 0;     // 1-based position among the records of its kind (for messages)
  long long package = 0;
  std::vector<std::string> fields;
};

struct ProductDescription {
  std::string name, version, title, default_path;
  bool ask_desktop = true, ask_config = true, ask_overwrite = true;
  std::filesystem::path pages;
  std::vector<PackageSource> packages;  // 1, 2, ...
  std::vector<ListRecord> records;      // in file order within each kind
};

// The record kinds, their header field and the names of their text fields in list order.
struct RecordKind {
  const char* name;
  int header_field;
  std::vector<const char*> fields;
};
const std::vector<RecordKind>& record_kinds();

// Parses the description. False with a one-line reason (file:line where known): syntax
// errors, unknown keys (named), values of the wrong type, missing required keys.
bool load_product(const std::filesystem::path& file, ProductDescription& product,
                  std::string& error);
// The same from text; relative folders resolve against base.
bool parse_product(const std::string& text, const std::filesystem::path& base,
                   ProductDescription& product, std::string& error);

}  // namespace pmsfx::build
