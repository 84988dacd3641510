# Runs `list_tools` through the Linux hub-invoke (LINUX_INVOKE) and through the Windows one under
# the emulator (EMULATOR, WINDOWS_INVOKE) and fails unless the two print the same bytes.
execute_process(COMMAND ${LINUX_INVOKE} list_tools OUTPUT_VARIABLE linux_text RESULT_VARIABLE linux_status)
execute_process(COMMAND ${EMULATOR} ${WINDOWS_INVOKE} list_tools OUTPUT_VARIABLE windows_text RESULT_VARIABLE windows_status)
if(NOT linux_status EQUAL 0 OR NOT windows_status EQUAL 0)
  message(FATAL_ERROR "list_tools failed: Linux ${linux_status}, Windows ${windows_status}")
endif()
string(LENGTH "${linux_text}" linux_length)
if(linux_length LESS 100 OR NOT linux_text STREQUAL windows_text)
  message(FATAL_ERROR "list_tools differs:\nLinux:   ${linux_text}\nWindows: ${windows_text}")
endif()
