; Hands the site's secrets to the installed program through a pipe to its standard input.
; Needs LogicLib and the System plugin only, so a small check installer can include it too.

Var VarnockSecretsPassphrase
Var VarnockSecretsInitial

; Runs "$INSTDIR\varnock.exe --new-site-secrets" with a pipe as its standard input, writes the two
; lines in UTF-8 and waits for it. $0: its exit code, or -1 when it could not be started.
; Pointer-size arithmetic (IntPtrOp) places the fields of STARTUPINFOW for 64-bit Windows.
Function VarnockHandOverSecrets
  StrCpy $0 -1
  System::Call 'kernel32::CreatePipe(*p .r1, *p .r2, p 0, i 0) i .r3'
  ${If} $3 == 0
    Return
  ${EndIf}
  ; Only the read end goes to the child.
  System::Call 'kernel32::SetHandleInformation(p r1, i 1, i 1)'
  System::Alloc 104
  Pop $4
  System::Call '*$4(i 104)'
  IntPtrOp $5 $4 + 60
  System::Call '*$5(i 0x100)'
  IntPtrOp $5 $4 + 80
  System::Call '*$5(p r1, p 0, p 0)'
  System::Alloc 24
  Pop $6
  StrCpy $7 '"$INSTDIR\varnock.exe" --new-site-secrets'
  System::Call 'kernel32::CreateProcessW(p 0, w r7, p 0, p 0, i 1, i 0x08000000, p 0, p 0, p r4, p r6) i .r3'
  System::Call 'kernel32::CloseHandle(p r1)'
  ${If} $3 != 0
    System::Call '*$6(p .r8, p .r9)'
    System::Call 'kernel32::CloseHandle(p r9)'
    ; The two lines, UTF-8, through a buffer that is cleared before it is freed.
    StrCpy $7 "$VarnockSecretsPassphrase$\n$VarnockSecretsInitial$\n"
    System::Alloc 8192
    Pop $5
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r7, i -1, p r5, i 8192, p 0, p 0) i .r3'
    StrCpy $7 ""
    ${If} $3 > 1
      IntOp $3 $3 - 1
      System::Call 'kernel32::WriteFile(p r2, p r5, i r3, *i .r9, p 0)'
    ${EndIf}
    System::Call 'kernel32::RtlZeroMemory(p r5, p 8192)'
    System::Free $5
    System::Call 'kernel32::CloseHandle(p r2)'
    System::Call 'kernel32::WaitForSingleObject(p r8, i -1)'
    System::Call 'kernel32::GetExitCodeProcess(p r8, *i .r0)'
    System::Call 'kernel32::CloseHandle(p r8)'
  ${Else}
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  System::Free $4
  System::Free $6
FunctionEnd
