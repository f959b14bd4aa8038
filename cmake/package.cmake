# The Debian package: scripts/package.sh runs cpack -G DEB on a Release
# build; what the package holds is what the install rules install.

include(GNUInstallDirs)

set(TVCHECK_PACKAGE_MAINTAINER
    "tvcheck maintainers <maintainers@users.noreply.c-seed-1c4077a6.example>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

# /usr/share/doc/tvcheck: every Debian package carries its copyright and a
# changelog whose top entry is this version.
string(TIMESTAMP TVCHECK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(doc_build_dir ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/data/doc/changelog.in
               ${doc_build_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${doc_build_dir}/changelog.gz
                   COMMAND gzip -9 -n -f -k ${doc_build_dir}/changelog
                   DEPENDS ${doc_build_dir}/changelog VERBATIM)
add_custom_target(tvcheck_changelog ALL DEPENDS ${doc_build_dir}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/doc/copyright
              ${doc_build_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tvcheck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TVCHECK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "check whether a TV series or anime has finished airing")
# Lines of at most 80 columns, as the control file wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "tvcheck asks a web search about a title, and the Bangumi database when\n"
  "the search has no answer, and says whether the series has finished\n"
  "airing or, if not, up to which episode it is out and when the next one\n"
  "airs.\n"
  "\n"
  "It comes as a small window in Chinese and as a command line that needs\n"
  "no display: checks for any number of titles, a watch list with a\n"
  "scheduled run twice a day, desktop notifications and a calendar of the\n"
  "next episodes, and JSON output for scripts.")
# MIT (Debian's name: Expat). A Debian control file has no licence field: the
# package says it in usr/share/doc/tvcheck/copyright, from data/doc/.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TVCHECK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian's permissions, whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The libraries the two programs link come from dpkg-shlibdeps. Added by
# hand only what no binary names, as it is loaded at run time or read:
# - ca-certificates: Bangumi is asked over HTTPS, and libcurl verifies its
#   certificate against these.
# The window's platform plugin (xcb) comes with libqt6gui6, which the window
# links, so it needs nothing more to open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
# Wanted for the window to look right, though it opens without them:
# - a Chinese font: without one, every label is boxes;
# - qt6-translations-l10n: Qt's own buttons and menus in Chinese;
# - libqt6svg6: the plugin that draws the SVG window icon.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk | fonts-wqy-microhei, qt6-translations-l10n, libqt6svg6")

include(CPack)
