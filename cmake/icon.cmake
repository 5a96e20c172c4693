# Draws the icon from the program's own screen: the user guide's pictures are made with the
# built programs (scripts/user-guide-pictures.sh, headless runs against the simulated counter
# with a fixed seed) into PICTURES, and the square around the top of the fitted curve of fit.png
# becomes the icon, at each size of SIZES (separated by commas), as OUTPUT_DIR/NxN/apps/ql785.png.
file(REMOVE_RECURSE "${PICTURES}")
execute_process(COMMAND "${PICTURE_SCRIPT}" --bin "${BIN_DIR}" "${PICTURES}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the screens for the icon could not be made (${status})")
endif()
# The top of the curve of a Gaussian fit to the simulated resonance, below the message box.
set(square_x 232)
set(square_y 74)
set(square_side 256)
string(REPLACE "," ";" SIZES "${SIZES}")
foreach(size ${SIZES})
  set(dir "${OUTPUT_DIR}/${size}x${size}/apps")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${ICONGEN}" "${PICTURES}/fit.png" ${square_x} ${square_y}
                          ${square_side} ${size} "${dir}/ql785.png"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the icon of ${size} pixels could not be drawn (${status})")
  endif()
endforeach()
