# Sprites drawn as SVG in assets/art/ become PNG files in assets/generated/sprites/ (not in
# git). The PNG takes the SVG's base name and the SVG's own pixel size; a sidecar
# assets/art/<name>.json (nine-slice border, pivot) is copied next to it for the sprite cache.
find_program(KIVO_RSVG_CONVERT rsvg-convert)
file(GLOB kivo_art_svgs CONFIGURE_DEPENDS ${KIVO_ASSETS_DIR}/art/*.svg)
file(GLOB kivo_art_sidecars CONFIGURE_DEPENDS ${KIVO_ASSETS_DIR}/art/*.json)
set(kivo_art_out ${KIVO_ASSETS_DIR}/generated/sprites)
set(kivo_art_outputs)

if(NOT KIVO_RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): sprites will be missing")
else()
  foreach(svg ${kivo_art_svgs})
    get_filename_component(name ${svg} NAME_WE)
    set(png ${kivo_art_out}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${kivo_art_out}
      COMMAND ${KIVO_RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing sprite ${name}.png"
      VERBATIM)
    list(APPEND kivo_art_outputs ${png})
  endforeach()
endif()

foreach(sidecar ${kivo_art_sidecars})
  get_filename_component(name ${sidecar} NAME)
  set(out ${kivo_art_out}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kivo_art_out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sidecar} ${out}
    DEPENDS ${sidecar}
    VERBATIM)
  list(APPEND kivo_art_outputs ${out})
endforeach()

add_custom_target(kivo_art ALL DEPENDS ${kivo_art_outputs})
