; The x86_64 installer: Vislamp in Program Files, three Start-menu entries (the second starts it
; with sound, the third with the control window, named in the installer's language, which
; follows the user's display language),
; and an uninstaller that removes exactly what was installed. The user's settings
; (in the user's application data folder, since Program Files is not the user's to write) are
; left alone. A running Vislamp is closed first, the normal way, so that it saves its settings;
; one that does not end stops the installer or uninstaller before it has changed anything.
; Its texts come from the program's catalogue, one LangString per language (TEXTS, written by
; tools/textgen).
; makensis -DVERSION=1.0.0.0 -DPRODUCT_VERSION=1.0 -DSOURCE=dir -DOUTFILE=setup.exe -DTEXTS=installer-texts.nsh vislamp.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "x64.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vislamp"

; English first: the language of a system whose language none of these is.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Japanese.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\German.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Dutch.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\French.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Spanish.nlf"
!include "${TEXTS}"

Name "Vislamp"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vislamp"
BrandingText "Vislamp ${PRODUCT_VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Vislamp"
VIAddVersionKey /LANG=0 "FileDescription" "Vislamp installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 Vislamp developers"

; A file that cannot be replaced (a program still holding it) fails the install: never "success"
; with the old file left in place.
AllowSkipFiles off

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; vislamp.exe is held while it runs: Windows refuses to replace or delete it. Writing to it
; needs the same access, so a failed open for writing says a program still runs from it.
!macro PROGRAM_FUNCTIONS un
Function ${un}IsProgramHeld
  StrCpy $R9 0
  ${If} ${FileExists} "$INSTDIR\vislamp.exe"
    ClearErrors
    FileOpen $R8 "$INSTDIR\vislamp.exe" a
    ${If} ${Errors}
      StrCpy $R9 1
    ${Else}
      FileClose $R8
    ${EndIf}
  ${EndIf}
FunctionEnd

; Asks the running copy to close as its close box does (it writes its settings then), and waits
; for vislamp.exe to be free, 15 s at the most. A copy that stays (its settings cannot be
; written, or it runs in another user's session) leaves the choice to the user: retry, or stop
; here with nothing changed.
Function ${un}CloseRunningProgram
  ${Do}
    Call ${un}IsProgramHeld
    ${If} $R9 == 0
      Return
    ${EndIf}
    FindWindow $R7 "TVislampForm"
    ${If} $R7 <> 0
      SendMessage $R7 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    ${EndIf}
    ${For} $R6 1 150
      Sleep 100
      Call ${un}IsProgramHeld
      ${If} $R9 == 0
        Return
      ${EndIf}
    ${Next}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(InstallerProgramRunning)" /SD IDCANCEL IDRETRY retry
    Abort
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro PROGRAM_FUNCTIONS ""
!insertmacro PROGRAM_FUNCTIONS "un."

Section "Vislamp"
  Call CloseRunningProgram
  SetOutPath "$INSTDIR"
  File "${SOURCE}\vislamp.exe"
  File "${SOURCE}\README.txt"
  File "${SOURCE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vislamp.lnk" "$INSTDIR\vislamp.exe"
  CreateShortcut "$SMPROGRAMS\$(InstallerSoundEntry).lnk" "$INSTDIR\vislamp.exe" "--sound"
  ; The uninstaller may run in another language: it removes the entry by the name kept here.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "SoundShortcut" "$(InstallerSoundEntry).lnk"
  CreateShortcut "$SMPROGRAMS\$(InstallerControlEntry).lnk" "$INSTDIR\vislamp.exe" "--control"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "ControlShortcut" "$(InstallerControlEntry).lnk"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vislamp"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vislamp developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vislamp.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files the installer put there: a folder that holds anything else stays. The program
; goes first: while it cannot be removed, nothing else is.
Section "Uninstall"
  Call un.CloseRunningProgram
  Delete "$INSTDIR\vislamp.exe"
  ${If} ${FileExists} "$INSTDIR\vislamp.exe"
    MessageBox MB_OK|MB_ICONSTOP "$(InstallerCannotRemove)" /SD IDOK
    Abort
  ${EndIf}
  Delete "$SMPROGRAMS\Vislamp.lnk"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "SoundShortcut"
  StrCmp $0 "" +2
    Delete "$SMPROGRAMS\$0"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "ControlShortcut"
  StrCmp $0 "" +2
    Delete "$SMPROGRAMS\$0"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
