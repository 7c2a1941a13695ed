// The button bar's actions on the document: delete, save, preview and the dialogs' results.
#include <exception>

#include "connectors/query_runner.h"
#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "jobs/xlsx/run_attachment.h"
#include "ui/main_window/chart_window.h"
#include "ui/main_window/messages.h"
#include "ui/main_window/record_text.h"
#include "ui/main_window/varnock_app.h"
#include "ui/tk/message_box.h"
#include "util/text.h"

namespace varnock::ui {

void VarnockApp::_report_failed_save(const config::SaveResult& saved) {
  if (!saved.ok && !saved.message.empty()) logmsg(std::string(SAVE_WARNING_TEXT) + saved.message);
}

void VarnockApp::delete_selected_job() {
  const std::optional<std::size_t> position = _get_selected_index();
  if (!position || *position >= cfg.jobs().size()) return;
  if (!tk::ask_yes_no(root, CONFIRM_TITLE, CONFIRM_DELETE_TEXT)) return;
  const std::string name = member_text(*cfg.jobs()[*position], "name");
  cfg.jobs().erase(cfg.jobs().begin() + static_cast<std::ptrdiff_t>(*position));
  const config::SaveResult saved = config::save_config(cfg);
  _load_jobs_to_tree();
  reschedule_all();
  logmsg(std::string(DELETED_TEXT) + name);
  // The deletion stays in memory either way; the operator must learn that the file still has it.
  _report_failed_save(saved);
}

void VarnockApp::save_all() {
  const config::JobRecord job = _get_selected_job_obj();
  if (has_fields(job)) {
    // As a run's write-back: an unchanged editor leaves the stored text as it is, and a template's
    // leading line breaks (no header line) survive.
    jobs::write_back_editor_text(*job, "message", _text_content(txt_msg),
                                 jobs::EditorTrim::template_text);
    jobs::write_back_editor_text(*job, "sql", _text_content(txt_sql), jobs::EditorTrim::both_ends);
  }
  const config::SaveResult saved = config::save_config(cfg);
  _load_jobs_to_tree();
  logmsg(std::string(SAVED_TEXT));
  _report_failed_save(saved);
}

void VarnockApp::preview_sql_current() {
  const config::JobRecord job = _get_selected_job_obj();
  if (!has_fields(job)) {
    tk::show_info(root, PREVIEW_TITLE, SELECT_JOB_FIRST_TEXT);
    return;
  }
  const std::string sql = util::trim(_text_content(txt_sql));
  if (sql.empty()) {
    tk::show_info(root, PREVIEW_TITLE, NO_SQL_YET_TEXT);
    return;
  }
  (*job)["sql"] = sql;
  try {
    const config::Json no_settings = config::Json::object();
    const auto db = cfg.root().find("db");
    // A job with a chart shows it too, drawn from the same read as a run draws it.
    std::optional<jobs::RunChart> chart;
    if (const chart::ChartKind kind = jobs::chart_kind_of(*job); kind != chart::ChartKind::none) {
      chart.emplace(kind);
    }
    // Runs here on the UI thread: the window waits for the query, as the operator expects.
    const connectors::FetchResult result =
        connectors::fetch_rows(db == cfg.root().end() ? no_settings : *db, sql, jobs::PREVIEW_LIMIT,
                               chart ? chart->sink() : nullptr);
    _show_preview(result.rows);
    logmsg(std::string(PREVIEW_DONE_TEXT) + std::to_string(result.rows.size()) + "/" +
           std::to_string(result.total) + std::string(ROWS_TEXT));
    if (chart) _show_chart(*chart, member_text(*job, "name"));
  } catch (const std::exception& error) {
    logmsg(std::string(PREVIEW_FAILED_TEXT) + error.what());
    tk::show_error(root, SQL_ERROR_TITLE, error.what());
  }
}

void VarnockApp::_show_chart(jobs::RunChart& chart, const std::string& name) {
  chart.draw(name, jobs::bangkok_now(), fonts_folder);
  if (!chart.drawn()) {
    logmsg(std::string(PREVIEW_NO_CHART_TEXT) + chart.failure());
    return;
  }
  chart_window.reset();  // the previous picture goes first
  try {
    chart_window = std::make_unique<ChartWindow>(root, ".", "กราฟ: " + name, chart.png());
  } catch (const std::exception& failure) {
    logmsg(std::string(PREVIEW_NO_CHART_TEXT) + failure.what());
  }
}

std::string VarnockApp::_default_unit() const {
  const auto telegram = cfg.root().find("telegram");
  if (telegram == cfg.root().end()) return {};
  return member_text(*telegram, "unit");
}

void VarnockApp::_on_job_added(config::Json record) {
  const std::string name = member_text(record, "name");
  cfg.jobs().push_back(config::make_record(std::move(record)));
  const config::SaveResult saved = config::save_config(cfg);
  _load_jobs_to_tree();
  reschedule_all();
  logmsg(std::string(ADDED_TEXT) + name);
  _report_failed_save(saved);
}

void VarnockApp::_on_job_edited(std::size_t position, config::Json record) {
  if (position >= cfg.jobs().size()) return;
  const std::string name = member_text(record, "name");
  const std::string message = member_text(record, "message");
  const std::string sql = member_text(record, "sql");
  // A new object: schedule entries and runs of the old record keep the old one.
  cfg.jobs()[position] = config::make_record(std::move(record));
  const config::SaveResult saved = config::save_config(cfg);
  _load_jobs_to_tree();
  reschedule_all();
  logmsg(std::string(EDITED_TEXT) + name);
  _report_failed_save(saved);
  _set_text_content(txt_msg, message);
  _set_text_content(txt_sql, sql);
}

void VarnockApp::_on_telegram_target_saved(config::Json target) {
  cfg.root()["telegram"] = std::move(target);
  config::save_config(cfg);
  logmsg(std::string(TELEGRAM_SAVED_TEXT));
  _load_jobs_to_tree();
}

}  // namespace varnock::ui
