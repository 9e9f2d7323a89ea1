#include "ui/docgen/docgen.h"

#include "anon/names.h"
#include "core/core.h"
#include "schedules/inputs.h"
#include "tasks/context.h"
#include "tasks/expert_send.h"
#include "tasks/folder_analysis.h"
#include "tasks/jsonparse.h"
#include "ui/repo.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QDate>
#include <QDir>

namespace verdolina::docgen {

namespace {

bool no_party(const Parties& parties, const QString& role)
{
    const auto it = parties.find(role);
    return it == parties.end() || !it->second || *it->second == 0;
}

std::int64_t party_id(const Parties& parties, const QString& role)
{
    return parties.at(role).value_or(0);
}

bool is_empty_value(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The party of a role, or the user's text naming the role.
storage::DbRow party_of(storage::Database& db, const Parties& parties, const QString& role)
{
    auto row = ui::repo::get_party(db, party_id(parties, role));
    if (!row)
        throw ValueError(QStringLiteral("Сторона «%1» не найдена в справочнике.").arg(role));
    return *row;
}

QString party_text(const storage::DbRow& party, const char* column)
{
    const storage::DbValue* v = party.find(QLatin1String(column));
    return (v && v->is_text()) ? v->to_text() : QString();
}

} // namespace

std::filesystem::path default_out_dir()
{
    return util::path_from_qstring(QDir::homePath()) / "Documents" / util::path_from_qstring(RESULTS_SUBDIR);
}

std::optional<QString> format_value(const catalog::Field& f, const QVariant& value)
{
    if (is_empty_value(value))
        return std::nullopt;
    if (f.type == u"bool")
        return util::truthy(value) ? std::optional<QString>(QStringLiteral("Да")) : std::nullopt;
    if (f.type == u"date") {
        const auto d = schedules::parse_date(value);
        if (!d)
            return std::nullopt;
        return d->toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (f.type == u"money") {
        const auto m = schedules::parse_money(value);
        if (!m)
            return std::nullopt;
        return schedules::fmt_money(*m) + QStringLiteral(" руб.");
    }
    if (f.type == u"number") {
        const auto m = schedules::parse_money(value);
        if (!m)
            return std::nullopt;
        if (m->is_integral())
            return QString::fromStdString(m->integer_string());
        return m->to_qstring().replace(u'.', u',');
    }
    const QString text = util::strip(util::text_form(value));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QStringList missing_required(const catalog::DocType& t, const QVariantMap& values, const Parties& parties)
{
    QStringList out;
    for (const QString& role : t.roles)
        if (no_party(parties, role))
            out << QStringLiteral("«%1» (сторона)").arg(role);
    for (const catalog::Field& f : t.fields) {
        if (!f.required || f.type == u"bool")
            continue;
        // A party field is chosen from the directory: the page puts it
        // among the parties, under its label.
        if (f.type == u"party") {
            if (no_party(parties, f.label))
                out << QStringLiteral("«%1» (сторона)").arg(f.label);
            continue;
        }
        if (!format_value(f, values.value(f.id)))
            out << QStringLiteral("«%1»").arg(f.label);
    }
    return out;
}

anon::EntityPtr _party_entity(anon::AnonStore& store, const storage::DbRow& party, const QString& role)
{
    const QString name = party_text(party, "name");
    std::vector<anon::PersonName> variants;
    // A legal entity is never read as a person, whatever its name.
    if (party_text(party, "kind") != u"ЮЛ")
        variants = anon::parse_person(name);
    anon::EntityPtr ent = variants.empty() ? store.get_or_add(QStringLiteral("ОРГ"), name)
                                           : store.get_or_add_person(name, variants).first;
    store.set_role(ent->key, role);
    return ent;
}

std::vector<docx::AppendixPlan> appendix_plan(
    const catalog::Catalog& catalog, const catalog::DocType& t, bool has_schedule)
{
    std::vector<docx::AppendixPlan> out;
    for (const QString& key : t.attachments) {
        const bool det = catalog.is_deterministic(key);
        if (det && !has_schedule)
            continue;
        out.push_back({ static_cast<int>(out.size()) + 1, key, catalog.attachment_title(key), det });
    }
    return out;
}

Prepared prepare(const PrepareEnv& env, const catalog::CatalogPtr& catalog, const QString& type_id,
    const QVariantMap& values, const Parties& parties)
{
    const auto found = catalog->find(type_id);
    if (!found)
        throw ValueError(QStringLiteral("Тип документа не найден в каталоге."));
    const catalog::DocType& t = *found->second;

    const QStringList missing = missing_required(t, values, parties);
    if (!missing.isEmpty())
        throw ValueError(QStringLiteral("Заполните обязательные поля: ") + missing.join(QStringLiteral(", ")) + u'.');

    QHash<QString, QString> labels;
    for (const catalog::Field& f : t.fields)
        labels.insert(f.id, f.label);
    std::optional<schedules::Schedule> schedule
        = schedules::from_values(t.schedule ? &*t.schedule : nullptr, values, labels);

    auto store = std::make_unique<anon::AnonStore>(0);
    anon::Anonymizer anonymizer(*store, env.anon);

    std::vector<Slot> party_slots;
    for (const QString& role : t.roles) {
        storage::DbRow party = party_of(env.db, parties, role);
        const anon::EntityPtr ent = _party_entity(*store, party, role);
        party_slots.push_back({ role, std::move(party), ent->placeholder() });
    }
    // Parties chosen in party fields stand as placeholders too, registered
    // before any free text is read so that their names are found there.
    QHash<QString, QString> party_fields;
    for (const catalog::Field& f : t.fields) {
        if (f.type != u"party" || no_party(parties, f.label))
            continue;
        const storage::DbRow party = party_of(env.db, parties, f.label);
        party_fields.insert(f.id, _party_entity(*store, party, f.label)->placeholder());
    }

    std::vector<FieldItemPtr> items;
    for (const catalog::Field& f : t.fields) {
        std::optional<QString> text;
        if (f.type == u"party")
            text = party_fields.contains(f.id) ? std::optional<QString>(party_fields.value(f.id)) : std::nullopt;
        else
            text = format_value(f, values.value(f.id));
        if (!text)
            continue;
        if (FREE_TEXT.contains(f.type)) {
            anon::AnalyzeCall call;
            call.save = false;
            text = anonymizer.analyze(*text, call).text;
        }
        items.push_back(std::make_shared<FieldItem>(f.id, f.label, *text));
    }

    Prepared p;
    p.catalog = catalog;
    p.kind = found->first;
    p.type = &t;
    p.values = values;
    p.party_slots = std::move(party_slots);
    p.items = std::move(items);
    p.store = std::move(store);
    p.appendices = appendix_plan(*catalog, t, schedule.has_value());
    p.schedule = std::move(schedule);
    return p;
}

Prepared prepare(core::Core& core, const catalog::CatalogPtr& catalog, const QString& type_id,
    const QVariantMap& values, const Parties& parties)
{
    const auto settings = core.settings->snapshot();
    PrepareEnv env { *core.db, {} };
    env.anon.hide_case_numbers = settings->hide_case_numbers;
    env.anon.stoplist = settings->stoplist;
    env.anon.allowlist = settings->allowlist;
    return prepare(env, catalog, type_id, values, parties);
}

std::vector<Group> Prepared::groups() const
{
    QStringList party_lines;
    for (const Slot& s : party_slots)
        party_lines << s.role + QStringLiteral(": ") + s.placeholder;
    std::vector<Group> out;
    out.push_back({ QStringLiteral("Стороны"),
        { std::make_shared<FieldItem>(
            QStringLiteral("_parties"), QStringLiteral("Стороны (заглушки)"), party_lines.join(u'\n'), true) } });
    out.push_back({ QStringLiteral("Поля документа"), items });
    if (!appendices.empty()) {
        QStringList lines;
        for (const auto& a : appendices)
            lines << QStringLiteral("Приложение № %1 — %2%3")
                         .arg(a.n)
                         .arg(a.title,
                             a.deterministic
                                 ? QStringLiteral(" (рассчитывается программой, в нейромодуль не отправляется)")
                                 : QString());
        out.push_back({ QStringLiteral("Приложения"),
            { std::make_shared<FieldItem>(
                QStringLiteral("_appendices"), QStringLiteral("Состав приложений"), lines.join(u'\n'), true) } });
    }
    return out;
}

QString build_document_xml(const Prepared& p)
{
    using tasks::escape;
    using tasks::quoteattr;
    QString x = QStringLiteral("<document kind=") + quoteattr(p.kind->title) + QStringLiteral(" type=")
        + quoteattr(p.type->title) + QStringLiteral(" legal_basis=") + quoteattr(p.type->legal_basis)
        + QStringLiteral(">\n  <parties>\n");
    for (const Slot& s : p.party_slots)
        x += QStringLiteral("    <party role=") + quoteattr(s.role) + u'>' + escape(s.placeholder)
            + QStringLiteral("</party>\n");
    x += QStringLiteral("  </parties>\n  <fields>\n");
    for (const FieldItemPtr& it : p.items) {
        if (util::strip(it->text).isEmpty())
            continue;
        x += QStringLiteral("    <field id=") + quoteattr(it->field_id) + QStringLiteral(" label=")
            + quoteattr(it->file) + u'>' + escape(it->text) + QStringLiteral("</field>\n");
    }
    x += QStringLiteral("  </fields>\n");
    if (!p.appendices.empty()) {
        x += QStringLiteral("  <appendices>\n");
        for (const auto& a : p.appendices)
            x += QStringLiteral("    <appendix n=\"%1\"%2>")
                     .arg(a.n)
                     .arg(a.deterministic ? QStringLiteral(" generated_by_client=\"true\"") : QString())
                + escape(a.title) + QStringLiteral("</appendix>\n");
        x += QStringLiteral("  </appendices>\n");
    }
    x += QStringLiteral("</document>");
    return x;
}

QString instruction_for(const Prepared& p)
{
    QStringList s;
    s << QStringLiteral("Составь документ «") + p.type->title + QStringLiteral("» (вид: ") + p.kind->title
            + QStringLiteral("; правовое основание: ") + p.type->legal_basis
            + QStringLiteral(") по полям из блока <document>.");
    s << QStringLiteral("Стороны обозначай только заглушками из <parties> (падеж — через «|рд», «|дт» и т. п.); "
                        "реквизиты сторон (паспорт, ИНН, ОГРН, адреса, телефоны) не пиши — программа добавит их в "
                        "блок реквизитов и шапку.");
    QStringList others;
    for (const auto& a : p.appendices)
        if (!a.deterministic)
            others << QStringLiteral("№ %1 «%2»").arg(a.n).arg(a.title);
    if (!others.isEmpty())
        s << QStringLiteral("Приложения ") + others.join(QStringLiteral(", "))
                + QStringLiteral(" сформируй в \"appendices\" с теми же названиями.");
    for (const auto& a : p.appendices)
        if (a.deterministic)
            s << QStringLiteral("«%1» — приложение № %2: его рассчитает программа, суммы и даты платежей НЕ "
                                "рассчитывай, в тексте только сошлись на приложение № %2.")
                     .arg(a.title)
                     .arg(a.n);
    s << QStringLiteral("Верни JSON по схеме create_document.");
    return s.join(u' ');
}

util::Json build_request(const Prepared& p, const QString& today)
{
    const QString date = today.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : today;
    return tasks::build_messages(
        build_document_xml(p), tasks::build_task_xml(TASK_TYPE, instruction_for(p), date), false);
}

std::optional<QString> _value_text(const Prepared& p, const QString& fid)
{
    const catalog::Field* f = p.type->field(fid);
    if (!f)
        return std::nullopt;
    return format_value(*f, p.values.value(fid));
}

std::optional<QString> contract_ref(const Prepared& p)
{
    if (p.kind->id != u"contract")
        return std::nullopt;
    QString ref = QStringLiteral("к договору");
    if (const auto n = _value_text(p, QStringLiteral("number")); n && !n->isEmpty())
        ref += QStringLiteral(" № ") + *n;
    if (const auto d = _value_text(p, QStringLiteral("date")); d && !d->isEmpty())
        ref += QStringLiteral(" от ") + *d;
    return ref;
}

namespace {

using util::Json;

std::optional<std::int64_t> usage_of(const Json& usage, const char* key)
{
    const auto it = usage.find(key);
    if (it == usage.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<std::int64_t>();
}

// The texts of a restored open-points list; a lone value counts as one.
QStringList texts_of(const Json& v)
{
    QStringList out;
    if (v.is_array()) {
        for (const Json& e : v)
            out << docx::text_form(e);
    } else if (util::truthy(v)) {
        out << docx::text_form(v);
    }
    return out;
}

} // namespace

DocResult generate(storage::Database& db, tasks::FolderAnalysis& analysis, Prepared& p, const GenerateOptions& o)
{
    const Json messages = build_request(p, o.today);
    const QString title = p.type->title;

    // Everything read from the form is worked out before the paid send, so
    // that an unreadable date cannot lose a reply already paid for.
    QString addressee;
    for (const auto& it : p.items)
        if (it->field_id == u"addressee") {
            addressee = it->text;
            break;
        }
    std::optional<QString> number;
    if (p.kind->id == u"contract")
        number = _value_text(p, QStringLiteral("number"));
    std::optional<QDate> sign_date;
    if (p.type->field(QStringLiteral("date")))
        sign_date = schedules::parse_date(p.values.value(QStringLiteral("date")));
    std::vector<docx::PartyBlock> parties;
    for (const Slot& s : p.party_slots)
        parties.push_back({ s.role, s.party.opt_text("name").value_or(QString()), s.party });
    const QString filename = number && !number->isEmpty()
        ? title + QStringLiteral(" № ") + *number
        : title + u' ' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    std::optional<docx::ScheduleTable> table;
    if (p.schedule)
        table = docx::ScheduleTable { p.schedule->headers(), p.schedule->table() };

    std::optional<tasks::ExpertSend> expert;
    if (o.expert_consent && *o.expert_consent != 0) {
        expert.emplace();
        expert->consent_id = *o.expert_consent;
        expert->anonymizer = std::make_shared<anon::CaseAnonymizer>(*p.store, analysis._anon_options());
        expert->case_id = std::nullopt; // a created document belongs to no case
        expert->task = TASK_TYPE;
    }
    tasks::SendOptions so;
    so.stream = true;
    so.on_event = o.on_event;
    so.mode = o.mode;
    so.expert = expert ? &*expert : nullptr;
    so.stop = o.stop;
    const api::MessageResult reply = analysis._send_llm(TASK_TYPE, messages, so);

    const std::optional<Json> data = tasks::parse_model_json(reply.text);
    if (!data || !data->is_object()) {
        db.transaction([&](storage::DbConnection&) {
            const std::int64_t gen = db.insert(
                "INSERT INTO generation(task_type, doc_type, engine, prompt_version, status) VALUES(?,?,?,?,?)",
                { TASK_TYPE, title, reply.engine, reply.prompt_version, QStringLiteral("error") });
            db.insert(
                "INSERT INTO request_history(module, title, generation_id) VALUES(?,?,?)", { MODULE, title, gen });
        });
        throw ValueError(BAD_REPLY_TEXT);
    }

    const docx::Restore restore = [&p](const QString& t) { return p.store->restore(t); };
    docx::DocumentOptions d;
    d.restore = restore;
    d.out_dir = o.out_dir;
    d.kind_id = p.kind->id;
    d.doc_title = title;
    d.parties = std::move(parties);
    d.appendices = p.appendices;
    d.schedule = std::move(table);
    d.ref = contract_ref(p).value_or(QString());
    d.addressee = addressee;
    d.filename = filename;
    d.sign_date = sign_date;
    std::filesystem::path path;
    try {
        path = docx::build_document_docx(*data, d);
    } catch (...) {
        // The reply is paid for: a folder that cannot be written keeps it in
        // a failed row (raw, with its placeholders) rather than dropping it.
        db.transaction([&](storage::DbConnection&) {
            const std::int64_t gen = db.insert("INSERT INTO generation(task_type, doc_type, output_json, engine, "
                                               "prompt_version, status) VALUES(?,?,?,?,?,?)",
                { TASK_TYPE, title, reply.text, reply.engine, reply.prompt_version, QStringLiteral("error") });
            db.insert(
                "INSERT INTO request_history(module, title, generation_id) VALUES(?,?,?)", { MODULE, title, gen });
        });
        throw;
    }

    const Json usage = reply.usage.is_object() ? reply.usage : Json::object();
    const std::int64_t generation_id = db.transaction([&](storage::DbConnection&) {
        const std::int64_t gen = db.insert(
            "INSERT INTO generation(task_type, doc_type, output_json, docx_path, engine, prompt_version, tokens_in, "
            "tokens_out, cache_read, status) VALUES(?,?,?,?,?,?,?,?,?,?)",
            { TASK_TYPE, title, reply.text, util::path_to_qstring(path), reply.engine, reply.prompt_version,
                usage_of(usage, "input_tokens"), usage_of(usage, "output_tokens"), usage_of(usage, "cache_read_tokens"),
                QStringLiteral("done") });
        db.insert("INSERT INTO request_history(module, title, generation_id) VALUES(?,?,?)", { MODULE, title, gen });
        return gen;
    });

    auto open_point = [&](const char* key) {
        const auto it = data->find(key);
        return it == data->end() || !util::truthy(*it) ? Json::array() : *it;
    };
    const Json open = tasks::restore_deep(
        Json { { "missing_info", open_point("missing_info") }, { "warnings", open_point("warnings") } }, restore);
    DocResult r;
    r.path = path;
    r.generation_id = generation_id;
    r.missing_info = texts_of(open["missing_info"]);
    r.warnings = texts_of(open["warnings"]);
    return r;
}

DocResult generate(core::Core& core, Prepared& p, const GenerateOptions& options)
{
    return generate(*core.db, *core.folder_analysis, p, options);
}

} // namespace verdolina::docgen
