// The ACE encoder on the benchmark corpus (bench/corpus.txt) as one solid archive:
// compressed size at each level against gzip -9 and xz -6 of the same bytes, and encoding
// time at "normal" against zlib's level 6 (gzip -6), all in this process.
#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/ace_encoder.h"
#include "bench_util.h"
#include "corpus.h"

namespace pmsfx::bench {
namespace {

// Compresses the corpus with three encoders, recording sizes and times by separate routes. Each
// benchmark stores its compressed size in sizes under a text label, while RecordingReporter keeps
// the times under the benchmark names. main fills corpus and joined first, runs the benchmarks,
// then looks both up again by those strings, so a label changed in one place silently drops its
// figures from the report.
std::vector<CorpusFile> corpus;
std::string joined;  // the corpus as one stream, for the peers
std::map<std::string, std::uint64_t> sizes;

std::uint64_t ace_size(CompressionLevel level) {
  EncoderOptions options;
  options.level = level;
  std::uint64_t total = 0;
  // The output is only counted, never kept, so the timing includes no cost for storing the
  // archive.
  AceEncoder enc(
      [&total](const std::uint8_t*, std::size_t n) {
        total += n;
        return true;
      },
      options);
  for (const CorpusFile& f : corpus)
    enc.add_buffer({f.name, 0x5A2B1234, 0x20},
                   {reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size()});
  enc.finish();
  return total;
}

std::uint64_t gzip_size(int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // gzip wrapper
  std::vector<unsigned char> out(1 << 20);
  z.next_in = reinterpret_cast<Bytef*>(joined.data());
  z.avail_in = static_cast<uInt>(joined.size());
  std::uint64_t total = 0;
  int rc;
  // With Z_FINISH, deflate returns Z_OK while output is still waiting for room and Z_STREAM_END
  // when done. A stream of 2.5 MiB takes three rounds through the 1 MiB buffer, adding 1, 1 and
  // 0.5 MiB.
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&z, Z_FINISH);
    total += out.size() - z.avail_out;
  } while (rc == Z_OK);
  deflateEnd(&z);
  return total;
}

std::uint64_t xz_size(std::uint32_t preset) {
  // The bound is the worst case for a single-call encode, so incompressible input fits as well. A
  // failure gives 0, which main takes as no result.
  std::vector<std::uint8_t> out(lzma_stream_buffer_bound(joined.size()));
  std::size_t pos = 0;
  if (lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC64, nullptr,
                              reinterpret_cast<const std::uint8_t*>(joined.data()), joined.size(),
                              out.data(), &pos, out.size()) != LZMA_OK)
    return 0;
  return pos;
}

void BM_AceEncode(benchmark::State& state) {
  CompressionLevel level = static_cast<CompressionLevel>(state.range(0));
  for (auto _ : state) sizes[std::string("ace ") + compression_level_name(level)] = ace_size(level);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
  state.SetLabel(compression_level_name(level));
}
// The arguments are cast to CompressionLevel, and main reads argument 1 as "normal". One iteration
// means one pass over the corpus per level.
BENCHMARK(BM_AceEncode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Gzip(benchmark::State& state) {
  int level = static_cast<int>(state.range(0));
  for (auto _ : state) sizes["gzip -" + std::to_string(level)] = gzip_size(level);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}
BENCHMARK(BM_Gzip)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Xz6(benchmark::State& state) {
  for (auto _ : state) sizes["xz -6"] = xz_size(6);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}
BENCHMARK(BM_Xz6)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pmsfx::bench

int main(int argc, char** argv) {
  using namespace pmsfx::bench;
  corpus = load_corpus();
  // The files are joined in the order in which ace_size adds them. The peers get the contents
  // alone, while the encoder is also given each file's name.
  for (auto& f : corpus) joined += f.bytes;
  std::printf("corpus: %zu files, %.1f MB\n", corpus.size(), joined.size() / 1e6);
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\ncompressed size of the corpus as one solid archive (bytes, ratio to the peer):\n");
  for (const char* level : {"fast", "normal", "best"}) {
    auto it = sizes.find(std::string("ace ") + level);
    // A level left out by a benchmark filter has no entry and gets no line.
    if (it == sizes.end()) continue;
    std::printf("  ace %-7s %11llu", level, static_cast<unsigned long long>(it->second));
    for (const char* peer : {"gzip -9", "xz -6"}) {
      auto p = sizes.find(peer);
      // Testing for 0 skips a failed xz run and avoids dividing by zero. A ratio below 1 means the
      // ACE archive is smaller: 92 bytes against 100 prints 0.920.
      if (p != sizes.end() && p->second)
        std::printf("   %s %11llu  ratio %.3f", peer, static_cast<unsigned long long>(p->second),
                    static_cast<double>(it->second) / static_cast<double>(p->second));
    }
    std::printf("\n");
  }
  // The lookup goes by prefix because the recorded names continue after the argument with the
  // iteration count. An added argument such as 10 would also match "BM_AceEncode/1".
  double ours = reporter.seconds("BM_AceEncode/1"), peer = reporter.seconds("BM_Gzip/6");
  print_ratio("encode normal vs gzip -6", ours, "gzip -6", peer);
  // The targets are printed for the reader to judge and do not affect the exit status. Taking 2 s
  // against a peer's 1 s gives a speed ratio of 0.50.
  if (ours > 0 && peer > 0)
    std::printf(
        "  target: best <= 0.92 x gzip -9; normal at least 0.5 x the speed of gzip -6 (speed ratio "
        "%.2f)\n",
        peer / ours);
  benchmark::Shutdown();
  return 0;
}
