#include "text/fatal_error.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/text.h"

namespace tvcheck {
namespace {

struct ReportCase {
  const char* name;
  std::string message;  // UTF-8, converted to GBK for the call
  int code;
  std::string expected;  // UTF-8
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class FatalReportTextTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FatalReportTextTest, Text) {
  const ReportCase& c = GetParam();
  EXPECT_EQ(FatalReportText(FromUtf8(c.message), c.code), FromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalReportTextTest,
    ::testing::Values(
        ReportCase{"HeadingOnly", "", 0, "运行时出错!\r\n\r\n"},
        ReportCase{"MessageOnly", "载入启动窗口失败", 0,
                   "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
        ReportCase{"CodeOnly", "", -3,
                   "运行时出错!\r\n\r\n错误代码：-3\r\n\r\n"},
        ReportCase{"StackMismatch", "调用DLL命令后发现堆栈错误", 6,
                   "运行时出错!\r\n\r\n错误代码：6\r\n\r\n"
                   "错误信息：调用DLL命令后发现堆栈错误\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The hook gets the GBK report; it is written to a file because the hook runs
// in the child process of the death test.
const char* HookFile() {
  static const std::string path =
      ::testing::TempDir() + "fatal_error_test_hook.txt";
  return path.c_str();
}

void RecordingHook(const std::string& report) {
  if (std::FILE* f = std::fopen(HookFile(), "wb")) {
    std::fwrite(report.data(), 1, report.size(), f);
    std::fclose(f);
  }
  std::fputs("hook ran\n", stderr);
}

std::string ReadHookFile() {
  std::string content;
  if (std::FILE* f = std::fopen(HookFile(), "rb")) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
      content.append(buffer, n);
    }
    std::fclose(f);
  }
  return content;
}

TEST(FatalErrorDeathTest, CustomHookGetsTheReportAndExitIs255) {
  std::remove(HookFile());
  const Text message = FromUtf8("调用DLL命令后发现堆栈错误");
  EXPECT_EXIT(
      {
        SetFatalReportHook(RecordingHook);
        FatalError(message, 6);
      },
      ::testing::ExitedWithCode(255), "^hook ran\n$");
  // In UTF-8: the hook's side never sees GBK.
  EXPECT_EQ(ReadHookFile(), ToUtf8(FatalReportText(message, 6)));
}

void FaultyHook(const std::string&) {
  std::fputs("faulty hook\n", stderr);
  FatalIndexTooLarge();
}

// A fault inside the hook ends the process without a second report.
TEST(FatalErrorDeathTest, FatalErrorInsideTheHookJustEnds) {
  EXPECT_EXIT(
      {
        SetFatalReportHook(FaultyHook);
        FatalError("x");
      },
      ::testing::ExitedWithCode(255), "^faulty hook\n$");
}

TEST(FatalErrorDeathTest, SetHookReturnsThePreviousOne) {
  EXPECT_EQ(SetFatalReportHook(RecordingHook), nullptr);
  EXPECT_EQ(SetFatalReportHook(nullptr), RecordingHook);
}

// Without a hook the report goes to standard error as UTF-8, and what the
// program had buffered on standard output is not lost.
TEST(FatalErrorDeathTest, DefaultWritesUtf8ToStandardError) {
  const std::string outPath = ::testing::TempDir() + "fatal_error_test_out.txt";
  std::remove(outPath.c_str());
  EXPECT_EXIT(
      {
        if (std::freopen(outPath.c_str(), "w", stdout) == nullptr) {
          std::abort();
        }
        std::fputs("pending", stdout);
        FatalError(FromUtf8("载入启动窗口失败"));
      },
      ::testing::ExitedWithCode(255),
      "^运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n$");
  std::string written;
  if (std::FILE* f = std::fopen(outPath.c_str(), "rb")) {
    char buffer[64];
    written.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
  EXPECT_EQ(written, "pending");
}

TEST(FatalErrorDeathTest, OutOfMemoryAndIndexGuards) {
  EXPECT_EXIT(FatalOutOfMemory(1234567), ::testing::ExitedWithCode(255),
              "^运行时出错!\r\n\r\n错误信息：分配 1234567 字节内存失败!\r\n$");
  EXPECT_EXIT(FatalIndexTooLarge(), ::testing::ExitedWithCode(255),
              "^运行时出错!\r\n\r\n错误代码：1\r\n\r\n"
              "错误信息：数组成员引用下标超出定义范围\r\n$");
  EXPECT_EXIT(FatalIndexTooSmall(), ::testing::ExitedWithCode(255),
              "^运行时出错!\r\n\r\n错误代码：4\r\n\r\n"
              "错误信息：数组成员引用下标必须大于等于1\r\n$");
}

// The child limits its address space so that a gigabyte cannot be had;
// AddressSanitizer's allocator does not survive such a limit, and under it
// the report is not installed anyway.
[[maybe_unused]] void LimitAddressSpace() {
  const rlimit limit{512u << 20, 512u << 20};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::abort();
}

constexpr std::size_t kGigabyte = std::size_t{1} << 30;

TEST(AllocationFailureDeathTest, InstalledReportGivesTheBytesRequested) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator reports failures itself";
#else
  // A container's request, and a new-expression's.
  EXPECT_EXIT(
      {
        InstallAllocationFailureReport();
        LimitAddressSpace();
        std::vector<char> buffer;
        buffer.reserve(kGigabyte);
      },
      ::testing::ExitedWithCode(255),
      "^运行时出错!\r\n\r\n错误信息：分配 1073741824 字节内存失败!\r\n$");
  EXPECT_EXIT(
      {
        InstallAllocationFailureReport();
        LimitAddressSpace();
        const std::unique_ptr<char[]> block(new char[kGigabyte + 7]);
        std::printf("%p", static_cast<void*>(block.get()));
      },
      ::testing::ExitedWithCode(255), "分配 1073741831 字节内存失败!");
  // BlankText reports the length asked of it, as without the report.
  EXPECT_EXIT(
      {
        InstallAllocationFailureReport();
        LimitAddressSpace();
        BlankText(1 << 30);
      },
      ::testing::ExitedWithCode(255), "分配 1073741824 字节内存失败!\r\n$");
#endif
}

// Without the report, or with the nothrow form, a failed request stays what
// the language makes it: std::bad_alloc, or nullptr.
TEST(AllocationFailureDeathTest, OtherwiseFailuresAreAsUsual) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limit breaks AddressSanitizer";
#else
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        try {
          std::vector<char> buffer;
          buffer.reserve(kGigabyte);
        } catch (const std::bad_alloc&) {
          std::_Exit(3);
        }
      },
      ::testing::ExitedWithCode(3), "^$");
  EXPECT_EXIT(
      {
        InstallAllocationFailureReport();
        LimitAddressSpace();
        const std::unique_ptr<char[]> block(new (std::nothrow) char[kGigabyte]);
        std::_Exit(block == nullptr ? 4 : 5);
      },
      ::testing::ExitedWithCode(4), "^$");
#endif
}

}  // namespace
}  // namespace tvcheck
