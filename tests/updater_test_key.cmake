# The tests' own updater key (tests/e2e/fixtures/updater-test.pub; the secret half beside it
# signs the tests' update packages and installers), and what trusts it:
# - ondalume-testkey: the web shell's program as shipped, except that its updater trusts this
#   key. Only the key object differs from `ondalume-web`.
# - update_client (Windows): the updater alone, driven by tests/windows/installer.sh.
set(test_key_file ${CMAKE_SOURCE_DIR}/tests/e2e/fixtures/updater-test.pub)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_key_file})
execute_process(COMMAND base64 -w0 ${test_key_file} OUTPUT_VARIABLE test_key COMMAND_ERROR_IS_FATAL ANY)
ondalume_updater_key(ondalume_test_key "${test_key}")
if(WIN32)
  add_executable(update_client ${CMAKE_SOURCE_DIR}/tests/helpers/update_client.cpp)
  target_compile_options(update_client PRIVATE ${ONDALUME_WARNINGS})
  target_link_libraries(update_client PRIVATE ondalume_update ondalume_test_key)
  return()
endif()
add_executable(ondalume-testkey ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_compile_options(ondalume-testkey PRIVATE ${ONDALUME_WARNINGS})
target_compile_definitions(ondalume-testkey PRIVATE ONDALUME_WEB_SHELL)
target_link_libraries(ondalume-testkey PRIVATE ${ONDALUME_WEB_PROGRAM_LIBRARIES} ondalume_test_key)
