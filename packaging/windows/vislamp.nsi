; The x86_64 installer: Vislamp in Program Files, two Start-menu entries (the second starts it
; with sound, named in the installer's language, which follows the user's display language),
; and an uninstaller that removes exactly what was installed. The user's settings
; (in the user's application data folder, since Program Files is not the user's to write) are
; left alone.
; makensis -DVERSION=1.0.0.0 -DPRODUCT_VERSION=1.0 -DSOURCE=dir -DOUTFILE=setup.exe vislamp.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vislamp"

; English first: the language of a system whose language none of these is.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Japanese.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\German.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Dutch.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\French.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Spanish.nlf"
LangString SoundShortcut ${LANG_ENGLISH} "Vislamp with sound"
LangString SoundShortcut ${LANG_JAPANESE} "Vislamp (音あり)"
LangString SoundShortcut ${LANG_GERMAN} "Vislamp mit Ton"
LangString SoundShortcut ${LANG_DUTCH} "Vislamp met geluid"
LangString SoundShortcut ${LANG_FRENCH} "Vislamp avec son"
LangString SoundShortcut ${LANG_SPANISH} "Vislamp con sonido"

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

Section "Vislamp"
  SetOutPath "$INSTDIR"
  File "${SOURCE}\vislamp.exe"
  File "${SOURCE}\README.txt"
  File "${SOURCE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vislamp.lnk" "$INSTDIR\vislamp.exe"
  CreateShortcut "$SMPROGRAMS\$(SoundShortcut).lnk" "$INSTDIR\vislamp.exe" "--sound"
  ; The uninstaller may run in another language: it removes the entry by the name kept here.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "SoundShortcut" "$(SoundShortcut).lnk"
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

; Only the files the installer put there: a folder that holds anything else stays.
Section "Uninstall"
  Delete "$SMPROGRAMS\Vislamp.lnk"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "SoundShortcut"
  StrCmp $0 "" +2
    Delete "$SMPROGRAMS\$0"
  Delete "$INSTDIR\vislamp.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
