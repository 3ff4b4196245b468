// A Tcl object held by one reference of ours, given back with the holder.
#pragma once

#include <tcl.h>

#include <utility>

class TclObj {
 public:
  TclObj() = default;
  // Takes a reference to obj (which may be new, with none yet).
  explicit TclObj(Tcl_Obj* obj) : obj_(obj) {
    if (obj_ != nullptr) Tcl_IncrRefCount(obj_);
  }
  TclObj(TclObj&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
  TclObj& operator=(TclObj&& other) noexcept {
    if (this != &other) {
      reset();
      obj_ = std::exchange(other.obj_, nullptr);
    }
    return *this;
  }
  TclObj(const TclObj&) = delete;
  TclObj& operator=(const TclObj&) = delete;
  ~TclObj() { reset(); }

  Tcl_Obj* get() const { return obj_; }
  void reset() {
    if (obj_ != nullptr) Tcl_DecrRefCount(obj_);
    obj_ = nullptr;
  }

 private:
  Tcl_Obj* obj_ = nullptr;
};
