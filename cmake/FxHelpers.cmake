# fx_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [WIN32_ONLY] [NATIVE_ONLY] [DISPLAY])
# One GoogleTest program registered as one ctest test. On Windows ctest runs it under Wine.
# DISPLAY marks tests that open windows (they run under Xvfb; the runner provides the display).
function(fx_add_test)
  cmake_parse_arguments(T "WIN32_ONLY;NATIVE_ONLY;DISPLAY" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_WIN32_ONLY AND NOT FX_WIN32)
    return()
  endif()
  if(T_NATIVE_ONLY AND FX_WIN32)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gtest_main gtest)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${FX_TEST_TIMEOUT})
  # Windows test programs run under Wine ("wine"); those that open windows also need a display.
  set(labels "")
  if(FX_WIN32)
    list(APPEND labels wine)
  endif()
  if(T_DISPLAY)
    list(APPEND labels display)
  endif()
  if(labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
  endif()
  # Windows that tests open live in a Wine prefix of their own (the "-display" twin that scripts/setup
  # prepares beside the shared one; scripts/wine-run picks it), whose desktop starts on the display
  # of the run: a Wine server kept alive for the shared prefix may hold a desktop on a display that
  # is gone.
  if(T_DISPLAY AND FX_WIN32)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "FX_WINE_DISPLAY=1")
  endif()
endfunction()

