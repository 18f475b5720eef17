# ondalume-testkey: the web shell's program as shipped, except that its updater trusts the
# tests' own key (tests/e2e/fixtures/updater-test.pub; the secret half beside it signs the
# end-to-end tests' update packages). Only the key object differs from `ondalume-web`.
set(test_key_file ${CMAKE_SOURCE_DIR}/tests/e2e/fixtures/updater-test.pub)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_key_file})
execute_process(COMMAND base64 -w0 ${test_key_file} OUTPUT_VARIABLE test_key COMMAND_ERROR_IS_FATAL ANY)
ondalume_updater_key(ondalume_test_key "${test_key}")
add_executable(ondalume-testkey ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_compile_options(ondalume-testkey PRIVATE ${ONDALUME_WARNINGS})
target_compile_definitions(ondalume-testkey PRIVATE ONDALUME_WEB_SHELL)
target_link_libraries(ondalume-testkey PRIVATE ${ONDALUME_WEB_PROGRAM_LIBRARIES} ondalume_test_key)
