// Splits one fuzz input into the arguments of a call, and the check that a
// property holds. Shared by every fuzz target; free of libFuzzer so that the
// replay build with gcc compiles it too.
#ifndef TVCHECK_FUZZ_FUZZ_INPUT_H_
#define TVCHECK_FUZZ_FUZZ_INPUT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Aborts with the failed condition, so that libFuzzer saves the input and the
// replay test fails.
#define FUZZ_CHECK(condition)                                           \
  do {                                                                  \
    if (!(condition)) {                                                 \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, \
                   __FILE__, __LINE__);                                 \
      std::abort();                                                     \
    }                                                                   \
  } while (false)

namespace tvcheck::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return rest_.empty(); }

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  bool Bool() { return (Byte() & 1) != 0; }

  // A small signed integer, mostly near the interesting range -4..(span+4),
  // sometimes anything.
  int Int(int span) {
    const std::uint8_t kind = Byte();
    if (kind >= 0xF0) {
      std::uint32_t raw = 0;
      for (int i = 0; i < 4; ++i) raw = (raw << 8) | Byte();
      return static_cast<int>(raw);
    }
    const int value = (Byte() << 8) | Byte();
    return value % (span + 9) - 4;
  }

  // Up to the next lone 0xFF byte or the given maximum length. A lone 0xFF
  // separates the parts of an input so that mutations keep them apart; 0xFF
  // 0xFF stands for one 0xFF byte inside a part.
  std::string Part(std::size_t maxLength = 4096) {
    std::string part;
    while (!rest_.empty() && part.size() < maxLength) {
      const char byte = rest_.front();
      rest_.remove_prefix(1);
      if (byte == '\xFF') {
        if (rest_.empty() || rest_.front() != '\xFF') break;
        rest_.remove_prefix(1);
      }
      part.push_back(byte);
    }
    return part;
  }
  // A Part with its zero bytes dropped: a Text holds none.
  std::string TextPart(std::size_t maxLength = 4096) {
    std::string part = Part(maxLength);
    std::erase(part, '\0');
    return part;
  }

  std::string Rest() {
    std::string rest(rest_);
    rest_ = {};
    return rest;
  }
  std::string RestText() {
    std::string rest = Rest();
    std::erase(rest, '\0');
    return rest;
  }

 private:
  std::string_view rest_;
};

}  // namespace tvcheck::fuzz

#endif  // TVCHECK_FUZZ_FUZZ_INPUT_H_
