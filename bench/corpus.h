// The benchmark corpus (bench/corpus.txt): a fixed list of files read into memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pmsfx::bench {

struct CorpusFile {
  std::string name;  // the path without its leading "/", with "\" as separator
  std::string bytes;
};

// $PMSFX_SOURCE_DIR/bench/corpus.txt, or the list beside this header.
inline std::string corpus_list_path() {
  const char* source = std::getenv("PMSFX_SOURCE_DIR");
  if (source && *source) return std::string(source) + "/bench/corpus.txt";
  return (std::filesystem::path(__FILE__).parent_path() / "corpus.txt").string();
}

// Reads every listed file; folders give their regular files in name order. Missing ones
// are skipped with a note on stderr.
inline std::vector<CorpusFile> load_corpus() {
  std::vector<CorpusFile> files;
  std::ifstream list(corpus_list_path());
  if (!list) std::fprintf(stderr, "corpus list %s not readable\n", corpus_list_path().c_str());
  std::string line;
  auto add = [&](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return;
    CorpusFile f;
    f.name = p.relative_path().string();
    std::replace(f.name.begin(), f.name.end(), '/', '\\');
    f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    files.push_back(std::move(f));
  };
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::error_code ec;
    std::filesystem::path p(line);
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::filesystem::path> found;
      for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
        if (e.is_regular_file() && !e.is_symlink()) found.push_back(e.path());
      std::sort(found.begin(), found.end());
      for (auto& f : found) add(f);
    } else if (std::filesystem::is_regular_file(p, ec)) {
      add(p);
    } else {
      std::fprintf(stderr, "corpus: %s missing, skipped\n", line.c_str());
    }
  }
  return files;
}

inline std::uint64_t corpus_bytes(const std::vector<CorpusFile>& files) {
  std::uint64_t n = 0;
  for (auto& f : files) n += f.bytes.size();
  return n;
}

}  // namespace pmsfx::bench
