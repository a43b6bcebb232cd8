# One static library per source folder; sources are picked up by glob so that
# adding a module needs no edit here.
set(GENCOT_WARNINGS -Wall -Wextra)
set(GENCOT_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    GENCOT_VERSION="${PROJECT_VERSION}")

# Adding a source to an existing target must run moc again, which the
# automatic moc step does not notice by itself: when the target's list of
# sources changes, its moc step is marked out of date.
function(gencot_autogen_follows_sources name)
  get_target_property(srcs ${name} SOURCES)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
  string(JOIN "\n" content ${srcs})
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

function(gencot_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${GENCOT_WARNINGS})
  target_compile_definitions(${name} PUBLIC ${GENCOT_DEFINES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  gencot_autogen_follows_sources(${name})
endfunction()

# One test executable per tests/ folder, all its sources by glob.
function(gencot_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${GENCOT_WARNINGS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gmock)
  gencot_autogen_follows_sources(${name})
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  # Parameterised cases carry their own names; no printed parameter is added.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()
