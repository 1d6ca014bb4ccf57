# The video player: decoding, timing and conversion in kc_core; the panel it paints in, in kc_ui.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FFPlayer.h ${CMAKE_CURRENT_LIST_DIR}/FFPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FFPlayerPrivate.h ${CMAKE_CURRENT_LIST_DIR}/PlayerTypes.h
  ${CMAKE_CURRENT_LIST_DIR}/PlayerReader.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerVideo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDecoder.h ${CMAKE_CURRENT_LIST_DIR}/VideoDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioOutput.h ${CMAKE_CURRENT_LIST_DIR}/AudioOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StepBackStore.h ${CMAKE_CURRENT_LIST_DIR}/StepBackStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameConvert.h ${CMAKE_CURRENT_LIST_DIR}/FrameConvert.cpp)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/VideoPanel.h ${CMAKE_CURRENT_LIST_DIR}/VideoPanel.cpp)
