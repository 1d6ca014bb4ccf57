# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made from the default install:
#   cmake --build build && (cd build && cpack -G DEB)   ->  build/kinoclip_3.2_amd64.deb
# Depends is computed by dpkg-shlibdeps when cpack runs (cmake/DebDepends.cmake.in): from
# the executable and, in the default build, from the media libraries it carries, whose own
# packages are left out (their copies come with the executable).
find_program(KC_DPKG dpkg)
if(NOT KC_DPKG)
  return()
endif()
execute_process(COMMAND ${KC_DPKG} --print-architecture OUTPUT_VARIABLE KC_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)

get_property(KC_DEB_CARRIED GLOBAL PROPERTY KC_CARRIED_LIBRARIES)
set(KC_DEB_CARRIED_PACKAGES)
if(KC_DEB_CARRIED)
  execute_process(COMMAND ${KC_DPKG} -S ${KC_DEB_CARRIED} OUTPUT_VARIABLE _owners RESULT_VARIABLE _rc ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message(WARNING "The packages of the carried media libraries are unknown; the package's Depends will name them.")
  endif()
  string(REPLACE "\n" ";" _lines "${_owners}")
  foreach(_line IN LISTS _lines)
    # "libavcodec59:amd64: /usr/lib/x86_64-linux-gnu/libavcodec.so.59.37.100"
    if(_line MATCHES "^([^: ]+)(:[^: ]+)?: ")
      list(APPEND KC_DEB_CARRIED_PACKAGES ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES KC_DEB_CARRIED_PACKAGES)
endif()

set(KC_DEB_EXECUTABLE $<TARGET_FILE:kinoclip>)
file(READ ${PROJECT_SOURCE_DIR}/cmake/DebDepends.cmake.in _template)
string(CONFIGURE "${_template}" _script @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/DebDepends.cmake CONTENT "${_script}")

string(REGEX REPLACE ".*@" "" KC_SUPPORT_DOMAIN "${KC_SUPPORT_EMAIL}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kinoclip)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
set(CPACK_PACKAGE_CONTACT "Kinoclip <${KC_SUPPORT_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KC_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME "kinoclip_${CPACK_PACKAGE_VERSION}_${KC_DEB_ARCH}.deb")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${KC_SUPPORT_DOMAIN}/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "take still frames out of video files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "take still frames out of video files
 Kinoclip plays a video and captures still frames from it: the picture shown,
 the next 10 or 50 frames, every few frames, or one picture every few
 milliseconds. An editor crops, resizes and watermarks the frames; they leave
 as numbered image files, an animated GIF, a contact sheet or the wallpaper.")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)  # quick to make; xz saves little on the executable
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)  # DebDepends.cmake runs dpkg-shlibdeps itself
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/DebDepends.cmake)
set(CPACK_STRIP_FILES ON)  # as Debian ships programs; the version note stays
include(CPack)
