#include "engine/give_way.h"

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// The question that a pass's cancel asks, every give_way_stride units.
class SlowPassWatch {
 public:
  SlowPassWatch(int upstream, std::FILE* pass_out, const GiveWayTiming& timing)
      : upstream_(upstream),
        pass_out_(pass_out),
        timing_(timing),
        started_(Clock::now()) {}

  bool operator()() {
    const Clock::time_point now = Clock::now();
    if (!slow_) {
      if (now - started_ < timing_.slow_after) return false;
      slow_ = true;
      show(now);
    } else {
      if (now - looked_ < timing_.look_every) return false;
      if (now - shown_ >= timing_.show_every) show(now);
    }
    looked_ = now;
    return input_waiting(upstream_);
  }

 private:
  // What the pass has drawn so far goes to the shell: its clear line first,
  // which tells the interface that the pass has begun.
  void show(Clock::time_point now) {
    std::fflush(pass_out_);
    shown_ = now;
  }

  int upstream_;
  std::FILE* pass_out_;
  GiveWayTiming timing_;
  Clock::time_point started_, looked_, shown_;
  bool slow_ = false;
};

}  // namespace

bool input_waiting(int descriptor) {
  if (descriptor < 0) return false;
  pollfd entry{descriptor, POLLIN, 0};
  // POLLHUP and POLLERR come without being asked for: a read would not wait
  // then either. An interrupted poll says nothing, and the next one is asked.
  return poll(&entry, 1, 0) > 0;
}

PassCancel give_way_cancel(int upstream, std::FILE* pass_out,
                           const GiveWayTiming& timing) {
  if (upstream < 0) return {};
  return PassCancel(SlowPassWatch(upstream, pass_out, timing), give_way_stride);
}
