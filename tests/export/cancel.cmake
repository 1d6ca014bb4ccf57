# Long work with a progress bar and Cancel: numbered export, GIF, contact sheet, replay.
find_package(Qt6 REQUIRED COMPONENTS Test)
kc_add_test(test_long_work_cancel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_long_work_cancel.cpp LIBS Qt6::Test)
