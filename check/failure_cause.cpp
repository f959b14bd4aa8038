// The cause of a fetch that got no whole response, in the words the user reads
// on the second line of a failure message.
#include "check/failure_cause.h"

#include <utility>

namespace tvcheck {

std::string FailureCause(FetchFailure failure, const std::string& reason,
                         std::string_view host) {
  // Only kHostNotFound uses the host; the four failures without fixed words fall through and
  // return the caller's reason text as given.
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
    case FetchFailure::kDeadline:
    case FetchFailure::kTooLarge:
    case FetchFailure::kOther:
      break;
  }
  return reason;
}

std::optional<std::string> IncompleteCause(FetchFailure failure,
                                           std::chrono::seconds deadline,
                                           std::size_t sizeLimit) {
  if (failure == FetchFailure::kDeadline) {
    return "超时（" + std::to_string(deadline.count()) + " 秒内未完成）";
  }
  if (failure != FetchFailure::kTooLarge) return std::nullopt;
  // The plain byte count stands when no unit divides the limit whole.
  std::string size = std::to_string(sizeLimit) + " 字节";
  // Units are tried largest first and the first that divides wins: 16777216 gives "16 MiB", 3072
  // gives "3 KiB", 1000 stays "1000 字节".
  for (const auto& [unit, name] :
       {std::pair<std::size_t, const char*>{std::size_t{1} << 20, " MiB"},
        {std::size_t{1} << 10, " KiB"}}) {
    // Zero divides by every unit, so it is kept out to read "0 字节" rather than "0 MiB".
    if (sizeLimit != 0 && sizeLimit % unit == 0) {
      size = std::to_string(sizeLimit / unit) + name;
      break;
    }
  }
  return "回答过大（超过 " + size + "）";
}

}  // namespace tvcheck
