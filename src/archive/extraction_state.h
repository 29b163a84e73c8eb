// The extraction engine's status and flags, shared by the reader, the decoder, the
// extraction driver and the destination files of the install layer.
#pragma once

#include <atomic>

namespace pmsfx {

// Values of ExtractionStatus.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNoMemory = 1;     // buffers unavailable, or dictionary too large
inline constexpr int kStatusReadError = 6;    // the stream reported a read error
inline constexpr int kStatusWriteError = 7;   // short write, or a parent directory not created
inline constexpr int kStatusRefused = 10;     // encrypted entry or unknown compression type
inline constexpr int kStatusCancelled = 255;  // Cancel in the overwrite question, or an interrupt

// The extraction status; 0 means no error. Every loop of the engine stops as soon as it is
// not 0. Reset only by reset_engine. Atomic because the interrupt handler sets it.
inline std::atomic<int> ExtractionStatus{0};

// Existing files are replaced without a question (set by an All answer, and by the driver
// for name-filtered extractions); cleared by reset_engine.
inline std::atomic<int> overwrite_all{0};
// 1 during extract_to_temp and extract_to_memory: no <FileInst> line is logged and the
// progress notification is ignored.
inline std::atomic<int> single_file{0};
// 1 during extract_to_memory: output goes to the memory text instead of files.
inline std::atomic<int> to_memory{0};

}  // namespace pmsfx
