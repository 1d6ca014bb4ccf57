# Main window, capture, dialogs and theme.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/main_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp ${CMAKE_CURRENT_LIST_DIR}/capture.h
)
