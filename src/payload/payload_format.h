// The payload appended to the installer executable, as the installer reads it and the
// builder writes it:
//
//   header marker (13 bytes) | header text "f0-f1-...-fN~" (within 32384 bytes)
//   section marker (10 bytes) | index "%d" | " FILECOUNT-ARCHIVESIZE~" (within 100 bytes) | archive
//   ... one section per package, index 0, 1, 2, ... in ascending order
//
// The markers are kept only in an encoded form (each byte as two letters 'A' + high nibble,
// 'A' + low nibble) so that the plain bytes never stand in any program image; decode them
// with decode_marker just before use.
//
// Sections are found by the first occurrence of marker + index, so they must stand in
// ascending order (the text for 1 is a prefix of those for 10-19), and the writer puts a
// blank between the index and the file count (which is read like atoi) so that the digits
// of a file count never extend the index.
#pragma once

#include <cstddef>

#include "common/limits.h"

namespace pmsfx {

inline constexpr char kHeaderMarkerEncoded[] = "OFILBPFCGJHCGPHCHFHCMEHKAD";
inline constexpr char kSectionMarkerEncoded[] = "OFILBPEBGDGFFAGLMEHK";
inline constexpr std::size_t kHeaderMarkerLength = 13;
inline constexpr std::size_t kSectionMarkerLength = 10;

// The header text, terminator included, lies within this many bytes after the marker.
inline constexpr std::size_t kHeaderTextLimit = 32384;
// A section's text from the byte after the index to its "~" lies within this many bytes.
inline constexpr std::size_t kSectionTextLimit = 100;

inline constexpr char kFieldSeparator = '-';
inline constexpr char kHeaderTerminator = '~';

// Fields 0-13 are texts, 14 is the package count, 15 on are package names.
inline constexpr int kTextFieldCount = 14;
inline constexpr int kRequiredFieldCount = 15;

// Exit codes of fatal payload errors.
inline constexpr int kExitNoExecutable = 1;
inline constexpr int kExitNoMarker = 2;
inline constexpr int kExitNoTerminator = 3;

}  // namespace pmsfx
