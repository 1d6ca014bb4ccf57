# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made from the build that links the system's FFmpeg and SDL2
# (-DKC_SYSTEM_MEDIA=ON), so that it carries no copy of a Debian library:
#   scripts/package-deb.sh   ->  build-deb/kinoclip_3.2_amd64.deb
# Depends is computed by dpkg-shlibdeps when cpack runs (cmake/DebDepends.cmake.in).
find_program(KC_DPKG dpkg)
if(NOT KC_DPKG)
  return()
endif()
execute_process(COMMAND ${KC_DPKG} --print-architecture OUTPUT_VARIABLE KC_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
if(KC_SYSTEM_MEDIA)
  set(KC_DEB_SYSTEM_MEDIA 1)
else()
  set(KC_DEB_SYSTEM_MEDIA 0)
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
# The synopsis; cpack puts it first, the text below becomes the long description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "take still frames out of video files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kinoclip plays a video and captures still frames from it: the picture
shown, the next 10 or 50 frames, every few frames until enough are taken,
or one picture every few milliseconds while the video plays, optionally
stamped with the play time.

The frames collect in a strip where they are selected, reordered,
supplemented with pictures and deleted. An editor crops, resizes and
watermarks them with undo and redo, and can repeat the same edits on every
frame. They leave as numbered JPG, BMP, GIF or PNG files, an animated GIF
with a preview page, a contact sheet, or the desktop wallpaper.")
# Native on Wayland with Qt's Wayland plugin; feh sets the wallpaper where the desktop
# has no tool of its own; Qt's own translations put its dialogs and buttons in the
# user's language beside ours.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, feh, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)  # quick to make; xz saves little on the executable
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)  # DebDepends.cmake runs dpkg-shlibdeps itself
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/DebDepends.cmake)
set(CPACK_STRIP_FILES ON)  # as Debian ships programs; the version note stays
include(CPack)
