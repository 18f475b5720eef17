# The portable areas of the backend include no POSIX header: those stay in src/platform's
# `_posix` files, so another system needs only its own files of the platform layer.
list(TRANSFORM GLIB_INCLUDE_DIRS PREPEND "-I" OUTPUT_VARIABLE portable_check_flags)
add_test(NAME portable_areas_without_posix_headers
         COMMAND ${CMAKE_SOURCE_DIR}/tests/portable/check_headers.sh ${CMAKE_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/generated ${CMAKE_CXX_COMPILER} ${portable_check_flags})
