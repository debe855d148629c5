# Install rules for both programs, their manual pages, documents, systemd units and shell
# completion, and the Debian package that `cpack -G DEB` makes from them.
include(GNUInstallDirs)

set(WEXO_SYSTEMD_SYSTEM_UNIT_DIR lib/systemd/system
    CACHE STRING "Where the system unit goes, relative to the install prefix unless absolute")
set(WEXO_SYSTEMD_USER_UNIT_DIR lib/systemd/user
    CACHE STRING "Where the user unit goes, relative to the install prefix unless absolute")
set(WEXO_DEBIAN_MAINTAINER
    "wexo maintainers <maintainers@users.noreply.c-seed-46f64f0b.example>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS wexo wexa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack, cmake --install --strip) also drops the compiler's notes, as
# Debian's own packages do.
if(NOT WIN32 AND CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program wexo wexa)
        set(bindir \"${CMAKE_INSTALL_BINDIR}\")
        if(NOT IS_ABSOLUTE \"\${bindir}\")
          set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
        endif()
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${bindir}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()
  ")
endif()

# Manual pages and the changelog are installed compressed, as Debian wants them: gzip -9n
# keeps no name and no time stamp, so the same page always gives the same bytes.
find_program(WEXO_GZIP gzip)
set(compressed_dir ${PROJECT_BINARY_DIR}/compressed)
set(man_pages wexo.1 wexa.1)
set(compressed_sources ${PROJECT_SOURCE_DIR}/man/wexo.1 ${PROJECT_SOURCE_DIR}/man/wexa.1
                       ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set(compressed_files)
if(WEXO_GZIP)
  foreach(source IN LISTS compressed_sources)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${compressed_dir}/${name}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
                       COMMAND ${WEXO_GZIP} -9n -c ${source} > ${compressed_dir}/${name}.gz
                       DEPENDS ${source} VERBATIM)
    list(APPEND compressed_files ${compressed_dir}/${name}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed_files})
  foreach(page IN LISTS man_pages)
    install(FILES ${compressed_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${compressed_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  foreach(page IN LISTS man_pages)
    install(FILES ${PROJECT_SOURCE_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The package says the licence in its copyright file alone.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

# Shell completion, where bash-completion and Debian's zsh look for it.
install(FILES ${PROJECT_SOURCE_DIR}/completion/wexo.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME wexo)
install(FILES ${PROJECT_SOURCE_DIR}/completion/wexa.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME wexa)
install(FILES ${PROJECT_SOURCE_DIR}/completion/_wexo ${PROJECT_SOURCE_DIR}/completion/_wexa
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The units start the installed wexo by its full path, and the prefix is known only when
# installing (cmake --install --prefix, or /usr for the package), so they are written then,
# straight into the destination: installs into several prefixes at once share no file.
# The power unit brings the others of the system along: the sleep unit (enabled with it) and
# the timer of wexo --alive with its service (started by it).
foreach(unit wexo-power.service:${WEXO_SYSTEMD_SYSTEM_UNIT_DIR}
             wexo-sleep.service:${WEXO_SYSTEMD_SYSTEM_UNIT_DIR}
             wexo-alive.service:${WEXO_SYSTEMD_SYSTEM_UNIT_DIR}
             wexo-alive.timer:${WEXO_SYSTEMD_SYSTEM_UNIT_DIR}
             wexo-session.service:${WEXO_SYSTEMD_USER_UNIT_DIR})
  string(REPLACE ":" ";" unit ${unit})
  list(GET unit 0 unit_name)
  list(GET unit 1 unit_dir)
  install(CODE "
    set(WEXO_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${WEXO_INSTALL_BINDIR}\")
      set(WEXO_INSTALL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/\${WEXO_INSTALL_BINDIR}\")
    endif()
    set(unit_dir \"${unit_dir}\")
    if(NOT IS_ABSOLUTE \"\${unit_dir}\")
      set(unit_dir \"\${CMAKE_INSTALL_PREFIX}/\${unit_dir}\")
    endif()
    set(unit_file \"\$ENV{DESTDIR}\${unit_dir}/${unit_name}\")
    message(STATUS \"Installing: \${unit_file}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/systemd/${unit_name}.in\" \"\${unit_file}\" @ONLY)
    file(CHMOD \"\${unit_file}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit_file}\")
  ")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wexo)
set(CPACK_PACKAGE_VENDOR "the wexo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time the commands you run and report your usage")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The package installs with the prefix /usr itself (under DESTDIR), so that the units name
# /usr/bin/wexo and not the folder CPack stages the files in.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WEXO_DEBIAN_MAINTAINER})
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
# One package of every install component but the licence file.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified)
# Enable and start the system units on install, stop and disable them on removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
