; The Windows installer of Velmora, built by "bash scripts/package windows"
; with Debian's nsis (makensis -DVERSION=... -DSTAGE=... -DOUTFILE=...).
; STAGE is the folder laid out as installed:
;   bin\velmora-console.exe, bin\velmora-memory.exe,
;   share\velmora\Chat.mem, share\velmora\velmora.ini, manual.txt
; (the programs find their shipped memory and default settings in the
; share folder of their own prefix, as on other systems).
;
; Per-user (into the person's own programs folder) or for all users (into
; Program Files, which needs an administrator); /AllUsers or /CurrentUser on
; the command line choose without asking, /S installs silently.
; The uninstaller removes exactly what was installed: the person's
; settings, learned memory and log (in %APPDATA% and %LOCALAPPDATA%) are
; never touched.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "Velmora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

!define MUI_ICON "${STAGE}\velmora.ico"
!define MUI_UNICON "${STAGE}\velmora.ico"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Velmora работает только в 64-разрядной Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Velmora" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR\bin"
  File "${STAGE}\bin\velmora-console.exe"
  File "${STAGE}\bin\velmora-memory.exe"
  SetOutPath "$INSTDIR\share\velmora"
  File "${STAGE}\share\velmora\Chat.mem"
  File "${STAGE}\share\velmora\velmora.ini"
  SetOutPath "$INSTDIR"
  File "${STAGE}\manual.txt"
  File "${STAGE}\velmora.ico"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the Start menu, the console program talks in its own
  ; window; the person's files go to their own folders whatever the
  ; current folder is.
  CreateDirectory "$SMPROGRAMS\${NAME}"
  CreateShortcut "$SMPROGRAMS\${NAME}\Velmora.lnk" "$INSTDIR\bin\velmora-console.exe" "" "$INSTDIR\velmora.ico"
  CreateShortcut "$SMPROGRAMS\${NAME}\Руководство Velmora.lnk" "$INSTDIR\manual.txt"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Velmora developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.ico"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: never the person's own files.
  Delete "$INSTDIR\bin\velmora-console.exe"
  Delete "$INSTDIR\bin\velmora-memory.exe"
  RMDir "$INSTDIR\bin"
  Delete "$INSTDIR\share\velmora\Chat.mem"
  Delete "$INSTDIR\share\velmora\velmora.ini"
  RMDir "$INSTDIR\share\velmora"
  RMDir "$INSTDIR\share"
  Delete "$INSTDIR\manual.txt"
  Delete "$INSTDIR\velmora.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}\Velmora.lnk"
  Delete "$SMPROGRAMS\${NAME}\Руководство Velmora.lnk"
  RMDir "$SMPROGRAMS\${NAME}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
