# The Debian package, made by CPack (scripts/package.sh): ql785_<version>_amd64.deb with what
# `cmake --install` puts under /usr, its library dependencies found by dpkg-shlibdeps, the Python
# package's on python3 and numpy, and the scripts that compile and remove the Python modules.
set(QL785_PACKAGE_MAINTAINER "QL785 developers <ql785-developers@example.org>"
    CACHE STRING "The maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ql785)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "acquisition and analysis for the QL530 gated photon counter")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/package/description)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QL785_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libhdf5 writes the records of the passes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-numpy, libhdf5-103-1")
# The message windows of a program started from the menu (an end's lines, the launcher's offer of
# the port the counter answers on) are drawn with the X server's core fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base")
# The Python package's sweeps and records (h5py), PyMeasure instrument and VISA resources need
# these, each only where it is used.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-h5py, python3-pymeasure, python3-pyvisa-py, python3-matplotlib")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/package/postinst ${CMAKE_CURRENT_SOURCE_DIR}/package/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
