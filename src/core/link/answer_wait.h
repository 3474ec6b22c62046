#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace core::link {

// What the answer to one request must look like. Frames are matched as the
// dispatcher sees them: index 0 the prefix, index 1 the command, then the
// payload.
struct AnswerPattern {
  std::uint8_t command = 0;
  // Block reads: the answer repeats the request's offset (indexes 2, 3) and
  // byte count (index 4) and brings every byte it announces.
  bool block = false;
  std::uint16_t offset = 0;
  std::uint8_t count = 0;
  // Payload bytes after the command that must be there (texts, records).
  std::size_t minPayload = 0;

  bool Matches(std::span<const std::uint8_t> frame) const;
};

// The requests of the runs that wait for their own answer. A run registers
// what it expects before it sends; the receiving thread offers every frame
// it has handled, and the first waiter whose pattern the frame matches
// takes a copy and wakes. Frames nobody expects are left alone, so a late
// answer to an earlier request, an answer to someone else's request or a
// frame cut short never ends a wait.
class AnswerWaits {
 public:
  class Waiter;

  // Registers an expectation; the returned waiter unregisters when it goes.
  Waiter Expect(const AnswerPattern& pattern);

  // Receiving thread: true when a waiter took the frame.
  bool Offer(std::span<const std::uint8_t> frame);

  // Whether some waiter expects frames of `command` (a run is reading it).
  bool Expecting(std::uint8_t command) const;

  // Wakes every waiter so that it looks at its stop condition again.
  void WakeAll();

  // A frame arrived damaged (its checksum did not fit): whoever waits now
  // stops waiting for this attempt and asks again at once, rather than
  // waiting out the reply timeout for an answer that was lost.
  void Damaged();

 private:
  struct Entry {
    AnswerPattern pattern;
    std::optional<std::vector<std::uint8_t>> answer;
    bool damaged = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::list<Entry> entries_;

 public:
  class Waiter {
   public:
    Waiter(Waiter&& other) noexcept : owner_(other.owner_), entry_(other.entry_) {
      other.owner_ = nullptr;
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;
    Waiter& operator=(Waiter&&) = delete;
    ~Waiter();

    // Waits for the answer until `timeout` has passed, `stop` says so
    // (looked at every few milliseconds) or a damaged frame arrived;
    // nothing then.
    std::optional<std::vector<std::uint8_t>> Wait(std::chrono::milliseconds timeout,
                                                  const std::function<bool()>& stop);

   private:
    friend class AnswerWaits;
    Waiter(AnswerWaits* owner, std::list<Entry>::iterator entry) : owner_(owner), entry_(entry) {}
    AnswerWaits* owner_;
    std::list<Entry>::iterator entry_;
  };
};

}  // namespace core::link
