; The Windows installer of Mirecastle Hub, built with Debian's makensis (the build runs it,
; cmake/windows_installer.cmake):
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.19 -DPROGRAM=<program.exe> -DHUB_INVOKE=<hub-invoke.exe>
;            -DRESOURCES=<resources folder> -DICON=<icon.ico> -DINSTALL_DIR=<folder>
;            -DPROGRAM_MUTEX=<the program's single-instance mutex> -DOUTFILE=<installer.exe>
;            installer.nsi
;
; The program reads its setup scripts and guides from the resources folder fixed when it was
; built, so everything goes to INSTALL_DIR, the folder that build fixed, and nowhere else:
; no folder page, and /D= is ignored. Per machine, so administrator rights are asked once.
;
; An installation either completes or leaves the computer as it was. The new files are
; written beside the installed ones (INSTALL_DIR\.setup-new) and only then swapped in, the
; installed ones moved aside (INSTALL_DIR\.setup-old) until the new ones, the shortcut and the
; uninstall entry are all in place; any failure on the way moves everything back.
;
; Exit codes, of the installer and of the uninstaller (the uninstaller's reach its caller
; only when it runs in place, see the README):
;   0  done
;   1  cancelled by the user
;   2  a newer version is installed and was kept (installer only)
;   3  Mirecastle Hub is running: nothing was changed
;   4  failed: nothing was changed
;   5  another installer or uninstaller of Mirecastle Hub is running: nothing was changed
;
; Silent mode (/S): a missing web view runtime does not stop the installation; every other
; refusal and failure ends it with its code and no message.
; The uninstaller removes the program's files, shortcut and uninstall entry and the user's
; "mirecastle" URL-scheme keys; the user's data (settings files and their backups, saved
; configurations, the web view's data folder) is never touched.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include WinMessages.nsh

!define PRODUCT "Mirecastle Hub"
!define PUBLISHER "mirecastle"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SCHEME_KEY "Software\Classes\mirecastle"
!define WEBVIEW_CLIENT_KEY "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; One installer or uninstaller at a time, whoever started it.
!define SETUP_MUTEX "Global\${PRODUCT} setup"
!define NEW_DIR "$INSTDIR\.setup-new"
!define OLD_DIR "$INSTDIR\.setup-old"

!define EXIT_CANCELLED 1
!define EXIT_NEWER_INSTALLED 2
!define EXIT_PROGRAM_RUNNING 3
!define EXIT_FAILED 4
!define EXIT_SETUP_RUNNING 5

; Windows error codes that name a cause the user can act on.
!define ERROR_ACCESS_DENIED 5
!define ERROR_SHARING_VIOLATION 32
!define ERROR_LOCK_VIOLATION 33
!define ERROR_HANDLE_DISK_FULL 39
!define ERROR_ALREADY_EXISTS 183
!define ERROR_DISK_FULL 112

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${INSTALL_DIR}"
Icon "${ICON}"
UninstallIcon "${ICON}"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"  ; a standard key makensis asks for

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var EndCaption
Var FolderExisted   ; "1" when INSTALL_DIR was there before this run
Var Step            ; how far this run has changed things, for the way back
Var Cause           ; why it failed, in words
Var Broken          ; "1" once a move of MOVE_ASIDE or PLACE failed
Var BrokenItem      ; which item, and the system's error code
Var BrokenCode
Var AsideDir        ; where this run moves the installed items: a new folder in OLD_DIR
Var OldVersion      ; the previous uninstall entry's values that this version replaces
Var OldSize
; The title's last words once the run has ended: "completed" only when it got to the end.
SubCaption 4 $EndCaption
UninstallSubCaption 2 $EndCaption

; Everything the installation consists of in INSTALL_DIR, moved as whole items.
!macro FOR_EACH_ITEM MACRO
  !insertmacro ${MACRO} "mirecastle-hub.exe"
  !insertmacro ${MACRO} "hub-invoke.exe"
  !insertmacro ${MACRO} "uninstall.exe"
  !insertmacro ${MACRO} "resources"
!macroend

; $0 := MoveFileExW's error code, 0 when the move was done.
!macro MOVE FROM TO
  System::Call 'kernel32::MoveFileExW(w "${FROM}", w "${TO}", i 0) i .r0 ?e'
  Pop $1
  ${If} $0 != 0
    StrCpy $0 0
  ${Else}
    StrCpy $0 $1
    ${If} $0 == 0
      StrCpy $0 -1
    ${EndIf}
  ${EndIf}
