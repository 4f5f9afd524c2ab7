# The plug-in's editor as an LV2 X11 UI (wavelorn_ui.so in the bundle). It shows the module's own
# editor through the module's instance, reached by instance-access; the windows and the display are
# the process's one window library's, shared with the module.
add_library(wavelorn_lv2_ui MODULE Lv2Ui.cpp Lv2UiEditors.cpp Lv2UiEntry.cpp Lv2UiScreen.cpp Lv2UiThread.cpp HostLog.cpp
  Lv2UiXmlReader.cpp ${ZENTU_ROOT}/Tools/Hosting/HostWindow.cpp)
set_target_properties(wavelorn_lv2_ui PROPERTIES PREFIX "" OUTPUT_NAME wavelorn_ui SUFFIX ".so" CXX_EXTENSIONS OFF
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  # Finds the libraries the bundle holds beside it.
  BUILD_RPATH "\$ORIGIN" INSTALL_RPATH "\$ORIGIN")
target_include_directories(wavelorn_lv2_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${ZENTU_ROOT}/Tools/Hosting)
# The instance is reached through its virtual calls only: none of its code is linked here.
target_link_libraries(wavelorn_lv2_ui PRIVATE zentu_platform_x11 zentu_platform_rtas zentu_exitgate
  zentu_xmlinterface PkgConfig::LV2 ${CMAKE_DL_LIBS})
zentu_keeps_statics(wavelorn_lv2_ui)
# Only the descriptor is seen from outside: the code of the libraries linked in stays its own, and
# nothing the process loads binds to it. A host's dlclose leaves it loaded (nodelete): the
# instances, in the plug-in's shared object, hold calls into it (the editors' listeners, the runner
# of the UI thread and the copies of it a state being saved or restored holds) that another thread
# of the host's may make, or let go of, after the editor's cleanup; loaded again, it is the same.
target_link_options(wavelorn_lv2_ui PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,nodelete
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/UiExports.map)
set_property(TARGET wavelorn_lv2_ui APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/UiExports.map)
# The instance's classes are the plug-in's: their type information lives in its shared object, which
# the undefined-behaviour sanitizer's checks of dynamic types cannot reach from here.
if(CMAKE_CXX_FLAGS MATCHES "undefined|vptr")
  target_compile_options(wavelorn_lv2_ui PRIVATE -fno-sanitize=vptr)
endif()
