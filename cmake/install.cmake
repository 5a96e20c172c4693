# What `cmake --install` puts where (PREFIX is /usr for the Debian package):
#   bin/                                the four programs
#   share/man/man1/                     a manual page for each, made from man/*.1.md
#   share/doc/ql785/                    the user guide with its pictures, the copyright
#   share/applications/ql785.desktop    the menu entry, which runs
#   share/ql785/ql785-desktop           the launcher in the user's data directory
#   share/icons/hicolor/NxN/apps/       the icon, drawn from the program's own screen
#   lib/python3/dist-packages/ql785/    the Python package, where Debian's python3 finds it

set(QL785_PROGRAMS ql785 ql5con ql530-export)
if(TARGET ql530-sim)
  list(APPEND QL785_PROGRAMS ql530-sim)
endif()
install(TARGETS ${QL785_PROGRAMS} RUNTIME DESTINATION bin)

# The manual pages, converted at build time.
find_program(PANDOC pandoc)
find_program(GZIP gzip REQUIRED)
if(NOT PANDOC)
  message(FATAL_ERROR "pandoc converts the manual pages: scripts/install-deps.sh installs it")
endif()
set(QL785_MAN_PAGES)
foreach(program ${QL785_PROGRAMS})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1.md)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPANDOC=${PANDOC} -DGZIP=${GZIP} -DSOURCE=${source} -DOUTPUT=${page}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${source} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/compress.cmake
    COMMENT "Converting the manual page of ${program}"
  VERBATIM)
  list(APPEND QL785_MAN_PAGES ${page})
endforeach()
add_custom_target(ql785_man_pages ALL DEPENDS ${QL785_MAN_PAGES})
install(FILES ${QL785_MAN_PAGES} DESTINATION share/man/man1)

# The icon, drawn from a screen of the built program.
add_executable(icongen tools/icongen.cpp)
target_link_libraries(icongen PRIVATE ql785_gfx PkgConfig::PNG)
set(QL785_ICON_SIZES 32 64 128 256)
set(QL785_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icon/hicolor)
set(QL785_ICONS)
string(REPLACE ";" "," icon_sizes "${QL785_ICON_SIZES}")
foreach(size ${QL785_ICON_SIZES})
  list(APPEND QL785_ICONS ${QL785_ICON_DIR}/${size}x${size}/apps/ql785.png)
endforeach()
add_custom_command(OUTPUT ${QL785_ICONS}
  COMMAND ${CMAKE_COMMAND} -DPICTURE_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/scripts/user-guide-pictures.sh
          -DBIN_DIR=$<TARGET_FILE_DIR:ql785> -DPICTURES=${CMAKE_CURRENT_BINARY_DIR}/icon/screens
          -DICONGEN=$<TARGET_FILE:icongen> -DOUTPUT_DIR=${QL785_ICON_DIR}
          -DSIZES=${icon_sizes} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/icon.cmake
  DEPENDS ql785 ql5con icongen ${CMAKE_CURRENT_SOURCE_DIR}/scripts/user-guide-pictures.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/icon.cmake
  COMMENT "Drawing the icon from the program's screen"
  VERBATIM)
add_custom_target(ql785_icon ALL DEPENDS ${QL785_ICONS})
install(DIRECTORY ${QL785_ICON_DIR} DESTINATION share/icons)

# The user guide, its pictures and the copyright; the changelog Debian wants beside them, whose
# latest entry must be this version.
file(STRINGS package/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^ql785 \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "package/changelog begins with \"${latest}\", not with version ${PROJECT_VERSION}")
endif()
install(FILES docs/user-guide.md docs/headless.md docs/remote.md package/copyright DESTINATION share/doc/ql785)
install(DIRECTORY docs/pictures DESTINATION share/doc/ql785 FILES_MATCHING PATTERN "*.png")
set(QL785_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${QL785_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/package/changelog
          -DOUTPUT=${QL785_CHANGELOG} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/compress.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/package/changelog
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/compress.cmake
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(ql785_changelog ALL DEPENDS ${QL785_CHANGELOG})
install(FILES ${QL785_CHANGELOG} DESTINATION share/doc/ql785)

# The launcher, and the menu entry that runs it: the entry names the launcher by its installed
# path, which is known only when installing (`cmake --install --prefix` may choose another).
install(PROGRAMS desktop/ql785-desktop DESTINATION share/ql785)
install(CODE "
  set(launcher \"\${CMAKE_INSTALL_PREFIX}/share/ql785/ql785-desktop\")
  file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/desktop/ql785.desktop.in\" entry)
  string(REPLACE \"@LAUNCHER@\" \"\${launcher}\" entry \"\${entry}\")
  set(made \"${CMAKE_CURRENT_BINARY_DIR}/desktop/install-\${CMAKE_INSTALL_CONFIG_NAME}\")
  file(MAKE_DIRECTORY \"\${made}\")
  file(WRITE \"\${made}/ql785.desktop.tmp\" \"\${entry}\")
  file(RENAME \"\${made}/ql785.desktop.tmp\" \"\${made}/ql785.desktop\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
       FILES \"\${made}/ql785.desktop\")
")

# The Python package, pure Python: where python/ql785 is in the tree.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/python/ql785)
  install(DIRECTORY python/ql785 DESTINATION lib/python3/dist-packages
          PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE)
  # Its guide with the pictures it shows, and its examples, where Debian keeps a package's.
  install(FILES docs/python.md DESTINATION share/doc/ql785)
  install(DIRECTORY docs/python-pictures DESTINATION share/doc/ql785 FILES_MATCHING PATTERN "*.png")
  install(DIRECTORY python/examples/ DESTINATION share/doc/ql785/examples FILES_MATCHING PATTERN "*.py")
endif()
