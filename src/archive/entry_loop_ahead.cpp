// The entry loop with a decode thread: the thread reads the headers and decodes the entries
// into a ring of steps; the calling thread takes the steps in order and makes the visitor's
// calls at the points where walk_entries makes them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "archive/ace_format.h"
#include "archive/entry_loop.h"
#include "common/messages.h"
#include "common/quiet_thread.h"
#include "common/spin_pause.h"

namespace pmsfx {
namespace {

constexpr std::size_t kBlock = 2048;
// Steps in the ring: about 1 MiB of decoded bytes, or a hundred small files, ahead.
constexpr std::uint32_t kSlots = 512;
// A sleeping visitor's thread is woken for this many steps, or for an entry's last one.
constexpr std::uint32_t kWakeBatch = 32;
// Looks at the ring before a waiting thread sleeps.
constexpr int kSpins = 2000;

// One thing the decode thread did, with what it would have shown and the status it left.
struct Step {
  enum class Kind : std::uint8_t { kHeader, kEntryStart, kBlock };
  Kind kind = Kind::kHeader;
  bool header_read = false;  // kHeader: whether read_header read one
  bool cut_short = false;    // kHeader: whether the archive ended inside it
  ArchiveResult result;      // the status after the step (kOk: it set none)
  std::vector<HeldMessage> messages;
  std::uint32_t size = 0;  // kBlock: the bytes in data; 0: the entry is complete
  std::uint32_t crc = 0;   // kBlock: the entry's running CRC after it
  ArchiveHeader header;    // kHeader
  std::uint8_t data[kBlock];
};

// One thread fills steps, one takes them, in order.
class StepRing {
 public:
  bool allocated() const { return steps_ != nullptr; }

  // The decode thread: the next free step (waiting for one), or null once stopped.
  Step* next_free() {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    for (int spin = 0;; ++spin) {
      if (stopped_.load(std::memory_order_acquire)) return nullptr;
      if (head - tail_.load(std::memory_order_acquire) < kSlots) return &steps_[head % kSlots];
      if (spin < kSpins) {
        spin_pause();
        continue;
      }
      const std::uint32_t seen = producer_wake_.load();
      producer_sleeps_.store(true);
      if (head - tail_.load() < kSlots || stopped_.load()) {
        producer_sleeps_.store(false);
        continue;
      }
      producer_wake_.wait(seen);
    }
  }
  // The decode thread: the step from next_free is filled. last: the end of an entry or of
  // the walk, which a sleeping taker is woken for at once.
  void publish(bool last) {
    const std::uint32_t head = head_.load(std::memory_order_relaxed) + 1;
    head_.store(head);
    if (consumer_sleeps_.load() && (last || head - tail_.load() >= kWakeBatch)) wake_consumer();
  }
  // The decode thread: no more steps.
  void finish() {
    finished_.store(true);
    wake_consumer();
  }

  // The calling thread: the next step, waiting for it; after the decode thread's last one,
  // a header step that read none.
  const Step& take() {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (int spin = 0;; ++spin) {
      if (head_.load(std::memory_order_acquire) != tail) return steps_[tail % kSlots];
      if (finished_.load(std::memory_order_acquire)) {
        if (head_.load(std::memory_order_acquire) != tail) continue;
        return end_;
      }
      if (spin < kSpins) {
        spin_pause();
        continue;
      }
      const std::uint32_t seen = consumer_wake_.load();
      consumer_sleeps_.store(true);
      if (head_.load() != tail || finished_.load()) {
        consumer_sleeps_.store(false);
        continue;
      }
      consumer_wake_.wait(seen);
    }
  }
  // The calling thread: done with the step take gave (not the end step).
  void release() {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed) + 1;
    tail_.store(tail);
    // A sleeping decode thread is woken once half the ring is free.
    if (producer_sleeps_.load() && head_.load() - tail <= kSlots / 2) wake_producer();
  }
  // The calling thread: the decode thread stops at its next step.
  void stop() {
    stopped_.store(true);
    wake_producer();
  }

 private:
  void wake_producer() {
    producer_sleeps_.store(false);
    producer_wake_.fetch_add(1);
    producer_wake_.notify_one();
  }
  void wake_consumer() {
    consumer_sleeps_.store(false);
    consumer_wake_.fetch_add(1);
    consumer_wake_.notify_one();
  }