!macroend

; Moves an installed item into OLD_DIR, unless an earlier move failed; Broken says. An
; uninstaller that runs in place (_?=) is left where it is.
!macro MOVE_ASIDE ITEM
  ${If} $Broken == 0
  ${AndIf} ${FileExists} "$INSTDIR\${ITEM}"
  ${AndIf} "$INSTDIR\${ITEM}" != $EXEPATH
    !insertmacro MOVE "$INSTDIR\${ITEM}" "$AsideDir\${ITEM}"
    ${If} $0 != 0
      StrCpy $Broken 1
      StrCpy $BrokenItem "${ITEM}"
      StrCpy $BrokenCode $0
    ${EndIf}
  ${EndIf}
!macroend
!macro MOVE_BACK ITEM
  ${If} ${FileExists} "$AsideDir\${ITEM}"
    !insertmacro MOVE "$AsideDir\${ITEM}" "$INSTDIR\${ITEM}"
  ${EndIf}
!macroend
; Moves a new item into place, unless an earlier move failed; Broken says.
!macro PLACE ITEM
  ${If} $Broken == 0
    !insertmacro MOVE "${NEW_DIR}\${ITEM}" "$INSTDIR\${ITEM}"
    ${If} $0 != 0
      StrCpy $Broken 1
      StrCpy $BrokenItem "${ITEM}"
      StrCpy $BrokenCode $0
    ${EndIf}
  ${EndIf}
!macroend
; Takes a placed item back out of the way, into NEW_DIR.
!macro UNDO_PLACE ITEM
  ${If} ${FileExists} "$INSTDIR\${ITEM}"
  ${AndIfNot} ${FileExists} "${NEW_DIR}\${ITEM}"
    !insertmacro MOVE "$INSTDIR\${ITEM}" "${NEW_DIR}\${ITEM}"
  ${EndIf}
!macroend

; Both the installer and the uninstaller: UN is "" or "un.".
!macro SHARED UN

; Refuses a second installer or uninstaller: the name stays taken until this process ends.
Function ${UN}TakeSetupMutex
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $1 == ${ERROR_ALREADY_EXISTS}
  ${OrIf} $1 == ${ERROR_ACCESS_DENIED}
    ; Not kept while the box waits: the name is the other run's.
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "另一个 ${PRODUCT} 安装或卸载程序正在运行。$\r$\n$\r$\n请等它结束后再试。这次没有做任何更改。" /SD IDOK
    SetErrorLevel ${EXIT_SETUP_RUNNING}
    Quit
  ${EndIf}
FunctionEnd

; $0 := "1" while Mirecastle Hub runs in this session, known by the single-instance mutex
; the program holds as long as it runs.
Function ${UN}ProgramRuns
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${PROGRAM_MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $0 != 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 1
  ${ElseIf} $1 == ${ERROR_ACCESS_DENIED}
    StrCpy $0 1  ; there, but someone else's
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd

; Asks the user to close the program until it no longer runs. $0 := "1" when it still runs
; (the user cancelled, or a silent run, which never waits).
Function ${UN}AskToCloseProgram
  ${Do}
    Call ${UN}ProgramRuns
    ${If} $0 == 0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} 正在运行。$\r$\n$\r$\n请先关闭 ${PRODUCT}，再点“重试”。点“取消”则不做任何更改。" \
      /SD IDCANCEL IDRETRY retry
    StrCpy $0 1
    Return
    retry:
  ${Loop}
FunctionEnd

; Cause := why a file could not be written in DIR (just failed), in words.
Function ${UN}DescribeWriteFailure
  Exch $R0
  Push $0
  Push $1
  Push $2
  ; A full disk: the usual cause, and the one the user can fix.
  System::Call 'kernel32::GetDiskFreeSpaceExW(w "$R0", *l .r1, p 0, p 0) i .r0'
  ${If} $0 != 0
    System::Int64Op $1 < 1048576
    Pop $0
    ${If} $0 == 1
      StrCpy $Cause "磁盘空间不足：“$INSTDIR”所在的磁盘已经写满。请腾出空间后再试。"
      Goto described
    ${EndIf}
  ${EndIf}
  ; Otherwise the system says why a new file cannot be made there.
  System::Call 'kernel32::CreateFileW(w "$R0\.setup-probe", i 0x40000000, i 0, p 0, i 2, i 0x04000000, p 0) p .r0 ?e'
  Pop $1
  ${If} $0 != -1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  ${If} $1 == ${ERROR_DISK_FULL}
  ${OrIf} $1 == ${ERROR_HANDLE_DISK_FULL}
    StrCpy $Cause "磁盘空间不足：“$INSTDIR”所在的磁盘已经写满。请腾出空间后再试。"
  ${ElseIf} $1 == ${ERROR_ACCESS_DENIED}
    StrCpy $Cause "没有权限写入“$INSTDIR”。"
  ${Else}
    StrCpy $Cause "无法写入“$INSTDIR”。"
  ${EndIf}
  described:
  Pop $2
  Pop $1
  Pop $0
  Pop $R0
