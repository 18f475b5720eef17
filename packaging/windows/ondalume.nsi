; The Windows installer: per user under Local AppData\Programs\Ondalume, so neither the
; installation nor an update asks for administrator rights.
;   makensis -INPUTCHARSET UTF8 -DVERSION=X.Y.Z -DBUILD_DIR=DIR -DOUTFILE=SETUP.exe
;            packaging/windows/ondalume.nsi
; BUILD_DIR holds ondalume.exe, ffmpeg.exe, WebView2Loader.dll and ondalume.ico.
;
; Switches: /S installs (or uninstalls) without any window. /passive, which the updater uses,
; shows only the progress and asks nothing; with /waitpid=N it first waits for the program
; (process N) to end, so its files can be replaced, and starts the new program at the end, with
; the arguments that follow /restart (the last switch) exactly as they came, so the program
; runs on as it was started.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Ondalume"
!define PUBLISHER "Ondalume"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondalume"
; The program's own data (settings, caches, the web view's storage), named by its identifier.
; Recordings are kept in the user's Downloads\Ondalume and are never removed.
!define DATA_DIR "$LOCALAPPDATA\br.com.ondalume.desktop"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Ondalume"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${PRODUCT}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "${PUBLISHER}"

Var Passive
Var WaitPid
Var RestartArgs

!define MUI_ICON "${BUILD_DIR}\ondalume.ico"
!define MUI_UNICON "${BUILD_DIR}\ondalume.ico"
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!define MUI_FINISHPAGE_RUN "$INSTDIR\ondalume.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "PortugueseBR"

LangString WaitingForProgram ${LANG_PORTUGUESEBR} "Aguardando o Ondalume fechar..."
LangString StartingProgram ${LANG_PORTUGUESEBR} "Abrindo o Ondalume atualizado..."
LangString RemoveDataQuestion ${LANG_PORTUGUESEBR} \
  "Remover também os dados do Ondalume neste computador (preferências, favoritos e capas guardadas)?$\r$\n$\r$\nSuas gravações não serão apagadas."

Function .onInit
  ${GetParameters} $R0
  StrCpy $Passive 0
  ClearErrors
  ${GetOptions} $R0 "/passive" $R1
  ${IfNot} ${Errors}
    StrCpy $Passive 1
    SetAutoClose true
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/waitpid=" $WaitPid
  ${If} ${Errors}
    StrCpy $WaitPid ""
  ${EndIf}
  Call ReadRestartArgs
FunctionEnd

; $RestartArgs: the text after the first "/restart " of the command line (the updater quoted
; each argument for the program's own reading of its command line; none is read here).
Function ReadRestartArgs
  StrCpy $RestartArgs ""
  StrCpy $R1 "$R0 "
  StrLen $R2 $R1
  ${For} $R3 0 $R2
    StrCpy $R4 $R1 9 $R3
    ${If} $R4 == "/restart "
      IntOp $R3 $R3 + 9
      StrCpy $RestartArgs $R1 "" $R3
      StrCpy $RestartArgs $RestartArgs -1
      ${Break}
    ${EndIf}
  ${Next}
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

; The updater starts the installer and then ends; its files are in use until it has.
Function WaitForProgram
  ${If} $WaitPid == ""
    Return
  ${EndIf}
  DetailPrint "$(WaitingForProgram)"
  ; SYNCHRONIZE access is enough to wait on a process.
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $WaitPid) p .r0'
  ${If} $0 != 0
    System::Call 'kernel32::WaitForSingleObject(p r0, i 60000) i .r1'
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
FunctionEnd

Section "Ondalume" Program
  SectionIn RO
  Call WaitForProgram
  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}\ondalume.exe"
  File "${BUILD_DIR}\ffmpeg.exe"
  File "${BUILD_DIR}\WebView2Loader.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Ondalume.lnk" "$INSTDIR\ondalume.exe" "" "$INSTDIR\ondalume.exe" 0

  ; Apps & Features
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ondalume.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} $Passive == 1
  ${AndIf} $WaitPid != ""
    DetailPrint "$(StartingProgram)"
    Exec '"$INSTDIR\ondalume.exe" $RestartArgs'
  ${EndIf}
SectionEnd

; Removes the program's own files only: anything else in its folder (and the recordings, which
; live elsewhere) stays. The local data goes only when the user says so; a silent uninstall
; keeps it.
Section "Uninstall"
  Delete "$INSTDIR\ondalume.exe"
  Delete "$INSTDIR\ffmpeg.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Ondalume.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  MessageBox MB_YESNO|MB_ICONQUESTION "$(RemoveDataQuestion)" /SD IDNO IDNO keep_data
  RMDir /r "${DATA_DIR}"
keep_data:
SectionEnd
