// The one report that ends the program: what it cannot go on from (memory
// that cannot be had, an index outside an array, a window that cannot be made).
#ifndef TVCHECK_TEXT_FATAL_ERROR_H_
#define TVCHECK_TEXT_FATAL_ERROR_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tvcheck {

// Shows or writes the finished report, handed over as UTF-8 so that no front
// end deals in GBK. It may return; FatalError ends the process afterwards
// either way.
using FatalReportHook = void (*)(const std::string& report);

// Installs the hook and returns the previous one. nullptr restores the
// default, which writes the report to standard error as UTF-8.
FatalReportHook SetFatalReportHook(FatalReportHook hook);

// The report text for a message (GBK) and an error code: the heading, the code
// line when the code is not 0 and the message line when the message is not
// empty.
std::string FatalReportText(std::string_view message, int code);

// Hands the report to the hook, then ends the process with exit code -1.
[[noreturn]] void FatalError(std::string_view message, int code = 0);

// "分配 %d 字节内存失败!" for a request of the given size.
[[noreturn]] void FatalOutOfMemory(std::size_t bytes);

// From now on a request to operator new (which every standard container
// makes) that cannot be met ends the program with FatalOutOfMemory's report
// for the bytes requested, instead of throwing std::bad_alloc; the nothrow
// forms still give nullptr. For main, once at start-up. Without effect in an
// AddressSanitizer build, whose allocator reports the failure itself.
void InstallAllocationFailureReport();

// Index guards of TextArray and Bytes: code 4 below 1, code 1 above the size.
[[noreturn]] void FatalIndexTooSmall();
[[noreturn]] void FatalIndexTooLarge();

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_FATAL_ERROR_H_
