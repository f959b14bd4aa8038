// The number of the latest episode out in an episode label, for counting
// what waits to be watched.
#ifndef TVCHECK_CHECK_EPISODE_NUMBER_H_
#define TVCHECK_CHECK_EPISODE_NUMBER_H_

#include <optional>
#include <string_view>

namespace tvcheck {

// The first number written in ASCII digits in the label, with its decimal
// part if it has one: 1089 in "第1089集", 25 in "全25集", 12 in
// "第12集<b>&</b>", 12.5 in "第12.5集"; nothing when it holds no digit or a
// number too long to be an episode's.
std::optional<double> FirstEpisodeNumber(std::string_view label);

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_EPISODE_NUMBER_H_
