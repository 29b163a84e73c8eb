// Sizes that every layer of the installer shares.
#pragma once

#include <cstddef>

namespace pmsfx {

// Paths are texts of at most 259 characters plus the terminator.
inline constexpr std::size_t kPathCapacity = 260;
// Package indexes run from 0 to 19; package 0 holds the installer's own files.
inline constexpr int kMaxPackages = 20;
// Drives the directory chooser can list: C: to Z:.
inline constexpr int kMaxChooserDrives = 24;

}  // namespace pmsfx
