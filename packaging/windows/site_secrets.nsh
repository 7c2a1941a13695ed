; The site's own secrets, chosen on a page of their own: the administrator passphrase (the key of
; config.json's sealing) and the initial password of "tg". They reach the program through a pipe to
; its standard input (varnock.exe --new-site-secrets): never on a command line, which other users
; and logs see, never in a file. The program keeps them with DPAPI for the user who runs it, so
; the page shows only for a per-user installation, run by that user: an installation for all users
; (run elevated, often by another account) leaves each user to choose them in the program's own
; window at its first start. A PC whose user has them already is not asked again.
;
; Included after the program's section; varnock.nsi places the page before the files are copied.

!include nsDialogs.nsh
!include "${__FILEDIR__}/site_secrets_handover.nsh"

Var VarnockSecretsWanted
Var VarnockSecretsField1
Var VarnockSecretsField2
Var VarnockSecretsField3
Var VarnockSecretsField4

Function VarnockSiteSecretsPageShow
  StrCpy $VarnockSecretsWanted 0
  ${If} $MultiUser.InstallMode == "AllUsers"
    Abort
  ${EndIf}
  ReadEnvStr $0 APPDATA
  ${If} ${FileExists} "$0\Varnock\site-secrets"
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(VARNOCK_SECRETS_TITLE)" "$(VARNOCK_SECRETS_SUBTITLE)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 30u "$(VARNOCK_SECRETS_TEXT)"
  Pop $0
  ${NSD_CreateLabel} 0 32u 100% 10u "$(VARNOCK_SECRETS_PASSPHRASE)"
  Pop $0
  ${NSD_CreatePassword} 0 43u 100% 12u ""
  Pop $VarnockSecretsField1
  ${NSD_CreateLabel} 0 58u 100% 10u "$(VARNOCK_SECRETS_PASSPHRASE_AGAIN)"
  Pop $0
  ${NSD_CreatePassword} 0 69u 100% 12u ""
  Pop $VarnockSecretsField2
  ${NSD_CreateLabel} 0 86u 100% 10u "$(VARNOCK_SECRETS_INITIAL)"
  Pop $0
  ${NSD_CreatePassword} 0 97u 100% 12u ""
  Pop $VarnockSecretsField3
  ${NSD_CreateLabel} 0 112u 100% 10u "$(VARNOCK_SECRETS_INITIAL_AGAIN)"
  Pop $0
  ${NSD_CreatePassword} 0 123u 100% 12u ""
  Pop $VarnockSecretsField4
  ${NSD_SetFocus} $VarnockSecretsField1
  nsDialogs::Show
FunctionEnd

; The program checks again (it refuses what could never serve); these are the checks a user can
; act on here.
Function VarnockSiteSecretsPageLeave
  ${NSD_GetText} $VarnockSecretsField1 $1
  ${NSD_GetText} $VarnockSecretsField2 $2
  ${NSD_GetText} $VarnockSecretsField3 $3
  ${NSD_GetText} $VarnockSecretsField4 $4
  StrLen $5 $1
  ${If} $5 < 12
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(VARNOCK_SECRETS_SHORT)"
    Abort
  ${EndIf}
  ${If} $1 S!= $2
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(VARNOCK_SECRETS_PASSPHRASE_DIFFER)"
    Abort
  ${EndIf}
  ${If} $3 == ""
  ${OrIf} $3 S!= $4
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(VARNOCK_SECRETS_INITIAL_DIFFER)"
    Abort
  ${EndIf}
  StrCpy $VarnockSecretsPassphrase $1
  StrCpy $VarnockSecretsInitial $3
  StrCpy $VarnockSecretsWanted 1
  StrCpy $1 ""
  StrCpy $2 ""
  StrCpy $3 ""
  StrCpy $4 ""
FunctionEnd

Section "-VarnockSiteSecrets" SecSiteSecrets
  ${If} $VarnockSecretsWanted == 1
    DetailPrint "$(VARNOCK_SECRETS_STORING)"
    Call VarnockHandOverSecrets
    StrCpy $VarnockSecretsPassphrase ""
    StrCpy $VarnockSecretsInitial ""
    StrCpy $VarnockSecretsWanted 0
    ${If} $0 != 0
      MessageBox MB_OK|MB_ICONEXCLAMATION "$(VARNOCK_SECRETS_NOT_STORED)"
    ${EndIf}
  ${EndIf}
SectionEnd

