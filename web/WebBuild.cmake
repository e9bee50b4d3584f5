# The browser build's program and page (included by CMakeLists.txt under emscripten, after
# the engine, game, content and app libraries, which are the desktop's own).
#
# Output, in the build folder's web/ folder: index.html, armory-run.js, armory-run.wasm,
# armory-run.data (data/ and the font, mounted at /data), the web app manifest, its icons
# and the service worker. Any static file server can serve that folder.

find_file(ARMORY_FONT_FILE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The web backends: the canvas and its input, IndexedDB, sound and vibration, and the
# renderer shared with the desktop.
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS platform/backends/Web*.cpp platform/backends/Gl*.cpp)
add_library(armory_web_backends STATIC ${WEB_BACKEND_SOURCES})
target_link_libraries(armory_web_backends PUBLIC armory_platform)
# The program opens the sound and vibration devices (Web Audio, navigator.vibrate).
target_compile_definitions(armory_app PUBLIC ARMORY_HAS_AUDIO_DEVICE=1)

set(ARMORY_WEB_OUTPUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the page is written")
set(ARMORY_WEB_DIR "${ARMORY_WEB_OUTPUT}")
add_executable(armory-web app/WebMain.cpp)
target_link_libraries(armory-web PRIVATE armory_app armory_web_backends)
target_compile_definitions(armory-web PRIVATE ARMORY_FONT_PATH="/data/fonts/DejaVuSans-Bold.ttf")
set_target_properties(armory-web PROPERTIES OUTPUT_NAME armory-run SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${ARMORY_WEB_DIR}")
file(GLOB_RECURSE ARMORY_WEB_DATA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set_property(TARGET armory-web APPEND PROPERTY LINK_DEPENDS
             ${ARMORY_WEB_DATA} ${CMAKE_SOURCE_DIR}/web/asyncify-functions.txt)
target_link_options(armory-web PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -lidbfs.js
  # The drivers' frame loops give control back to the browser after each frame: only
  # the functions on their way are rewritten for that (see app/WebMain.cpp).
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/web/asyncify-functions.txt"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${ARMORY_FONT_FILE}@/data/fonts/DejaVuSans-Bold.ttf")

# The page around it: index.html, the manifest, the icons and the service worker, whose
# cache is named after a digest of the built files.
find_program(ARMORY_PYTHON python3 REQUIRED)
set(ARMORY_WEB_PAGE_FILES index.html manifest.webmanifest icon-192.png icon-512.png sw.js)
list(TRANSFORM ARMORY_WEB_PAGE_FILES PREPEND "${ARMORY_WEB_DIR}/")
add_custom_command(
  OUTPUT ${ARMORY_WEB_PAGE_FILES}
  COMMAND "${ARMORY_PYTHON}" "${CMAKE_SOURCE_DIR}/web/make-page.py"
          --source "${CMAKE_SOURCE_DIR}" --out "${ARMORY_WEB_DIR}" --version "${PROJECT_VERSION}"
  DEPENDS armory-web "$<TARGET_FILE:armory-web>" "${CMAKE_SOURCE_DIR}/web/make-page.py" "${CMAKE_SOURCE_DIR}/web/make-icons.py"
          "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/sw.js" "${CMAKE_SOURCE_DIR}/data/tuning.json"
  COMMENT "Page, manifest, icons and service worker in ${ARMORY_WEB_DIR}"
  VERBATIM)
add_custom_target(armory-web-page ALL DEPENDS ${ARMORY_WEB_PAGE_FILES})
