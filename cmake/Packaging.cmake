# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: the programs, their manual pages, the desktop entry, the icon, the
# AppStream metainfo, and in /usr/share/doc/tavrenos the README, the copyright file and the
# changelog, with the libraries the programs need declared as dependencies. Build it from a
# Release build configured with -DCMAKE_INSTALL_PREFIX=/usr, so that the help lines name the
# package's documentation folder; scripts/check-package does so and checks the result.
set(CPACK_PACKAGE_NAME "tavrenos")
set(CPACK_PACKAGE_VENDOR "Tavrenos developers")
set(CPACK_PACKAGE_CONTACT "${TAVRENOS_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "tavrenos")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
if(TAVRENOS_GUI)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator over reals and 32-bit integers, with an expression stack")
  set(CPACK_PACKAGE_DESCRIPTION "\
Type an arithmetic expression into the input line and press Return: the
calculator evaluates the same text twice, over double-precision reals and
over 32-bit signed integers, and shows a default, a real and an integer
result and a status line, in a window that turns green on success and red
when both evaluations fail.

Every expression entered is kept in a stack that can be recalled, saved to
a file and opened again. Integer literals and results may be binary, octal
or hexadecimal. The batch evaluator tavrenos-eval runs the same calculation
without a window, for scripts and at a terminal.")
else()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch evaluator of the Tavrenos calculator, over reals and 32-bit integers")
  set(CPACK_PACKAGE_DESCRIPTION "\
tavrenos-eval evaluates each expression given to it, on its command line,
in files or on standard input, twice: over double-precision reals and over
32-bit signed integers, as the Tavrenos calculator does, and prints the
default, real and integer results and the status, in a readable form, one
value per line, or as JSON. Integer literals and results may be binary,
octal or hexadecimal.

This build holds the batch evaluator only, without the calculator's window.")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${TAVRENOS_DEBIAN_REVISION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRENOS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries with their exact versions from dpkg-shlibdeps where it is present, by name
# otherwise; and for the window the Qt platform plugins, which Debian ships apart from the
# libraries.
find_program(TAVRENOS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAVRENOS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(TAVRENOS_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  endif()
elseif(TAVRENOS_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), qt6-qpa-plugins")
endif()

include(CPack)