FunctionEnd

; Cause := why ITEM could not be moved (error code $0), in words.
Function ${UN}DescribeMoveFailure
  Exch $R0
  ${If} $0 == ${ERROR_SHARING_VIOLATION}
  ${OrIf} $0 == ${ERROR_LOCK_VIOLATION}
  ${OrIf} $0 == ${ERROR_ACCESS_DENIED}
    StrCpy $Cause "“$INSTDIR\$R0”正被另一个程序使用。请关闭使用它的程序（例如打开着其中文件的编辑器或命令行窗口）后再试。"
  ${ElseIf} $0 == ${ERROR_DISK_FULL}
  ${OrIf} $0 == ${ERROR_HANDLE_DISK_FULL}
    StrCpy $Cause "磁盘空间不足：“$INSTDIR”所在的磁盘已经写满。请腾出空间后再试。"
  ${Else}
    StrCpy $Cause "无法移动“$INSTDIR\$R0”（错误代码 $0）。"
  ${EndIf}
  Pop $R0
FunctionEnd

Function ${UN}MoveAside
  StrCpy $Broken 0
  ; A folder of its own: an earlier run's may still hold a file that was in use.
  StrCpy $0 1
  ${DoWhile} ${FileExists} "${OLD_DIR}\$0\*.*"
    IntOp $0 $0 + 1
  ${Loop}
  StrCpy $AsideDir "${OLD_DIR}\$0"
  ClearErrors
  CreateDirectory "$AsideDir"
  ${If} ${Errors}
    Push "$INSTDIR"
    Call ${UN}DescribeWriteFailure
    StrCpy $Broken 1
    Return
  ${EndIf}
  !insertmacro FOR_EACH_ITEM MOVE_ASIDE
  ${If} $Broken == 1
    StrCpy $0 $BrokenCode
    Push $BrokenItem
    Call ${UN}DescribeMoveFailure
    Call ${UN}MoveBack
  ${EndIf}
FunctionEnd
Function ${UN}MoveBack
  !insertmacro FOR_EACH_ITEM MOVE_BACK
  RMDir "$AsideDir"
  RMDir "${OLD_DIR}"
FunctionEnd

; What an earlier run may have left: its new files, or old ones it could not delete.
Function ${UN}RemoveLeftovers
  SetOutPath "$TEMP"
  RMDir /r "${NEW_DIR}"
  RMDir /r /REBOOTOK "${OLD_DIR}"
FunctionEnd

!macroend
!insertmacro SHARED ""
!insertmacro SHARED "un."

; $0: the installed web view runtime's version, or "" when there is none (the key or its
; "pv" missing, empty or 0.0.0.0), per machine first, then for the user.
Function WebViewRuntimeVersion
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW_CLIENT_KEY}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW_CLIENT_KEY}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext all
  SetRegView 64
  StrCpy $INSTDIR "${INSTALL_DIR}"
  Call TakeSetupMutex

  ; An older installer never replaces a newer installation without the user's yes.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $1 != ""
    ${VersionCompare} $1 "${VERSION}" $2
    ${If} $2 == 1
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "已安装的 Mirecastle Hub $1 比本安装程序的版本 ${VERSION} 新。$\r$\n$\r$\n\
要换成旧的 ${VERSION} 吗？你的设置、备份和已保存的配置不受影响。" \
        /SD IDNO IDYES version_checked
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
    ${EndIf}
  ${EndIf}
  version_checked:

  ; A running program's files cannot be replaced: it would go on running, old, under the
  ; new version's name.
  Call AskToCloseProgram
  ${If} $0 == 1
    SetErrorLevel ${EXIT_PROGRAM_RUNNING}
    Quit
  ${EndIf}

  Call WebViewRuntimeVersion
  ${If} $0 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION \
      "这台电脑上没有找到 Microsoft Edge WebView2 Runtime，Mirecastle Hub 需要它来显示界面。$\r$\n$\r$\n\
请先从 Microsoft 官网（https://developer.microsoft.com/microsoft-edge/webview2/）下载并安装 “Microsoft Edge WebView2 Runtime”，也可以先继续安装、稍后再装它。$\r$\n$\r$\n\
是否继续安装 Mirecastle Hub？" \
      /SD IDYES IDYES runtime_checked
    SetErrorLevel ${EXIT_CANCELLED}
    Quit
  ${EndIf}
  runtime_checked:
