#include "check/failure_cause.h"

namespace tvcheck {

std::string FailureCause(FetchFailure failure, const std::string& reason,
                         std::string_view host) {
  switch (failure) {
    case FetchFailure::kHostNotFound:
      return "找不到主机 " + std::string(host);
    case FetchFailure::kConnectFailed:
      return "连接被拒绝";
    case FetchFailure::kTimedOut:
      return "连接超时";
    case FetchFailure::kBrokenOff:
      return "连接中断";
    case FetchFailure::kTlsRefused:
      return "证书验证失败";
    case FetchFailure::kTooManyRedirects:
      return "重定向次数过多";
    case FetchFailure::kNone:
    case FetchFailure::kOther:
      break;
  }
  return reason;
}

}  // namespace tvcheck
