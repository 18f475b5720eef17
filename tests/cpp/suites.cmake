# One test program per folder of tests/cpp (tests/cpp/support is shared by all of them), built
# on Linux and for Windows alike. A file that needs a POSIX facility (fork and signals, a shell
# script standing in for FFmpeg, symbolic links) says so on a line of its own,
#   // Needs POSIX: <why>
# and goes into a second program of its folder, <area>_posix_tests, whose tests carry the
# label "posix": Linux builds and runs them with the others, the Windows build leaves them out.
# ONDALUME_TEST_LIBRARIES names what the tests link; ONDALUME_TEST_AREAS_LEFT_OUT the folders
# (areas not built on this system) that get no program.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

function(ondalume_split_posix sources portable_out posix_out)
  set(portable)
  set(posix)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} marker REGEX "^// Needs POSIX: " LIMIT_COUNT 1)
    if(marker)
      list(APPEND posix ${source})
    else()
      list(APPEND portable ${source})
    endif()
  endforeach()
  set(${portable_out} ${portable} PARENT_SCOPE)
  set(${posix_out} ${posix} PARENT_SCOPE)
endfunction()

function(ondalume_test_program name sources)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ONDALUME_WARNINGS})
  target_link_libraries(${name} PRIVATE ondalume_test_support ondalume_publisher_key
                                        GTest::gtest_main)
  add_dependencies(${name} ondalume)
  # A cross-built program lists its tests when ctest runs (under Wine), so building needs
  # no Wine.
  set(discovery POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE ${discovery} DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 ${ARGN})
endfunction()

file(GLOB_RECURSE support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/cpp/support/*.cpp)
if(WIN32)
  list(FILTER support_sources EXCLUDE REGEX "_posix\\.cpp$")
else()
  list(FILTER support_sources EXCLUDE REGEX "_win\\.cpp$")
endif()
add_library(ondalume_test_support STATIC ${support_sources})
target_include_directories(ondalume_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/cpp)
target_compile_definitions(ondalume_test_support PUBLIC
  ONDALUME_BINARY="$<TARGET_FILE:ondalume>"
  ONDALUME_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(ondalume_test_support PUBLIC ${ONDALUME_TEST_LIBRARIES} GTest::gtest)

set(ONDALUME_POSIX_TEST_PROGRAMS "")
file(GLOB test_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/cpp/*)
foreach(dir IN LISTS test_dirs)
  get_filename_component(area ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR area STREQUAL "support" OR area IN_LIST ONDALUME_TEST_AREAS_LEFT_OUT)
    continue()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  ondalume_split_posix("${sources}" portable posix)
  if(portable)
    ondalume_test_program(${area}_tests "${portable}")
  endif()
  if(posix AND NOT WIN32)
    ondalume_test_program(${area}_posix_tests "${posix}" LABELS posix)
  elseif(posix)
    list(APPEND ONDALUME_POSIX_TEST_PROGRAMS ${area}_posix_tests)
  endif()
endforeach()
if(ONDALUME_POSIX_TEST_PROGRAMS)
  message(STATUS "Left out on this system (they need POSIX): ${ONDALUME_POSIX_TEST_PROGRAMS}")
endif()

# The platform layer's tests start a child of their own.
if(TARGET platform_tests)
  add_executable(platform_child ${CMAKE_SOURCE_DIR}/tests/helpers/platform_child.cpp)
  target_compile_options(platform_child PRIVATE ${ONDALUME_WARNINGS})
  target_link_libraries(platform_child PRIVATE ondalume_base)
  add_dependencies(platform_tests platform_child)
  target_compile_definitions(platform_tests PRIVATE
                             PLATFORM_CHILD="$<TARGET_FILE:platform_child>")
endif()
