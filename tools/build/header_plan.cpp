/*
 * Checks a product description against the limits of the installer header and then fills a
 * PayloadHeader from it. make_header works in three stages: it tests the package count, path,
 * texts and records, copies the values and lists over, and measures the finished block. It stops
 * at the first problem with one message in error, so the order of the checks decides which one is
 * reported. list_text joins fields without any escaping and relies on make_header having refused
 * commas and separators beforehand.
 */
#include "header_plan.h"

#include <cctype>

#include "advice.h"
#include "payload/payload_format.h"
#include "payload/payload_writer.h"
#include "payload/record_text.h"

namespace pmsfx::build {

namespace {

// The character of text the header cannot carry, or 0.
char separator_in(const std::string& text) {
  for (char c : text)
    if (c == kFieldSeparator || c == kHeaderTerminator) return c;
  return 0;
}

// what names the field for the message. A separator is looked for first, so a text with both a
// separator and a line break is reported for the separator.
bool check_field(const std::string& what, const std::string& text, std::string& error) {
  if (char c = separator_in(text)) {
    error = what + " contains \"" + std::string(1, c) +
            "\", which the installer header cannot carry" + separator_advice(text);
    return false;
  }
  // Header values end up in one-line records (log lines, CONFIG.SYS lines, setup strings,
  // the page prelude): a CR or LF there would start a line of its own.
  std::size_t at = record_break_in(text);
  if (at != std::string::npos) {
    error = what + " holds a control character (" +
            control_character_name(static_cast<unsigned char>(text[at])) +
            "), which would break the installer's one-line records";
    return false;
  }
  return true;
}

// Gives the label used in messages, such as "[[line]] 2" for a record of kind line with index 2.
std::string record_name(const ListRecord& r) {
  return "[[" + r.kind + "]] " + std::to_string(r.index);
}

}  // namespace

// A record of package 2 with fields "a" and "b" becomes "2,a,b,", and the next record follows
// directly. Records keep their order in the product; a kind without records gives an empty text.
std::string list_text(const ProductDescription& product, const RecordKind& kind) {
  std::string text;
  for (const ListRecord& r : product.records) {
    if (r.kind != kind.name) continue;
    text += std::to_string(r.package) + ",";
    for (const std::string& f : r.fields) text += f + ",";
  }
  return text;
}

bool make_header(const ProductDescription& product, PayloadHeader& header, std::string& error) {
  header = PayloadHeader{};
  // The product lists packages from 1 on, so package 0 is added here: 19 described packages count
  // as 20.
  const int package_count = 1 + static_cast<int>(product.packages.size());
  if (package_count > kMaxPackages) {
    error = std::to_string(package_count) +
            " packages (package 0 included); an installer carries at most " +
            std::to_string(kMaxPackages);
    return false;
  }
  const std::string& path = product.default_path;
  // The size test comes first so that the three index reads stay inside the string; "C:\" is the
  // shortest path that passes. The cast matters because isalpha is undefined for negative char
  // values.
  if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
      path[2] != '\\') {
    error = "[product] default_path \"" + path +
            "\" must start with a drive letter, a colon and a backslash";
    return false;
  }
  struct Named {
    const char* what;
    const std::string* text;
  } product_fields[] = {{"[product] name", &product.name},
                        {"[product] version", &product.version},
                        {"[product] title", &product.title},
                        {"[product] default_path", &product.default_path}};
  for (const Named& f : product_fields)
    if (!check_field(f.what, *f.text, error)) return false;
  // i + 1 is the package's number in the installer, since package 0 is not in this vector.
  for (std::size_t i = 0; i < product.packages.size(); ++i)
    if (!check_field("[[package]] " + std::to_string(i + 1) + " name", product.packages[i].name,
                     error))
      return false;

  int lines = 0;
  for (const ListRecord& r : product.records) {
    // This range test is what catches package 0, which the next test would let through. With two
    // described packages package_count is 3, so 1 and 2 pass there and 3 is refused.
    if (r.package < kFirstRecordPackage || r.package > kLastRecordPackage) {
      error = record_name(r) + ": package " + std::to_string(r.package) + " is outside 1-19";
      return false;
    }
    if (r.package >= package_count) {
      error = record_name(r) + ": package " + std::to_string(r.package) +
              " does not exist (the product has " + std::to_string(package_count - 1) + ")";
      return false;
    }
    const RecordKind* kind = nullptr;
    for (const RecordKind& k : record_kinds())
      if (r.kind == k.name) kind = &k;
    for (std::size_t f = 0; f < r.fields.size(); ++f) {
      std::string what = record_name(r) + " '" + kind->fields[f] + "'";
      // Only record fields are tested for commas, because only they are joined into a list: a
      // field "a,x" in "2,a,x,b," would be read as two. Product and package names may contain
      // commas.
      if (r.fields[f].find(',') != std::string::npos) {
        error = what + " contains \",\", which would give the record the wrong number of fields";
        return false;
      }
      if (!check_field(what, r.fields[f], error)) return false;
    }
    // The counter moves only for line records, thanks to the short circuit, so the second one
    // fails whatever kinds stand between them.
    if (r.kind == "line" && ++lines > 1) {
      error = record_name(r) + ": the installer applies only the first [[line]] record";
      return false;
    }
  }

  header.app_name = product.name;
  header.app_version = product.version;
  header.installer_title = product.title;
  header.default_path = product.default_path;
  // Each kind's list goes into the header member that its header_field selects. The limit applies
  // to each list separately, so 4999 characters pass and 5000 fail.
  for (const RecordKind& kind : record_kinds()) {
    std::string text = list_text(product, kind);
    if (text.size() > kMaxListLength) {
      error = std::string("the [[") + kind.name + "]] list is " + std::to_string(text.size()) +
              " characters; the installer takes at most " + std::to_string(kMaxListLength);
      return false;
    }
    *header.text_field(kind.header_field) = text;
  }
  header.ask_desktop = product.ask_desktop ? "yes" : "no";
  header.ask_config = product.ask_config ? "yes" : "no";
  header.ask_overwrite = product.ask_overwrite ? "yes" : "no";
  header.package_count = package_count;
  // The position in package_names is the package number, so the name of package 0 has to go in
  // first. The vector then has package_count names.
  header.package_names.push_back(kPackageZeroName);
  for (const PackageSource& p : product.packages) header.package_names.push_back(p.name);

  // Measured only now because the block is built from all the values set above; lists that fit one
  // by one can still be too long together. The marker is subtracted since the limit covers only
  // the text after it.
  const std::size_t text_size = header_block(header).size() - kHeaderMarkerLength;
  if (text_size > kHeaderTextLimit) {
    error = "the header text is " + std::to_string(text_size) +
            " bytes; the installer reads at most " + std::to_string(kHeaderTextLimit);
    return false;
  }
  // An empty string from header_problem means that it found nothing to object to.
  std::string problem = header_problem(header);
  if (!problem.empty()) {
    error = problem;
    return false;
  }
  return true;
}

}  // namespace pmsfx::build
