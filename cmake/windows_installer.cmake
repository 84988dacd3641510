# The Windows installer, Mirecastle-Hub_<version>_x64-installer.exe in the build folder, made
# by makensis from scripts/windows/installer.nsi: the program, hub-invoke beside it, the
# setup scripts and guides, installed where the build fixed the resources directory.
find_program(HUB_MAKENSIS makensis REQUIRED)
find_program(HUB_MINGW_STRIP ${HUB_MINGW_TRIPLE}-strip REQUIRED)

set(HUB_INSTALLER ${PROJECT_BINARY_DIR}/Mirecastle-Hub_${PROJECT_VERSION}_x64-installer.exe)

# The installer and the uninstaller know the program runs by the single-instance mutex it
# holds: the application identifier followed by the guard's mutex suffix. Both are read
# from the code that makes the name, so the installer cannot look for another one.
function(hub_read_from_source OUT FILE REGEX)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${FILE} lines REGEX "${REGEX}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT lines MATCHES "${REGEX}")
    message(FATAL_ERROR "${FILE}: expected one line matching ${REGEX}: the installer needs it for the program's mutex name")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${FILE})
  set(${OUT} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
hub_read_from_source(hub_identifier shell/context/app_context.cpp "config\\.identifier = \"([^\"]+)\"")
hub_read_from_source(hub_mutex_suffix platform/win/single_instance_win.cpp "return {root \\+ L\"([^\"]+)\", root")
set(HUB_PROGRAM_MUTEX "${hub_identifier}${hub_mutex_suffix}")

# Packages PROGRAM_TARGET as the installed mirecastle-hub.exe.
function(hub_add_windows_installer PROGRAM_TARGET)
  set(nsi ${PROJECT_SOURCE_DIR}/scripts/windows/installer.nsi)
  set(stage ${PROJECT_BINARY_DIR}/installer)
  string(REPLACE "/" "\\" install_dir "${HUB_WINDOWS_INSTALL_DIR}")
  add_custom_command(
    OUTPUT ${HUB_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    # The installed programs carry no debug information and no symbol table.
    COMMAND ${HUB_MINGW_STRIP} --strip-all -o ${stage}/mirecastle-hub.exe $<TARGET_FILE:${PROGRAM_TARGET}>
    COMMAND ${HUB_MINGW_STRIP} --strip-all -o ${stage}/hub-invoke.exe $<TARGET_FILE:hub-invoke>
    COMMAND ${HUB_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${PROJECT_VERSION}
            -DPROGRAM=${stage}/mirecastle-hub.exe
            -DHUB_INVOKE=${stage}/hub-invoke.exe
            -DRESOURCES=${PROJECT_SOURCE_DIR}/resources
            -DICON=${HUB_ICON_FILE}
            -DINSTALL_DIR=${install_dir}
            -DPROGRAM_MUTEX=${HUB_PROGRAM_MUTEX}
            -DOUTFILE=${HUB_INSTALLER}
            ${nsi}
    DEPENDS ${nsi} ${PROGRAM_TARGET} hub-invoke ${HUB_ICON_FILE} ${HUB_RESOURCE_FILES}
    COMMENT "Building the Windows installer"
    VERBATIM)
  add_custom_target(hub_windows_installer ALL DEPENDS ${HUB_INSTALLER})
  add_dependencies(hub_windows_installer hub_brand_icons)

  if(HUB_BUILD_TESTS)
    # Another program with an installed file open.
    add_executable(installer-test-file-holder ${PROJECT_SOURCE_DIR}/scripts/windows/installer_test_file_holder.cpp)
    target_compile_options(installer-test-file-holder PRIVATE -municode)
    target_link_options(installer-test-file-holder PRIVATE -municode)
    target_link_libraries(installer-test-file-holder PRIVATE hub_warnings)

    # Installs, upgrades and uninstalls in a Wine prefix of the test's own, with the program
    # running (against the stand-in web view runtime) and with an installed file in use.
    set(test ${PROJECT_SOURCE_DIR}/scripts/windows/installer_test.sh)
    add_test(NAME WindowsPackage.InstallUpgradeUninstall
      COMMAND ${test} package ${HUB_INSTALLER} ${PROJECT_SOURCE_DIR}/resources
              ${CMAKE_CURRENT_BINARY_DIR}/installer-test
              $<TARGET_FILE:url-scheme-probe> $<TARGET_FILE:installer-test-file-holder>
              $<TARGET_FILE:EmbeddedBrowserWebView>)
    set_tests_properties(WindowsPackage.InstallUpgradeUninstall PROPERTIES TIMEOUT 300)
    # Installs onto a full file system (a tmpfs over the program folder, so root only;
    # skipped otherwise).
    add_test(NAME WindowsPackage.FailedInstallChangesNothing
      COMMAND ${test} full-disk ${HUB_INSTALLER} ${PROJECT_SOURCE_DIR}/resources
              ${CMAKE_CURRENT_BINARY_DIR}/installer-full-disk-test)
    set_tests_properties(WindowsPackage.FailedInstallChangesNothing PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  endif()
endfunction()
