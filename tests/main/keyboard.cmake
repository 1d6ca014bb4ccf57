# The main window from the keyboard, its number boxes, and the question before frames are lost.
kc_add_test(main_keyboard SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_keyboard_test.cpp LIBS Qt6::Test VLIBS)
