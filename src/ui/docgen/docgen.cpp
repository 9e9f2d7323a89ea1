#include "ui/docgen/docgen.h"

#include "anon/names.h"
#include "core/core.h"
#include "schedules/inputs.h"
#include "tasks/context.h"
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

} // namespace verdolina::docgen
