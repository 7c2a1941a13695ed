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
inline constexpr std::string_view SQL_ERROR_TITLE = "SQL Error";
inline constexpr std::string_view THEME_CHANGED_TEXT = "เปลี่ยนธีมเป็น ";

}  // namespace varnock::ui
