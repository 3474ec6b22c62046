/*
 * Matches incoming frames against registered expectations and hands each match to one waiting
 * thread. Entries live in a std::list, so each Waiter's iterator stays valid while others are
 * added or erased. All access goes through mutex_, and cv_ wakes the waiters after Offer, Damaged
 * or WakeAll.
 */
#include "core/link/answer_wait.h"

namespace core::link {

using namespace std::chrono_literals;

bool AnswerPattern::Matches(std::span<const std::uint8_t> f) const {
  // Example: a block pattern with offset 0x0120 and count 16 needs f[1] equal to the command,
  // f[2..3] equal to 01 20, f[4] equal to 16, and at least 21 bytes.
  if (f.size() < 2 || f[1] != command) return false;
  if (f.size() < 2 + minPayload) return false;
  if (!block) return true;
  if (f.size() < 5) return false;
  const std::uint16_t answered = static_cast<std::uint16_t>(f[2] << 8 | f[3]);
  return answered == offset && f[4] == count && f.size() >= 5u + count;
}

AnswerWaits::Waiter AnswerWaits::Expect(const AnswerPattern& pattern) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{pattern, std::nullopt});
  return Waiter(this, std::prev(entries_.end()));
}

bool AnswerWaits::Offer(std::span<const std::uint8_t> frame) {
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.begin();
    while (it != entries_.end() && (it->answer || !it->pattern.Matches(frame))) ++it;
    if (it == entries_.end()) return false;
    it->answer.emplace(frame.begin(), frame.end());
  }
  cv_.notify_all();
  return true;
}

bool AnswerWaits::Expecting(std::uint8_t command) const {
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_) {
    if (e.pattern.command == command) return true;
  }
  return false;
}

void AnswerWaits::Damaged() {
  {
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) e.damaged = true;
  }
  cv_.notify_all();
}

void AnswerWaits::WakeAll() {
  { std::lock_guard lock(mutex_); }
  cv_.notify_all();
}

AnswerWaits::Waiter::~Waiter() {
  // A moved-from waiter has a null owner and erases nothing.
  if (owner_ == nullptr) return;
  std::lock_guard lock(owner_->mutex_);
  owner_->entries_.erase(entry_);
}

std::optional<std::vector<std::uint8_t>> AnswerWaits::Waiter::Wait(
    std::chrono::milliseconds timeout, const std::function<bool()>& stop) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(owner_->mutex_);
  while (!entry_->answer) {
    if (entry_->damaged || (stop && stop())) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    // Short slices, so that a closed link or a stopping run is noticed.
    owner_->cv_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, 20ms));
  }
  // The answer is moved out; the entry itself stays until the destructor erases it.
  return std::move(entry_->answer);
}

}  // namespace core::link
