# Converts a manual page written in Markdown (man/NAME.1.md, SOURCE) into the compressed page
# that is installed (OUTPUT, NAME.1.gz) with PANDOC, the version in the page's footer. Lines
# are neither hyphenated nor broken after a hyphen (groff's .cflags), so that an option's name is
# never cut in two.
set(INPUT "${OUTPUT}.page.tmp")
execute_process(
  COMMAND "${PANDOC}" --standalone --from markdown-smart --to man
          --metadata "footer=QL785 ${VERSION}" --metadata hyphenate=false
          "--variable=header-includes=.cflags 0 -\\-" --output "${INPUT}" "${SOURCE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${INPUT}")
  message(FATAL_ERROR "pandoc could not convert ${SOURCE} (${status})")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/compress.cmake")
file(REMOVE "${INPUT}")
