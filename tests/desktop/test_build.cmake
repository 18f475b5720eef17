# ondalume-desktop-test: the desktop program as shipped, except for its test hooks
# (tests/desktop/hooks.cpp), which read the environment variables the desktop tests set. The
# shipped `ondalume-desktop` links src/shell/desktop/hooks/shipped.cpp instead.
add_executable(ondalume-desktop-test ${CMAKE_SOURCE_DIR}/src/main.cpp
               ${CMAKE_SOURCE_DIR}/tests/desktop/hooks.cpp)
target_compile_options(ondalume-desktop-test PRIVATE ${ONDALUME_WARNINGS})
target_compile_definitions(ondalume-desktop-test PRIVATE ONDALUME_DESKTOP_PROGRAM ONDALUME_WEB_SHELL)
target_link_libraries(ondalume-desktop-test PRIVATE ${ONDALUME_WEB_PROGRAM_LIBRARIES} ondalume_desktop
                      ondalume_publisher_key)

# A tray host (a StatusNotifierWatcher) the desktop tests start and stop on their session bus.
add_executable(desktop_tray_host ${CMAKE_SOURCE_DIR}/tests/desktop/tray_host.c)
target_compile_options(desktop_tray_host PRIVATE ${ONDALUME_WARNINGS})
target_link_libraries(desktop_tray_host PRIVATE PkgConfig::GLIB)
