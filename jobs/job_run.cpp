/*
 * Takes a job run from its start to its log line. _run_job marks the job as running and queues a
 * closure; on the worker, run_job_steps gets a snapshot from the host, and run_on_snapshot
 * queries, renders, picks the target and sends, working from that copy and not from the live
 * record. Outcome gathers name, token, counts and progress on the way and outlives a throw, so the
 * handlers can still redact and report. The line goes to the log first, then the record to the
 * host.
 */
#include "jobs/job_run.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "connectors/errors.h"
#include "connectors/query_runner.h"
#include "connectors/telegram.h"
#include "jobs/job_record.h"
#include "jobs/job_run_target.h"
#include "jobs/job_run_values.h"
#include "jobs/keep_awake.h"
#include "jobs/render_message.h"
#include "jobs/run_chart/run_chart.h"
#include "jobs/run_chart/sink_pair.h"
#include "jobs/xlsx/run_attachment.h"

namespace varnock::jobs {
namespace {

constexpr std::string_view UNKNOWN_FAILURE_TEXT = "ข้อผิดพลาดที่ไม่รู้จัก";
constexpr std::string_view NO_THREAD_TEXT = "เริ่มงานไม่ได้ เพราะระบบสร้างเธรดใหม่ไม่ได้: ";
constexpr std::string_view REDACTED_TOKEN = "***";

std::string job_line(std::string_view name, std::string_view text) {
  return "[" + std::string(name) + "] " + std::string(text);
}

std::string failure_line(std::string_view name, std::string_view error) {
  return job_line(name, std::string(FAILED_TEXT) + std::string(error));
}

// Defence in depth: no failure text may carry the bot token, whoever wrote it.
std::string redacted(std::string text, std::string_view token) {
  // An empty token would match at every position, and the loop would insert stars without end.
  if (token.empty()) return text;
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    text.replace(at, token.size(), REDACTED_TOKEN);
    // Goes on behind the inserted stars, so that a token found inside them cannot loop forever.
    at += REDACTED_TOKEN.size();
  }
  return text;
}

std::string counts_text(std::size_t shown, std::uint64_t total) {
  return std::to_string(shown) + "/" + std::to_string(total) + " แถว";
}

AttachmentSettings attachment_settings(const RunSnapshot& snapshot) {
  AttachmentSettings settings;
  settings.folder = snapshot.work_folder;
  if (snapshot.xlsx_sheet_rows != 0) settings.sheet_rows = snapshot.xlsx_sheet_rows;
  if (snapshot.xlsx_max_bytes != 0) settings.max_bytes = snapshot.xlsx_max_bytes;
  settings.free_space = snapshot.xlsx_free_space;
  return settings;
}

// Pass it by reference: progress points into the object itself unless a live run is given, so a
// copy would still point at the first one's counters.
struct Outcome {
  std::string name;
  std::string bot_token;  // known once resolved, for redaction
  RunRecord record;
  connectors::DeliveryProgress own_progress;
  // The live run's, when the run is counted, so that a closing program can say how far it got.
  connectors::DeliveryProgress* progress = &own_progress;
  LiveRun* live = nullptr;

