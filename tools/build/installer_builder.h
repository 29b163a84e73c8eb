// Building an installer: the stub followed by the payload (header text, then one section per
// package with its archive).
#pragma once

#include <filesystem>
#include <string>

#include "archive/ace_encoder.h"

namespace pmsfx::build {

struct BuildSettings {
  std::filesystem::path product;
  std::filesystem::path output;
  std::filesystem::path stub;
  CompressionLevel level = CompressionLevel::normal;
  bool stored = false;
  bool quiet = false;
};

struct BuildSummary {
  int packages = 0;
  std::uint64_t files = 0;     // entries, directories included
  std::uint64_t bytes = 0;     // uncompressed
  std::uint64_t archives = 0;  // bytes of all archives
  std::uint64_t output = 0;    // bytes of the installer
};

// Builds the installer. False with the one-line reason; nothing is left at the output path
// then (the installer is written under a temporary name and renamed when complete).
bool build_installer(const BuildSettings& settings, BuildSummary& summary, std::string& error);

}  // namespace pmsfx::build
