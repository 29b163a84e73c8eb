// Writes the seed archives of ace_archive_fuzz into the folder given as the argument: a few
// small archives from the encoder (stored, compressed, solid and not), hand-made ones with
// comments and unknown headers, names that climb or break a line, and archives cut inside
// a header and inside an entry's data, so the fuzzer starts from every kind of header and
// from the edges of the damage rules.
#include <cstdio>
#include <string>
#include <vector>

#include "ace_test_util.h"
#include "archive/ace_encoder.h"
#include "seed_archive.h"

namespace {

using namespace pmsfx;

std::string encode(bool solid, bool stored, const fuzz_seeds::Files& files) {
  EncoderOptions options;
  options.solid = solid;
  options.store_only = stored;
  return fuzz_seeds::seed_archive(files, options);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ace_seed_writer DIR\n");
    return 2;
  }
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "the installer extracts package " + std::to_string(i % 7) + "\r\n";
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>((i * i) >> 3));
  std::vector<std::pair<std::string, std::string>> files = {
      {"page1.cmd", text}, {"bin\\x.exe", bytes}, {"empty", ""}};

  std::vector<std::pair<std::string, std::string>> seeds;
  seeds.emplace_back("solid", encode(true, false, files));
  seeds.emplace_back("separate", encode(false, false, files));
  seeds.emplace_back("stored", encode(true, true, files));
  {
    using namespace pmsfx::test;
    BitWriter w;
    w.put(5, ace::kCommentLengthBits);
    Code c = put_length_set(w, flat_main_lengths());
    for (char ch : std::string("hello")) c.put(w, static_cast<unsigned char>(ch));
    std::string body;
    body.push_back(7);
    put16(body, ace::kHdrHasDataSize);
    put32(body, 3);
    seeds.emplace_back("comments", main_header(ace::kHdrSolid, 0, w.finish()) + header_block(body) +
                                       "xyz" + file_header(stored_entry("a.txt", "abc")));
  }
  seeds.emplace_back("hostile_names", encode(false, true,
                                             {{"..\\..\\CONFIG.SYS", "x"},
                                              {"A\\\\B", "x"},
                                              {"X\r\nY", "x"},
                                              {"USERDIR..\\X", "x"},
                                              {"D:..\\X", "x"},
                                              {"TAB\tNAME", "x"}}));
  const std::string whole = encode(false, true, files);
  seeds.emplace_back("cut_in_data", whole.substr(0, whole.size() - 100));
  seeds.emplace_back("cut_in_header", whole.substr(0, whole.find("bin\\x.exe") - 10));
  int status = 0;
  for (auto& [name, data] : seeds) {
    std::string path = std::string(argv[1]) + "/" + name + ".ace";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) status = 1;
    if (f) std::fclose(f);
  }
  return status;
}
