# Runs one automation script against a fresh data folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
if(EXISTS ${dir}/${name}.store.json)
  file(COPY_FILE ${dir}/${name}.store.json ${WORK}/store.json)
endif()
# Scripts run headless unless their first line asks for the window ("# window").
set(extra --headless)
file(STRINGS ${SCRIPT} first LIMIT_COUNT 1)
if(first MATCHES "^# *window")
  set(extra)
endif()
# A script may name its own content folder on its second line ("# content <dir>", relative
# to the script's folder), e.g. a small test level.
file(STRINGS ${SCRIPT} head LIMIT_COUNT 3)
foreach(line ${head})
  if(line MATCHES "^# *content +(.+)$")
    list(APPEND extra --content ${dir}/${CMAKE_MATCH_1})
  endif()
endforeach()
execute_process(COMMAND ${BIN} ${extra} --data-dir ${WORK} --script ${SCRIPT}
                WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "script ${name} failed (exit ${rc})")
endif()
