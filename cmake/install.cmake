# Install rules for both programs, their manual pages and documents, and the Debian package
# that `cpack -G DEB` makes from them.
include(GNUInstallDirs)

install(TARGETS wexo wexa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/wexo.1 ${PROJECT_SOURCE_DIR}/man/wexa.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(WEXO_PACKAGE_MAINTAINER "the wexo developers <wexo@invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wexo)
set(CPACK_PACKAGE_VENDOR "the wexo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time the commands you run and report your usage")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WEXO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "wexo runs a command, tells how long it took and appends one line to a
plain-text usage log; wexo -on and wexo -off record when the machine is in
use. wexa reads the logs and reports the time spent per task, per program
and per day, and how long the system was on.")
# Depends: from dpkg-shlibdeps (Debian packages dpkg-dev and file at packaging time).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
