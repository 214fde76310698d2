# What an installation carries: the files of the staged program folder that the installer's
# payload and the Debian package ship, by their paths in the program folder. Each part of the
# build names its own files where it makes them:
#
#   quilla_ship(FILES draft.dat bells/xiake.wav ... [FOLDERS help] DEPENDS draftdb)
#
# FOLDERS are taken whole (and skipped while they do not exist); DEPENDS are the targets that
# make the files. Nothing else that lies in the program folder (setinfo.ini, logs written by
# runs) is shipped. The programs themselves are shipped by the installer's directory.
function(quilla_ship)
    cmake_parse_arguments(S "" "" "FILES;FOLDERS;DEPENDS" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QUILLA_SHIPPED_FILES ${S_FILES})
    set_property(GLOBAL APPEND PROPERTY QUILLA_SHIPPED_FOLDERS ${S_FOLDERS})
    set_property(GLOBAL APPEND PROPERTY QUILLA_SHIPPED_DEPENDS ${S_DEPENDS})
endfunction()
