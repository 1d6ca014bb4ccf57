# The video player: decoding, timing and conversion in kc_core; the panel it paints in, in kc_ui.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FFPlayer.h ${CMAKE_CURRENT_LIST_DIR}/FFPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameConvert.h ${CMAKE_CURRENT_LIST_DIR}/FrameConvert.cpp)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/VideoPanel.h ${CMAKE_CURRENT_LIST_DIR}/VideoPanel.cpp)
