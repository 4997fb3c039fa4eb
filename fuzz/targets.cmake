# BRIMFUL_FUZZ_TARGETS: the target names of targets.txt.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/targets.txt" _fuzz_lines REGEX "^[a-z]")
set(BRIMFUL_FUZZ_TARGETS)
foreach(_line IN LISTS _fuzz_lines)
    string(REGEX REPLACE "[ \t].*" "" _name "${_line}")
    list(APPEND BRIMFUL_FUZZ_TARGETS ${_name})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/targets.txt")
