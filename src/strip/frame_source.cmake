# The source of a strip frame: its video file and play time (widget-free).
target_sources(kc_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/frame_source.h ${CMAKE_CURRENT_LIST_DIR}/frame_source.cpp)