  // Ends the record with `outcome` and hands back the final line.
  std::string ends(RunOutcome outcome, std::string line) {
    record.outcome = outcome;
    return line;
  }
  // The record keeps the bare text, while the line adds the name and FAILED_TEXT. Both are kept,
  // so a caller redacts the text before handing it in.
  std::string fails(std::string failure) {
    record.failure = failure;
    return ends(RunOutcome::failed, failure_line(name, failure));
  }
};

// Steps 2 to 11 on the snapshot; returns the final line, throws on any failure.
std::string run_on_snapshot(RunHost& host, const RunSnapshot& snapshot, Outcome& outcome) {
  const config::Json& record = snapshot.job;
  const auto sql = record.find("sql");
  // Only an absent or null member stops here; an empty text still goes to fetch_rows.
  if (sql == record.end() || sql->is_null()) throw std::runtime_error(std::string(NO_SQL_TEXT));

  // The query runs once: its rows go to the attachment's spool as they are read, and the workbook
  // is written from it after the connection is closed.
  std::optional<RunAttachment> attachment;
  if (member_is_set(record, "attach_xlsx")) {
    attachment.emplace(attachment_settings(snapshot), outcome.name);
  }
  // The chart keeps its own compact copy of the rows it draws, from the same read.
  std::optional<RunChart> chart;
  if (const chart::ChartKind kind = chart_kind_of(record); kind != chart::ChartKind::none) {
    chart.emplace(kind);
  }
  // Null stands for a part this run does not have. Attachment and chart must exist before the
  // query, as the rows reach them while it reads.
  SinkPair sinks(attachment ? attachment->sink() : nullptr, chart ? chart->sink() : nullptr);
  connectors::FetchResult result =
      connectors::fetch_rows(snapshot.db, member_text(record, "sql"), PREVIEW_LIMIT, sinks.sink());
  outcome.record.rows_shown = result.rows.size();
  outcome.record.rows_total = result.total;
  if (outcome.live != nullptr) {
    std::lock_guard lock(outcome.live->mutex);
    outcome.live->record.rows_shown = outcome.record.rows_shown;
    outcome.live->record.rows_total = outcome.record.rows_total;
  }
  host.show_preview(result.rows);

  // An absent flag is on, so a record without the key skips an empty result; with false the run
  // goes on to render a message from no rows. The preview was shown either way.
  if (result.total == 0 && flag_is_on(record, "skip_when_empty")) {
    return outcome.ends(RunOutcome::skipped, job_line(outcome.name, SKIPPED_TEXT));
  }
  const auto rendered = _render_message(member_text(record, "message"), result.rows);
  if (!rendered) {
    return outcome.ends(RunOutcome::nothing_to_send, job_line(outcome.name, NOTHING_TO_SEND_TEXT));
  }
  const std::string text = replace_escaped_newlines(*rendered);
  if (text.empty()) {
    return outcome.ends(RunOutcome::nothing_to_send, job_line(outcome.name, NOTHING_TO_SEND_TEXT));
  }

  const DeliveryTarget target =
      resolve_delivery_target(record, snapshot.telegram_list, snapshot.telegram);
  // Kept before anything is sent, so that the handlers in run_job_steps can redact the token from
  // an error thrown further down.
  outcome.bot_token = target.bot_token;
  // Checked before the chart is drawn and the workbook finished, so a run without a target does
  // not spend that work.
  if (target.bot_token.empty() || target.chat_id.empty()) {
    outcome.record.failure = std::string(NO_TARGET_TEXT);
    return outcome.ends(RunOutcome::no_target, std::string(NO_TARGET_TEXT));
  }

  const std::string api_url =
      snapshot.telegram_api_url.value_or(std::string(connectors::DEFAULT_TELEGRAM_API_URL));
  const std::string counts = counts_text(result.rows.size(), result.total);
  const WallTime now = bangkok_now();
  std::optional<connectors::OutgoingDocument> photo;
  if (chart) {
    chart->draw(outcome.name, now, snapshot.fonts_folder, snapshot.chart_drawer);
    // A chart that was not drawn does not end the run: the text goes without it and the line gives
    // the reason.
    if (chart->drawn()) photo = chart->photo(outcome.name);
  }
  // What the line says of the chart: sent, or why not, and the columns it left out.
  const std::string chart_sent = photo ? " + กราฟ" : "";
  std::string chart_notes;
  if (chart && !photo) chart_notes = ", ไม่ได้ส่งกราฟ: " + chart->failure();
  if (chart) chart_notes += chart->skipped_text();

  if (attachment) {
    // The workbook is given its chart even when the picture was not drawn, as the test is on chart
    // and not on photo.
    const std::optional<WorkbookChart> same_chart =
        chart ? std::optional(chart->workbook_chart()) : std::nullopt;
    attachment->finish(same_chart ? &*same_chart : nullptr);
  }
  std::optional<connectors::OutgoingDocument> document;
  if (attachment && attachment->failure().empty() && !attachment->too_large()) {
    document = attachment->document(outcome.name, now);
  }
  // These two errors are handled here because their lines need the counts and the unit. Others go
  // up to run_job_steps, whose typed handlers also set can_clear. The document's line includes
  // chart_sent, the photo's does not.
  try {
    connectors::send_telegram(target.bot_token, target.chat_id, text, api_url,
                              snapshot.telegram_proxy, document ? &*document : nullptr,
                              outcome.progress, photo ? &*photo : nullptr);
  } catch (const connectors::PhotoError& failure) {
    return outcome.fails(
        redacted(chart_not_sent_text(counts, target.unit, failure.what(), document.has_value()),
                 outcome.bot_token));
  } catch (const connectors::DocumentError& failure) {
    return outcome.fails(redacted(
        xlsx_not_sent_text(counts + chart_sent, target.unit, failure.what()), outcome.bot_token));
  }
  if (!attachment) {
    return outcome.ends(RunOutcome::sent,
                        job_line(outcome.name, "ส่งแล้ว (" + counts + chart_sent + chart_notes +
                                                   ") → " + target.unit));
  }
  // The text has gone out by now, yet a workbook that could not be made ends the run as failed,
  // while one that is too large (below) still counts as sent, with a note.
  if (!attachment->failure().empty()) {
    return outcome.fails(
        redacted(xlsx_not_made_text(counts + chart_sent, target.unit, attachment->failure()),
                 outcome.bot_token));
  }
  if (attachment->too_large()) {
    const std::string why =
        attachment->over_limit()
            ? xlsx_stopped_text(attachment->rows(), result.total, attachment->max_bytes())
            : xlsx_too_large_text(attachment->size(), attachment->max_bytes());
    return outcome.ends(RunOutcome::sent,
                        job_line(outcome.name, "ส่งแล้ว (" + counts + chart_sent + ", " + why +
                                                   chart_notes + ") → " + target.unit));
  }
  // For 1500 rows with a preview of 200 and no chart this reads "ส่งแล้ว (200/1500 แถว + ไฟล์ 1500
  // แถว) → " and the unit.
  return outcome.ends(RunOutcome::sent,
                      job_line(outcome.name, "ส่งแล้ว (" + counts + chart_sent + " + ไฟล์ " +
                                                 std::to_string(attachment->rows()) + " แถว" +
                                                 chart_notes + ") → " + target.unit));
}

}  // namespace

