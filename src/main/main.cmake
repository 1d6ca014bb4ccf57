# Main window, capture, dialogs and theme.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/main_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp ${CMAKE_CURRENT_LIST_DIR}/capture.h
)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main_widgets.cpp ${CMAKE_CURRENT_LIST_DIR}/main_widgets.h
  ${CMAKE_CURRENT_LIST_DIR}/form_options.cpp ${CMAKE_CURRENT_LIST_DIR}/form_options.h
  ${CMAKE_CURRENT_LIST_DIR}/form_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/form_settings.h
  ${CMAKE_CURRENT_LIST_DIR}/form_about.cpp ${CMAKE_CURRENT_LIST_DIR}/form_about.h
  ${CMAKE_CURRENT_LIST_DIR}/theme.cpp ${CMAKE_CURRENT_LIST_DIR}/theme.h
  ${CMAKE_CURRENT_LIST_DIR}/unit_main.cpp ${CMAKE_CURRENT_LIST_DIR}/unit_main.h
  ${CMAKE_CURRENT_LIST_DIR}/main_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources/kc_main.qrc
)
