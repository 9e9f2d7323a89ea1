#pragma once
// The records of a finished contract review: the review engine fills them,
// the report, the result window, the plain-text form and the export read them.
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace verdolina::docx {

// One source file of a review.
struct SourceDoc {
    std::int64_t document_id = 0; // the file's `document` row
    QString rel; // relative to the request folder, "/" between components
    QString original; // the file the lawyer chose; `rel` when none is recorded
    QString ext; // lower case, with its dot; empty without one
    QString status; // the document's status, "error" without a row; "pending_ocr" when not recognised
};

// A finished review: the normalised review with real values restored
// (`data`) and as stored with placeholders (`data_anon`).
struct ReviewResult {
    std::int64_t task_id = 0;
    std::int64_t case_id = 0; // the review's hidden service case
    QString title; // "Договор" when none was given
    util::Json data = util::Json::object();
    util::Json data_anon = util::Json::object();
    QString side; // "neutral" when none was given
    QString side_label;
    QString mode; // "standard" when none was given
    std::vector<SourceDoc> sources = {};
    QStringList pending_ocr = {}; // `rel` of every source not recognised
    QStringList warnings = {}; // notices for the result window, in order
    bool truncated = false; // the reply was incomplete
    std::optional<std::int64_t> generation_id = std::nullopt;
    std::optional<QString> created_at = std::nullopt; // UTC, ending in "Z"
    QString folder = {}; // the request folder
};

} // namespace verdolina::docx
