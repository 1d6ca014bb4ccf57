# The contact sheet and the desktop wallpaper: arithmetic, composing and the desktop
# commands (widget-free), and the contact-sheet dialog.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sheet_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/sheet_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/setwallpaper.cpp ${CMAKE_CURRENT_LIST_DIR}/setwallpaper.h
)
target_sources(kc_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/save_thumb.cpp ${CMAKE_CURRENT_LIST_DIR}/save_thumb.h)
