/*
 * Holds the SQL that builds the database and carries older ones forward, as one ordered array
 * whose size is the schema version. The three named scripts stand first only because the array
 * refers to them; they run last, as versions 8 to 10, and need the tables of script 1. Within the
 * dialogs script the order matters: the new table is empty, the INSERT adds one dialog per case,
 * and only then can the UPDATE look a dialog up by case and find a single match. A case without
 * user messages gets an empty title.
 */
#pragma once
// The stored format of the local database: the ordered migration scripts.
//
// Migration n (counting from 1) is MIGRATIONS[n - 1] and moves
// PRAGMA user_version from n - 1 to n; Database::migrate runs each one in a
// transaction together with the new version. A change of schema is a new
// script appended at the end; a script once shipped never changes, and no
// script deletes user data.
//
// Conventions of every table: `id INTEGER PRIMARY KEY` is the row id (no
// AUTOINCREMENT); times are UTC ISO-8601 text with milliseconds and "Z";
// flags are INTEGER 0/1; JSON documents are TEXT columns ending in "json";
// foreign keys are enforced, and a reference without ON DELETE forbids
// deleting a row that is still referenced; `engine` columns hold the
// service's engine alias, never a model name.
#include <array>
#include <string_view>

namespace verdolina::storage {

// Client records and time tracking.
inline constexpr std::string_view CRM_MIGRATION = R"sql(
ALTER TABLE party ADD COLUMN is_client INTEGER NOT NULL DEFAULT 0;
ALTER TABLE cases ADD COLUMN client_party_id INTEGER REFERENCES party(id) ON DELETE SET NULL;
ALTER TABLE cases ADD COLUMN archived INTEGER NOT NULL DEFAULT 0;

CREATE TABLE client_info (
    party_id INTEGER PRIMARY KEY REFERENCES party(id) ON DELETE CASCADE,
    contact_person TEXT,
    contacts TEXT,
    notes TEXT,
    contract_no TEXT,
    contract_date TEXT,
    contract_terms TEXT,
    debt TEXT,
    debt_note TEXT
);

CREATE TABLE client_interaction (
    id INTEGER PRIMARY KEY,
    party_id INTEGER NOT NULL REFERENCES party(id) ON DELETE CASCADE,
    case_id INTEGER REFERENCES cases(id) ON DELETE SET NULL,
    date TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('call', 'meeting', 'letter', 'document', 'payment', 'other')),
    comment TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX ix_client_interaction_party ON client_interaction(party_id, date);

CREATE TABLE crm_task (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    due_date TEXT,
    assignee TEXT,
    status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'in_progress', 'done', 'cancelled')),
    priority INTEGER NOT NULL DEFAULT 1 CHECK (priority IN (0, 1, 2)),
    case_id INTEGER REFERENCES cases(id) ON DELETE CASCADE,
    party_id INTEGER REFERENCES party(id) ON DELETE SET NULL,
    note TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    done_at TEXT
);
CREATE INDEX ix_crm_task_due ON crm_task(status, due_date);

CREATE TABLE time_entry (
    id INTEGER PRIMARY KEY,
    case_id INTEGER REFERENCES cases(id) ON DELETE CASCADE,
    party_id INTEGER REFERENCES party(id) ON DELETE SET NULL,
    date TEXT NOT NULL,
    minutes INTEGER NOT NULL CHECK (minutes > 0),
    description TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX ix_time_entry_case ON time_entry(case_id, date);
)sql";

// The case chat.
inline constexpr std::string_view CHAT_MIGRATION = R"sql(
CREATE TABLE chat_message (
    id INTEGER PRIMARY KEY,
    case_id INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    role TEXT NOT NULL CHECK (role IN ('user', 'assistant')),
    text TEXT NOT NULL,
    text_anon TEXT,
    mode TEXT,
    engine TEXT,
    prompt_version TEXT,
    stopped INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX ix_chat_message_case ON chat_message(case_id, id);
)sql";

