// The number in an episode label, for comparing results and counting what
// is left to watch: "第1089集" and "全25集" hold one, "未开播" none.
#ifndef TVCHECK_FRONTEND_EPISODE_VALUE_H_
#define TVCHECK_FRONTEND_EPISODE_VALUE_H_

#include <optional>
#include <string_view>

namespace tvcheck {

// The N of "第N集" or "全N集" (N written with ASCII digits and at most one
// decimal point: "12", "12.5"); nothing for any other text.
std::optional<double> EpisodeValue(std::string_view label);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_EPISODE_VALUE_H_
