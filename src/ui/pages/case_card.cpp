/*
 * Builds the card's tabs and moves one case through them. open_case stores the case id, loads the
 * general tab from the database row, then reloads the other tabs through the CaseTab interface,
 * and a later switch to a tab reloads it again. The general tab's procedure field decides which
 * tabs are visible, and its unsaved edits decide whether go_back may emit back(). The tab indexes
 * used here depend on the order in which the constructor adds the pages.
 */
#include "ui/pages/case_card.h"

#include "ui/app_context.h"
#include "ui/crm/case_crm_tab.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/analytics_tab.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/chat_tab.h"
#include "ui/pages/criminal_tab.h"
#include "ui/pages/events_tab.h"
#include "ui/pages/general_tab.h"
#include "ui/pages/motions_tab.h"
#include "ui/pages/practice/practice_page.h"
#include "ui/pages/procedural_tab.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

// A cross-cast, since QWidget and CaseTab are unrelated bases. The result is null for a page that
// does not implement CaseTab, so callers test it and skip such a page.
CaseTab* as_tab(QWidget* w)
{
    return dynamic_cast<CaseTab*>(w);
}

} // namespace

const std::vector<std::pair<QString, QString>>& GEN_STATUS()
{
    static const std::vector<std::pair<QString, QString>> labels = {
        { QStringLiteral("done"), QStringLiteral("Готов") },
        { QStringLiteral("error"), QStringLiteral("Ошибка") },
        { QStringLiteral("queued"), QStringLiteral("В очереди") },
        { QStringLiteral("running"), QStringLiteral("Выполняется") },
        { QStringLiteral("waiting_network"), QStringLiteral("Нет соединения, продолжим автоматически") },
        { QStringLiteral("cancelled"), QStringLiteral("Отменён") },
        { QStringLiteral("waiting_quota"), QStringLiteral("Ожидает лимита") },
    };
    return labels;
}

// `stored_code` matters only for a listed status; an unlisted one is returned before the code is
// looked at.
QString gen_status_label(const QString& status, const std::optional<QString>& stored_code)
{
    for (const auto& [key, label] : GEN_STATUS())
        if (key == status)
            return row_status_text(status, stored_code, label);
    return status;
}

QMap<std::int64_t, QString> generation_wait_codes(const tasks::TaskQueue& queue)
{
    QMap<std::int64_t, QString> codes;
    // Tasks without an error or an integer generation_id are left out. If two waiting tasks name
    // the same generation, the later one in the list replaces the earlier code.
    for (const tasks::Task& t : queue.list({ tasks::TaskStatus::WAITING_NETWORK })) {
        // A payload that is not an object gets end() here, so the check below rejects it without a
        // lookup.
        const auto gid = t.payload.is_object() ? t.payload.find("generation_id") : t.payload.end();
        if (gid != t.payload.end() && gid->is_number_integer() && t.error)
            codes.insert(gid->get<std::int64_t>(), *t.error);
    }
    return codes;
}

CaseCard::CaseCard(AppContext& context, FolderAnalysisStart folder_flow, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
    , flow(std::move(folder_flow))
{
    QVBoxLayout* lay = page_layout(this);
    heading = new ElidedLabel;
    heading->setObjectName(QStringLiteral("PageTitle"));
    auto* top = hrow({ button(QStringLiteral("← К списку дел"), [this] { go_back(); }), heading });
    top->setStretchFactor(heading, 1);
    lay->addLayout(top);

    tabs = new CurrentPageTabs;
    tabs->setObjectName(QStringLiteral("CaseTabs"));
    general = new GeneralTab(*this);
    events = new EventsTab(*this);
    procedural = new ProceduralTab(*this);
    motions = new MotionsTab(*this);
    analytics = new AnalyticsTab(*this);
    chat = new ChatTab(*this);
    practice = new PracticeTab(*this);
    deadlines = new CaseDeadlinesTab(*this);
    crm = new CaseCrmTab(*this);
    // The order of these calls fixes the indexes: procedural lands on 2, motions on 3 and criminal
    // on 4, as CIVIL_TABS and CRIMINAL_TABS expect. A page inserted before them requires changing
    // those constants.
    tabs->addTab(general, QStringLiteral("Общие сведения"));
    tabs->addTab(events, QStringLiteral("События"));
    tabs->addTab(procedural, QStringLiteral("Процессуальные документы"));
    tabs->addTab(motions, QStringLiteral("Ходатайства"));
    criminal = new CriminalTab(*this);
    tabs->addTab(criminal, QStringLiteral("Уголовный модуль"));
    tabs->addTab(analytics, QStringLiteral("Аналитика"));
    tabs->addTab(chat, QStringLiteral("Вопрос по делу"));
    tabs->addTab(practice, QStringLiteral("Судебная практика"));
    tabs->addTab(crm, QStringLiteral("Задачи и время"));
    tabs->addTab(deadlines, QStringLiteral("Сроки"));
    fit_tabs(tabs);
    // Connected after the pages are added, because adding the first page already emits
    // currentChanged and would call _tab_changed during construction.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) { _tab_changed(i); });
    lay->addWidget(tabs, 1);

    connect(general, &GeneralTab::saved, this, [this] { _update_heading(); });
    connect(general->procedure, &QComboBox::currentIndexChanged, this, [this] { apply_procedure(); });
    apply_procedure();
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) { _external_change(kind); });
    _update_heading();
}

