# Copy and paste of frames through the clipboard (strip and frame editor).
find_package(Qt6 REQUIRED COMPONENTS Test)
kc_add_test(test_strip_clipboard SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_strip_clipboard.cpp LIBS Qt6::Test)
