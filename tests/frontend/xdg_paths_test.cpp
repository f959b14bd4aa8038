// The XDG folders: the variable when it names an absolute path, the folder
// under $HOME when it is unset, empty or relative.
#include "frontend/xdg_paths.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <string>

#include "tests/support/environment_variable.h"

namespace tvcheck {
namespace {

using testing::EnvironmentVariable;

TEST(XdgPathsTest, OnlyAnAbsolutePathIsTaken) {
  const EnvironmentVariable home("HOME", "/home/someone");
  struct Case {
    const char* variable;
    std::function<QString()> folder;
    const char* underHome;
  };
  const Case kinds[] = {
      {"XDG_DATA_HOME", &XdgDataHome, "/home/someone/.local/share"},
      {"XDG_CONFIG_HOME", &XdgConfigHome, "/home/someone/.config"},
  };
  struct Value {
    const char* value;     // null: unset
    const char* expected;  // null: the folder under $HOME
  };
  const Value values[] = {
      {"/srv/data", "/srv/data"},
      {"/srv/data/", "/srv/data"},
      {"/srv//data/../other", "/srv/other"},
      {nullptr, nullptr},
      {"", nullptr},
      {"rel", nullptr},
      {"./rel", nullptr},
      {"rel/sub", nullptr},
      {"~/data", nullptr},  // no shell here to expand the tilde
  };
  for (const Case& kind : kinds) {
    for (const Value& v : values) {
      SCOPED_TRACE(std::string(kind.variable) + "=" +
                   (v.value ? v.value : "(unset)"));
      const EnvironmentVariable set(kind.variable, v.value);
      EXPECT_EQ(kind.folder(), v.expected ? v.expected : kind.underHome);
    }
  }
}

}  // namespace
}  // namespace tvcheck
