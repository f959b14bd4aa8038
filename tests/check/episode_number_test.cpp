// The latest episode's number read off a card's episode label.
#include "check/episode_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tvcheck {
namespace {

TEST(FirstEpisodeNumberTest, ReadsTheFirstNumber) {
  const struct {
    std::string label;
    std::optional<double> number;
  } cases[] = {
      {"第1089集", 1089},     {"全25集", 25},
      {"第12集<b>&</b>", 12}, {"第12.5集", 12.5},
      {"第12.集", 12},        {"未开播", std::nullopt},
      {"", std::nullopt},     {"第1234567890123456集", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstEpisodeNumber(c.label), c.number) << c.label;
  }
}

}  // namespace
}  // namespace tvcheck
