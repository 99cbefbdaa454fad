# Qt's headers are most of the time of every compile. Two shared precompiled headers, one for the
# Qt Core libraries and their tests and one for the widget code, cut a clean build to a fraction.
# A target whose flags do not suit a header simply compiles without it (-Winvalid-pch tells).
set(KFM_PCH_CORE_HEADERS
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QSettings> <QString>
    <QStringList> <QVariant> <QAbstractTableModel> <QTemporaryDir> <array> <functional> <memory> <optional>)
set(KFM_PCH_GUI_HEADERS ${KFM_PCH_CORE_HEADERS}
    <QWidget> <QTableView> <QHeaderView> <QMenu> <QAction> <QPushButton> <QLabel> <QBoxLayout> <QDialog>)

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
endfunction()

# Gives every library and executable below `dir` the precompiled header of its layer.
function(kfm_use_pch dir)
  if(NOT KFM_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^kfm_pch_")
      continue()
    endif()
    if(dir MATCHES "/gui(/|$)")
      target_precompile_headers(${target} REUSE_FROM kfm_pch_gui)
    else()
      target_precompile_headers(${target} REUSE_FROM kfm_pch_core)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kfm_use_pch(${subdir})
  endforeach()
endfunction()
