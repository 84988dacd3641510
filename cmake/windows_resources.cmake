# The Windows executable's resources (shell/webview2/resources): icon group 32512 from the
# brand mark, the version resource from the VERSION file, and the manifest. They are
# compiled once, here; hub_add_windows_resources(<target>) adds them to a program.
enable_language(RC)

set(HUB_WINDOWS_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/shell/webview2/resources)
set(HUB_WINDOWS_MANIFEST ${HUB_WINDOWS_RESOURCES_DIR}/mirecastle-hub.manifest)
set(hub_version_header_dir ${PROJECT_BINARY_DIR}/windows_resources)
configure_file(${HUB_WINDOWS_RESOURCES_DIR}/version.h.in ${hub_version_header_dir}/hub_version.h @ONLY)

set(hub_rc ${HUB_WINDOWS_RESOURCES_DIR}/mirecastle-hub.rc)
add_library(hub_windows_resources OBJECT ${hub_rc})
set_source_files_properties(${hub_rc} PROPERTIES
  INCLUDE_DIRECTORIES "${hub_version_header_dir};${HUB_ICON_DIR};${HUB_WINDOWS_RESOURCES_DIR}"
  OBJECT_DEPENDS "${hub_version_header_dir}/hub_version.h;${HUB_ICON_FILE};${HUB_WINDOWS_MANIFEST}")
add_dependencies(hub_windows_resources hub_brand_icons)

# Gives TARGET the program's icon, version and manifest.
function(hub_add_windows_resources TARGET)
  target_sources(${TARGET} PRIVATE $<TARGET_OBJECTS:hub_windows_resources>)
  add_dependencies(${TARGET} hub_windows_resources)
endfunction()
