// Lets a long drawing stop early when whoever asked for it has newer work
// waiting: the drawing counts its units of work (mesh segments, points,
// surfaces) here, and every stride-th unit asks the question that it was
// given. The question may cost a clock reading or a system call; asked that
// seldom, it costs a pass nothing that shows.
#pragma once

#include <functional>
#include <utility>

class PassCancel {
 public:
  // Whether the drawing should stop now.
  using Question = std::function<bool()>;

  // A drawing that never stops.
  PassCancel() = default;
  PassCancel(Question newer_work_waits, int stride)
      : question_(std::move(newer_work_waits)),
        stride_(stride > 0 ? stride : 1),
        countdown_(stride_) {}

  // Counts one unit of work; true once the drawing is to stop, and from
  // then on.
  bool should_stop() {
    if (stopped_) return true;
    if (!question_ || --countdown_ > 0) return false;
    countdown_ = stride_;
    stopped_ = question_();
    return stopped_;
  }

  // Whether the drawing stopped before its end.
  bool stopped() const { return stopped_; }

 private:
  Question question_;
  int stride_ = 1;
  int countdown_ = 1;
  bool stopped_ = false;
};

// The same for an optional one: no cancel never stops.
inline bool should_stop(PassCancel* cancel) {
  return cancel != nullptr && cancel->should_stop();
}
