# The Windows half of the project for a native build: the plug-in (and, for a release, the
# Windows velbrin-cli) cross-built with mingw-w64 in a build tree of its own, since one CMake
# tree has one compiler. Built always, so that an edit of the plug-in is in the next run;
# only the targets named are built. Native test programs load the plug-in into the CPU
# emulator; the release packs both files.
include(ExternalProject)
set(VELBRIN_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows-half CACHE INTERNAL
    "Where the Windows half of a native build is built")
set(windows_targets velbrin_qvf)
set(windows_outputs ${VELBRIN_WINDOWS_DIR}/host/Velbrin.qvf)
if(VELBRIN_RELEASE)
  list(APPEND windows_targets velbrin_cli)
  list(APPEND windows_outputs ${VELBRIN_WINDOWS_DIR}/cli/velbrin-cli.exe)
endif()
ExternalProject_Add(velbrin_windows_half
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VELBRIN_WINDOWS_DIR}
  CMAKE_ARGS -G Ninja
             -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw-i686.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DVELBRIN_WERROR=${VELBRIN_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${VELBRIN_WINDOWS_DIR} --target ${windows_targets}
  BUILD_BYPRODUCTS ${windows_outputs}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
