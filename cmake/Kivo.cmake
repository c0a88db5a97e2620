# Project-wide compile settings and helpers.
set(KIVO_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GCC 12 reports false overlaps in inlined string concatenation at -O3 (-Wrestrict); clang
# (the fuzz build) has no such warning and refuses the unknown flag.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KIVO_WARNINGS -Wno-restrict)
  # GCC 12's optimised builds also report false overflows and out-of-bounds copies inside
  # libstdc++'s inlined std::string concatenation ("text" + std::to_string(n)); the
  # unoptimised sanitizer build, which the tests run, keeps both warnings as errors.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(APPEND KIVO_WARNINGS -Wno-stringop-overflow -Wno-array-bounds)
  endif()
endif()

if(KIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Heavy headers most sources include, compiled once per target.
set(KIVO_PCH <nlohmann/json.hpp> <string> <vector> <memory> <functional> <map> <optional>)
# A precompiled header costs about as much as three ordinary sources, so only targets with
# more sources than that get one.
function(kivo_pch name)
  get_target_property(sources ${name} SOURCES)
  list(LENGTH sources count)
  if(KIVO_USE_PCH AND count GREATER 3)
    target_precompile_headers(${name} PRIVATE ${KIVO_PCH})
  endif()
endfunction()
option(KIVO_USE_PCH "Precompile the heavy headers" ON)

# In a shared working tree a folder may name a source that is still being written; outside
# CI such a target is skipped with a warning instead of stopping everyone's configure.
option(KIVO_STRICT_SOURCES "A missing source file is an error" OFF)
macro(kivo_check_sources name)
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src} AND NOT KIVO_STRICT_SOURCES)
      message(WARNING "${name}: ${src} does not exist yet; skipping ${name}")
      return()
    endif()
  endforeach()
endmacro()

# kivo_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(kivo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  kivo_check_sources(${name} ${A_SOURCES})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_compile_definitions(${name} PUBLIC KIVO_ASSETS_DIR="${KIVO_ASSETS_DIR}")
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  kivo_pch(${name})
endfunction()

# kivo_executable(name SOURCES ... LIBS ...)
function(kivo_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  kivo_check_sources(${name} ${A_SOURCES})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# kivo_test(name SOURCES ... LIBS ... [LABELS ...] [NEEDS ...]): one GoogleTest binary, one ctest entry.
function(kivo_test name)
  cmake_parse_arguments(A "COMPONENTS" "TIMEOUT" "SOURCES;LIBS;LABELS;NEEDS" ${ARGN})
  # COMPONENTS: the test loads layouts, so every component type keeps its registration line.
  if(A_COMPONENTS)
    list(APPEND A_LIBS kivo_all_components)
  endif()
  kivo_check_sources(${name} ${A_SOURCES})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kivo_pch(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "KIVO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
  # NEEDS: programs and assets the test runs or reads (the app, kivo-server), built first.
  foreach(dep ${A_NEEDS})
    if(TARGET ${dep})
      add_dependencies(${name} ${dep})
    endif()
  endforeach()
endfunction()

# kivo_bench(name SOURCES ... LIBS ...)
function(kivo_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  kivo_check_sources(${name} ${A_SOURCES})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()
