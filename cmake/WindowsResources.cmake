# Windows executables carry a version resource (the file version that the
# system's file properties show) and the program's icon, made from
# ui/resources/velmora.svg with rsvg-convert (librsvg2-bin) and icotool
# (icoutils) in sizes 16 to 256.
#
#   velmora_windows_resources(TARGET NAME DESCRIPTION)
find_program(VELMORA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(VELMORA_ICOTOOL icotool REQUIRED)
set(VELMORA_ICON ${PROJECT_BINARY_DIR}/windows/velmora.ico)
set(_sizes 16 32 48 256)
set(_pngs)
foreach(size ${_sizes})
  list(APPEND _pngs ${PROJECT_BINARY_DIR}/windows/velmora-${size}.png)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/windows/velmora-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows
    COMMAND ${VELMORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${PROJECT_BINARY_DIR}/windows/velmora-${size}.png
            ${PROJECT_SOURCE_DIR}/ui/resources/velmora.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/ui/resources/velmora.svg VERBATIM)
endforeach()
add_custom_command(OUTPUT ${VELMORA_ICON}
  COMMAND ${VELMORA_ICOTOOL} -c -o ${VELMORA_ICON} ${_pngs}
  DEPENDS ${_pngs} VERBATIM)
add_custom_target(velmora_icon DEPENDS ${VELMORA_ICON})
string(REPLACE "." "," VELMORA_VERSION_COMMAS ${PROJECT_VERSION})

function(velmora_windows_resources target name description)
  set(VELMORA_RC_NAME ${name})
  set(VELMORA_RC_DESCRIPTION ${description})
  set(rc ${PROJECT_BINARY_DIR}/windows/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/velmora.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VELMORA_ICON})
  add_dependencies(${target} velmora_icon)
endfunction()
