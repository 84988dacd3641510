# The Windows installer, Mirecastle-Hub_<version>_x64-installer.exe in the build folder, made
# by makensis from scripts/windows/installer.nsi: the program, hub-invoke beside it, the
# setup scripts and guides, installed where the build fixed the resources directory.
find_program(HUB_MAKENSIS makensis REQUIRED)
find_program(HUB_MINGW_STRIP ${HUB_MINGW_TRIPLE}-strip REQUIRED)

set(HUB_INSTALLER ${PROJECT_BINARY_DIR}/Mirecastle-Hub_${PROJECT_VERSION}_x64-installer.exe)

# Packages PROGRAM_TARGET as the installed mirecastle-hub.exe.
function(hub_add_windows_installer PROGRAM_TARGET)
  set(nsi ${PROJECT_SOURCE_DIR}/scripts/windows/installer.nsi)
  set(stage ${PROJECT_BINARY_DIR}/installer)
  string(REPLACE "/" "\\" install_dir "${HUB_WINDOWS_INSTALL_DIR}")
  add_custom_command(
    OUTPUT ${HUB_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    # The installed programs carry no debug information.
    COMMAND ${HUB_MINGW_STRIP} --strip-debug -o ${stage}/mirecastle-hub.exe $<TARGET_FILE:${PROGRAM_TARGET}>
    COMMAND ${HUB_MINGW_STRIP} --strip-debug -o ${stage}/hub-invoke.exe $<TARGET_FILE:hub-invoke>
    COMMAND ${HUB_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${PROJECT_VERSION}
            -DPROGRAM=${stage}/mirecastle-hub.exe
            -DHUB_INVOKE=${stage}/hub-invoke.exe
            -DRESOURCES=${PROJECT_SOURCE_DIR}/resources
            -DICON=${HUB_ICON_FILE}
            -DINSTALL_DIR=${install_dir}
            -DOUTFILE=${HUB_INSTALLER}
            ${nsi}
    DEPENDS ${nsi} ${PROGRAM_TARGET} hub-invoke ${HUB_ICON_FILE} ${HUB_RESOURCE_FILES}
    COMMENT "Building the Windows installer"
    VERBATIM)
  add_custom_target(hub_windows_installer ALL DEPENDS ${HUB_INSTALLER})
  add_dependencies(hub_windows_installer hub_brand_icons)
endfunction()