std::string replace_escaped_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound keeps a lone backslash at the end as it is. The pair itself has no escape: two
    // backslashes and an n give one backslash and an LF.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void run_job_steps(RunHost& host, const config::JobRecord& job, const RunStart& start,
                   LiveRun* live) {
  Outcome outcome;
  outcome.record.cause = start.cause;
  outcome.record.fire_time = start.fire_time;
  outcome.record.attempt = start.attempt;
  outcome.record.started = std::chrono::system_clock::now();
  if (live != nullptr) {
    outcome.live = live;
    outcome.progress = &live->progress;
  }
  std::string line;
  try {
    // Inside the try, so a snapshot that throws still gets its line, with an empty name: "[] " and
    // the failure.
    std::optional<RunSnapshot> snapshot = host.snapshot(job);
    if (!snapshot) return;  // the UI is gone: the run is abandoned
    outcome.name = member_text(snapshot->job, "name");
    outcome.record.job = outcome.name;
    if (live != nullptr) {
      std::lock_guard lock(live->mutex);
      live->record = outcome.record;
      live->started = true;
    }
    line = run_on_snapshot(host, *snapshot, outcome);
  } catch (const connectors::DbError& e) {
    line = outcome.fails(redacted(e.what(), outcome.bot_token));
    outcome.record.can_clear = connectors::db_failure_can_clear(e);
  } catch (const connectors::TelegramError& e) {
    line = outcome.fails(redacted(e.what(), outcome.bot_token));
    // Once a message is out, a second try would send it again: with 1 of 3 sent, can_clear is
    // false whatever the failure.
    outcome.record.can_clear =
        e.failure() != connectors::DeliveryFailure::other && outcome.progress->chunks_sent == 0;
  } catch (const std::exception& e) {
    line = outcome.fails(redacted(e.what(), outcome.bot_token));
  } catch (...) {
    line = outcome.fails(std::string(UNKNOWN_FAILURE_TEXT));
  }
  RunRecord& record = outcome.record;
  record.job = outcome.name;
  record.ended = std::chrono::system_clock::now();
  record.messages_total = outcome.progress->chunks;
  record.messages_sent = outcome.progress->chunks_sent;
  record.file_sent = outcome.progress->document_sent;
  record.chart_sent = outcome.progress->photo_sent;
  record.line = line;
  host.logmsg(std::move(line));
  host.run_ended(job, std::move(record));
}

void _run_job(std::shared_ptr<RunHost> host, config::JobRecord job, RunStart start) {
  if (!host) return;
  // Counted from now, while it waits for a worker too, until its line is written.
  auto mark = std::make_shared<RunningJobs::Mark>(host->running_jobs().enter(job));
  try {
    host->run_queue().submit([host, job = std::move(job), start, mark]() mutable {
      const KeepAwake awake;  // until the run ends, however it ends
      run_job_steps(*host, job, start, &mark->live());
      // Dropped by hand, so that the job stops counting once its line is written and not when the
      // queue lets go of the closure.
      mark.reset();
    });
  } catch (const std::exception& e) {
    // The record's name cannot be read off the UI thread, so this rare line goes without it.
    host->logmsg(failure_line("", std::string(NO_THREAD_TEXT) + e.what()));
  }
}

bool run_selected_job_now(const config::JobRecord& selected, const RunningJobs& running,
                          const std::function<void(const config::JobRecord&)>& run_job,
                          const std::function<void(std::string)>& logmsg) {
  // A missing, non-object or empty record is passed over without a log line.
  if (!selected || !selected->is_object() || selected->empty()) return false;
  if (running.contains(selected)) {
    logmsg(job_line(member_text(*selected, "name"), ALREADY_RUNNING_TEXT));
    return false;
  }
  // With _run_job behind run_job, the mark is entered before this returns, so a second press finds
  // the job running.
  run_job(selected);
  return true;
}

}  // namespace varnock::jobs
