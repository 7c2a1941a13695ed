; The installer's own texts, Thai and English.

LangString VARNOCK_UN_COMPONENTS_TOP ${LANG_THAI} "โปรแกรม Varnock จะถูกลบออก การตั้งค่าและบันทึก (โฟลเดอร์ %APPDATA%\Varnock: งาน ผู้ใช้ การเชื่อมต่อฐานข้อมูล และ log) จะเก็บไว้ เว้นแต่เลือกช่องด้านล่าง"
LangString VARNOCK_UN_COMPONENTS_TOP ${LANG_ENGLISH} "Varnock's program files are removed. Its settings and logs (the folder %APPDATA%\Varnock: jobs, users, the database connection and logs) are kept unless you tick the box below."
LangString VARNOCK_UN_SETTINGS ${LANG_THAI} "ลบการตั้งค่าและบันทึกด้วย"
LangString VARNOCK_UN_SETTINGS ${LANG_ENGLISH} "Also remove the settings and logs"

LangString VARNOCK_RUNNING ${LANG_THAI} "Varnock กำลังทำงานอยู่ ปิดโปรแกรม Varnock ทุกหน้าต่างแล้วกด ลองใหม่"
LangString VARNOCK_RUNNING ${LANG_ENGLISH} "Varnock is running. Close every Varnock window, then press Retry."
