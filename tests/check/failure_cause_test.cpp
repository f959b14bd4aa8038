/*
 * Checks IncompleteCause, which names the limit an unfinished answer went past. kDeadline yields
 * the deadline in whole seconds, and kTooLarge yields the byte cap written in MiB, KiB or bytes.
 * Every other failure kind yields no cause.
 */
#include "check/failure_cause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace tvcheck {
namespace {

struct IncompleteCase {
  FetchFailure failure;
  long seconds;
  std::size_t bytes;
  std::optional<std::string> cause;
};

TEST(IncompleteCauseTest, NamesTheBoundTheAnswerWentPast) {
  // Worked sizes: 16<<20 is 16 MiB and 512<<10 is 512 KiB, while 1536 is not a whole KiB or MiB
  // and so is written in bytes.
  const IncompleteCase cases[] = {
      {FetchFailure::kDeadline, 30, std::size_t{16} << 20,
       "超时（30 秒内未完成）"},
      {FetchFailure::kDeadline, 20, 1, "超时（20 秒内未完成）"},
      {FetchFailure::kTooLarge, 30, std::size_t{16} << 20,
       "回答过大（超过 16 MiB）"},
      {FetchFailure::kTooLarge, 30, std::size_t{512} << 10,
       "回答过大（超过 512 KiB）"},
      {FetchFailure::kTooLarge, 30, 1536, "回答过大（超过 1536 字节）"},
      // The service could not be reached, or the answer came whole.
      {FetchFailure::kTimedOut, 30, 1, std::nullopt},
      {FetchFailure::kBrokenOff, 30, 1, std::nullopt},
      {FetchFailure::kOther, 30, 1, std::nullopt},
      {FetchFailure::kNone, 30, 1, std::nullopt},
  };
  for (const IncompleteCase& c : cases) {
    // The failure is streamed as an int because the enum has no printer.
    EXPECT_EQ(
        IncompleteCause(c.failure, std::chrono::seconds(c.seconds), c.bytes),
        c.cause)
        << static_cast<int>(c.failure) << " " << c.bytes;
  }
}

}  // namespace
}  // namespace tvcheck
