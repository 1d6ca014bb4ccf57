# Main window and capture.
kc_add_test(main_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_core_test.cpp)
