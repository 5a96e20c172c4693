# Writes the version text of the programs into OUTPUT: VERSION, and the git commit of SOURCE_DIR
# when it is a git tree. The file is rewritten only when its text changes, so an unchanged
# version rebuilds nothing.
set(text "${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE commit_status ERROR_QUIET)
  if(commit_status EQUAL 0 AND commit)
    set(text "${text}+g${commit}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain
                            --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE status_status ERROR_QUIET)
    if(status_status EQUAL 0 AND changes)
      set(text "${text}.dirty")
    endif()
  endif()
endif()
set(content "// Written by the build.\nconstexpr const char* kProgramVersion = \"${text}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