  std::unique_ptr<Step[]> steps_{new (std::nothrow) Step[kSlots]};
  Step end_;
  std::atomic<std::uint32_t> head_{0};  // steps published
  std::atomic<std::uint32_t> tail_{0};  // steps released
  std::atomic<bool> finished_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> producer_sleeps_{false};
  std::atomic<bool> consumer_sleeps_{false};
  std::atomic<std::uint32_t> producer_wake_{0};
  std::atomic<std::uint32_t> consumer_wake_{0};
};

// The decode thread: walk_entries' reading and decoding, every step into the ring with the
// messages it would have shown and the status it left in control (the thread's own).
void decode_entries(AceReader& reader, AceDecoder& decoder, ExtractionControl& control,
                    StepRing& ring) {
  // Fills the next step with what `work` does and shows; false once stopped.
  auto step = [&](Step::Kind kind, auto&& work) -> Step* {
    Step* s = ring.next_free();
    if (!s) return nullptr;
    s->kind = kind;
    s->messages.clear();
    hold_messages(&s->messages);
    work(*s);
    hold_messages(nullptr);
    s->result = control.result();
    return s;
  };
  for (;;) {
    Step* s = step(Step::Kind::kHeader, [&](Step& h) {
      h.header_read = reader.read_header(true);
      h.cut_short = reader.header_cut_short();
      if (h.header_read) h.header = reader.header();
    });
    if (!s) break;
    const bool more = s->header_read && control.ok();
    const bool file = more && reader.header().type == ace::kTypeFile;
    ring.publish(!file);
    if (!more) break;
    if (!file) continue;

    s = step(Step::Kind::kEntryStart, [&](Step&) { decoder.start_entry(); });
    if (!s) break;
    ring.publish(!control.ok());
    if (!control.ok()) break;
    for (;;) {
      s = step(Step::Kind::kBlock, [&](Step& b) {
        b.size = static_cast<std::uint32_t>(decoder.decode_block(b.data, kBlock));
        b.crc = decoder.entry_crc();
      });
      if (!s) break;
      const bool end = s->size == 0 || !control.ok();
      ring.publish(end);
      if (end) break;
    }
    if (!s || !control.ok()) break;
  }
  ring.finish();
}

// Shows what the step held and sets the status it left, on the calling thread.
void replay(const Step& s, ExtractionControl& control) {
  for (const HeldMessage& m : s.messages) {
    switch (m.kind) {
      case HeldMessage::Kind::kInfo:
        info_box("%s", m.text.c_str());
        break;
      case HeldMessage::Kind::kError:
        error_box("%s", m.text.c_str());
        break;
      case HeldMessage::Kind::kDiagnostic:
        diagnostic("%s", m.text.c_str());
        break;
    }
  }
  if (!s.result.ok()) control.set(s.result.status, s.result.os2_error);
}

// Takes the rest of an entry the plain walk would not decode (skipped, or refused by its
// sink) and drops it, with what it would have shown: the plain walk moves to the next header
// without reading the data. Where the rest fails (the archive ends inside it), the decode
// thread has ended and the next header is the walk's end, as the plain walk finds it.
void drop_rest(StepRing& ring) {
  for (;;) {
    const Step& b = ring.take();
    if (b.kind != Step::Kind::kBlock) return;  // the decode thread ended
    const bool end = b.size == 0 || !b.result.ok();
    ring.release();
    if (end) return;
  }
}

// The calling thread: walk_entries' visitor calls over the steps.
WalkEnd visit_steps(StepRing& ring, const ArchiveInfo& info, ExtractionControl& control,
                    EntryVisitor& visitor) {
  // The reader the visitor sees: the header whose turn it is.
  AceReader view(control);
  for (;;) {
    if (!visitor.before_header(view)) return WalkEnd::kStopped;
    if (!control.ok()) return WalkEnd::kStatus;
    const Step& h = ring.take();
    replay(h, control);
    if (!h.header_read) return h.cut_short ? WalkEnd::kHeaderCutShort : WalkEnd::kEnd;
    view.replay_header(h.header, info);
    ring.release();
    if (view.header().type != ace::kTypeFile) continue;
    const EntryVisitor::Plan plan = visitor.entry(view);
    if (plan == EntryVisitor::Plan::kStop) return WalkEnd::kStopped;

    const Step& start = ring.take();
    if (plan == EntryVisitor::Plan::kSkip) {
      const bool started = start.result.ok();
      ring.release();
      if (started) drop_rest(ring);
      continue;
    }
    replay(start, control);
    ring.release();
    if (!control.ok()) continue;
    EntrySink& sink = visitor.sink(view);
    if (!control.ok()) continue;
    bool stopped = false;
    std::uint32_t crc = ace::kCrcStart;
    while (control.ok()) {
      const Step& b = ring.take();
      if (b.kind != Step::Kind::kBlock) break;  // the decode thread ended
      replay(b, control);
      crc = b.crc;
      const bool wrote = b.size == 0 || sink.write(b.data, b.size);
      const bool end = b.size == 0;
      ring.release();
      if (end) break;
      if (!wrote) {
        stopped = true;
        break;
      }
    }
    if (stopped) drop_rest(ring);
    if (!visitor.entry_done(view, crc == view.header().file.crc, stopped)) return WalkEnd::kStopped;
  }
}

}  // namespace

WalkEnd walk_entries_ahead(AceReader& reader, AceDecoder& decoder, EntryVisitor& visitor,
                           const std::function<void()>& on_decode_thread) {
  ExtractionControl& control = reader.control();
  auto ring = std::make_unique<StepRing>();
  if (!ring->allocated() || !control.ok()) return walk_entries(reader, decoder, visitor, kBlock);
  // The decode thread keeps a status of its own until the walk reaches it.
  ExtractionControl decode_control;
  reader.set_control(decode_control);
  std::thread thread = start_quiet_thread([&] {
    if (on_decode_thread) on_decode_thread();
    decode_entries(reader, decoder, decode_control, *ring);
  });
  if (!thread.joinable()) {
    reader.set_control(control);
    return walk_entries(reader, decoder, visitor, kBlock);
  }
  const WalkEnd end = visit_steps(*ring, reader.info(), control, visitor);
  ring->stop();
  thread.join();
  reader.set_control(control);
  return end;
}

}  // namespace pmsfx
