; The per-user Windows installer: no administrator rights, the install in the user's own programs
; folder in the layout the update keeps (the marker and the starters at the top, the version in
; versions\<version>), a Start menu entry, an optional desktop shortcut, the .kvpf type for this
; user, and an entry in "Apps & features". makensis gets VERSION, STAGE (the staged install folder),
; ICON and OUTFILE with -D.
; A 64-bit installer for a 64-bit program: it runs where no 32-bit layer is installed.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!define APP "Kelvor Firmware Manager"
!define PUBLISHER "Kelvor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvorFirmwareManager"
!define TYPE_KEY "Software\Classes\KelvorFirmwareManager.SetupFile"
!define PROGRAM "kelvor-firmware-manager.exe"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\KelvorFirmwareManager"
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} Setup"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "${APP}" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; The new version goes in beside any running one; the marker, written last, makes it the current
  ; one, as the update does. The starters never change while a program runs from them.
  SetOutPath "$INSTDIR\versions\${VERSION}"
  File /r "${STAGE}\versions\${VERSION}\*.*"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kelvor-firmware-manager.exe"
  File "${STAGE}\kelvor-fwm.exe"
  File "${STAGE}\KelvorFirmwareManager.install"
  File "/oname=kelvor-firmware-manager.ico" "${ICON}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\kelvor-firmware-manager.ico" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvor-firmware-manager.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; The setup file's type, for this user only.
  WriteRegStr HKCU "Software\Classes\.kvpf" "" "KelvorFirmwareManager.SetupFile"
  WriteRegStr HKCU "${TYPE_KEY}" "" "Kelvor Setup File"
  WriteRegStr HKCU "${TYPE_KEY}\DefaultIcon" "" "$INSTDIR\kelvor-firmware-manager.ico"
  WriteRegStr HKCU "${TYPE_KEY}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetShellVarContext current
  CreateShortcut "$DESKTOP\${APP}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\kelvor-firmware-manager.ico" 0
SectionEnd

; What the installer and the updates put into the install goes; the user's settings, firmware
; catalogue, setup files and sign-in stay, unless /REMOVEUSERDATA asks for them to go too.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$DESKTOP\${APP}.lnk"
  RMDir /r "$INSTDIR\versions"
  Delete "$INSTDIR\kelvor-firmware-manager.exe"
  Delete "$INSTDIR\kelvor-fwm.exe"
  Delete "$INSTDIR\kelvor-firmware-manager.ico"
  Delete "$INSTDIR\KelvorFirmwareManager.install"
  Delete "$INSTDIR\KelvorFirmwareManager.install.*"
  Delete "$INSTDIR\KelvorFirmwareManager.update-lock"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${TYPE_KEY}"
  ReadRegStr $0 HKCU "Software\Classes\.kvpf" ""
  ${If} $0 == "KelvorFirmwareManager.SetupFile"
    DeleteRegKey HKCU "Software\Classes\.kvpf"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ${GetParameters} $0
  ${GetOptions} $0 "/REMOVEUSERDATA" $1
  ${IfNot} ${Errors}
    DeleteRegKey HKCU "Software\Kelvor\KelvorFirmwareManager"
    RMDir /r "$LOCALAPPDATA\KelvorFirmwareManager"
    Delete "$LOCALAPPDATA\Kelvor\KelvorFirmwareManager-deploy.ini"
    RMDir "$LOCALAPPDATA\Kelvor"
  ${EndIf}
SectionEnd
