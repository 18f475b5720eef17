# The page's argument types are printed from the command table (tools/command_types.cpp).
add_test(NAME page_command_types_match_the_command_table
         COMMAND ${CMAKE_SOURCE_DIR}/tests/commands/check_command_types.sh
                 $<TARGET_FILE:command_types> ${CMAKE_SOURCE_DIR})
