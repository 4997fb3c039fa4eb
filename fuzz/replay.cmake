# The fuzz targets compiled into brimful_tests, where tests/fuzz runs every seed once.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(name IN LISTS BRIMFUL_FUZZ_TARGETS)
    target_sources(brimful_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/targets/${name}.cpp)
endforeach()
target_include_directories(brimful_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(brimful_tests PRIVATE BRIMFUL_FUZZ_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")
