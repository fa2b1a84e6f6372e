# SPDX-License-Identifier: GPL-3.0-or-later
#
# Debian's hardening flags, for every program the project builds, so that the installed
# programs and the package carry them and the tests run the code as it ships: the stack
# protector, position-independent executables, a read-only relocation table bound at start-up,
# and glibc's checked string and memory functions.
option(TAVRENOS_HARDENING "Build with Debian's hardening flags" ON)
if(NOT TAVRENOS_HARDENING)
  return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The checked functions need optimisation (glibc warns without it, and the warning is an error
# with TAVRENOS_WERROR), and they would hide from AddressSanitizer the very calls it watches:
# only in the optimised build types, and never with the sanitizers or the fuzz targets.
if(NOT TAVRENOS_SANITIZE AND NOT TAVRENOS_FUZZ)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
