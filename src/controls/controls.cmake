# Custom controls: the painted pictures and panel arithmetic (kc_core), the widgets (kc_ui).
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SkinArt.h
  ${CMAKE_CURRENT_LIST_DIR}/SkinArt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VLDrawMath.h
  ${CMAKE_CURRENT_LIST_DIR}/VLDrawMath.cpp)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/VLImgBtn.h
  ${CMAKE_CURRENT_LIST_DIR}/VLImgBtn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VLImgPanel.h
  ${CMAKE_CURRENT_LIST_DIR}/VLImgPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VLLinePanel.h
  ${CMAKE_CURRENT_LIST_DIR}/VLLinePanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpDown.h
  ${CMAKE_CURRENT_LIST_DIR}/UpDown.cpp)
# Long work on the interface thread with a progress bar and a cancel button.
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CancellableWork.h
  ${CMAKE_CURRENT_LIST_DIR}/CancellableWork.cpp)
