kc_add_test(test_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_controls.cpp)
