# Main window and capture.
find_package(Qt6 REQUIRED COMPONENTS Test)
kc_add_test(main_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_core_test.cpp)
kc_add_test(main_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_dialogs_test.cpp LIBS Qt6::Test VLIBS)
kc_add_test(main_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp LIBS Qt6::Test VLIBS)
kc_add_test(theme_contrast SOURCES ${CMAKE_CURRENT_LIST_DIR}/theme_contrast_test.cpp VLIBS)
kc_media_build(${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp)
