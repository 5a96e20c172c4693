# Compresses INPUT into OUTPUT with GZIP, without a time stamp or a name, so that the same text
# always makes the same bytes (as Debian wants of manual pages and changelogs). The result is
# written beside OUTPUT under a temporary name and renamed over it when complete.
set(packed "${OUTPUT}.tmp")
execute_process(COMMAND "${GZIP}" -9 --no-name --stdout "${INPUT}" OUTPUT_FILE "${packed}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${packed}")
  message(FATAL_ERROR "gzip could not compress ${INPUT} (${status})")
endif()
file(RENAME "${packed}" "${OUTPUT}")