// Several chat dialogs per case. Every case that already has messages gets
// one dialog, titled after its first user message: CR and LF become spaces,
// the first 60 characters remain, spaces are trimmed at both ends.
inline constexpr std::string_view CHAT_DIALOGS_MIGRATION = R"sql(
CREATE TABLE chat_dialog (
    id INTEGER PRIMARY KEY,
    case_id INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    title TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX ix_chat_dialog_case ON chat_dialog(case_id, updated_at);

ALTER TABLE chat_message ADD COLUMN dialog_id INTEGER REFERENCES chat_dialog(id) ON DELETE CASCADE;

INSERT INTO chat_dialog (case_id, title, created_at, updated_at)
SELECT m.case_id,
       COALESCE((SELECT trim(substr(replace(replace(u.text, char(13), ' '), char(10), ' '), 1, 60), ' ')
                 FROM chat_message u
                 WHERE u.case_id = m.case_id AND u.role = 'user'
                 ORDER BY u.id
                 LIMIT 1), ''),
       MIN(m.created_at),
       MAX(m.created_at)
FROM chat_message m
GROUP BY m.case_id
ORDER BY m.case_id;

UPDATE chat_message SET dialog_id = (SELECT d.id FROM chat_dialog d WHERE d.case_id = chat_message.case_id);

CREATE INDEX ix_chat_message_dialog ON chat_message(dialog_id, id);
)sql";

// A script's position is its version: index 0 leads to version 1, CHAT_DIALOGS_MIGRATION at index
// 9 to version 10, so inserting or reordering would shift the rest. The length is written out: an
// eleventh script does not compile until it is raised, while raising it alone adds an empty
// script. SQLite accepts ADD COLUMN with NOT NULL only with a non-null default, hence the DEFAULTs
// in the later scripts. The Cyrillic values in the party CHECK are compared byte for byte, so this
// source must compile as UTF-8. anon_map.case_id has no foreign key: deleting a case leaves those
// rows.
inline constexpr std::array<std::string_view, 10> MIGRATIONS = {
    // 1: the case register, documents, recognition, tasks, dictionary,
    // generations, history and settings.
    R"sql(
CREATE TABLE profile (
    id INTEGER PRIMARY KEY,
    last_name TEXT,
    first_name TEXT,
    middle_name TEXT,
    phone TEXT,
    email TEXT,
    address TEXT,
    is_advocate INTEGER NOT NULL DEFAULT 0,
    bar_registry_no TEXT,
    bar_formation TEXT,
    license_no TEXT
);

CREATE TABLE party (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL CHECK (kind IN ('ФЛ', 'ИП', 'ЮЛ')),
    name TEXT NOT NULL,
    inn TEXT,
    ogrn TEXT,
    kpp TEXT,
    address TEXT,
    passport TEXT,
    phone TEXT,
    email TEXT,
    extra_json TEXT
);

CREATE TABLE cases (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    branch TEXT,
    stage TEXT,
    procedure TEXT,
    goal TEXT,
    represent_party_id INTEGER REFERENCES party(id),
    summary TEXT,
    folder_path TEXT,
    watch_folder INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE case_party (
    case_id INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    party_id INTEGER NOT NULL REFERENCES party(id),
    role TEXT NOT NULL,
    PRIMARY KEY (case_id, party_id, role)
);

CREATE TABLE event (
    id INTEGER PRIMARY KEY,
    case_id INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    date TEXT,
    comment TEXT,
    comment_priority INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE document (
    id INTEGER PRIMARY KEY,
    case_id INTEGER REFERENCES cases(id) ON DELETE CASCADE,
    event_id INTEGER REFERENCES event(id),
    path TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    mime TEXT,
    pages INTEGER,
    size INTEGER,
    mtime REAL,
    status TEXT NOT NULL DEFAULT 'new'
        CHECK (status IN ('new', 'pending_ocr', 'recognized', 'anonymized', 'summarized', 'error')),
    error TEXT
);
CREATE INDEX ix_document_case_sha ON document(case_id, sha256);
CREATE INDEX ix_document_case_path ON document(case_id, path);

CREATE TABLE document_page (
    document_id INTEGER NOT NULL REFERENCES document(id) ON DELETE CASCADE,
    page INTEGER NOT NULL,
    image_sha256 TEXT,
    source TEXT NOT NULL CHECK (source IN ('direct', 'ocr')),
    text TEXT,
    ocr_engine TEXT,
    unclear_count INTEGER NOT NULL DEFAULT 0,
    manually_edited INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (document_id, page)
);

CREATE TABLE ocr_cache (
    image_sha256 TEXT PRIMARY KEY,
    json TEXT NOT NULL,
    engine TEXT,
    prompt_version TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE ocr_consent (
    id INTEGER PRIMARY KEY,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    pages_count INTEGER NOT NULL,
    files_count INTEGER NOT NULL,
    provider TEXT NOT NULL,
    accepted INTEGER NOT NULL
);

CREATE TABLE task_queue (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    payload_json TEXT NOT NULL DEFAULT '{}',
    step TEXT,
    status TEXT NOT NULL DEFAULT 'queued',
    attempts INTEGER NOT NULL DEFAULT 0,
    next_run_at TEXT,
    error TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE document_summary (
    document_id INTEGER PRIMARY KEY REFERENCES document(id) ON DELETE CASCADE,
    json TEXT NOT NULL,
    engine TEXT,
    prompt_version TEXT
);

CREATE TABLE anon_map (
    case_id INTEGER NOT NULL,
    placeholder TEXT NOT NULL,
    real_value_encrypted BLOB NOT NULL,
    category TEXT NOT NULL,
    role TEXT,
    PRIMARY KEY (case_id, placeholder)
);

CREATE TABLE generation (
    id INTEGER PRIMARY KEY,
    case_id INTEGER REFERENCES cases(id) ON DELETE SET NULL,
    task_type TEXT NOT NULL,
    doc_type TEXT,
    goal TEXT,
    input_hash TEXT,
    output_json TEXT,
    docx_path TEXT,
    engine TEXT,
    prompt_version TEXT,
    tokens_in INTEGER,
    tokens_out INTEGER,
    cache_read INTEGER,
    status TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE request_history (
    id INTEGER PRIMARY KEY,
    module TEXT NOT NULL,
    title TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    generation_id INTEGER REFERENCES generation(id)
);

CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT
);
)sql",

    // 2: the anonymised text of a document.
    R"sql(
CREATE TABLE document_anon (
    document_id INTEGER PRIMARY KEY REFERENCES document(id) ON DELETE CASCADE,
    name TEXT,
    text TEXT NOT NULL,
    edited INTEGER NOT NULL DEFAULT 0
);
)sql",

    // 3: case description and visibility in the case list.
    R"sql(
ALTER TABLE cases ADD COLUMN description TEXT;
ALTER TABLE cases ADD COLUMN in_list INTEGER NOT NULL DEFAULT 1;
)sql",

    // 4: criminal-case numbers.
    R"sql(
ALTER TABLE cases ADD COLUMN article TEXT;
ALTER TABLE cases ADD COLUMN criminal_case_no TEXT;
ALTER TABLE cases ADD COLUMN order_no TEXT;
)sql",

    // 5: event details and deadlines.
    R"sql(
ALTER TABLE event ADD COLUMN doc_kind TEXT;
ALTER TABLE event ADD COLUMN final_date TEXT;
ALTER TABLE event ADD COLUMN claim_days INTEGER;

CREATE TABLE deadline (
    id INTEGER PRIMARY KEY,
    case_id INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('custom', 'limitation', 'claim')),
    title TEXT,
    due_date TEXT,
    note TEXT,
    params_json TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE deadline_mark (
    key TEXT PRIMARY KEY,
    done INTEGER NOT NULL DEFAULT 0,
    notified TEXT
);
)sql",

    // 6: court acts saved for a case.
    R"sql(
