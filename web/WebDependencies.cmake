# The browser build's libraries, for em++ (included by CMakeLists.txt under emscripten).
#
# Debian's emscripten has no ports that work offline, so nothing is downloaded here:
# Bullet is compiled from Debian's source package (scripts/setup --web unpacks it under
# .web-tools/), and the header-only libraries (GLM, nlohmann-json, stb_truetype) are used
# from Debian's own packages through a folder of links, so em++ never sees the rest of
# /usr/include.

set(ARMORY_WINDOW OFF CACHE BOOL "" FORCE)
set(ARMORY_BENCH OFF CACHE BOOL "" FORCE)

file(GLOB _bullet_dirs "${CMAKE_SOURCE_DIR}/.web-tools/bullet-*/src")
set(ARMORY_BULLET_SOURCE "" CACHE PATH "Bullet's src/ folder (Debian's source package)")
if(NOT ARMORY_BULLET_SOURCE AND _bullet_dirs)
  list(GET _bullet_dirs 0 _bullet_dir)
  set(ARMORY_BULLET_SOURCE "${_bullet_dir}" CACHE PATH "Bullet's src/ folder (Debian's source package)" FORCE)
endif()
if(NOT EXISTS "${ARMORY_BULLET_SOURCE}/btBulletDynamicsAll.cpp")
  message(FATAL_ERROR "Bullet's source is missing: run scripts/setup --web (or set ARMORY_BULLET_SOURCE)")
endif()

# One translation unit per Bullet module, as Bullet's own unity build has them.
add_library(armory_bullet STATIC
  ${ARMORY_BULLET_SOURCE}/btLinearMathAll.cpp
  ${ARMORY_BULLET_SOURCE}/btBulletCollisionAll.cpp
  ${ARMORY_BULLET_SOURCE}/btBulletDynamicsAll.cpp)
target_include_directories(armory_bullet SYSTEM PUBLIC ${ARMORY_BULLET_SOURCE})
target_compile_options(armory_bullet PRIVATE -w)
set(BULLET_INCLUDE_DIRS ${ARMORY_BULLET_SOURCE})
set(BULLET_LIBRARIES armory_bullet)

set(_web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_web_include}")
foreach(_link nlohmann glm)
  if(NOT EXISTS "/usr/include/${_link}")
    message(FATAL_ERROR "/usr/include/${_link} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${_link}" "${_web_include}/${_link}" SYMBOLIC)
endforeach()
find_file(ARMORY_STB_TRUETYPE stb_truetype.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(CREATE_LINK "${ARMORY_STB_TRUETYPE}" "${_web_include}/stb_truetype.h" SYMBOLIC)

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${_web_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_web_include}")

# Timed sequences are C++20 coroutines; an older libc++ gets the header from web/include.
include(CheckIncludeFileCXX)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_include_file_cxx(coroutine ARMORY_HAS_COROUTINE_HEADER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ARMORY_HAS_COROUTINE_HEADER)
  include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/web/include")
endif()

# Floats written as the shortest text that reads back the same (std::to_chars); an older
# libc++ has them only for integers.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_compiles("#include <charconv>
int main() { char b[32]; return std::to_chars(b, b + 32, 0.5f).ec == std::errc() ? 0 : 1; }"
  ARMORY_HAS_FLOAT_TO_CHARS)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ARMORY_HAS_FLOAT_TO_CHARS)
  add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/web/include/armory-charconv-floats.h")
endif()

# The game reports bad data and bad script lines by exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
