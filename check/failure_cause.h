// The cause of a fetch that got no whole response, in the words the user
// reads on the second line of a failure message.
#ifndef TVCHECK_CHECK_FAILURE_CAUSE_H_
#define TVCHECK_CHECK_FAILURE_CAUSE_H_

#include <string>
#include <string_view>

#include "web/http_fetch.h"

namespace tvcheck {

// "找不到主机 <host>", "连接被拒绝", "连接超时", "连接中断", "证书验证失败",
// "重定向次数过多", or libcurl's own words (reason) for anything else.
std::string FailureCause(FetchFailure failure, const std::string& reason,
                         std::string_view host);

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_FAILURE_CAUSE_H_
