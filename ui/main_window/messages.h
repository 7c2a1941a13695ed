// The main window's fixed texts.
#pragma once

#include <string_view>

namespace varnock::ui {

inline constexpr std::string_view CONFIRM_TITLE = "ยืนยัน";
inline constexpr std::string_view CONFIRM_DELETE_TEXT = "ลบงานนี้หรือไม่?";
inline constexpr std::string_view DELETED_TEXT = "ลบงาน: ";
inline constexpr std::string_view ADDED_TEXT = "เพิ่มงาน: ";
inline constexpr std::string_view EDITED_TEXT = "Edit Job: ";
inline constexpr std::string_view EDIT_TITLE = "Edit Job";
inline constexpr std::string_view TELEGRAM_SAVED_TEXT = "บันทึก Telegram settings แล้ว";
// Ends with a blank, as the operators know it.
inline constexpr std::string_view SAVED_TEXT = "บันทึกไฟล์ config แล้ว ";
inline constexpr std::string_view SAVE_WARNING_TEXT = "คำเตือน: ";
inline constexpr std::string_view PREVIEW_TITLE = "Preview";
inline constexpr std::string_view SELECT_JOB_FIRST_TEXT = "กรุณาเลือกงานก่อน";
inline constexpr std::string_view NO_SQL_YET_TEXT = "ยังไม่ได้ใส่ SQL";
inline constexpr std::string_view PREVIEW_DONE_TEXT = "พรีวิว ";  // + "{shown}/{total} แถว"
inline constexpr std::string_view ROWS_TEXT = " แถว";
inline constexpr std::string_view PREVIEW_FAILED_TEXT = "พรีวิวผิดพลาด: ";
// The preview of a job with a chart that cannot be drawn: + the reason.
inline constexpr std::string_view PREVIEW_NO_CHART_TEXT = "พรีวิวกราฟไม่ได้: ";
inline constexpr std::string_view SQL_ERROR_TITLE = "SQL Error";
inline constexpr std::string_view THEME_CHANGED_TEXT = "เปลี่ยนธีมเป็น ";

// Closing while reports are being sent: "yes" waits, "no" stops, "cancel" keeps the window.
inline constexpr std::string_view CLOSE_TITLE = "ปิดโปรแกรม";
// "กำลังส่งรายงานอยู่ {n} งาน" + "...(ไม่เกิน {minutes} นาที)" + the rest of the choices.
inline constexpr std::string_view CLOSE_SENDING_TEXT = "กำลังส่งรายงานอยู่ ";
inline constexpr std::string_view CLOSE_WAIT_CHOICE_TEXT = " งาน\n\nใช่ = รอให้ส่งเสร็จแล้วปิด (ไม่เกิน ";
inline constexpr std::string_view CLOSE_OTHER_CHOICES_TEXT =
    " นาที)\nไม่ใช่ = หยุดส่งและปิดทันที รายงานที่ยังส่งไม่ครบจะไม่ถูกส่งต่อ\n"
    "ยกเลิก = ไม่ปิดโปรแกรม";
// "รอรายงานที่กำลังส่ง {n} งาน ให้ส่งเสร็จก่อนปิดโปรแกรม"
inline constexpr std::string_view CLOSE_WAITING_TEXT = "รอรายงานที่กำลังส่ง ";
inline constexpr std::string_view CLOSE_WAITING_END_TEXT = " งาน ให้ส่งเสร็จก่อนปิดโปรแกรม";
inline constexpr std::string_view CLOSE_WAIT_OVER_TEXT =
    "รอครบเวลาแล้ว แต่รายงานยังส่งไม่เสร็จ: หยุดส่งและปิดโปรแกรม";
// A setup asked the program to end (an update): logged before the close.
inline constexpr std::string_view CLOSE_FOR_SETUP_TEXT =
    "โปรแกรมปิด: ตัวติดตั้ง Varnock ขอให้ปิดเพื่อติดตั้งรุ่นใหม่ (รายงานที่กำลังส่งจะส่งให้เสร็จก่อน)";
inline constexpr std::string_view CLOSE_WAIT_CANCELLED_TEXT = "ยกเลิกการปิดโปรแกรม: ทำงานต่อตามปกติ";

}  // namespace varnock::ui
