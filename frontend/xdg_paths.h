// Where the user's data and settings go, by the XDG base-directory rules: the
// variable when it holds an absolute path, else the folder under $HOME. A
// relative path in these variables is invalid and is ignored, so that a stray
// "XDG_DATA_HOME=rel" never scatters files below whatever folder a program
// happens to start in.
#ifndef TVCHECK_FRONTEND_XDG_PATHS_H_
#define TVCHECK_FRONTEND_XDG_PATHS_H_

#include <QString>

namespace tvcheck {

// $XDG_DATA_HOME, else ~/.local/share.
QString XdgDataHome();
// $XDG_CONFIG_HOME, else ~/.config.
QString XdgConfigHome();

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_XDG_PATHS_H_
