// The tray's picture: the program's icon, with the number of episodes that
// wait drawn on it as a badge.
#ifndef TVCHECK_WINDOW_TRAY_ICON_IMAGE_H_
#define TVCHECK_WINDOW_TRAY_ICON_IMAGE_H_

#include <QIcon>

namespace tvcheck {

// The icon at the sizes trays ask for; with a red badge in its top right
// corner that shows BadgeText(waiting) (unseen_summary.h) when waiting is
// above 0, the plain icon otherwise.
QIcon TrayIconImage(long long waiting);

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_TRAY_ICON_IMAGE_H_
