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

# fx_plugin(target OUTPUT_NAME name SUFFIX .fex DEF file.def SOURCES ... LIBS ...)
# A shipped Windows library with its final file name (no "lib" prefix) and its exports from a .def file.
function(fx_plugin target)
  cmake_parse_arguments(P "" "OUTPUT_NAME;SUFFIX;DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${P_SOURCES} ${P_DEF})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${P_OUTPUT_NAME} SUFFIX ${P_SUFFIX})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # No import library: nothing links against a plug-in.
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
endfunction()
