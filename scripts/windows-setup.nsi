; The setup program of the Windows build, made by scripts/build-windows with
; makensis -DVERSION=... -DSTAGE=<folder of the program and its DLLs> -DOUTFILE=...
; It installs for the current user only (no administrator rights) under
; %LOCALAPPDATA%\Programs\Verdolina, and takes the switches that the program's
; update installer passes: /VERYSILENT (no pages), /SUPPRESSMSGBOXES (no boxes),
; /NORESTART (it never restarts Windows anyway) and /RELAUNCH=1 (start the
; program when done). The data folder (%LOCALAPPDATA%\Verdolina) is never
; touched, neither by an install over an older one nor by the uninstaller.
; A 64-bit setup program, like the program it installs.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APP "Verdolina"
!define EXE "verdolina.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "Вердолина ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Relaunch

Function .onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/VERYSILENT" $1
  ${IfNot} ${Errors}
    SetSilent silent
  ${EndIf}
  StrCpy $Relaunch "0"
  ClearErrors
  ${GetOptions} $0 "/RELAUNCH=" $1
  ${IfNot} ${Errors}
    StrCpy $Relaunch $1
  ${EndIf}
FunctionEnd

; The update installer is started as the program exits: wait (up to about
; 30 seconds) until the old program file is no longer in use.
Function WaitForProgramExit
  StrCpy $2 0
  ${DoWhile} $2 < 60
    ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
      Return
    ${EndIf}
    ClearErrors
    FileOpen $3 "$INSTDIR\${EXE}" a
    ${IfNot} ${Errors}
      FileClose $3
      Return
    ${EndIf}
    Sleep 500
    IntOp $2 $2 + 1
  ${Loop}
FunctionEnd

Section "Install"
  SetShellVarContext current
  Call WaitForProgramExit
  ; Files of an older version that this one no longer has must not stay.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\iconengines"
  RMDir /r "$INSTDIR\share"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\speech"
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Вердолина.lnk" "$INSTDIR\${EXE}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Вердолина"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Вердолина"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ${If} $Relaunch == "1"
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Only what the setup program put there: the data folder stays.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Вердолина.lnk"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\iconengines"
  RMDir /r "$INSTDIR\share"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\speech"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\*.txt"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
