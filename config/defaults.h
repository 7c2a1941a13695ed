// The default document and the normaliser that brings any document into shape.
#pragma once

#include "config/document.h"

namespace varnock::config {

// The document of a new installation: "db", "telegram", "telegram_list", "jobs", "users" (the
// initial account "tg" alone, with the initial password in use).
Json DEFAULT_CFG();

// A user entry of a built-in account.
Json initial_account();   // "tg" with the initial password
Json fallback_account();  // "admin" with the fallback password

// Empty in the sense of the telegram chat id rules: absent (nullptr), null, false, the number 0,
// empty text, an empty array or an empty object. The text "0" is not empty.
bool is_empty_value(const Json* value);

// Brings a document into shape in place and returns it, so every holder sees the change.
//
// A value that is not an object is replaced in place by a fully defaulted document: a Document is
// owned by exactly one caller, so there is no other holder that would keep the old value.
// "db" or "telegram" present but not an object is replaced in its place by an object, which is
// then filled like an absent one; a "jobs" that is not an array is replaced in its place by an
// empty array (a job added to the document would otherwise never reach the file). Nothing else of
// the document is given up for them.
//
// `dropped_values` (optional) is set to true when shaping discarded something the document held:
// a top-level value that was not an object, a "db" or "telegram" that was not an object, a "jobs",
// "users" or "telegram_list" that was not an array, unit entries that were not objects or members
// of unit entries other than their three.
Document& _ensure_cfg_shape(Document& cfg, bool* dropped_values = nullptr);

// The same for a document held as one JSON value (job records inline).
Json& _ensure_cfg_shape(Json& cfg, bool* dropped_values = nullptr);

}  // namespace varnock::config
