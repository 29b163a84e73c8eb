// A stand-in for pmsfx-stub where a test needs no program image: a shell script that carries
// the stub signature, which is all the builder asks of a stub.
#pragma once

#include <filesystem>
#include <string>

#include "payload/payload_reader.h"
#include "payload/stub_signature.h"
#include "support/host_files.h"

namespace pmsfx::test {

inline std::string fake_stub_bytes() {
  return "#!/bin/sh\nexit 0\n# " + decode_marker_string(kStubSignatureEncoded) + "\n";
}

inline void write_fake_stub(const std::filesystem::path& path) {
  write_file(path, fake_stub_bytes());
}

}  // namespace pmsfx::test
