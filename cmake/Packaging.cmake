# The Debian package of the calculator: the window, the batch evaluator, the desktop entry and
# the icon, with the Qt libraries it needs declared as dependencies.
set(CPACK_PACKAGE_NAME "tavrenos")
set(CPACK_PACKAGE_VENDOR "Tavrenos")
set(CPACK_PACKAGE_CONTACT "Tavrenos maintainers <maintainers@example.invalid>" CACHE STRING
    "Maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop calculator with exact text-rewriting arithmetic")
set(CPACK_PACKAGE_DESCRIPTION "Evaluates an arithmetic expression twice, over double-precision reals \
and over 32-bit signed integers, and keeps every expression entered in a stack that can be saved \
and opened again.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "tavrenos")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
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
