# cmake --install of the desktop build into a scratch prefix: the program, its data and
# font, the desktop entry and the icons land where a Linux desktop looks, and the installed
# program reads the data installed beside it, not the source tree's.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P InstallTest.cmake

set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

foreach(file bin/armory-run share/armory-run/tuning.json share/armory-run/levels/01-first-steps.json
             share/armory-run/fonts/DejaVuSans-Bold.ttf share/applications/armory-run.desktop
             share/icons/hicolor/192x192/apps/armory-run.png share/icons/hicolor/512x512/apps/armory-run.png)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

foreach(size 192 512)
  file(READ "${prefix}/share/icons/hicolor/${size}x${size}/apps/armory-run.png" head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 16 dimensions)
  math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" expected "${expected}")
  string(LENGTH "${expected}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  set(side "${zeros}${expected}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT dimensions STREQUAL "${side}${side}")
    message(FATAL_ERROR "icon ${size}: not a ${size}x${size} PNG (${head})")
  endif()
endforeach()

file(READ "${prefix}/share/applications/armory-run.desktop" entry)
foreach(line "Type=Application" "Exec=armory-run" "Icon=armory-run" "Name=Armory Run")
  if(NOT entry MATCHES "(^|\n)${line}\n")
    message(FATAL_ERROR "the desktop entry lacks '${line}':\n${entry}")
  endif()
endforeach()

execute_process(COMMAND "${prefix}/bin/armory-run" --check-data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "${prefix}/share/armory-run/tuning.json")
  message(FATAL_ERROR "the installed program does not read its installed data: ${out}${err}")
endif()
