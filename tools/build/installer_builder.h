// Building an installer: the stub followed by the payload (header text, then one section per
// package with its archive).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ace_encoder.h"

namespace pmsfx::build {

struct BuildSettings {
  std::filesystem::path product;
  std::filesystem::path output;
  std::filesystem::path stub;
  CompressionLevel level = CompressionLevel::normal;
  bool stored = false;
  bool quiet = false;
  bool check_pages = true;       // translate the REXX pages and look up the names they give
  bool strict = false;           // names of pages and files package 0 lacks fail the build
  bool follow_symlinks = false;  // take what links in the product's folders point to
  // Refuses a product without [[package]]; the page-flow tests build installers of pages
  // alone, which the installer itself runs.
  bool require_packages = true;
  // Packages encoded at the same time (each on a thread of its own); the installer's bytes
  // are the same for any number.
  unsigned jobs = 1;
};

struct BuildSummary {
  int packages = 0;
  std::uint64_t files = 0;            // entries, directories included
  std::uint64_t bytes = 0;            // uncompressed
  std::uint64_t archives = 0;         // bytes of all archives
  std::uint64_t output = 0;           // bytes of the installer
  std::vector<std::string> warnings;  // one line each, in the order found
  std::vector<std::string> links;     // "NAME -> TARGET" for every link followed
};

// The time archives are stamped with: SOURCE_DATE_EPOCH when it holds a number of seconds
// (for builds that must come out the same byte for byte), else now.
std::int64_t build_time();

// Builds the installer. False with the one-line reason; nothing is left at the output path
// then (the installer is written under a temporary name and renamed when complete). The
// summary's warnings and links are filled as far as the build got, also on failure.
bool build_installer(const BuildSettings& settings, BuildSummary& summary, std::string& error);

}  // namespace pmsfx::build