FunctionEnd

; The way back, from wherever Step says this run got to. Afterwards the computer is as it
; was: the previous installation whole, or on a first install nothing of ours.
Function Undo
  ${If} $Step == "entry"
    ${If} $OldVersion != ""
      WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" $OldVersion
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $OldSize
    ${Else}
      DeleteRegKey HKLM "${UNINSTALL_KEY}"
      Delete "${SHORTCUT}"
    ${EndIf}
    StrCpy $Step "placed"
  ${EndIf}
  ${If} $Step == "placed"
    !insertmacro FOR_EACH_ITEM UNDO_PLACE
    StrCpy $Step "aside"
  ${EndIf}
  ${If} $Step == "aside"
    Call MoveBack
  ${EndIf}
  SetOutPath "$TEMP"
  RMDir /r "${NEW_DIR}"
  ${If} $FolderExisted != 1
    RMDir "$INSTDIR"  ; only when empty, as we found it
  ${EndIf}
  StrCpy $Step ""
FunctionEnd

; Says why the installation failed and in what state it left the computer.
Function ReportFailure
  ${If} ${FileExists} "$INSTDIR\mirecastle-hub.exe"
    StrCpy $0 "已安装的 ${PRODUCT} 没有改变，可以照常使用。"
  ${Else}
    StrCpy $0 "这台电脑上没有留下它的任何文件。"
  ${EndIf}
  DetailPrint "安装失败：$Cause"
  DetailPrint $0
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${PRODUCT} 安装: 失败"
  MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 没有安装成功。$\r$\n$\r$\n$Cause$\r$\n$\r$\n$0" /SD IDOK
FunctionEnd

; Ends the installation after a failure: everything back, the cause told, EXIT_CODE.
!macro FAIL EXIT_CODE
  Call Undo
  Call ReportFailure
  SetErrorLevel ${EXIT_CODE}
  Abort "安装没有完成。"
!macroend

; $R7 := the free kilobytes where INSTDIR is, or "" when the system cannot tell.
Function FreeKilobytes
  System::Call 'kernel32::GetDiskFreeSpaceExW(w "$INSTDIR", *l .r1, p 0, p 0) i .r0'
  ${If} $0 == 0
    StrCpy $R7 ""
  ${Else}
    System::Int64Op $1 / 1024
    Pop $R7
  ${EndIf}
FunctionEnd

