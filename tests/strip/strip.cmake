kc_add_test(test_strip_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_strip_model.cpp)
kc_add_test(test_strip_widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_strip_widgets.cpp)
