# The main window on the desktop: the file argument, dropped files and the player keys.
kc_add_test(main_desktop SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_desktop_test.cpp LIBS Qt6::Test VLIBS)
add_dependencies(main_desktop kinoclip)
kc_media_build(${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/main_desktop_test.cpp)
