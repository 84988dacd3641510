# The program's icons, rendered from the interface's brand mark when the program is built
# (nothing rendered is kept in the repository), into ${HUB_ICON_DIR}:
#   <n>x<n>.png          the brand mark at n pixels, for every size the program and packaging use
#   128x128@2x.png       the 256-pixel image under its packaging name
#   icon.ico             Windows only: the executable's and the installer's icon, the sizes
#                        ${HUB_EXE_ICON_SIZES} stored as 32-bit PNG images
# Target hub_brand_icons makes them all. Library hub_window_icon_pixels holds the 32-pixel
# image's RGBA bytes, the default window icon (window_icon/window_icon_pixels.cpp).
# Tools: rsvg-convert (librsvg2-bin), pngtopam (netpbm), icotool (icoutils).

find_program(HUB_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(HUB_PNGTOPAM pngtopam REQUIRED)

set(HUB_BRAND_MARK ${PROJECT_SOURCE_DIR}/ui/public/brand-mark.svg)
set(HUB_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(HUB_EXE_ICON_SIZES 16 24 32 48 64 256)
set(HUB_WINDOW_ICON_PNG ${HUB_ICON_DIR}/32x32.png)

set(hub_icon_outputs "")
foreach(size IN LISTS HUB_EXE_ICON_SIZES ITEMS 128)
  set(png ${HUB_ICON_DIR}/${size}x${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HUB_ICON_DIR}
    COMMAND ${HUB_RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${png} ${HUB_BRAND_MARK}
    DEPENDS ${HUB_BRAND_MARK}
    COMMENT "Rendering the brand mark at ${size} pixels"
    VERBATIM)
  list(APPEND hub_icon_outputs ${png})
endforeach()

add_custom_command(
  OUTPUT ${HUB_ICON_DIR}/128x128@2x.png
  COMMAND ${CMAKE_COMMAND} -E copy ${HUB_ICON_DIR}/256x256.png ${HUB_ICON_DIR}/128x128@2x.png
  DEPENDS ${HUB_ICON_DIR}/256x256.png
  VERBATIM)
list(APPEND hub_icon_outputs ${HUB_ICON_DIR}/128x128@2x.png)

if(WIN32)
  find_program(HUB_ICOTOOL icotool REQUIRED)
  set(hub_ico_images "")
  set(hub_ico_arguments "")
  foreach(size IN LISTS HUB_EXE_ICON_SIZES)
    list(APPEND hub_ico_images ${HUB_ICON_DIR}/${size}x${size}.png)
    list(APPEND hub_ico_arguments --raw=${HUB_ICON_DIR}/${size}x${size}.png)  # kept as PNG
  endforeach()
  set(HUB_ICON_FILE ${HUB_ICON_DIR}/icon.ico)
  add_custom_command(
    OUTPUT ${HUB_ICON_FILE}
    COMMAND ${HUB_ICOTOOL} --create --output=${HUB_ICON_FILE} ${hub_ico_arguments}
    DEPENDS ${hub_ico_images}
    COMMENT "Packing the Windows icon"
    VERBATIM)
  list(APPEND hub_icon_outputs ${HUB_ICON_FILE})
endif()

set(hub_window_icon_source ${PROJECT_BINARY_DIR}/window_icon/window_icon_pixels.cpp)
add_custom_command(
  OUTPUT ${hub_window_icon_source}
  COMMAND ${CMAKE_COMMAND} -DPNGTOPAM=${HUB_PNGTOPAM} -DPNG=${HUB_WINDOW_ICON_PNG} -DOUTPUT=${hub_window_icon_source}
          -P ${CMAKE_CURRENT_LIST_DIR}/window_icon_source.cmake
  DEPENDS ${HUB_WINDOW_ICON_PNG} ${CMAKE_CURRENT_LIST_DIR}/window_icon_source.cmake
  COMMENT "Taking the default window icon's pixels from the 32-pixel icon"
  VERBATIM)

add_custom_target(hub_brand_icons ALL DEPENDS ${hub_icon_outputs})

add_library(hub_window_icon_pixels STATIC ${hub_window_icon_source})
target_include_directories(hub_window_icon_pixels PUBLIC ${PROJECT_SOURCE_DIR}/shell)
add_dependencies(hub_window_icon_pixels hub_brand_icons)
