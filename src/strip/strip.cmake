# The frame strip: its model (kc_core) and its widgets (kc_ui).
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/thumbnails_model.h
  ${CMAKE_CURRENT_LIST_DIR}/thumbnails_model.cpp)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/thumbnails.h
  ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp)
