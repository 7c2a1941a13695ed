; Replacing or removing the program folder while something holds it. Included by varnock.nsi after
; its pages, languages and FILELIST.
;
; A running Varnock is asked to end cleanly first (`varnock.exe --close-for-setup`: it finishes or
; cuts short its sends, writes its log and configuration and exits), and started again afterwards
; for the user it ran for. Then every program file must be free: Windows keeps a file that another
; program holds (an antivirus or backup tool, an open DLL) from being replaced, and replacing the
; others alone would leave a mix of two versions. The setup waits for such a file, then gives up
; before it changes anything.
;
; Exit codes (README, "Install on Windows"): 0 done; 1 cancelled by the user; 2 Varnock still runs;
; 3 another program holds a program file; 5 the uninstaller needs administrator rights.

!define VARNOCK_EXIT_CANCELLED 1
!define VARNOCK_EXIT_RUNNING 2
!define VARNOCK_EXIT_HELD 3
; How long a file held by another program is waited for before the setup gives up. A running
; Varnock's own wait for its sends is longer (`--close-for-setup` waits for it).
!define VARNOCK_HELD_WAIT_SECONDS 30
; `varnock.exe --close-for-setup`'s answers (shell/setup_close.h).
!define VARNOCK_CLOSE_ENDED 10

; Windows refuses this open while any other program has the file open, or has it loaded as a
; program or DLL: write and delete access, sharing nothing. $0 becomes NAME when it is held.
!macro VARNOCK_CHECK_HELD NAME
  ${If} $0 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${NAME}"
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\${NAME}", i 0x40010000, i 0, p 0, i 3, i 0x80, p 0) p.r1'
    ${If} $1 == -1
      StrCpy $0 "${NAME}"
    ${Else}
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
  ${EndIf}
!macroend

; Waits until no program file is held, then returns; gives up after VARNOCK_HELD_WAIT_SECONDS with
; the exit code for what holds it (a silent run at once; otherwise when the user does not retry).
!macro VARNOCK_WAIT_FOR_FREE_FILES un
Function ${un}VarnockWaitForFreeFiles
  Push $0
  Push $1
  Push $2
  Push $3
  System::Call 'kernel32::GetTickCount() i.r2'
  StrCpy $3 0
  varnock_look_again:
    StrCpy $0 ""
    !insertmacro VARNOCK_FIND_HELD_PROGRAM_FILE
    !if "${un}" == ""
      !insertmacro VARNOCK_CHECK_HELD "Uninstall.exe"
    !endif
    ${If} $0 != ""
      ; Milliseconds since the wait began (GetTickCount wraps only after 49 days).
      System::Call 'kernel32::GetTickCount() i.r1'
      IntOp $1 $1 - $2
      ${If} $1 < ${VARNOCK_HELD_WAIT_SECONDS}000
        ${If} $3 == 0
          DetailPrint "$(VARNOCK_WAITING_FOR_FILE) $INSTDIR\$0"
          StrCpy $3 1
        ${EndIf}
        Sleep 1000
        Goto varnock_look_again
      ${EndIf}
      ${If} $0 == "varnock.exe"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(VARNOCK_RUNNING)" /SD IDCANCEL \
          IDRETRY varnock_retry
        SetErrorLevel ${VARNOCK_EXIT_RUNNING}
        Abort "$(VARNOCK_RUNNING_GAVE_UP)"
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(VARNOCK_HELD) $INSTDIR\$0" /SD IDCANCEL \
        IDRETRY varnock_retry
      SetErrorLevel ${VARNOCK_EXIT_HELD}
      Abort "$(VARNOCK_HELD_GAVE_UP) $INSTDIR\$0"
    varnock_retry:
      System::Call 'kernel32::GetTickCount() i.r2'
      Goto varnock_look_again
    ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro VARNOCK_WAIT_FOR_FREE_FILES ""
!insertmacro VARNOCK_WAIT_FOR_FREE_FILES "un."

Var VarnockWasRunning

; A Varnock that runs from this folder (its executable in use) is asked to end; a setup with pages
; asks the user first. $VarnockWasRunning becomes 1 when it ran and has ended.
Function VarnockCloseRunning
  StrCpy $VarnockWasRunning 0
  Push $0
  Push $1
  StrCpy $0 ""
  !insertmacro VARNOCK_CHECK_HELD "varnock.exe"
  ${If} $0 != ""
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$(VARNOCK_CLOSE_QUESTION)" /SD IDOK IDOK varnock_close
    SetErrorLevel ${VARNOCK_EXIT_CANCELLED}
    Abort "$(VARNOCK_CLOSE_DECLINED)"
  varnock_close:
    DetailPrint "$(VARNOCK_CLOSING)"
    ExecWait '"$INSTDIR\varnock.exe" --close-for-setup' $1
    ${If} $1 == ${VARNOCK_CLOSE_ENDED}
      StrCpy $VarnockWasRunning 1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Starts the program again when the setup ended it. Only a per-user installation does: its setup
; runs as that user. An all-users setup runs elevated, and would start it with administrator
; rights and settings; the program starts again at the user's next login (autostart) or from the
; Start menu.
Function VarnockStartAgain
  ${If} $VarnockWasRunning == 1
  ${AndIf} $MultiUser.InstallMode == "CurrentUser"
    Exec '"$INSTDIR\varnock.exe"'
  ${EndIf}
FunctionEnd

; Run in place (`Uninstall.exe /S _?=FOLDER`, so that its exit code reaches the caller), the
; uninstaller cannot remove itself: it holds its own file open. A copy of it in TEMP does, once it
; has ended: un.VarnockFinishRemoval in that copy's un.onInit.
!define VARNOCK_FINISH_SWITCH "/VarnockRemoveUninstaller"
Function un.VarnockRemoveUninstaller
  ${If} $EXEDIR != $INSTDIR
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Return
  ${EndIf}
  Push $0
  GetTempFileName $0
  CopyFiles /SILENT "$EXEPATH" $0
  Exec '"$0" /S ${VARNOCK_FINISH_SWITCH} _?=$INSTDIR'
  Pop $0
FunctionEnd

; In the copy: waits (up to 30 s) for the uninstaller that started it to end, deletes it and the
; then empty folder, and quits.
Function un.VarnockFinishRemoval
  ClearErrors
  ${GetOptions} $CMDLINE "${VARNOCK_FINISH_SWITCH}" $0
  ${If} ${Errors}
    Return
  ${EndIf}
  ${For} $0 1 60
    Delete "$INSTDIR\Uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 500
  ${Next}
  RMDir "$INSTDIR"
  ; This copy cannot delete itself: Windows does at the next restart where it may.
  Delete /REBOOTOK "$EXEPATH"
  SetErrorLevel 0
  Quit
FunctionEnd