LangString VARNOCK_SECRETS_TITLE ${LANG_THAI} "รหัสผ่านของเครื่องนี้"
LangString VARNOCK_SECRETS_TITLE ${LANG_ENGLISH} "This PC's passwords"
LangString VARNOCK_SECRETS_SUBTITLE ${LANG_THAI} "ตั้งรหัสผ่านผู้ดูแลและรหัสผ่านเริ่มต้นของ Varnock บนเครื่องนี้"
LangString VARNOCK_SECRETS_SUBTITLE ${LANG_ENGLISH} "Choose Varnock's administrator passphrase and initial password on this PC"
LangString VARNOCK_SECRETS_TEXT ${LANG_THAI} "รหัสผ่านผู้ดูแลเปิดการตั้งค่าผู้ดูแล (Ctrl+Shift+B) และเป็นกุญแจปิดผนึกรหัสผ่านใน config.json: จดเก็บไว้ในที่ปลอดภัย ใช้ซ้ำกับเครื่องอื่นไม่ได้ รหัสผ่านเริ่มต้นใช้เข้าสู่ระบบครั้งแรกในชื่อ tg แล้วต้องเปลี่ยนทันที"
LangString VARNOCK_SECRETS_TEXT ${LANG_ENGLISH} "The administrator passphrase opens the administrator settings (Ctrl+Shift+B) and keys the sealing of config.json: write it down somewhere safe. The initial password logs in as tg the first time, which then chooses a new one."
LangString VARNOCK_SECRETS_PASSPHRASE ${LANG_THAI} "รหัสผ่านผู้ดูแล (อย่างน้อย 12 ตัวอักษร)"
LangString VARNOCK_SECRETS_PASSPHRASE ${LANG_ENGLISH} "Administrator passphrase (at least 12 characters)"
LangString VARNOCK_SECRETS_PASSPHRASE_AGAIN ${LANG_THAI} "รหัสผ่านผู้ดูแล (อีกครั้ง)"
LangString VARNOCK_SECRETS_PASSPHRASE_AGAIN ${LANG_ENGLISH} "Administrator passphrase (again)"
LangString VARNOCK_SECRETS_INITIAL ${LANG_THAI} "รหัสผ่านเริ่มต้นของ tg"
LangString VARNOCK_SECRETS_INITIAL ${LANG_ENGLISH} "Initial password of tg"
LangString VARNOCK_SECRETS_INITIAL_AGAIN ${LANG_THAI} "รหัสผ่านเริ่มต้นของ tg (อีกครั้ง)"
LangString VARNOCK_SECRETS_INITIAL_AGAIN ${LANG_ENGLISH} "Initial password of tg (again)"
LangString VARNOCK_SECRETS_SHORT ${LANG_THAI} "รหัสผ่านผู้ดูแลต้องยาวอย่างน้อย 12 ตัวอักษร"
LangString VARNOCK_SECRETS_SHORT ${LANG_ENGLISH} "The administrator passphrase needs at least 12 characters."
LangString VARNOCK_SECRETS_PASSPHRASE_DIFFER ${LANG_THAI} "รหัสผ่านผู้ดูแลที่ป้อนสองครั้งไม่ตรงกัน"
LangString VARNOCK_SECRETS_PASSPHRASE_DIFFER ${LANG_ENGLISH} "The two administrator passphrases differ."
LangString VARNOCK_SECRETS_INITIAL_DIFFER ${LANG_THAI} "รหัสผ่านเริ่มต้นว่างอยู่ หรือที่ป้อนสองครั้งไม่ตรงกัน"
LangString VARNOCK_SECRETS_INITIAL_DIFFER ${LANG_ENGLISH} "The initial password is empty, or the two differ."
LangString VARNOCK_SECRETS_STORING ${LANG_THAI} "บันทึกรหัสผ่านของเครื่องนี้"
LangString VARNOCK_SECRETS_STORING ${LANG_ENGLISH} "Storing this PC's passwords"
LangString VARNOCK_SECRETS_NOT_STORED ${LANG_THAI} "บันทึกรหัสผ่านของเครื่องนี้ไม่สำเร็จ: Varnock จะถามรหัสผ่านเหล่านี้เองเมื่อเปิดครั้งแรก (หรือตั้งได้ด้วย varnock.exe --new-site-secrets)"
LangString VARNOCK_SECRETS_NOT_STORED ${LANG_ENGLISH} "This PC's passwords could not be stored: Varnock asks for them itself at its first start (or set them with varnock.exe --new-site-secrets)."
