# Writes the default window icon's pixels as C++ source: the 32-pixel PNG (PNG) decoded by
# pngtopam (PNGTOPAM) into straight RGBA bytes, rows top to bottom, written to OUTPUT.
#   cmake -DPNGTOPAM=... -DPNG=... -DOUTPUT=... -P window_icon_source.cmake
cmake_minimum_required(VERSION 3.25)
set(pam "${OUTPUT}.pam")
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
execute_process(COMMAND ${PNGTOPAM} -alphapam ${PNG} OUTPUT_FILE ${pam} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pngtopam could not decode ${PNG}: ${status}")
endif()

# A PAM file is a text header ending in "ENDHDR\n", then the samples.
file(READ ${pam} header LIMIT 200)
string(FIND "${header}" "ENDHDR\n" header_end)
string(SUBSTRING "${header}" 0 ${header_end} header)
foreach(line "WIDTH 32" "HEIGHT 32" "DEPTH 4" "MAXVAL 255" "TUPLTYPE RGB_ALPHA")
  if(NOT header MATCHES "(^|\n)${line}\n")
    message(FATAL_ERROR "${PNG} is not a 32 by 32 RGBA image with 8-bit samples: ${header}")
  endif()
endforeach()
math(EXPR header_size "${header_end} + 7")
file(READ ${pam} pixels OFFSET ${header_size} HEX)
string(LENGTH "${pixels}" hex_digits)
if(NOT hex_digits EQUAL 8192)
  message(FATAL_ERROR "${PNG}: expected 4096 bytes of pixels, found ${hex_digits} hex digits")
endif()

string(REPEAT "[0-9a-f]" 32 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "    \\1\n" pixels "${pixels}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," pixels "${pixels}")
file(WRITE ${OUTPUT}.tmp "// Generated when the program is built, from ${PNG}: do not edit.
#include \"context/window_icon.hpp\"

namespace hub::shell {

const std::array<std::uint8_t, kWindowIconBytes> kBrandWindowIconPixels{
${pixels}};

}  // namespace hub::shell
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
file(REMOVE ${pam})
