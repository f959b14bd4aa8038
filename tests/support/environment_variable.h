// An environment variable set (or unset) for the life of an object, and put
// back as it was afterwards.
#ifndef TVCHECK_TESTS_SUPPORT_ENVIRONMENT_VARIABLE_H_
#define TVCHECK_TESTS_SUPPORT_ENVIRONMENT_VARIABLE_H_

#include <cstdlib>
#include <optional>
#include <string>

namespace tvcheck::testing {

class EnvironmentVariable {
 public:
  // value null: unset.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value);
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() { Set(saved_ ? saved_->c_str() : nullptr); }

 private:
  void Set(const char* value) const {
    if (value == nullptr) {
      unsetenv(name_.c_str());
    } else {
      setenv(name_.c_str(), value, 1);
    }
  }

  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_ENVIRONMENT_VARIABLE_H_
