# The Unicode properties utf8proc does not answer (Alphabetic, Cased, Case_Ignorable and
# White_Space), generated as tables of code point ranges from Debian's unicode-data, the same
# Unicode version as utf8proc's own tables. Defines ONDALUME_UNICODE_TABLES, the generated source.
set(unicode_data_dir /usr/share/unicode CACHE PATH "Unicode Character Database (Debian's unicode-data)")
set(ONDALUME_UNICODE_TABLES ${CMAKE_BINARY_DIR}/generated/text/unicode_tables.cpp)

function(ondalume_unicode_ranges file property out)
  file(STRINGS ${unicode_data_dir}/${file} lines
       REGEX "^[0-9A-F]+(\\.\\.[0-9A-F]+)? *; ${property} ")
  if(NOT lines)
    message(FATAL_ERROR "${unicode_data_dir}/${file} lists no ${property}: install unicode-data")
  endif()
  set(text "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9A-F]+)(\\.\\.([0-9A-F]+))?" range "${line}")
    set(last ${CMAKE_MATCH_3})
    if(NOT last)
      set(last ${CMAKE_MATCH_1})
    endif()
    string(APPEND text "    {0x${CMAKE_MATCH_1}, 0x${last}},\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(unicode_sources ${unicode_data_dir}/DerivedCoreProperties.txt ${unicode_data_dir}/PropList.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${unicode_sources})
ondalume_unicode_ranges(DerivedCoreProperties.txt Alphabetic alphabetic)
ondalume_unicode_ranges(DerivedCoreProperties.txt Cased cased)
ondalume_unicode_ranges(DerivedCoreProperties.txt Case_Ignorable case_ignorable)
ondalume_unicode_ranges(PropList.txt White_Space white_space)
file(CONFIGURE OUTPUT ${ONDALUME_UNICODE_TABLES} @ONLY CONTENT [=[
// Generated from the Unicode Character Database at configure time; do not edit.
#include "text/unicode_tables.hpp"

namespace ondalume::unicode_tables {

const std::vector<CodePointRange> kAlphabetic = {
@alphabetic@};
const std::vector<CodePointRange> kCased = {
@cased@};
const std::vector<CodePointRange> kCaseIgnorable = {
@case_ignorable@};
const std::vector<CodePointRange> kWhiteSpace = {
@white_space@};

}  // namespace ondalume::unicode_tables
]=])
