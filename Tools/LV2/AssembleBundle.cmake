# Copies into BUNDLE the module (MODULE), the framework's shared libraries it loads (LIBRARIES) and
# its factory data folder (DATA; LIBRARIES separated by '|'), each where the module looks for it: the libraries beside it,
# found through a run path of its own folder, and the data folder beside it under its own name.
get_filename_component(module_name ${MODULE} NAME)
get_filename_component(data_name ${DATA} NAME)
file(MAKE_DIRECTORY ${BUNDLE})
file(COPY_FILE ${MODULE} ${BUNDLE}/${module_name})
file(RPATH_SET FILE ${BUNDLE}/${module_name} NEW_RPATH "$ORIGIN")
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
foreach(library IN LISTS LIBRARIES)
  get_filename_component(library_name ${library} NAME)
  file(COPY_FILE ${library} ${BUNDLE}/${library_name} ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${BUNDLE}/${data_name}")
file(COPY "${DATA}" DESTINATION ${BUNDLE})
