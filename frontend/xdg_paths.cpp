// Where the user's data and settings go, by the XDG base-directory rules.
#include "frontend/xdg_paths.h"

#include <QDir>

namespace tvcheck {
namespace {

QString FromVariableOrHome(const char* variable, const QString& underHome) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
    return QDir::cleanPath(value);
  }
  return QDir::homePath() + u'/' + underHome;
}

}  // namespace

QString XdgDataHome() {
  return FromVariableOrHome("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString XdgConfigHome() {
  return FromVariableOrHome("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

}  // namespace tvcheck
