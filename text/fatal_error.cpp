// The fatal-error report: its texts in GBK, the hook that shows it, and the
// end of the program.
#include "text/fatal_error.h"

#include <unicode/ucnv.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace tvcheck {
namespace {

// The report's own texts, in GBK.
// "运行时出错!"
constexpr std::string_view kHeading =
    "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!";
// "错误代码："
constexpr std::string_view kCodeLabel =
    "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";
// "错误信息："
constexpr std::string_view kMessageLabel =
    "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";
// "分配 " and " 字节内存失败!" around the byte count.
constexpr std::string_view kAllocBefore = "\xB7\xD6\xC5\xE4 ";
constexpr std::string_view kAllocAfter =
    " \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";
// "数组成员引用下标超出定义范围"
constexpr std::string_view kIndexTooLarge =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB3\xAC"
    "\xB3\xF6\xB6\xA8\xD2\xE5\xB7\xB6\xCE\xA7";
// "数组成员引用下标必须大于等于1"
constexpr std::string_view kIndexTooSmall =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB1\xD8"
    "\xD0\xEB\xB4\xF3\xD3\xDA\xB5\xC8\xD3\xDA"
    "1";

// Converted here with ICU rather than through the code-page module so that a
// report can still be written when that conversion is what went wrong.
std::string GbkToUtf8(const std::string& gbk) {
  UErrorCode status = U_ZERO_ERROR;
  std::vector<char> out(gbk.size() * 3 + 1);
  const int32_t length =
      ucnv_convert("UTF-8", "GBK", out.data(), static_cast<int32_t>(out.size()),
                   gbk.data(), static_cast<int32_t>(gbk.size()), &status);
  if (U_FAILURE(status)) return gbk;
  return std::string(out.data(), static_cast<std::size_t>(length));
}

void WriteToStandardError(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

std::atomic<FatalReportHook> reportHook{nullptr};
std::atomic<bool> reporting{false};

}  // namespace

FatalReportHook SetFatalReportHook(FatalReportHook hook) {
  return reportHook.exchange(hook);
}

std::string FatalReportText(std::string_view message, int code) {
  std::string report(kHeading);
  report += "\r\n\r\n";
  if (code != 0) {
    report += kCodeLabel;
    report += std::to_string(code);
    report += "\r\n\r\n";
  }
  if (!message.empty()) {
    report += kMessageLabel;
    report += message;
    report += "\r\n";
  }
  return report;
}

void FatalError(std::string_view message, int code) {
  // A fault inside the hook must not report again; it just ends the process.
  if (!reporting.exchange(true)) {
    std::cout.flush();
    std::fflush(nullptr);
    const std::string report = FatalReportText(message, code);
    FatalReportHook hook = reportHook.load();
    (hook != nullptr ? hook : WriteToStandardError)(GbkToUtf8(report));
  }
  std::cout.flush();
  std::fflush(nullptr);
  // _Exit, not exit: this may be reached from anywhere (inside a Qt event,
  // halfway through building a value, from another thread), where running
  // static destructors and atexit handlers would tear down objects still in
  // use. The system holds nothing that must be saved, so the process ends
  // here once stdio is flushed. Exit code -1 is status 255.
  std::_Exit(-1);
}

void FatalOutOfMemory(std::size_t bytes) {
  std::string message(kAllocBefore);
  message += std::to_string(bytes);
  message += kAllocAfter;
  FatalError(message, 0);
}

void FatalIndexTooSmall() { FatalError(kIndexTooSmall, 4); }

void FatalIndexTooLarge() { FatalError(kIndexTooLarge, 1); }

}  // namespace tvcheck
