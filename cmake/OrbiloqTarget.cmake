# The source tree, also when another project (the fuzzers) builds our targets.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH ORBILOQ_ROOT)

# Warnings fail our own builds; a build with another compiler (the fuzzers'
# clang) may turn that off with -DORBILOQ_WERROR=OFF.
option(ORBILOQ_WERROR "Treat warnings in our own code as errors" ON)

# One place for the compile settings of every target of ours. The headers
# of AGG and Qt come through imported targets, as system headers, so their
# warnings are not ours.
function(orbiloq_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ORBILOQ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${ORBILOQ_ROOT}/src)
endfunction()

# A Qt Test executable run by CTest without a display.
function(orbiloq_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  orbiloq_target_settings(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS}
    Qt6::Test)  # QTest and its QCOMPARE/QTRY macros; needs only Qt Core, so core tests stay headless
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