Section
  ; Whatever ends this section before its last line, NSIS's own abort included, failed.
  StrCpy $EndCaption ": 失败"
  StrCpy $INSTDIR "${INSTALL_DIR}"
  StrCpy $Step ""
  StrCpy $FolderExisted 0
  ${If} ${FileExists} "$INSTDIR\*.*"
    StrCpy $FolderExisted 1
  ${EndIf}
  ReadRegStr $OldVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegDWORD $OldSize HKLM "${UNINSTALL_KEY}" "EstimatedSize"

  Call RemoveLeftovers
  ClearErrors
  CreateDirectory "${NEW_DIR}"
  ${If} ${Errors}
    Push "$INSTDIR"
    Call DescribeWriteFailure
    !insertmacro FAIL ${EXIT_FAILED}
  ${EndIf}
  StrCpy $Step "staged"

  ; Room for the new files beside the old ones (and for the disk's rounding), asked for
  ; before anything is written.
  SectionGetSize 0 $R6
  IntOp $R6 $R6 + 1024
  Call FreeKilobytes
  ${If} $R7 != ""
    System::Int64Op $R7 < $R6
    Pop $0
    ${If} $0 == 1
      IntOp $1 $R6 + 1023
      IntOp $1 $1 / 1024
      System::Int64Op $R7 / 1024
      Pop $2
      StrCpy $Cause "磁盘空间不足：安装需要约 $1 MB，“$INSTDIR”所在的磁盘只剩 $2 MB 可用。请腾出空间后再试。"
      !insertmacro FAIL ${EXIT_FAILED}
    ${EndIf}
  ${EndIf}

  ; A file that cannot be written is not skipped in silence: the run fails.
  SetOverwrite try
  ClearErrors
  SetOutPath "${NEW_DIR}\resources"
  File /r "${RESOURCES}/*"
  SetOutPath "${NEW_DIR}"
  File "/oname=mirecastle-hub.exe" "${PROGRAM}"
  File "/oname=hub-invoke.exe" "${HUB_INVOKE}"
  WriteUninstaller "${NEW_DIR}\uninstall.exe"
  ${If} ${Errors}
    Push "${NEW_DIR}"
    Call DescribeWriteFailure
    !insertmacro FAIL ${EXIT_FAILED}
  ${EndIf}

  ; The program may have been started since the installer began.
  Call AskToCloseProgram
  ${If} $0 == 1
    StrCpy $Cause "${PRODUCT} 正在运行。"
    !insertmacro FAIL ${EXIT_PROGRAM_RUNNING}
  ${EndIf}

  ; The swap: renames within one folder, which need no room.
  SetOutPath "$INSTDIR"
  Call MoveAside
  ${If} $Broken == 1
    !insertmacro FAIL ${EXIT_FAILED}
  ${EndIf}
  StrCpy $Step "placed"
  !insertmacro FOR_EACH_ITEM PLACE
  ${If} $Broken == 1
    StrCpy $0 $BrokenCode
    Push $BrokenItem
    Call DescribeMoveFailure
    !insertmacro FAIL ${EXIT_FAILED}
  ${EndIf}

  StrCpy $Step "entry"
  ${GetSize} "$INSTDIR" "/S=0K" $3 $4 $5
  ClearErrors
  CreateShortcut "${SHORTCUT}" "$INSTDIR\mirecastle-hub.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mirecastle-hub.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${Errors}
    StrCpy $Cause "无法写入开始菜单的快捷方式或“应用和功能”中的卸载信息。"
    !insertmacro FAIL ${EXIT_FAILED}
  ${EndIf}

  ; Done: the old files go (one still open goes at the next restart).
  StrCpy $Step ""
  Call RemoveLeftovers
  SetOutPath "$INSTDIR"
  StrCpy $EndCaption ": 已完成"
SectionEnd

; NSIS itself ends the installation when a file breaks off half written (the disk filled
; up meanwhile): the same way back then, when the user closes the window.
Function .onInstFailed
  ${If} $Step != ""
    Push "${NEW_DIR}"
    Call DescribeWriteFailure
    Call Undo
    Call ReportFailure
    SetErrorLevel ${EXIT_FAILED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  Call un.TakeSetupMutex
  Call un.AskToCloseProgram
  ${If} $0 == 1
    SetErrorLevel ${EXIT_PROGRAM_RUNNING}
    Quit
  ${EndIf}
FunctionEnd

; Ends the uninstallation with nothing changed: the cause told, EXIT_CODE.
!macro UN_FAIL EXIT_CODE
  DetailPrint "卸载失败：$Cause"
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${PRODUCT} 卸载: 失败"
  MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 没有卸载。$\r$\n$\r$\n$Cause$\r$\n$\r$\n已安装的 ${PRODUCT} 没有改变。" /SD IDOK
  SetErrorLevel ${EXIT_CODE}
  Abort "卸载没有完成。"
!macroend

Section "Uninstall"
  StrCpy $EndCaption ": 失败"
  ; The program may have been started while the confirmation page was open.
  Call un.AskToCloseProgram
  ${If} $0 == 1
    StrCpy $Cause "${PRODUCT} 正在运行。"
    !insertmacro UN_FAIL ${EXIT_PROGRAM_RUNNING}
  ${EndIf}
  ; Everything is moved aside first, which fails for a file in use before anything is gone.
  Call un.RemoveLeftovers
  Call un.MoveAside
  ${If} $Broken == 1
    !insertmacro UN_FAIL ${EXIT_FAILED}
  ${EndIf}
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The program registers the scheme for whoever starts it, at every start.
  DeleteRegKey HKCU "${SCHEME_KEY}"
  ; A file still open goes at the next restart; so does this uninstaller when it runs in
  ; place, and the folder with it.
  Call un.RemoveLeftovers
  ${If} "$INSTDIR\uninstall.exe" == $EXEPATH
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$INSTDIR"
  ${Else}
    RMDir "$INSTDIR"  ; only when empty: anything else someone put there stays
  ${EndIf}
  StrCpy $EndCaption ": 完成"
SectionEnd
