# Compile options shared by every target of this project.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE -Wall -Wextra)
target_compile_definitions(project_options INTERFACE QT_NO_FOREACH)

if(LOCKIN_SANITIZE)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

if(LOCKIN_TSAN)
  if(LOCKIN_SANITIZE OR LOCKIN_FUZZ)
    message(FATAL_ERROR "LOCKIN_TSAN goes alone: ThreadSanitizer does not mix with AddressSanitizer")
  endif()
  target_compile_options(project_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -g -O1)
  target_link_options(project_options INTERFACE -fsanitize=thread)
endif()

# Fuzz builds instrument every library for coverage; only the fuzz targets
# themselves link the libFuzzer driver.
if(LOCKIN_FUZZ)
  target_compile_options(project_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# lockin_add_library(name sources...) makes one static library for a layout folder.
function(lockin_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC project_options)
endfunction()
