// Error: the one error value of the file layer and the message stores. It
// carries the layer that failed and the number the activity log and the
// screens show: the operating system's error number for a file, the store's
// own number for a message base. Numbers of different layers may be equal
// (a Squish "not locked" and a file's "access denied" are both 5); the
// domain keeps them apart.
#pragma once

#include <cstdint>

namespace brim {

enum class ErrorDomain : uint8_t { None, File, Squish, Fido, Settings };

class [[nodiscard]] Error {
 public:
  constexpr Error() = default;
  // A code of 0 means success in every domain.
  constexpr Error(ErrorDomain domain, uint16_t code)
      : domain_(code == 0 ? ErrorDomain::None : domain), code_(code) {}
  static constexpr Error File(uint16_t code) { return {ErrorDomain::File, code}; }

  constexpr bool ok() const { return domain_ == ErrorDomain::None; }
  constexpr ErrorDomain domain() const { return domain_; }
  constexpr uint16_t code() const { return code_; }
  constexpr bool operator==(const Error&) const = default;

 private:
  ErrorDomain domain_ = ErrorDomain::None;
  uint16_t code_ = 0;
};

// Error is a value: discarding one on purpose says so.
constexpr void Ignore(Error) {}

}  // namespace brim

// Gives the error back to the caller when a step failed.
#define RETURN_IF_ERROR(expr)                      \
  do {                                             \
    if (::brim::Error err_ = (expr); !err_.ok()) { \
      return err_;                                 \
    }                                              \
  } while (false)
