# kfm_add_test(<name> SOURCES <files...> LIBS <libs...>)
# One Qt Test executable per class under test; it links only what it tests (plus fakes), so a logic
# test never needs a display. Widget tests set KFM_GUI to run on the offscreen platform.
function(kfm_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(TARGET kfm_thread_exit_order)
    target_link_libraries(${name} PRIVATE kfm_thread_exit_order)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(data ${PROJECT_SOURCE_DIR}/tests/data)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(data "Z:${data}") # wine's drive for the build machine's root, whatever the test's current drive
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;KFM_TEST_DATA=${data}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
endfunction()
