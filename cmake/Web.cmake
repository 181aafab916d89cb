# The browser build (emscripten): WebGL 2, html5 input, the built-in OpenAL, single-threaded,
# the frame loop awaiting the page's animation frames (ASYNCIFY). Included from the top
# CMakeLists.txt when the toolchain is emscripten's; the desktop build never reads it.

# Debian's emscripten has no ports: the header-only libraries come from the system's include
# folder, through links to just them, so the system's own C library headers stay out.
set(DENIM_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${DENIM_WEB_INCLUDE})
foreach(dir nlohmann glm stb)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${DENIM_WEB_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${DENIM_WEB_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${DENIM_WEB_INCLUDE}/nlohmann OR NOT EXISTS ${DENIM_WEB_INCLUDE}/glm)
  message(FATAL_ERROR "the web build needs nlohmann-json3-dev and libglm-dev")
endif()

# The text face the page carries, at the path the desktop finds it.
set(DENIM_WEB_FONT /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf CACHE FILEPATH
    "The UI face packed into the page's data")
# The asset cache a native run made (its assets/ folder), packed as the page's cache folder;
# empty: the page makes its art and sound itself.
set(DENIM_WEB_CACHE "" CACHE PATH "An asset cache folder to pack into the page's data")

# C++ exceptions are the game's authoring errors (ContentError) and its out-of-memory paths.
add_compile_options(-fexceptions)
# The compat <coroutine> (web/compat) names the library's std::experimental ones.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  # An unoptimised page is too slow to play; the debug build keeps its asserts.
  add_compile_options(-O1)
endif()

list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/(sdl|ttf|zlib|desktop)_[^/]*\\.cpp$")
# Stand-ins (web_*_stub.cpp) for the text and PNG code while those still call desktop
# libraries; each drops out once its file no longer does.
function(denim_web_stand_in file desktop_header stub)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${file} uses REGEX "#include <${desktop_header}>")
  if(uses)
    list(REMOVE_ITEM PLATFORM_SOURCES ${PROJECT_SOURCE_DIR}/${file})
  else()
    list(REMOVE_ITEM PLATFORM_SOURCES ${PROJECT_SOURCE_DIR}/${stub})
  endif()
  set(PLATFORM_SOURCES ${PLATFORM_SOURCES} PARENT_SCOPE)
endfunction()
denim_web_stand_in(src/platform/ui/Fonts.cpp SDL_ttf.h src/platform/ui/web_fonts_stub.cpp)
denim_web_stand_in(src/platform/render/Png.cpp zlib.h src/platform/render/web_png_stub.cpp)
add_library(denim_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(denim_platform PUBLIC src)
target_include_directories(denim_platform SYSTEM PUBLIC ${DENIM_WEB_INCLUDE}
  ${PROJECT_SOURCE_DIR}/web/compat)
target_compile_definitions(denim_platform PUBLIC GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)

# The page: denim.js, denim.wasm and denim.data beside web/'s index.html, in build/web of the
# source tree unless DENIM_WEB_OUT says otherwise.
set(DENIM_WEB_OUT ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the page is put together")
function(denim_web_page target)
  set(pack "--preload-file ${DENIM_WEB_FONT}@${DENIM_WEB_FONT}")
  if(DENIM_WEB_CACHE)
    string(APPEND pack " --preload-file ${DENIM_WEB_CACHE}@/cache/assets")
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME denim SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DENIM_WEB_OUT})
  target_link_options(${target} PRIVATE
    -sUSE_WEBGL2=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sINVOKE_RUN=1
    -sEXPORTED_RUNTIME_METHODS=FS,callMain -sFORCE_FILESYSTEM=1
    -lopenal -lidbfs.js
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/options.js"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:${pack}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${PROJECT_SOURCE_DIR}/web/options.js ${PROJECT_SOURCE_DIR}/web/pre.js ${DENIM_WEB_FONT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/index.html
            ${DENIM_WEB_OUT}/index.html
    COMMAND ${CMAKE_COMMAND} -DDATA=${DENIM_WEB_OUT}/denim.data
            -DOUT=${DENIM_WEB_OUT}/denim.data.json -P ${PROJECT_SOURCE_DIR}/cmake/WebDigest.cmake)
endfunction()
