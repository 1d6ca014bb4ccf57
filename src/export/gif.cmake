# The animated GIF: the builder and its preview page (kc_core), the "Save As GIF Image" dialog (kc_ui).
find_path(KC_GIFLIB_INCLUDE gif_lib.h REQUIRED)
find_library(KC_GIFLIB gif REQUIRED)

target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/VLGIFForm.cpp ${CMAKE_CURRENT_LIST_DIR}/VLGIFForm.h
  ${CMAKE_CURRENT_LIST_DIR}/GIFFrameReduction.cpp ${CMAKE_CURRENT_LIST_DIR}/GIFFrameReduction.h
  ${CMAKE_CURRENT_LIST_DIR}/GIFRateControl.cpp ${CMAKE_CURRENT_LIST_DIR}/GIFRateControl.h
  ${CMAKE_CURRENT_LIST_DIR}/GIFEncoder.cpp ${CMAKE_CURRENT_LIST_DIR}/GIFEncoder.h
  ${CMAKE_CURRENT_LIST_DIR}/GIFFrameDifferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GIFSizeEstimate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GIFPreviewPage.cpp)
target_include_directories(kc_core PRIVATE ${KC_GIFLIB_INCLUDE})
find_package(OpenMP REQUIRED COMPONENTS CXX)  # to keep libimagequant's own threads at one per frame
target_link_libraries(kc_core PUBLIC ${KC_GIFLIB} ${OpenMP_CXX_LIBRARIES})

# The dialog reads the frame strip and is built from line panels.
target_sources(kc_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/save_gif.cpp ${CMAKE_CURRENT_LIST_DIR}/save_gif.h)
