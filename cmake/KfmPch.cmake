# Qt's headers are most of the time of every compile. Shared precompiled headers, one for the Qt
# Core libraries and one for the widget code, cut a clean build to a fraction; with clang, the tests
# get one of each with Qt Test as well. A target whose flags do not suit a header simply compiles
# without it (-Winvalid-pch tells).
set(KFM_PCH_CORE_HEADERS
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QSettings> <QString>
    <QStringList> <QVariant> <QAbstractTableModel> <QTemporaryDir> <array> <functional> <memory> <optional>)
set(KFM_PCH_GUI_HEADERS ${KFM_PCH_CORE_HEADERS}
    <QWidget> <QTableView> <QHeaderView> <QMenu> <QAction> <QPushButton> <QLabel> <QBoxLayout> <QDialog>)
set(KFM_PCH_TEST_HEADERS <QTest> <QSignalSpy>)

function(kfm_make_pch_targets)
  if(NOT KFM_PCH)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/kfm_pch.cpp "// precompiled headers only\n")
  add_library(kfm_pch_core STATIC ${CMAKE_BINARY_DIR}/kfm_pch.cpp)
  target_link_libraries(kfm_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(kfm_pch_core PRIVATE ${KFM_PCH_CORE_HEADERS})
  add_library(kfm_pch_gui STATIC ${CMAKE_BINARY_DIR}/kfm_pch.cpp)
  target_link_libraries(kfm_pch_gui PRIVATE Qt6::Widgets)
  target_precompile_headers(kfm_pch_gui PRIVATE ${KFM_PCH_GUI_HEADERS})
  # Qt Test defines each test's own folders as macros its headers use. gcc refuses a header made
  # without them; clang takes it, so only clang gets the test headers precompiled.
  if(BUILD_TESTING AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    foreach(layer core gui)
      add_library(kfm_pch_${layer}_test STATIC ${CMAKE_BINARY_DIR}/kfm_pch.cpp)
      target_link_libraries(kfm_pch_${layer}_test PRIVATE $<IF:$<STREQUAL:${layer},gui>,Qt6::Widgets,Qt6::Core>)
      target_include_directories(kfm_pch_${layer}_test PRIVATE
                                 $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(kfm_pch_${layer}_test PRIVATE QT_TESTLIB_LIB)
      string(TOUPPER ${layer} upper)
      target_precompile_headers(kfm_pch_${layer}_test PRIVATE ${KFM_PCH_${upper}_HEADERS} ${KFM_PCH_TEST_HEADERS})
    endforeach()
  endif()
endfunction()

# Gives every library and executable below `dir` the precompiled header of its layer.
function(kfm_use_pch dir)
  if(NOT KFM_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^kfm_(pch_|starter)")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    set(layer core)
    if(dir MATCHES "/gui(/|$)")
      set(layer gui)
    endif()
    if(type STREQUAL "EXECUTABLE" AND "Qt6::Test" IN_LIST libraries)
      if(TARGET kfm_pch_${layer}_test)
        set(layer ${layer}_test)
      endif()
      # A test's own moc output is included by its source, so the generated file is empty: reading
      # the header for it would cost more than compiling it.
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp DIRECTORY ${dir}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    target_precompile_headers(${target} REUSE_FROM kfm_pch_${layer})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kfm_use_pch(${subdir})
  endforeach()
endfunction()
