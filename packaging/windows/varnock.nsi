; Varnock's Windows installer. scripts/package-windows builds it with makensis and defines:
;   VERSION   the program's version, x.y.z
;   STAGE     the program folder as it is installed: varnock.exe, its DLLs, lib/, assets/,
;             fonts/ (the program's own Noto Sans Thai, which it registers for itself at start),
;             licenses/
;   FILELIST  an include with the macros VARNOCK_REMOVE_PROGRAM_FILES (every file and folder of
;             STAGE, deepest first) and VARNOCK_FIND_HELD_PROGRAM_FILE (every file, for
;             replace.nsh)
;   OUTFILE   the Setup.exe to write
;   SIGNER    (a signed build) the command that signs a program file in place
;
; Without administrator rights it installs for the current user into the user's program folder;
; run elevated it installs for all users into Program Files. /CurrentUser and /AllUsers choose on
; the command line, /S runs silently; replace.nsh lists the exit codes. The user's
; %APPDATA%\Varnock (configuration and logs) is never touched by an install, and by an uninstall
; only when the user ticks the box for it.
; Nothing goes into Windows' font folder: the program registers its own "Noto Sans Thai" from
; fonts\ for itself at every start (the private face wins over an installed one of the same name,
; which may lack Latin letters), so no other program sees it and uninstalling leaves no font.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnock"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "Varnock"
OutFile "${OUTFILE}"
; The uninstaller is made here, not at install time: signed before it is packed, the one each
; installation writes carries the signature.
!ifdef SIGNER
  !uninstfinalize '"${SIGNER}" "%1"' = 0
!endif
BrandingText "Varnock ${VERSION}"

; Never asks for elevation; a run that already is elevated defaults to all users (and shows the
; page to choose), any other run installs for the current user.
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_EXECUTIONLEVEL_ALLUSERS
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Varnock"
!define MULTIUSER_USE_PROGRAMFILES64
; Installing again goes to where the last installation of that mode went.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINST_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include "${FILELIST}"

!define MUI_ICON "${STAGE}/assets/app.ico"
!define MUI_UNICON "${STAGE}/assets/app.ico"
!define MUI_ABORTWARNING
!define MUI_LANGDLL_REGISTRY_ROOT SHCTX
!define MUI_LANGDLL_REGISTRY_KEY "${UNINST_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
Page custom VarnockSiteSecretsPageShow VarnockSiteSecretsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\varnock.exe"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(VARNOCK_UN_COMPONENTS_TOP)"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; Thai first: it is the language of the program, and the one chosen where Windows' own language is
; neither Thai nor English.
; NSIS' Thai file lacks the install-mode page's texts; defined here, they become its Thai ones.
!define MULTIUSER_TEXT_INSTALLMODE_TITLE "เลือกผู้ใช้"
!define MULTIUSER_TEXT_INSTALLMODE_SUBTITLE "เลือกว่าจะติดตั้ง $(^NameDA) ให้ผู้ใช้คนใด"
!define MULTIUSER_INNERTEXT_INSTALLMODE_TOP "เลือกว่าจะติดตั้ง $(^NameDA) ให้ใช้เฉพาะคุณ หรือให้ผู้ใช้ทุกคนของเครื่องนี้ใช้ได้ $(^ClickNext)"
!define MULTIUSER_INNERTEXT_INSTALLMODE_ALLUSERS "ติดตั้งให้ผู้ใช้ทุกคนของเครื่องนี้"
!define MULTIUSER_INNERTEXT_INSTALLMODE_CURRENTUSER "ติดตั้งเฉพาะสำหรับฉัน"
!insertmacro MUI_LANGUAGE "Thai"
!insertmacro MUI_LANGUAGE "English"
!include "${__FILEDIR__}/strings.nsh"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Varnock"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Varnock"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Varnock ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Varnock"

Function .onInit
  ; The mode's default folder would replace a folder given with /D=.
  StrCpy $R9 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $R9 != ""
    StrCpy $INSTDIR $R9
  ${EndIf}
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

; An elevated installer would start the program as the administrator, with the administrator's
; settings folder: only a per-user installation offers to start it.
Function FinishPageShow
  ${If} $MultiUser.InstallMode == "AllUsers"
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

!include "${__FILEDIR__}/replace.nsh"
; A file that fails to be written ends the installation (a silent one too) instead of being left
; at its old version beside new ones.
AllowSkipFiles off

; First: a running Varnock ends, and no program file is held, before anything changes.
Section "-Free the program folder" SecFreeFolder
  Call VarnockCloseRunning
  Call VarnockWaitForFreeFiles
SectionEnd

Section "-Varnock" SecProgram
  ; Installing over an older version: its program files go first, so none of them lingers.
  ; The settings folder is elsewhere (%APPDATA%\Varnock) and stays.
  !insertmacro VARNOCK_REMOVE_PROGRAM_FILES
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Varnock.lnk" "$INSTDIR\varnock.exe" "" "$INSTDIR\assets\app.ico" 0

  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "Varnock"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "Varnock"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\assets\app.ico"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  ; In place (_?=), so that the caller waits for the uninstaller and gets its exit code.
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ; The uninstaller speaks the installer's language (MUI saves it only after the pages).
  WriteRegStr SHCTX "${UNINST_KEY}" "Installer Language" $LANGUAGE
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

!include "${__FILEDIR__}/site_secrets.nsh"

; Last: the program the setup ended runs again.
Section "-Start again" SecStartAgain
  Call VarnockStartAgain
SectionEnd

; The uninstaller works on the installation it sits in: an all-users one needs administrator
; rights, which it asks for by starting itself again elevated (a silent run fails instead).
Function un.onInit
  Call un.VarnockFinishRemoval
  StrCpy $R9 $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  StrCpy $INSTDIR $R9
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    ${If} $MultiUser.Privileges != "Admin"
    ${AndIf} $MultiUser.Privileges != "Power"
      ${IfNot} ${Silent}
        ExecShell "runas" "$INSTDIR\Uninstall.exe"
      ${EndIf}
      SetErrorLevel 5
      Quit
    ${EndIf}
    Call un.MultiUser.InstallMode.AllUsers
  ${Else}
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
  StrCpy $INSTDIR $R9
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "-un.Varnock"
  Call un.VarnockWaitForFreeFiles
  !insertmacro VARNOCK_REMOVE_PROGRAM_FILES
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Varnock.lnk"
  ; The program registers itself here when its login window's autostart box is ticked.
  DeleteRegValue HKCU "${RUN_KEY}" "Varnock_AutoStart"
  DeleteRegKey SHCTX "${UNINST_KEY}"
SectionEnd

; Unticked unless the user ticks it; a silent uninstall never removes the settings. APPDATA is
; read from the environment, as the program reads it, whatever the shell context.
Section /o "un.$(VARNOCK_UN_SETTINGS)" SecUnSettings
  ${IfNot} ${Silent}
    ReadEnvStr $0 APPDATA
    ${If} $0 != ""
      RMDir /r "$0\Varnock"
    ${EndIf}
  ${EndIf}
SectionEnd

; Last, after the settings section: the uninstaller itself, and the folder with it.
Section "-un.Remove the uninstaller"
  Call un.VarnockRemoveUninstaller
SectionEnd
