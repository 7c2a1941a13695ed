; The installer's own texts, Thai and English.

LangString VARNOCK_UN_COMPONENTS_TOP ${LANG_THAI} "โปรแกรม Varnock จะถูกลบออก การตั้งค่าและบันทึก (โฟลเดอร์ %APPDATA%\Varnock: งาน ผู้ใช้ การเชื่อมต่อฐานข้อมูล และ log) จะเก็บไว้ เว้นแต่เลือกช่องด้านล่าง"
LangString VARNOCK_UN_COMPONENTS_TOP ${LANG_ENGLISH} "Varnock's program files are removed. Its settings and logs (the folder %APPDATA%\Varnock: jobs, users, the database connection and logs) are kept unless you tick the box below."
LangString VARNOCK_UN_SETTINGS ${LANG_THAI} "ลบการตั้งค่าและบันทึกด้วย"
LangString VARNOCK_UN_SETTINGS ${LANG_ENGLISH} "Also remove the settings and logs"

; Message boxes with Retry and Cancel; the texts after a box say what happened, since the page
; they appear on has neither button.
LangString VARNOCK_RUNNING ${LANG_THAI} "Varnock กำลังทำงานอยู่ ปิดโปรแกรม Varnock ทุกหน้าต่างแล้วกด ลองใหม่ หรือกด ยกเลิก เพื่อหยุดโดยไม่เปลี่ยนอะไร"
LangString VARNOCK_RUNNING ${LANG_ENGLISH} "Varnock is running. Close every Varnock window, then press Retry, or press Cancel to stop without changing anything."
LangString VARNOCK_RUNNING_GAVE_UP ${LANG_THAI} "หยุดแล้ว ไม่มีอะไรถูกเปลี่ยน: Varnock ยังทำงานอยู่ ปิดโปรแกรม Varnock แล้วเปิดโปรแกรมนี้อีกครั้ง"
LangString VARNOCK_RUNNING_GAVE_UP ${LANG_ENGLISH} "Stopped without changing anything: Varnock is still running. Close Varnock, then run this program again."
LangString VARNOCK_HELD ${LANG_THAI} "โปรแกรมอื่น (เช่น โปรแกรมป้องกันไวรัสหรือสำรองข้อมูล) กำลังใช้ไฟล์นี้อยู่ จึงเปลี่ยนไม่ได้ รอสักครู่แล้วกด ลองใหม่ หรือกด ยกเลิก เพื่อหยุดโดยไม่เปลี่ยนอะไร:$\n$\n"
LangString VARNOCK_HELD ${LANG_ENGLISH} "Another program (an antivirus or backup tool, for example) is using this file, so it cannot be replaced. Wait a moment and press Retry, or press Cancel to stop without changing anything:$\n$\n"
LangString VARNOCK_HELD_GAVE_UP ${LANG_THAI} "หยุดแล้ว ไม่มีอะไรถูกเปลี่ยน: โปรแกรมอื่นใช้ไฟล์นี้อยู่ ลองอีกครั้งเมื่อโปรแกรมนั้นเลิกใช้ หรือหลังเริ่มเครื่องใหม่:"
LangString VARNOCK_HELD_GAVE_UP ${LANG_ENGLISH} "Stopped without changing anything: another program is using this file. Try again once it lets go, or after a restart:"
LangString VARNOCK_WAITING_FOR_FILE ${LANG_THAI} "รอให้โปรแกรมอื่นเลิกใช้ไฟล์"
LangString VARNOCK_WAITING_FOR_FILE ${LANG_ENGLISH} "Waiting for another program to let go of"

; Updating over a running Varnock: an OK/Cancel box.
LangString VARNOCK_CLOSE_QUESTION ${LANG_THAI} "Varnock กำลังทำงานอยู่ ตัวติดตั้งจะขอให้โปรแกรมปิดก่อนแล้วจึงติดตั้ง (รายงานที่กำลังส่งจะส่งให้เสร็จก่อน ไม่เกิน 2 นาที)$\n$\nกด ตกลง เพื่อทำต่อ หรือกด ยกเลิก เพื่อหยุดโดยไม่เปลี่ยนอะไร"
LangString VARNOCK_CLOSE_QUESTION ${LANG_ENGLISH} "Varnock is running. Setup will ask it to close first, then install (reports being sent are finished first, for up to 2 minutes).$\n$\nPress OK to go on, or Cancel to stop without changing anything."
LangString VARNOCK_CLOSE_DECLINED ${LANG_THAI} "หยุดแล้ว ไม่มีอะไรถูกเปลี่ยน: Varnock ยังทำงานต่อ"
LangString VARNOCK_CLOSE_DECLINED ${LANG_ENGLISH} "Stopped without changing anything: Varnock keeps running."
LangString VARNOCK_CLOSING ${LANG_THAI} "ขอให้ Varnock ปิดโปรแกรม รอรายงานที่กำลังส่ง..."
LangString VARNOCK_CLOSING ${LANG_ENGLISH} "Asking Varnock to close, waiting for reports being sent..."
