# Unity builds: the sources of a target are compiled a few at a time, each batch one translation
# unit, so that the headers they share (the standard library, GoogleTest, JSON, GLM) are parsed
# and their templates instantiated once per batch instead of once per file. On a 2-core machine
# this is most of what a fresh build costs.
#
# A batch holds files of one folder only: files of a folder share a namespace and its helpers,
# and names in anonymous namespaces must differ only within a folder (two files of one folder
# that both define kClick in an anonymous namespace do not build together; rename one).
# RAGFLIP_UNITY=OFF builds every file on its own (quicker after a one-file change).
option(RAGFLIP_UNITY "Compile the sources of the big targets in batches (unity build)" ON)
set(RAGFLIP_UNITY_BATCH 8 CACHE STRING "Most sources in one unity batch")
# The headers most batches include, parsed once per target into a precompiled header: a clean
# RelWithDebInfo build on two cores takes 4 min 26 s instead of 6 min 14 s (the sanitizer build,
# whose time goes to generating unoptimized, instrumented code, about 4 min 15 s either way).
# Only with the batches, so that a build file by file still shows a source that misses an include.
option(RAGFLIP_PCH "Precompile the common headers of the batched targets" ON)
set(RAGFLIP_PCH_HEADERS <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory>
  <optional> <string> <string_view> <unordered_map> <vector> <nlohmann/json.hpp> <glm/glm.hpp>
  <glm/gtc/quaternion.hpp>)

# ragflip_unity(TARGET [PRECOMPILE HEADER...]): batches TARGET's C++ sources by folder, with
# RAGFLIP_PCH_HEADERS and the HEADERs given precompiled. Call it from the CMakeLists.txt that made
# TARGET (source properties belong to that folder).
function(ragflip_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PRECOMPILE")
  if(NOT RAGFLIP_UNITY)
    return()
  endif()
  if(RAGFLIP_PCH)
    # For C++ alone: a target may hold a C file.
    set(headers ${RAGFLIP_PCH_HEADERS} ${arg_PRECOMPILE})
    list(TRANSFORM headers REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${RAGFLIP_UNITY_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_property(SOURCE ${source} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # g++ takes a class of one batched file that holds a type from another's anonymous namespace
  # for a class of a header (the batch is the main file now), and warns for nothing.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
