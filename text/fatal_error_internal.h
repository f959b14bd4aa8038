// What the text library itself needs of the allocation-failure report. Not
// part of the public interface.
#ifndef TVCHECK_TEXT_FATAL_ERROR_INTERNAL_H_
#define TVCHECK_TEXT_FATAL_ERROR_INTERNAL_H_

namespace tvcheck::internal {

// While one lives, an allocation on its thread that cannot be met throws
// std::bad_alloc even where the report is installed: for code that reports
// the size its own caller asked for (BlankText and BlankBytes ask for one
// byte more than that, for the terminator).
class AllocationFailureThrows {
 public:
  AllocationFailureThrows();
  ~AllocationFailureThrows();
  AllocationFailureThrows(const AllocationFailureThrows&) = delete;
  AllocationFailureThrows& operator=(const AllocationFailureThrows&) = delete;

 private:
  bool previous_;
};

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_FATAL_ERROR_INTERNAL_H_
