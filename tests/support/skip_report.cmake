# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): lists every test skipped in the
# run with its reason, from the records the test binaries left in DIR. A binary with some
# tests passed and some skipped shows as passed in ctest's own summary; this list is
# where its skips appear.
file(GLOB records "${DIR}/*.txt")
if(NOT records)
  return()
endif()
list(SORT records)
set(text "")
set(count 0)
foreach(record IN LISTS records)
  file(STRINGS "${record}" lines)
  foreach(line IN LISTS lines)
    string(APPEND text "  ${line}\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "\nSkipped tests (${count}), with the reasons:\n${text}")
