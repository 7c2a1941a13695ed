// The fixed texts of the job editor and the Telegram units dialog.
#pragma once

#include <string_view>

namespace varnock::ui {

// Job editor.
inline constexpr std::string_view JOB_EDITOR_EDIT_TITLE = "Edit Job";
inline constexpr std::string_view JOB_EDITOR_ADD_TITLE = "เพิ่ม";
inline constexpr std::string_view SAVE_JOB_TITLE = "บันทึกงาน";
// Names the two accepted forms, a time of day or * for every minute. Like the next text it
// describes the input syntax, so a change to that syntax has to be repeated in both.
inline constexpr std::string_view NO_TIMES_TEXT =
    "กรุณาเลือก/ระบุเวลาอย่างน้อย 1 รายการ (หรือ * ทุก 1 นาที)";
inline constexpr std::string_view BAD_TIMES_TEXT = "รูปแบบเวลาไม่ถูกต้อง (ใช้ HH:MM หรือ * คั่นด้วยคอมมา)";
inline constexpr std::string_view NO_SQL_SCRIPT_TEXT = "กรุณาใส่ SQL Script";
inline constexpr std::string_view ATTACH_XLSX_LABEL = "แนบไฟล์ Excel ทุกแถว";
inline constexpr std::string_view CHART_LABEL = "กราฟ";

// Telegram units dialog.
inline constexpr std::string_view TELEGRAM_TITLE = "ตั้งค่า Telegram";
inline constexpr std::string_view NO_UNIT_NAME_TEXT = "กรุณากรอก 'หน่วยงาน'";
// The escape is a heavy plus sign. The literal holds several bytes per symbol or Thai letter, so
// size() is not a count of characters.
inline constexpr std::string_view ADD_OR_UPDATE_UNIT_LABEL = "\u2795 เพิ่ม/อัปเดตหน่วยงาน";
// A wastebasket followed by U+FE0F, the selector that asks for the coloured emoji form; the two
// belong together. The first needs the eight-digit \U form because it lies above U+FFFF.
inline constexpr std::string_view DELETE_UNIT_LABEL = "\U0001F5D1\uFE0F ลบหน่วยงาน";
inline constexpr std::string_view STORE_TARGET_LABEL = "เลือกทั้งหมด";
inline constexpr std::string_view UNITS_FRAME_TITLE = "รายการหน่วยงานที่บันทึกแล้ว";
inline constexpr std::string_view CONFIRM_UNIT_TITLE = "ยืนยัน";
inline constexpr std::string_view CONFIRM_DELETE_UNIT_TEXT = "ลบรายการนี้หรือไม่?";
inline constexpr std::string_view SAVE_WARNING_TITLE = "บันทึก";
inline constexpr std::string_view PROXY_LABEL = "proxy";
inline constexpr std::string_view PROXY_PASSWORD_LABEL = "รหัสผ่าน proxy";
// Lists the forms: empty for automatic, the word direct, or an address with host and port, where a
// user name may stand before the host. The adjacent literals are joined as they are, so the space
// ending the first one separates the two parts.
inline constexpr std::string_view BAD_PROXY_TEXT =
    "proxy ไม่ถูกต้อง: เว้นว่าง (อัตโนมัติ), direct หรือ http://host:port "
    "(มีรหัสผ่านให้ใส่ชื่อผู้ใช้ไว้หน้า host เป็น http://user@host:port)";
// The alert section: where a message goes when a report finally fails.
inline constexpr std::string_view ALERT_FRAME_TITLE = "แจ้งเตือนเมื่อรายงานล้มเหลว";
inline constexpr std::string_view ALERT_NONE_LABEL = "ไม่แจ้งเตือน";
inline constexpr std::string_view ALERT_UNIT_LABEL = "หน่วยงาน";
inline constexpr std::string_view ALERT_OWN_LABEL = "ระบุเอง";
// Begins with the words of ALERT_FRAME_TITLE and quotes ALERT_NONE_LABEL; these are typed out
// here, so a new wording there must be copied by hand.
inline constexpr std::string_view ALERT_NO_UNIT_TEXT =
    "แจ้งเตือนเมื่อรายงานล้มเหลว: กรุณาเลือกหน่วยงาน หรือเลือก 'ไม่แจ้งเตือน'";
inline constexpr std::string_view ALERT_NO_OWN_TARGET_TEXT =
    "แจ้งเตือนเมื่อรายงานล้มเหลว: กรุณากรอกทั้ง bot_token และ chat_id หรือเลือกหน่วยงาน";
// Under the proxy fields when the stored setting does not read as one of its forms.
inline constexpr std::string_view STORED_PROXY_NOT_VALID_TEXT =
    "ค่า proxy ที่บันทึกไว้ไม่ถูกต้อง: รหัสผ่านจึงย้ายไปอยู่ในช่องรหัสผ่าน proxy และไม่แสดง "
    "ในช่อง proxy แก้ที่อยู่ให้ถูกต้องแล้วบันทึก";

}  // namespace varnock::ui
