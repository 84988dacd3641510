; The Windows installer of Mirecastle Hub, built with Debian's makensis (the build runs it,
; cmake/windows_installer.cmake):
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.19 -DPROGRAM=<program.exe> -DHUB_INVOKE=<hub-invoke.exe>
;            -DRESOURCES=<resources folder> -DICON=<icon.ico> -DINSTALL_DIR=<folder> -DOUTFILE=<installer.exe>
;            installer.nsi
;
; The program reads its setup scripts and guides from the resources folder fixed when it was
; built, so everything goes to INSTALL_DIR, the folder that build fixed, and nowhere else:
; no folder page, and /D= is ignored. Per machine, so administrator rights are asked once.
;
; Silent mode (/S): a missing web view runtime does not stop the installation; an installed
; newer version is kept, nothing is changed and the installer exits with code 2.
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

!define PRODUCT "Mirecastle Hub"
!define PUBLISHER "mirecastle"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SCHEME_KEY "Software\Classes\mirecastle"
!define WEBVIEW_CLIENT_KEY "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${INSTALL_DIR}"
Icon "${ICON}"
UninstallIcon "${ICON}"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"
ShowInstDetails show
ShowUninstDetails show

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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

  Call WebViewRuntimeVersion
  ${If} $0 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION \
      "这台电脑上没有找到 Microsoft Edge WebView2 Runtime，Mirecastle Hub 需要它来显示界面。$\r$\n$\r$\n\
请先从 Microsoft 官网（https://developer.microsoft.com/microsoft-edge/webview2/）下载并安装 “Microsoft Edge WebView2 Runtime”，也可以先继续安装、稍后再装它。$\r$\n$\r$\n\
是否继续安装 Mirecastle Hub？" \
      /SD IDYES IDYES runtime_checked
    Abort
  ${EndIf}
  runtime_checked:

  ; An older installer never replaces a newer installation without the user's yes.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $1 != ""
    ${VersionCompare} $1 "${VERSION}" $2
    ${If} $2 == 1
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "已安装的 Mirecastle Hub $1 比本安装程序的版本 ${VERSION} 新。$\r$\n$\r$\n\
要换成旧的 ${VERSION} 吗？你的设置、备份和已保存的配置不受影响。" \
        /SD IDNO IDYES version_checked
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  version_checked:
FunctionEnd

Section
  StrCpy $INSTDIR "${INSTALL_DIR}"
  ; An upgrade replaces the resources whole, so no script of an older version stays behind.
  RMDir /r "$INSTDIR\resources"
  SetOutPath "$INSTDIR\resources"
  File /r "${RESOURCES}/*"
  SetOutPath "$INSTDIR"
  File "/oname=mirecastle-hub.exe" "${PROGRAM}"
  File "/oname=hub-invoke.exe" "${HUB_INVOKE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\mirecastle-hub.exe"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mirecastle-hub.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\mirecastle-hub.exe"
  Delete "$INSTDIR\hub-invoke.exe"
  RMDir /r "$INSTDIR\resources"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: anything else someone put there stays
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The program registers the scheme for whoever starts it, at every start.
  DeleteRegKey HKCU "${SCHEME_KEY}"
SectionEnd
