# The areas of src/ call only the ones below them (tests/layers/check_layers.sh lists the order).
add_test(NAME areas_include_only_the_layers_below
         COMMAND ${CMAKE_SOURCE_DIR}/tests/layers/check_layers.sh ${CMAKE_SOURCE_DIR})
