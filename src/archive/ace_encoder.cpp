/*
 * Takes entries one by one, gathers small ones into an open segment and sends large ones straight
 * through. A full segment is closed, queued for the pool with its own copy of the options, and
 * kept in in_flight, from whose front finished segments are written, so the sink sees entries in
 * the order they were added. A large entry bypasses that queue, so the queue is emptied before it
 * starts. The first failure sticks in failed_ and error_, and later calls then return false.
 * finish must come last, since it closes and writes what is still held.
 */
#include "archive/ace_encoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <vector>

#include "archive/ace_encode_entry.h"
#include "archive/ace_encode_segments.h"
#include "archive/ace_encode_threads.h"
#include "archive/ace_format.h"

namespace pmsfx {

using namespace ace_encode;

namespace {

constexpr std::size_t kReadPiece = 256u << 10;
// Version fields of the main header: the format level of LZ77 with Huffman coding.
constexpr std::uint8_t kVersionNeeded = 20;
constexpr std::uint8_t kVersionCreated = 20;
constexpr std::uint8_t kHostOs2 = 1;
// Largest header body the 16-bit size field holds.
constexpr std::size_t kMaxHeaderBody = 0xFFFF;

class BufferReader : public EntryReader {
 public:
  // Only views the data, which must stay alive as long as the reader.
  explicit BufferReader(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint64_t size() const override { return data_.size(); }
  long read(std::uint8_t* buffer, std::size_t n) override {
    std::size_t k = std::min(n, data_.size() - at_);
    if (k) std::memcpy(buffer, data_.data() + at_, k);
    at_ += k;
    return static_cast<long>(k);
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

class FileReader : public EntryReader {
 public:
  ~FileReader() override {
    if (file_) std::fclose(file_);
  }
  bool open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "rb");
    struct stat st {};
    // The size is fixed here. If the file grows or shrinks afterwards, read_entry notices that the
    // bytes read do not add up to it.
    if (!file_ || fstat(fileno(file_), &st) != 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  std::uint64_t size() const override { return size_; }
  long read(std::uint8_t* buffer, std::size_t n) override {
    std::size_t k = std::fread(buffer, 1, n, file_);
    // A short count can mean the end of the file or an error, and only ferror tells them apart. At
    // the plain end the next call returns 0.
    if (k < n && std::ferror(file_)) return -1;
    return static_cast<long>(k);
  }
  bool rewind() override {
    std::clearerr(file_);
    return std::fseek(file_, 0, SEEK_SET) == 0;
  }

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace

bool parse_compression_level(const std::string& text, CompressionLevel& level) {
  if (text == "fast")
    level = CompressionLevel::fast;
  else if (text == "normal")
    level = CompressionLevel::normal;
  else if (text == "best")
    level = CompressionLevel::best;
  else
    return false;
  return true;
}

const char* compression_level_name(CompressionLevel level) {
  switch (level) {
    case CompressionLevel::fast:
      return "fast";
    case CompressionLevel::best:
      return "best";
    default:
      return "normal";
  }
}

std::uint32_t dos_time_from_unix(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return (1u << 16) | (1u << 21);  // 1980-01-01
  if (tm.tm_year > 207) {  // 2107-12-31 23:59:58, the last DOS time
    tm.tm_year = 207;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 59;
  }
  // For 2024-03-05 10:20:31 the date is 44 << 9 | 3 << 5 | 5 = 22629 and the time 10 << 11 | 20 <<
  // 5 | 15 = 21135. Seconds are kept in steps of two, so 31 becomes 30.
  std::uint32_t date =
      static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  std::uint32_t time =
      static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

bool host_entry_meta(const std::string& host_path, const std::string& name, EntryMeta& meta,
                     std::string& error) {
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0) {
    error = host_path + ": " + std::strerror(errno);
    return false;
  }
  meta.name = name;
  meta.dos_time = dos_time_from_unix(st.st_mtime);
  if (S_ISDIR(st.st_mode)) {
    meta.attributes = ace::kAttrDirectory;
  } else {
    meta.attributes = 0x20;                                // archived, as a new file is on OS/2
    if (!(st.st_mode & S_IWUSR)) meta.attributes |= 0x01;  // read-only
  }
  return true;
}

// What the encoder holds between entries: the segment being gathered, the ones handed to
// the threads and not yet written, and the end of the input that primes the next one.
struct AceEncoder::State {
  // The segment is shared with the job that encodes it. Its result, output and error may be read
  // only once done is ready.
  struct InFlight {
    std::shared_ptr<Segment> segment;
    std::future<void> done;
  };
  std::shared_ptr<EncodeThreads> pool;
  std::shared_ptr<Segment> open;
  std::size_t open_bytes = 0;
  std::deque<InFlight> in_flight;
  InputTail tail;
  std::vector<std::uint8_t> piece = std::vector<std::uint8_t>(kReadPiece);
  explicit State(std::size_t tail_bytes) : tail(tail_bytes) {}
};

AceEncoder::AceEncoder(Sink sink, const EncoderOptions& options)
    : sink_(std::move(sink)), options_(options) {
  // Must come before the shift below, which sizes the tail to one full dictionary: 20 bits keep
  // 1048576 bytes.
  options_.dictionary_bits =
      std::clamp(options_.dictionary_bits, ace::kDictBitsMin, ace::kDictBitsMax);
  state_ = std::make_unique<State>(std::size_t{1} << options_.dictionary_bits);
  state_->pool = options_.pool ? options_.pool : std::make_shared<EncodeThreads>(options_.threads);
  // The segments' jobs copy the options; the pool must not be among what they hold.
  options_.pool.reset();
}

AceEncoder::AceEncoder(std::FILE* stream, const EncoderOptions& options)
    : AceEncoder([stream](const std::uint8_t* data,
                          std::size_t n) { return std::fwrite(data, 1, n, stream) == n; },
                 options) {}

AceEncoder::~AceEncoder() {
  // Segments still in flight are waited for but not written; a caller that wants them in the
  // archive has to call finish.
  for (State::InFlight& f : state_->in_flight) f.done.wait();
}

void AceEncoder::set_progress(Progress progress) { progress_ = std::move(progress); }

void AceEncoder::set_entry_written(EntryWritten written) { entry_written_ = std::move(written); }

bool AceEncoder::fail(std::string message) {
  // Keeps the first message, so a later failure that merely follows from it does not hide the
  // cause.
  if (!failed_) error_ = std::move(message);
  failed_ = true;
  return false;
}

bool AceEncoder::write(const std::uint8_t* data, std::size_t n) {
  if (failed_) return false;
  if (n && !sink_(data, n)) return fail("write error");
  written_ += n;
  return true;
}

bool AceEncoder::refuse(std::string message) {
  State& st = *state_;
  if (!failed_) {
    // The entries before the refused one still reach the sink, as they would have one by
    // one, before the encoder stops.
    if (st.open) {
      Segment& seg = *st.open;
      if (seg.entries.empty()) {
        st.open.reset();
      } else {
        const Segment::Entry& last = seg.entries.back();
        // A read that failed halfway leaves bytes without an entry behind the last complete one.
        // With the last entry at offset 100 and 50 bytes long, the input is cut back to 150.
        seg.input.resize(last.offset + static_cast<std::size_t>(last.result.size));
      }
    }
    close_segment();
    write_segments(true);
  }
  // If writing the earlier segments failed, that error is already recorded and this message is
  // dropped.
  return fail(std::move(message));
}

// To be called only after the entry's last byte has gone to the sink, as the count and the
// callback report it as written.
bool AceEncoder::written(const EntryResult& result) {
  last_ = result;
  ++entries_;
  if (entry_written_) entry_written_(result);
  return true;
}

bool AceEncoder::write_main_header() {
  std::uint8_t block[ace::kMainFixedSize] = {};
  block[ace::kHeaderTypeOffset] = ace::kTypeMain;
  ace::put16(block + ace::kHeaderFlagsOffset, options_.solid ? ace::kHdrSolid : 0);
  std::memcpy(block + ace::kMainSignatureOffset, ace::kSignature, ace::kSignatureSize);
  block[ace::kMainVersionExtractOffset] = kVersionNeeded;
  block[ace::kMainVersionCreatedOffset] = kVersionCreated;
  block[ace::kMainHostOffset] = kHostOs2;
  block[ace::kMainVolumeOffset] = 0;
  ace::put32(block + ace::kMainTimeOffset, options_.creation_time);
  block[ace::kMainAvLengthOffset] = 0;
  const std::size_t body = sizeof block - ace::kHeaderBodyOffset;
  ace::put16(block + ace::kHeaderSizeOffset, static_cast<std::uint16_t>(body));
  // The CRC covers the body, so the fields in it have to be filled in before this.
  ace::put16(block + ace::kHeaderCrcOffset, ace::header_crc(block + ace::kHeaderBodyOffset, body));
  main_written_ = true;
  return write(block, sizeof block);
}

bool AceEncoder::add_directory(const EntryMeta& meta) {
  EntryMeta dir = meta;
  dir.attributes |= ace::kAttrDirectory;
  // With no bytes to read, the entry's size is 0 and it takes the same path as a small file.
  BufferReader empty({});
  return add_entry(dir, empty);
}

bool AceEncoder::add_buffer(const EntryMeta& meta, std::span<const std::uint8_t> data) {
  BufferReader reader(data);
  return add_entry(meta, reader);
}

bool AceEncoder::add_file(const EntryMeta& meta, const std::string& host_path) {
  FileReader reader;
  std::string error;
  // Goes through refuse rather than fail, so that entries added earlier still reach the sink.
  if (!reader.open(host_path, error)) return refuse(error);
  return add_entry(meta, reader);
}

bool AceEncoder::add_entry(const EntryMeta& meta, EntryReader& reader) {
  if (failed_) return false;
  if (meta.name.empty()) return refuse("entry without a name");
  // Checked before anything is read, because the header is made only after packing, on another
  // thread perhaps, where it would be too late to refuse just this entry.
  if (ace::kFileFixedSize - ace::kHeaderBodyOffset + meta.name.size() > kMaxHeaderBody)
    return refuse(meta.name + ": name too long for an archive header");
  const std::uint64_t size = reader.size();
  if (size > 0xFFFFFFFFu)
    return refuse(meta.name + ": larger than 4 GiB - 1, the archive's size limit");
  if (!main_written_ && !write_main_header()) return false;

  EntryResult result;
  result.name = meta.name;
  result.size = size;
  result.directory = (meta.attributes & ace::kAttrDirectory) != 0;
  if (size > options_.large_entry_bytes) {
    // add_large writes directly to the sink, so what came before must be written first. Closing
    // the segment also puts its input into the tail that primes the large entry.
    close_segment();
    if (!write_segments(true)) return false;
    return add_large(meta, reader, result);
  }
  // A segment is full at segment_bytes: an entry that would take it past them starts the
  // next one, so that segments stay near that size and none waits on an oversized one.
  if (state_->open && state_->open_bytes + size > options_.segment_bytes) close_segment();
  if (!gather(meta, reader, result)) return false;
  // With 4 MiB segments, 3 MiB gathered and a 2 MiB entry coming, the 3 MiB were closed above and
  // the 2 MiB stay open here. A 5 MiB entry fills its segment alone and is closed at once.
  if (state_->open_bytes >= options_.segment_bytes) close_segment();
  return write_segments(false);
}

bool AceEncoder::gather(const EntryMeta& meta, EntryReader& reader, EntryResult& result) {
  State& st = *state_;
  if (!st.open) {
    st.open = std::make_shared<Segment>();
    st.open_bytes = 0;
    // Only one segment is open at a time and the one before has already been added to the tail, so
    // this copy ends right where the new segment's input begins.
    if (options_.solid && !options_.store_only) st.open->prime = st.tail.bytes();
  }
  Segment& seg = *st.open;
  Segment::Entry entry{meta, result, seg.input.size()};
  const std::uint64_t size = result.size;
  // Room for a whole segment at once, so that the buffer does not grow to twice its size.
  const std::size_t need = seg.input.size() + static_cast<std::size_t>(size);
  if (seg.input.capacity() < need) seg.input.reserve(std::max(need, options_.segment_bytes));
  std::uint32_t crc = 0;
  auto keep = [&seg](const std::uint8_t* data, std::size_t n) {
    seg.input.insert(seg.input.end(), data, data + n);
    return true;
  };
  // When this fails, refuse may already have released or handed over the segment, so seg must not
  // be touched afterwards.
  if (!read_entry(meta, reader, size, true, keep, crc)) return false;
  entry.result.crc = crc;
  // Added only once it has been read in full; refuse relies on that to find where the good input
  // ends.
  seg.entries.push_back(std::move(entry));
  st.open_bytes += static_cast<std::size_t>(size);
  return true;
}

bool AceEncoder::read_entry(const EntryMeta& meta, EntryReader& reader, std::uint64_t size,
                            bool report, const PieceSink& take, std::uint32_t& crc) {
  State& st = *state_;
  crc = ace::kCrcStart;
  std::uint64_t total = 0;
  for (;;) {
    long n = reader.read(st.piece.data(), st.piece.size());
    if (n < 0) return refuse(meta.name + ": read error");
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Tested before take gets the piece, so take receives no more than size bytes in total even if
    // the source keeps growing.
    if (total > size) return refuse(meta.name + ": changed while being read");
    const std::size_t k = static_cast<std::size_t>(n);
    crc = ace::archive_crc(crc, st.piece.data(), k);
    if (!take(st.piece.data(), k)) return false;
    if (report && progress_) progress_(total);
  }
  if (total != size) return refuse(meta.name + ": changed while being read");
  return true;
}

void AceEncoder::close_segment() {
  State& st = *state_;
  if (!st.open) return;
  std::shared_ptr<Segment> seg = std::move(st.open);
  // Has to happen before submit: the job frees the input when it is done, and with one thread it
  // runs inside submit itself.
  if (options_.solid && !options_.store_only) st.tail.append(seg->input.data(), seg->input.size());
  auto done = std::make_shared<std::promise<void>>();
  st.in_flight.push_back({seg, done->get_future()});
  st.pool->submit([seg, done, options = options_] {
    encode_segment(*seg, options);
    done->set_value();
  });
}

bool AceEncoder::write_segments(bool all) {
  State& st = *state_;
  while (!st.in_flight.empty()) {
    State::InFlight& front = st.in_flight.front();
    // With 4 threads, a fifth segment in flight makes the caller wait for the oldest, which limits
    // how much finished output piles up.
    const bool must = all || st.in_flight.size() > st.pool->threads();
    // Stops at the first unfinished segment even if later ones are ready, because they may not
    // overtake it.
    if (!must && front.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
    front.done.wait();
    std::shared_ptr<Segment> seg = std::move(front.segment);
    st.in_flight.pop_front();
    // Checked before writing, so nothing of a segment that failed to encode reaches the sink.
    if (!seg->error.empty()) return fail(seg->error);
    std::size_t from = 0;
    for (std::size_t i = 0; i < seg->entries.size(); ++i) {
      // With ends of 70 and 100, the first entry is bytes 0 to 69 and the second the 30 bytes from
      // 70.
      if (!write(seg->output.data() + from, seg->ends[i] - from)) return false;
      from = seg->ends[i];
      written(seg->entries[i].result);
    }
  }
  return true;
}

bool AceEncoder::add_large(const EntryMeta& meta, EntryReader& reader, EntryResult& result) {
  State& st = *state_;
  // Held until the function returns, so no segment may be submitted in here: with one thread,
  // submit would wait for a turn that never comes free. A refuse from read_entry does not do so,
  // since add_entry has closed the open segment.
  EncodeThreads::Turn turn(*st.pool);
  const std::uint64_t size = result.size;
  const bool compress = entry_compressed(options_, size);
  const bool solid_window = options_.solid && !options_.store_only;
  const unsigned dict_bits = entry_dict_bits(options_, size);
  EntryPacker packer(options_);
  if (solid_window) {
    const std::vector<std::uint8_t>& before = st.tail.bytes();
    // Done before take begins to add this entry's own bytes to the same tail.
    packer.prime(before.data(), before.size());
  }
  // The header precedes the data but needs the CRC and packed size, known only after the whole
  // entry is read. The data therefore waits in the spool, also when it is not compressed.
  Spool& spool = packer.spool();
  if (compress) packer.begin(dict_bits);
  std::uint32_t crc = 0;
  auto take = [&](const std::uint8_t* data, std::size_t n) {
    if (solid_window) st.tail.append(data, n);
    if (compress)
      packer.feed(data, n);
    else if (!spool.append(data, n))
      return fail("cannot write a temporary file");
    return true;
  };
  if (!read_entry(meta, reader, size, true, take, crc)) return false;
  result.crc = crc;
  if (compress && !packer.end()) return fail("cannot write a temporary file");

  const std::uint64_t packed = spool.size();
  auto to_sink = [this](const std::uint8_t* data, std::size_t n) { return write(data, n); };
  auto write_header = [&] {
    const std::vector<std::uint8_t> header = file_header(meta, result, dict_bits, options_.level);
    return write(header.data(), header.size());
  };
  if (!compress || packed < size) {
    result.method = compress ? ace::kMethodLz77 : ace::kMethodStored;
    result.packed = packed;
    if (!write_header()) return false;
    // A failed drain may come from the sink, in which case write has recorded the error, or from
    // reading the spool back.
    if (!spool.drain(to_sink)) return failed_ ? false : fail("cannot read a temporary file");
  } else {
    // Compression did not pay: store the entry, reading it a second time.
    result.method = ace::kMethodStored;
    result.packed = size;
    if (!write_header()) return false;
    if (!reader.rewind()) return fail(meta.name + ": cannot read it again");
    std::uint32_t again = 0;
    // Sends the pieces to the sink instead of take, so the tail does not receive the entry twice,
    // and leaves progress unreported, as the bytes were counted on the first pass.
    if (!read_entry(meta, reader, size, false, to_sink, again)) return false;
    // The header already carries the first pass's CRC. This catches contents that changed while
    // the size stayed the same.
    if (again != crc) return fail(meta.name + ": changed while being read");
  }
  return written(result);
}

bool AceEncoder::finish() {
  if (failed_) return false;
  // Without a main header no entry has been gathered, as add_entry writes it first, so there are
  // no segments to write.
  if (!main_written_) return write_main_header();
  close_segment();
  return write_segments(true);
}

}  // namespace pmsfx