# fx_plugin(target OUTPUT_NAME name SUFFIX .fex [DEF file.def] SOURCES ... [LIBS ...] [DEFINITIONS ...]
#           [OUTPUT_DIRECTORY dir] [DESCRIPTION text])
# A Windows plug-in or filter module, shipped or built for tests, with its final file name (no "lib"
# prefix). Its exports come from the .def file, or without one from the sources' dllexport marks.
# DEFINITIONS are compile definitions of this library; OUTPUT_DIRECTORY puts it elsewhere than out/.
# DESCRIPTION (the shipped files): the file carries a version resource with this description
# (fx_version_resource).
function(fx_plugin target)
  cmake_parse_arguments(P "" "OUTPUT_NAME;SUFFIX;DEF;OUTPUT_DIRECTORY;DESCRIPTION" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  add_library(${target} SHARED ${P_SOURCES} ${P_DEF})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${P_OUTPUT_NAME} SUFFIX ${P_SUFFIX})
  if(P_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
  endif()
  if(P_DESCRIPTION)
    fx_version_resource(${target} "${P_DESCRIPTION}")
  endif()
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_compile_definitions(${target} PRIVATE ${P_DEFINITIONS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # No import library: nothing links against a plug-in.
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
endfunction()

# fx_ship(TARGETS target... [FILES file...])
# The deliverables as shipped: a copy of each target's file without symbols or debug sections, in
# ship/ of the build folder (`./dev build` puts them into dist/), and beside them a copy of each of
# FILES (descriptors, the filter's manual), so that ship/ holds a whole set as users install it.
# Most of a linked file's size is the debug information of the static runtime. The tests keep using
# the unstripped files in out/.
function(fx_ship)
  cmake_parse_arguments(S "" "" "TARGETS;FILES" ${ARGN})
  set(shipped "")
  foreach(target ${S_TARGETS})
    fx_target_file_name(${target} name)
    set(file ${CMAKE_BINARY_DIR}/ship/${name})
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/ship
      COMMAND ${CMAKE_STRIP} --strip-all -o ${file} $<TARGET_FILE:${target}>
      DEPENDS ${target}
      COMMENT "Stripping ${name} into ship/"
      VERBATIM)
    list(APPEND shipped ${file})
  endforeach()
  foreach(source ${S_FILES})
    get_filename_component(name ${source} NAME)
    set(file ${CMAKE_BINARY_DIR}/ship/${name})
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${file}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND shipped ${file})
  endforeach()
  add_custom_target(ship ALL DEPENDS ${shipped})
  set_property(GLOBAL PROPERTY FX_SHIPPED_FILES ${shipped})
endfunction()

# fx_target_file_name(target var): the name of the target's file (Korvex.fex, fxhost.exe) in var.
function(fx_target_file_name target var)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
    else()
      set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
    endif()
  endif()
  set(${var} ${name}${suffix} PARENT_SCOPE)
endfunction()

# fx_version_resource(target description)
# The target's file carries a Windows version resource: the project's version (project() in the
# top-level CMakeLists.txt) as file and product version, the product's name (FX_PRODUCT_NAME), the
# description, the copyright line of LICENSE and the file's own name. A .rc made from
# cmake/version.rc.in is added to the target's sources, beside any resources of its own.
function(fx_version_resource target description)
  fx_target_file_name(${target} FX_RC_FILE)
  get_filename_component(FX_RC_INTERNAL_NAME ${FX_RC_FILE} NAME_WE)
  set(FX_RC_DESCRIPTION "${description}")
  set(FX_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE FX_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(FX_RC_FILETYPE VFT_APP)
  else()
    set(FX_RC_FILETYPE VFT_DLL)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# fx_shipped_set(NAME TARGET target [FILES file...] [PRODUCT_ONLY])
# One installable part, as users install it: the target's file and the FILES (source paths) that lie
# beside it. Its folder's CMakeLists.txt copies the FILES beside the target in out/, where the tests
# take the set from. PRODUCT_ONLY: shipped by the product build alone. The sets are named once, in
# the top-level CMakeLists.txt; fx_ship_sets then ships them and writes them out for tests and scripts.
function(fx_shipped_set name)
  cmake_parse_arguments(S "PRODUCT_ONLY" "TARGET" "FILES" ${ARGN})
  if(S_PRODUCT_ONLY AND NOT FX_PRODUCT)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY FX_SHIPPED_SETS ${name})
  set_property(GLOBAL PROPERTY FX_SHIPPED_SET_${name}_TARGET ${S_TARGET})
  set_property(GLOBAL PROPERTY FX_SHIPPED_SET_${name}_FILES ${S_FILES})
endfunction()

# fx_ship_sets()
# Ships every set (fx_ship) and writes the sets out, one line per set with the set's name and the
# names of its files:
#   out/shipped-sets.txt          for shell scripts (scripts/install-set reads it), e.g.
#                                 "bridge Korvex.fex Korvex.XML"
#   generated/shipped_sets.h      for C++ tests (target fx_shipped_sets; tests/support/shipped_set.h):
#                                 shipped::bridge, an array of wide file names per set
function(fx_ship_sets)
  get_property(sets GLOBAL PROPERTY FX_SHIPPED_SETS)
  set(targets "")
  set(files "")
  set(manifest "# The shipped sets of this build (top-level CMakeLists.txt): a set's name, then its files.\n")
  set(header "// Generated from the shipped sets of the top-level CMakeLists.txt (fx_shipped_set): the files\n")
  string(APPEND header "// of each installable part, as they lie in the build's out/ folder and as users install them.\n")
  string(APPEND header "#pragma once\n\nnamespace shipped {\n")
  foreach(set ${sets})
    get_property(target GLOBAL PROPERTY FX_SHIPPED_SET_${set}_TARGET)
    get_property(sources GLOBAL PROPERTY FX_SHIPPED_SET_${set}_FILES)
    list(APPEND targets ${target})
    list(APPEND files ${sources})
    set(names "$<TARGET_FILE_NAME:${target}>")
    foreach(source ${sources})
      get_filename_component(name ${source} NAME)
      list(APPEND names ${name})
    endforeach()
    list(JOIN names " " line)
    string(APPEND manifest "${set} ${line}\n")
    list(JOIN names "\", L\"" items)
    string(APPEND header "inline constexpr const wchar_t* ${set}[] = {L\"${items}\"};\n")
  endforeach()
  string(APPEND header "}  // namespace shipped\n")
  fx_ship(TARGETS ${targets} FILES ${files})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/out/shipped-sets.txt CONTENT "${manifest}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/shipped_sets.h CONTENT "${header}")
  add_library(fx_shipped_sets INTERFACE)
  target_include_directories(fx_shipped_sets INTERFACE ${CMAKE_BINARY_DIR})
endfunction()

# fx_release_archive()
# The archive users download, made of this build's shipped sets (after fx_ship_sets): in packages/,
# korvex-orlenta-filter-VERSION-win32.zip from the product build, -win64.zip from the 64-bit build,
# and SHA256SUMS for it. The archive holds one folder of its own name with every file of ship/ that
# out/shipped-sets.txt names, INSTALL.txt (made from cmake/INSTALL.txt.in: its lines marked "32|" are
# for the product's archive, those marked "64|" for the 64-bit one), LICENSE and
# THIRD-PARTY-NOTICES.txt (scripts/make-archive). Target `package`, part of the build, as zipping
# takes a moment; `./dev package` puts both builds' archives into dist/packages/. The archive's path
# is the global property FX_RELEASE_ARCHIVE.
function(fx_release_archive)
  if(FX_PRODUCT)
    set(bits 32)
    set(other 64)
  else()
    set(bits 64)
    set(other 32)
  endif()
  set(FX_ARCHIVE_EDITORS ${bits}-bit)
  set(FX_ARCHIVE_OTHER win${other})
  set(name korvex-orlenta-filter-${PROJECT_VERSION}-win${bits})
  set(folder ${CMAKE_BINARY_DIR}/packages)
  set(template ${PROJECT_SOURCE_DIR}/cmake/INSTALL.txt.in)
  file(READ ${template} text)
  string(REGEX REPLACE "\n${other}[|][^\n]*" "" text "${text}")
  string(REPLACE "\n${bits}|" "\n" text "${text}")
  set(install ${CMAKE_BINARY_DIR}/generated/INSTALL.txt)
  file(CONFIGURE OUTPUT ${install} CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  set(documents ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt ${install})
  get_property(shipped GLOBAL PROPERTY FX_SHIPPED_FILES)
  set(script ${PROJECT_SOURCE_DIR}/scripts/make-archive)
  add_custom_command(OUTPUT ${folder}/${name}.zip ${folder}/SHA256SUMS
    COMMAND bash ${script} ${CMAKE_BINARY_DIR}/out/shipped-sets.txt ${CMAKE_BINARY_DIR}/ship ${folder} ${name}
            ${documents}
    DEPENDS ${shipped} ${documents} ${CMAKE_BINARY_DIR}/out/shipped-sets.txt ${script}
            ${PROJECT_SOURCE_DIR}/scripts/install-set
    COMMENT "Packing ${name}.zip"
    VERBATIM)
  add_custom_target(package ALL DEPENDS ${folder}/${name}.zip)
  set_property(GLOBAL PROPERTY FX_RELEASE_ARCHIVE ${folder}/${name}.zip)
endfunction()

# fx_test_uses_sets(test set...)
# A test program that puts shipped sets into folders (tests/support/shipped_set.h): it sees the
# generated list of the sets and is built after their targets.
function(fx_test_uses_sets test)
  foreach(set ${ARGN})
    get_property(target GLOBAL PROPERTY FX_SHIPPED_SET_${set}_TARGET)
    if(NOT target)
      message(FATAL_ERROR "fx_test_uses_sets(${test}): no shipped set \"${set}\" in this build")
    endif()
    add_dependencies(${test} ${target})
  endforeach()
  target_link_libraries(${test} PRIVATE fx_shipped_sets)
endfunction()

# fx_avx2_sources(target file...)
# Kernel files of the target compiled for AVX2; the rest of the code stays SSE2, and the caller
# checks the processor before calling into them (foundation/instruction_set.h). Without fused
# multiply-adds, which would round differently from the SSE2 kernels. Windows code may find its
# stack aligned to 4 (32-bit) or 16 bytes only, while the compiler gives 256-bit values it keeps on
# the stack aligned moves: there the assembler makes every aligned vector move an unaligned one
# (as fast on aligned data). Where there are no AVX2 kernels (not x86) the files are left out.
function(fx_avx2_sources target)
  if(NOT FX_AVX2_KERNELS)
    return()
  endif()
  target_sources(${target} PRIVATE ${ARGN})
  set(options -mavx2 -mno-fma -ffp-contract=off)
  if(FX_WIN32)
    list(APPEND options -Wa,-muse-unaligned-vector-move)
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${options}")
  # The files define their kernels and nothing else (cmake/check_avx2_objects.cmake); a test that
  # reads the objects, so it runs on the build machine in every configuration.
  add_test(NAME ${target}_avx2_objects
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${target}>,|>"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_avx2_objects.cmake)
endfunction()
