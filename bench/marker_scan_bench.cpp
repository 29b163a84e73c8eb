// The marker search over a 1 GiB installer-sized file: find_marker next to memmem over the
// same blocks and next to grep -c of the same marker. The marker (package 19's section)
// stands near the end, so every search reads the whole file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench_util.h"
#include "payload/payload_format.h"
#include "payload/payload_reader.h"

namespace pmsfx::bench {
namespace {

constexpr std::size_t kFileSize = std::size_t{1} << 30;
constexpr std::size_t kBlock = 256 * 1024;

std::string marker;
std::string data_path;
std::string pattern_path;
std::int64_t expected_offset = 0;

// Random bytes (so every byte value occurs, as in compressed archives), the marker near the end.
void make_file(const ScratchDir& dir) {
  data_path = (dir.path() / "setup.bin").string();
  pattern_path = (dir.path() / "marker.txt").string();
  marker = decode_marker_string(kSectionMarkerEncoded) + "19";
  std::ofstream out(data_path, std::ios::binary);
  std::mt19937_64 random(1);
  std::unique_ptr<std::uint64_t[]> block(new std::uint64_t[kBlock / 8]);
  expected_offset = static_cast<std::int64_t>(kFileSize - 4096 - 3);
  for (std::size_t done = 0; done < kFileSize; done += kBlock) {
    for (std::size_t i = 0; i < kBlock / 8; ++i) block[i] = random();
    char* bytes = reinterpret_cast<char*>(block.get());
    std::int64_t at = expected_offset - static_cast<std::int64_t>(done);
    if (at >= 0 && at < static_cast<std::int64_t>(kBlock))
      std::memcpy(bytes + at, marker.data(), marker.size());
    out.write(bytes, kBlock);
  }
  std::ofstream(pattern_path, std::ios::binary) << marker << '\n';
}

void BM_FindMarker(benchmark::State& state) {
  std::FILE* stream = std::fopen(data_path.c_str(), "rb");
  for (auto _ : state) {
    std::int64_t at = find_marker(stream, marker.c_str());
    if (at != expected_offset) state.SkipWithError("find_marker gave the wrong offset");
    benchmark::DoNotOptimize(at);
  }
  std::fclose(stream);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// The peer: the same blocks read with fread and searched with glibc's memmem.
void BM_Memmem(benchmark::State& state) {
  std::FILE* stream = std::fopen(data_path.c_str(), "rb");
  std::unique_ptr<char[]> buffer(new char[kBlock + marker.size()]);
  for (auto _ : state) {
    std::fseek(stream, 0, SEEK_SET);
    std::int64_t base = 0, at = -1;
    std::size_t carried = 0, keep = marker.size() - 1;
    for (;;) {
      std::size_t got = std::fread(buffer.get() + carried, 1, kBlock, stream);
      std::size_t filled = carried + got;
      void* hit = memmem(buffer.get(), filled, marker.data(), marker.size());
      if (hit) {
        at = base + (static_cast<char*>(hit) - buffer.get());
        break;
      }
      if (got == 0) break;
      carried = filled < keep ? filled : keep;
      std::memmove(buffer.get(), buffer.get() + filled - carried, carried);
      base += static_cast<std::int64_t>(filled - carried);
    }
    if (at != expected_offset) state.SkipWithError("memmem gave the wrong offset");
    benchmark::DoNotOptimize(at);
  }
  std::fclose(stream);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_GrepCount(benchmark::State& state) {
  std::string command =
      "LC_ALL=C grep -c -a -F -f '" + pattern_path + "' '" + data_path + "' >/dev/null";
  for (auto _ : state) {
    int status = std::system(command.c_str());
    if (status != 0) state.SkipWithError("grep did not find the marker");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_FindMarker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Memmem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace pmsfx::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pmsfx::bench::ScratchDir dir;
  pmsfx::bench::make_file(dir);
  {  // bring the file into the page cache so all three read it from memory
    std::FILE* warm = std::fopen(pmsfx::bench::data_path.c_str(), "rb");
    static char sink[1 << 20];
    while (warm && std::fread(sink, 1, sizeof sink, warm) > 0) {
    }
    if (warm) std::fclose(warm);
  }
  pmsfx::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = reporter.seconds("BM_FindMarker");
  pmsfx::bench::print_ratio("marker scan, 1 GiB", ours, "memmem", reporter.seconds("BM_Memmem"));
  pmsfx::bench::print_ratio("marker scan, 1 GiB", ours, "grep -c",
                            reporter.seconds("BM_GrepCount"));
  benchmark::Shutdown();
  return 0;
}
