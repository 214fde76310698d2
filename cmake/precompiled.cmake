# Precompiled headers: the standard library and Qt headers that nearly every source includes
# are parsed once per build directory instead of once per source. Two sets: the program's
# (held by platform_core, the lowest library on Qt Widgets) and the tests' (held by test_main,
# adding GoogleTest). Every other target on Qt Widgets reuses one of them, which works because
# all targets of a build directory compile with the same flags.

set(SPEAKER_PCH_HEADERS
    <algorithm> <array> <atomic> <cmath> <condition_variable> <functional> <map> <memory>
    <mutex> <optional> <string> <thread> <vector>
    <QAbstractTableModel> <QAction> <QApplication> <QByteArray> <QCheckBox> <QComboBox>
    <QCoreApplication> <QDate> <QDateTime> <QDialog> <QDir> <QElapsedTimer> <QFile>
    <QFileInfo> <QHBoxLayout> <QHeaderView> <QJsonObject> <QKeyEvent> <QLabel> <QLineEdit>
    <QListWidget> <QMenu> <QObject> <QPlainTextEdit> <QPointer> <QPushButton> <QSlider>
    <QSpinBox> <QString> <QStringList> <QTableView> <QTextEdit> <QThread> <QTimeEdit>
    <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# Called once the program's libraries exist.
function(speaker_pch_program holder)
    target_precompile_headers(${holder} PRIVATE
        ${SPEAKER_PCH_HEADERS})
endfunction()

function(speaker_pch_tests holder)
    target_precompile_headers(${holder} PRIVATE
        ${SPEAKER_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# True in OUT when TARGET links LIB directly or through the project's own targets.
function(_speaker_links target lib out)
    set(${out} FALSE PARENT_SCOPE)
    set(queue ${target})
    set(seen)
    while(NOT queue STREQUAL "")
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(imported ${t} IMPORTED)
        if(imported AND NOT t STREQUAL target)
            continue()
        endif()
        get_property(direct TARGET ${t} PROPERTY LINK_LIBRARIES)
        get_property(iface TARGET ${t} PROPERTY INTERFACE_LINK_LIBRARIES)
        foreach(dep IN LISTS direct iface)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
            if(dep STREQUAL lib)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
            list(APPEND queue ${dep})
        endforeach()
    endwhile()
endfunction()

# Every target below DIR that links Qt Widgets reuses a precompiled set: the tests' set when it
# links the test main, the program's otherwise. A target whose own flags differ in a way GCC
# checks sets DISABLE_PRECOMPILE_HEADERS.
function(speaker_reuse_pch dir program_holder tests_holder)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        get_target_property(disabled ${t} DISABLE_PRECOMPILE_HEADERS)
        if(t STREQUAL program_holder OR t STREQUAL tests_holder OR disabled
           OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY)$")
            continue()
        endif()
        _speaker_links(${t} ${tests_holder} uses_tests)
        _speaker_links(${t} Qt6::Widgets uses_widgets)
        if(uses_tests)
            target_precompile_headers(${t} REUSE_FROM ${tests_holder})
        elseif(uses_widgets)
            target_precompile_headers(${t} REUSE_FROM ${program_holder})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        speaker_reuse_pch(${sub} ${program_holder} ${tests_holder})
    endforeach()
endfunction()

# AUTOMOC gives every target a source of moc's output, and the sources include moc's output for
# their header (#include "moc_NAME.cpp"), so it is compiled in their batch: that target source is
# then empty. With the precompiled header even an empty source loads the 200 MB header (3 s under
# the sanitizers; 75 such sources took 185 s of the test script's compile time), so it goes
# without. A header whose moc output no source includes is still compiled there, without it.
function(speaker_moc_sources_without_pch dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(automoc ${t} AUTOMOC)
        if(automoc)
            get_target_property(binary_dir ${t} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${t}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        speaker_moc_sources_without_pch(${sub})
    endforeach()
endfunction()
