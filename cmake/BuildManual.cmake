# Typesets the user manual with a picture of the editor that the host program takes of the product
# itself, so that the picture shows the skin and the display as built:
# cmake -DSOURCE=<manual.ms> -DOUTPUT=<manual.pdf> -DWORK=<folder> -DHOST=<wavelorn-host>
#       -DSOX=<sox> -DPNGTOPNM=<pngtopnm> -DPNMTOPS=<pnmtops> -DGHOSTSCRIPT=<gs> -P BuildManual.cmake
# WORK keeps the signal, the editor's picture and its PDF form.

function(run what)
  execute_process(${ARGN} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${errors}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config")

# Two plucked strings, a fifth apart, four notes a second: the whole second in Flow shows their
# attacks and decays, and each histogram its own spread. -R makes the same signal every time.
run("sox making the picture's signal"
  COMMAND "${SOX}" -R -n -r 44100 -c 2 -b 16 "${WORK}/signal.wav" synth 0.25 pluck A2 pluck E3 repeat 7)

# A settings folder of its own: the builder's global settings (another skin, another refresh rate)
# stay out of the picture.
run("The host program taking the editor's picture"
  COMMAND "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${WORK}/config"
    "${HOST}" --quiet --input "${WORK}/signal.wav" --output "${WORK}/rendered.wav" --snapshot "${WORK}/editor.png")

# Its size in pixels, from the PNG header, gives the picture its shape on the page.
file(READ "${WORK}/editor.png" header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${header}" 0 8 width_hex)
string(SUBSTRING "${header}" 8 8 height_hex)
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")
if(width LESS 1 OR height LESS 1)
  message(FATAL_ERROR "The editor's picture ${WORK}/editor.png has no size")
endif()

# groff's PDF device takes pictures as PDF files: the PNG becomes a lossless one, a scope's thin
# lines blur in JPEG.
run("netpbm converting the editor's picture"
  COMMAND "${PNGTOPNM}" "${WORK}/editor.png"
  COMMAND "${PNMTOPS}" -quiet -noturn -nocenter -equalpixels -dpi 72 -psfilter -flate -ascii85
  OUTPUT_FILE "${WORK}/editor.eps")
run("Ghostscript converting the editor's picture"
  COMMAND "${GHOSTSCRIPT}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dEPSCrop -dCompatibilityLevel=1.4
    -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode -dDownsampleColorImages=false
    "-sOutputFile=${WORK}/editor.pdf" "${WORK}/editor.eps")

# groff names the picture from the work folder: the device reads a name with spaces as several words.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND groff -ms -Tpdf -wall -dpicture=editor.pdf -rpicture-width=${width}
    -rpicture-height=${height} "${SOURCE}"
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR errors)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "groff could not typeset ${SOURCE}:\n${errors}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
