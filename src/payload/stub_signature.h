// How the builder tells a pmsfx stub from any other file: the stub program carries these
// bytes in plain form (src/startup/stub_signature.cpp), every other program of ours only in
// this encoded form (two letters per byte, as the payload markers), so that the builder is
// never taken for a stub.
#pragma once

namespace pmsfx {

// "pmsfx installer stub 1", encoded.
inline constexpr char kStubSignatureEncoded[] = "HAGNHDGGHICAGJGOHDHEGBGMGMGFHCCAHDHEHFGCCADB";

}  // namespace pmsfx
