#pragma once
// The stream buffer under a tool's standard output (and, on Windows, its
// standard error): a buffer at a time to the platform's Drain, which keeps
// the reason of the first write that failed, as std::cout does not tell it.

#include <array>
#include <streambuf>

namespace vortelin {

class DrainedBuffer : public std::streambuf {
 public:
  // The errno value of the first write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  DrainedBuffer() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // Writes what is pending (pbase() to pptr()) and starts the buffer again
  // with what it keeps back; false, after Failed(), when the write failed.
  virtual bool Drain() = 0;
  void Failed(int error) {
    if (error_ == 0) error_ = error;
  }

  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

  std::array<char, 4096> buffer_{};

 private:
  int error_ = 0;
};

}  // namespace vortelin