CREATE TABLE case_practice (
    id INTEGER PRIMARY KEY,
    case_id INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    act_id TEXT,
    origin TEXT NOT NULL DEFAULT 'search' CHECK (origin IN ('search', 'upload')),
    court TEXT,
    court_level TEXT,
    date TEXT,
    case_no TEXT,
    act_type TEXT,
    title TEXT,
    url TEXT,
    excerpt TEXT,
    verified INTEGER NOT NULL DEFAULT 1,
    relevance TEXT,
    summary TEXT,
    court_conclusion TEXT,
    how_to_use TEXT,
    submit_status TEXT,
    submit_error TEXT,
    text_encrypted BLOB,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX case_practice_case ON case_practice(case_id);
)sql",

    // 7: the journal of expert-mode confirmations; it outlives its case.
    R"sql(
CREATE TABLE expert_consent (
    id INTEGER PRIMARY KEY,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    task TEXT NOT NULL,
    case_id INTEGER,
    case_title TEXT,
    documents INTEGER NOT NULL DEFAULT 0,
    advocate INTEGER NOT NULL DEFAULT 0,
    leaks_found INTEGER NOT NULL DEFAULT 0,
    sends INTEGER NOT NULL DEFAULT 0
);
)sql",

    CRM_MIGRATION,
    CHAT_MIGRATION,
    CHAT_DIALOGS_MIGRATION,
};

// Derived from the array so that the number cannot drift from the scripts: ten entries give 10. A
// database at version 7 still needs MIGRATIONS[7], [8] and [9] to reach it. The cast is there
// because size() is unsigned, while user_version is a signed integer.
inline constexpr int SCHEMA_VERSION = static_cast<int>(MIGRATIONS.size());

} // namespace verdolina::storage