QWidget* CaseCard::tab_named(const QString& name) const
{
    const std::pair<const char*, QWidget*> named[] = { { "general", general }, { "events", events },
        { "procedural", procedural }, { "motions", motions }, { "criminal", criminal }, { "analytics", analytics },
        { "chat", chat }, { "practice", practice }, { "crm", crm }, { "deadlines", deadlines } };
    for (const auto& [key, w] : named)
        if (name == QLatin1String(key))
            return w;
    return nullptr;
}

void CaseCard::open_case(std::optional<qint64> id, const std::optional<QString>& description)
{
    // Reopening the same case keeps what was entered in these forms. The `!id` test is needed
    // because two empty ids compare equal, and a second new case in a row must still start with
    // blank forms.
    if (!id || id != case_id)
        for (QWidget* w : { procedural, motions, criminal })
            if (CaseTab* t = as_tab(w))
                t->reset_form();
    case_id = id;
    const std::optional<storage::DbRow> row = id ? repo::get_case(ctx.db(), *id) : std::nullopt;
    general->load(row, description);
    events->reload();
    if (CaseTab* t = as_tab(deadlines))
        t->reload();
    for (QWidget* w : { procedural, motions, criminal, analytics, chat })
        if (CaseTab* t = as_tab(w)) {
            t->reload();
            // Runs after reload(), so a banner that the reload itself shows is hidden too.
            if (Banner* n = t->notice())
                n->hide();
        }
    if (CaseTab* t = as_tab(practice))
        t->reload();
    // Needed even though the procedure field has a signal: a case with the same procedure as the
    // last one changes no index and emits nothing.
    apply_procedure();
    tabs->setCurrentIndex(0);
    _update_heading();
    general->title->setFocus();
}

bool CaseCard::confirm_leave()
{
    if (ctx.closed || !general->is_dirty())
        return true;
    QString name = util::strip(general->title->text());
    if (name.isEmpty())
        name = QStringLiteral("Новое дело");
    const QString answer
        = msg::ask_save(this, QStringLiteral("Сохранить изменения в деле «") + name + QStringLiteral("»?"));
    if (answer == QLatin1String(msg::SAVE)) {
        // A failed save keeps the card open and brings the general tab forward, where the edits
        // are.
        if (!general->save()) {
            tabs->setCurrentIndex(0);
            return false;
        }
        return true;
    }
    if (answer == QLatin1String(msg::DISCARD)) {
        // Takes the present field values as the new baseline instead of restoring the fields.
        general->loaded = general->snapshot();
        return true;
    }
    // Any other answer means staying on the card.
    return false;
}

void CaseCard::go_back()
{
    if (confirm_leave())
        emit back();
}

void CaseCard::apply_procedure()
{
    const bool crim = general->is_criminal();
    // Read before the visibility changes, because Qt moves to another tab when the current one is
    // hidden. With motions (3) open, a switch to criminal hides 2 and 3; the remembered 3 is in
    // CIVIL_TABS, so the card goes to tab 0 and not to a neighbour. A remembered 7 stays.
    const int before = tabs->currentIndex();
    for (int i : CIVIL_TABS)
        tabs->setTabVisible(i, !crim);
    for (int i : CRIMINAL_TABS)
        tabs->setTabVisible(i, crim);
    const auto hidden
        = [&](const auto& set) { return std::find(std::begin(set), std::end(set), before) != std::end(set); };
    if (crim ? hidden(CIVIL_TABS) : hidden(CRIMINAL_TABS))
        tabs->setCurrentIndex(0);
}

void CaseCard::_update_heading()
{
    // The archive mark comes from the stored row, while the title comes from the field and may be
    // unsaved. A new case has no row and is never marked.
    const std::optional<storage::DbRow> row = case_id ? repo::get_case(ctx.db(), *case_id) : std::nullopt;
    const bool archived = row && row->opt_int("archived").value_or(0) != 0;
    QString text = general->title->text();
    if (text.isEmpty())
        text = QStringLiteral("Новое дело");
    heading->setText(archived ? text + QStringLiteral(" (архив)") : text);
}

void CaseCard::_tab_changed(int index)
{
    QWidget* w = tabs->widget(index);
    // The general tab is skipped because it holds unsaved edits; open_case loads it. An index of
    // -1 gives a null widget.
    if (w && w != general)
        if (CaseTab* t = as_tab(w))
            t->reload();
}

void CaseCard::_external_change(const QString& kind)
{
    // A hidden card can ignore the change, since open_case reloads the events anyway.
    if (kind == QLatin1String("cases") && case_id && isVisible())
        events->reload();
}

} // namespace verdolina::ui
