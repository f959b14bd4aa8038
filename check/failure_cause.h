// The cause of a fetch that got no whole response, in the words the user
// reads on the second line of a failure message: why a service could not be
// reached, or why its answer could not be read whole.
#ifndef TVCHECK_CHECK_FAILURE_CAUSE_H_
#define TVCHECK_CHECK_FAILURE_CAUSE_H_

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "web/http_fetch.h"

namespace tvcheck {

// "找不到主机 <host>", "连接被拒绝", "连接超时", "连接中断", "证书验证失败",
// "重定向次数过多", or libcurl's own words (reason) for anything else.
std::string FailureCause(FetchFailure failure, const std::string& reason,
                         std::string_view host);

// For an answer that could not be read whole, under the deadline and the
// size limit its request had (for any source: the search's page or an API
// request of the program's own): "超时（30 秒内未完成）" for kDeadline,
// "回答过大（超过 16 MiB）" for kTooLarge (the limit in MiB, KiB or 字节,
// the largest unit that counts it whole). None for every other failure:
// then the service could not be reached, and FailureCause says why.
std::optional<std::string> IncompleteCause(FetchFailure failure,
                                           std::chrono::seconds deadline,
                                           std::size_t sizeLimit);

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_FAILURE_CAUSE_H_
