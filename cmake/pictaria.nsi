; The installer of the Windows build, made by scripts/windows-package.sh with Debian's nsis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=... -DSTAGE=... -DINSTALL_LIST=... -DUNINSTALL_LIST=...
;            -DICON=... -DSIZE_KB=... -DOUTFILE=... pictaria.nsi
; STAGE is the folder of the zip, and the two lists, generated from it, name its files: what
; the installer puts into the install folder is exactly what the zip holds, and the uninstaller
; removes those files by name, the folders when they are empty, the shortcut and the registry
; key, and nothing else. /S installs and uninstalls silently.

!macro RequireDefine NAME
  !ifndef ${NAME}
    !error "${NAME} is not defined: scripts/windows-package.sh makes this installer"
  !endif
!macroend
!insertmacro RequireDefine VERSION
!insertmacro RequireDefine STAGE
!insertmacro RequireDefine INSTALL_LIST
!insertmacro RequireDefine UNINSTALL_LIST
!insertmacro RequireDefine ICON
!insertmacro RequireDefine SIZE_KB
!insertmacro RequireDefine OUTFILE

; A 64-bit installer, like the game: Debian's nsis has the amd64 stubs and plugins.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
!cd "${STAGE}"

!define PRODUCT "Pictaria"
!define PUBLISHER "Quillmoor Studios"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!include "MUI2.nsh"
!include "x64.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Play ${PRODUCT} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartGame

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Program Files, the uninstall key and the Start menu of all users, all in the 64-bit view.
Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The game finds its pictures and files in its current folder, so it is started in the install
; folder, from the finish page as from the shortcut.
Function StartGame
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\Pictaria.exe"'
FunctionEnd

Section "Install"
  !include "${INSTALL_LIST}"

  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's working folder is the current out path.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Pictaria.exe" "" "$INSTDIR\Pictaria.exe" 0 \
                 SW_SHOWNORMAL "" "A sliding picture puzzle"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://www.quillmoorstudios.com/"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pictaria.exe,0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Files by name and folders only when empty: what the player put there stays.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  SetOutPath "$TEMP"   ; a folder that is the current one cannot be removed
  RMDir "$INSTDIR"
SectionEnd
