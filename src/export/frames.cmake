# Numbered frame files: names, encoders, the export run (widget-free) and its dialog.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frame_codecs.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_codecs.h
  ${CMAKE_CURRENT_LIST_DIR}/frame_export.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_export.h
)
# GLOBAL: kc_core is defined one folder up, where a local imported target is not seen.
pkg_check_modules(KC_FRAMES_IMG REQUIRED IMPORTED_TARGET GLOBAL libjpeg libpng imagequant libgif)
target_link_libraries(kc_core PUBLIC PkgConfig::KC_FRAMES_IMG)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/digits_only.cpp ${CMAKE_CURRENT_LIST_DIR}/digits_only.h
  ${CMAKE_CURRENT_LIST_DIR}/form_export_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/form_export_frames.h)
