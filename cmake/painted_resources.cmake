# lockin_add_painted_resources(<library> FAMILY <family> QRC <qrc> [MORE_QRC <qrc>...])
# Paints the image family into the current binary folder and compiles <qrc>,
# which lists exactly those images, with any further .qrc files into a static
# resource library. The images the painter must produce are read from <qrc>.
function(lockin_add_painted_resources library)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FAMILY;QRC" "MORE_QRC")
  get_filename_component(qrc_name ${arg_QRC} NAME)
  set(painted_qrc ${CMAKE_CURRENT_BINARY_DIR}/${qrc_name})
  configure_file(${arg_QRC} ${painted_qrc} COPYONLY)

  file(STRINGS ${painted_qrc} file_lines REGEX "<file[ >]")
  set(images)
  foreach(line IN LISTS file_lines)
    string(REGEX REPLACE ".*<file[^>]*>([^<]*)</file>.*" "\\1" image "${line}")
    list(APPEND images ${CMAKE_CURRENT_BINARY_DIR}/${image})
  endforeach()
  add_custom_command(OUTPUT ${images}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:image_painter> ${arg_FAMILY} ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS image_painter
    COMMENT "Painting the ${arg_FAMILY} images")

  qt5_add_resources(rcc_sources ${painted_qrc} ${arg_MORE_QRC})
  add_library(${library} STATIC ${rcc_sources})
  set_target_properties(${library} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${library} PRIVATE project_options Qt5::Core)
endfunction()
