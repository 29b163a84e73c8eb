// Decoding throughput of the ACE reader and decoder on the benchmark corpus (bench/corpus.txt)
// as one solid archive at "normal", against zlib inflating the same bytes compressed like
// gzip -6, all in this process. The archive is decoded as the extraction driver does it
// (2048-byte blocks) and with 64 KiB blocks as the builder's tools may.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/ace_encoder.h"
#include "archive/entry_loop.h"
#include "bench_util.h"
#include "common/messages.h"
#include "corpus.h"

namespace pmsfx::bench {
namespace {

// Times two decoders on the same content held in memory and prints their times side by side. main
// fills corpus, corpus_size, archive and gzip6 before it starts the benchmarks, which only read
// them. Each timed pass decodes a whole stream and compares the length of the output with
// corpus_size, so a short decode is reported as an error and not as a good time. FastestReporter
// picks up the results on their way to the console, and main then asks it for them by name.
std::vector<CorpusFile> corpus;
std::uint64_t corpus_size = 0;
std::string archive;               // the corpus as one solid ACE archive
std::vector<unsigned char> gzip6;  // the corpus as one gzip -6 stream

std::string make_archive() {
  std::string out;
  EncoderOptions options;
  // The encoder hands its output to this callback piece by piece. The callback holds a reference
  // to out, so out has to be declared before enc and outlive it.
  AceEncoder enc(
      [&out](const std::uint8_t* data, std::size_t n) {
        out.append(reinterpret_cast<const char*>(data), n);
        return true;
      },
      options);
  for (const CorpusFile& f : corpus)
    enc.add_buffer({f.name, 0x5A2B1234, 0x20},
                   {reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size()});
  enc.finish();
  return out;
}

std::vector<unsigned char> make_gzip6() {
  std::string joined;
  for (const CorpusFile& f : corpus) joined += f.bytes;
  // deflate is called once, so the buffer must hold the whole stream. compressBound allows for the
  // zlib wrapper, and the 64 extra bytes cover the longer gzip header and trailer.
  std::vector<unsigned char> out(compressBound(static_cast<uLong>(joined.size())) + 64);
  z_stream z{};
  // 15 selects a 32 KiB window, and adding 16 asks for a gzip wrapper instead of a zlib one.
  // BM_ZlibInflate passes the same sum.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(joined.data());
  z.avail_in = static_cast<uInt>(joined.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Counts what it decodes; false when any CRC differs.
class BenchWalk : public EntryVisitor {
 public:
  Plan entry(AceReader&) override { return Plan::kDecode; }
  EntrySink& sink(AceReader&) override { return sink_; }
  bool entry_done(AceReader&, bool crc_ok, bool) override {
    // One bad entry keeps ok false, whatever the later entries give.
    ok = ok && crc_ok;
    return true;
  }
  CountingSink sink_;
  bool ok = true;
};

// Decodes every entry; false when any CRC differs.
bool decode_all(std::size_t capacity, std::uint64_t& produced) {
  MemorySource source(archive);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 0, archive.size());
  AceDecoder decoder(reader);
  decoder.start();
  BenchWalk walk;
  bool ok = reader.locate();
  if (ok) walk_entries(reader, decoder, walk, capacity);
  // Set even when locate fails, so the caller can read the count on every path.
  produced = walk.sink_.count;
  return ok && walk.ok && control.ok();
}

void BM_AceDecode(benchmark::State& state) {
  const std::size_t capacity = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::uint64_t produced;
    // decode_all runs first and fills produced, which has no value before that. The count also
    // catches an archive that ends early with every CRC seen so far correct.
    if (!decode_all(capacity, produced) || produced != corpus_size) {
      state.SkipWithError("decoded archive differs from the corpus");
      return;
    }
    benchmark::DoNotOptimize(produced);
  }
  // Counts decoded bytes, not archive bytes. BM_ZlibInflate does the same, so the two throughputs
  // compare directly although the compressed sizes differ.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus_size));
}
BENCHMARK(BM_AceDecode)->Arg(2048)->Arg(65536)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ZlibInflate(benchmark::State& state) {
  std::vector<unsigned char> out(1 << 16);
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    z.next_in = gzip6.data();
    z.avail_in = static_cast<uInt>(gzip6.size());
    std::uint64_t total = 0;
    int rc;
    // The whole input is supplied once, and each round overwrites the same 64 KiB of output. Z_OK
    // means there is more to do. The gzip trailer is checked before Z_STREAM_END comes back, so
    // this side pays for a CRC too.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      total += out.size() - z.avail_out;
    } while (rc == Z_OK);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || total != corpus_size) {
      state.SkipWithError("inflate failed");
      return;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus_size));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The fastest of the repetitions of each benchmark: on a shared machine the least disturbed
// run is the fairest comparison.
class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the library also reports aggregates such as the mean and the standard
      // deviation. They must stay out: a standard deviation is usually far smaller than a real run
      // and would win as the fastest.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      // The key is built from function and argument, as in "BM_AceDecode/2048", because the full
      // benchmark name also carries the repetition count. main looks results up by this short
      // form.
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      double& best = fastest_[name];
      // operator[] creates a missing entry as 0, so 0 means no time yet. Runs of 40, 38 and 41 ms
      // leave 38 ms.
      if (best == 0 || seconds < best) best = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double seconds(const std::string& name) const {
    auto it = fastest_.find(name);
    return it == fastest_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> fastest_;
};

class QuietSink : public MessageSink {
 public:
  int show(const char*, const std::string& text, std::uint32_t) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
  }
};

}  // namespace
}  // namespace pmsfx::bench

int main(int argc, char** argv) {
  using namespace pmsfx::bench;
  benchmark::Initialize(&argc, argv);
  corpus = load_corpus();
  corpus_size = corpus_bytes(corpus);
  if (corpus_size == 0) {
    std::fprintf(stderr, "empty corpus\n");
    return 1;
  }
  QuietSink sink;
  pmsfx::set_message_sink(&sink);
  archive = make_archive();
  gzip6 = make_gzip6();
  std::printf("corpus %.1f MB in %zu files; ACE normal %.1f MB, gzip -6 %.1f MB\n",
              corpus_size / 1e6, corpus.size(), archive.size() / 1e6, gzip6.size() / 1e6);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double inflate = reporter.seconds("BM_ZlibInflate");
  print_ratio("decode, 2048-byte blocks", reporter.seconds("BM_AceDecode/2048"), "inflate",
              inflate);
  print_ratio("decode, 64 KiB blocks", reporter.seconds("BM_AceDecode/65536"), "inflate", inflate);
  benchmark::Shutdown();
  return 0;
}
